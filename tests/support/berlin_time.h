#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Makes the local time Berlin's, summer time included, whatever the machine's: marks and times
// of day then fall where a test expects them.
inline void useBerlinTime()
{
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
}
