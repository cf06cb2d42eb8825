#include "replay/record_file.h"

#include "log/log_line.h"
#include "log/log_pieces.h"
#include "log/open_log_for_reading.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

namespace {

constexpr int WriterWaitMsecs = 500;
constexpr std::size_t ChunkSize = 1 << 20;

// A FIFO opened without waiting is worth reading once poll sees data or a writer's end.
bool writerCame(int descriptor)
{
    pollfd watched{descriptor, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&watched, 1, WriterWaitMsecs);
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace

RecordFile readRecordFile(const QByteArray &name)
{
    RecordFile file;
    LogForReading log = openLogForReading(name);
    if (!log.error.empty()) {
        file.error = std::move(log.error);
        return file;
    }
    const int descriptor = log.descriptor.get();
    if (S_ISFIFO(log.status.st_mode) && !writerCame(descriptor)) {
        file.error = "a FIFO that gave nothing within half a second";
        return file;
    }
    // From here a read waits for the writer's bytes, as cat would.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);

    // No line of a log is shorter: room for all the records of a file at once.
    if (S_ISREG(log.status.st_mode))
        file.records.reserve(std::size_t(log.status.st_size) / ShortestLogLine);
    LogReader reader;
    file.error = readLogPieces(descriptor, reader, file.records, ChunkSize).error;
    if (!file.error.empty())
        return file;
    reader.finish(file.records);
    switch (reader.header()) {
    case LogReader::Header::Awaited:
        file.error = "no header line: not a log of portlampen";
        return file;
    case LogReader::Header::Foreign:
        file.error = "not a log of portlampen (its first line is not the log's header)";
        return file;
    case LogReader::Header::Found:
        break;
    }
    file.columns = reader.columns();
    file.skippedLines = reader.skippedLines();
    file.firstSkippedLine = reader.firstSkippedLine();
    return file;
}
