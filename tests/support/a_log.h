#pragma once

#include "log/log_line.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

// A log of two readings, for tests that need a log and not what it holds.
inline QByteArray aLog()
{
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0), QTimeZone(3600));
    return QByteArray::fromStdString(logHeader() + logLine(start, 1, LampSet()) +
                                     logLine(start.addSecs(1), 2, LampSet()));
}
