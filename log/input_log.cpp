#include "input_log.h"

#include "log_file.h"
#include "log_line.h"

#include <QDateTime>

void InputLog::pollingStarted()
{
    lastWritten_.reset();
}

void InputLog::tick(int shownValue, LampSet lit)
{
    const Entry entry{shownValue, lit};
    if (!file_.isWriting() || entry == lastWritten_)
        return;
    file_.writeLine(logLine(QDateTime::currentDateTime(), shownValue, lit));
    lastWritten_ = entry;
}
