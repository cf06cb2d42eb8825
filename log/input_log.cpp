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
    const bool writing = file_ && file_->isWriting();
    if ((!writing && told_.empty()) || entry == lastWritten_)
        return;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch);
    const std::string line =
        reading ? logLine(time, reading.value(), lit) : noReadingLine(time, lit);
    if (writing)
        file_->writeLine(line);
    lastWritten_ = entry;
    for (const LineTold &told : told_)
        told(line);
}
