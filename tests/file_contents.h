#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of a file, or a marker that no table file can hold.
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
