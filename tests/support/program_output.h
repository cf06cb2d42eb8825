#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// For tests that start the program itself.

// The lines the program itself writes to standard error; Qt may add its own.
inline QStringList programLines(const QByteArray &standardError)
{
    QStringList lines;
    for (const QByteArray &line : standardError.split('\n')) {
        if (line.startsWith("portlampen: "))
            lines.append(QString::fromLocal8Bit(line));
    }
    return lines;
}

inline QProcessEnvironment offscreen()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}
