#include "log/open_log_for_reading.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>

LogForReading openLogForReading(const QByteArray &name)
{
    LogForReading log;
    // Without O_NONBLOCK, opening a FIFO waits for its writer, possibly for ever.
    log.descriptor = FileDescriptor(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!log.descriptor || ::fstat(log.descriptor.get(), &log.status) != 0)
        log.errorNumber = errno;
    else if (S_ISDIR(log.status.st_mode))
        log.errorNumber = EISDIR;
    if (log.errorNumber != 0)
        log.error = std::strerror(log.errorNumber);
    if (!log.error.empty())
        log.descriptor.close();
    return log;
}
