#include "log/input_log.h"

#include "log/log_file.h"
#include "log/log_line.h"

#include <QDateTime>

void InputLog::pollingStarted()
{
    lastWritten_.reset();
}

void InputLog::record(std::int64_t msecsSinceEpoch, const PortReading &reading, LampSet lit)
{
    const Entry entry{reading.byte(), lit};
    if (!file_.isWriting() || entry == lastWritten_)
        return;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch);
    file_.writeLine(reading ? logLine(time, reading.value(), lit) : noReadingLine(time, lit));
    lastWritten_ = entry;
}
