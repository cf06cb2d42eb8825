#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <unistd.h>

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

// Reads standard error until the program has written count whole lines of its own, or has
// ended. What it read stays in standardError.
inline QStringList waitForProgramLines(QProcess &process, int count, QByteArray &standardError)
{
    while (programLines(standardError).size() < count || !standardError.endsWith('\n')) {
        if (!process.waitForReadyRead())
            break;
        standardError += process.readAllStandardError();
    }
    return programLines(standardError);
}

inline QStringList waitForProgramLines(QProcess &process, int count)
{
    QByteArray standardError;
    return waitForProgramLines(process, count, standardError);
}

// Whether the process has the file of that path open, its name taken as its bytes.
inline bool holdsOpen(const QProcess &process, const QByteArray &path)
{
    const QByteArray descriptors = "/proc/" + QByteArray::number(process.processId()) + "/fd/";
    for (int descriptor = 0; descriptor < 64; ++descriptor) {
        char target[4096];
        const ssize_t length = ::readlink(
            (descriptors + QByteArray::number(descriptor)).constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, length) == path)
            return true;
    }
    return false;
}
