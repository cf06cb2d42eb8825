#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A log's lines after its header as "value|lamps", for comparing what a run logged.
inline QStringList valuesAndLamps(const QByteArray &log)
{
    QStringList lines;
    for (const QByteArray &line : log.split('\n').mid(1)) {
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() == 8)
            lines.append(QString::fromLatin1(fields[1] + '|' + fields[7]));
    }
    return lines;
}
