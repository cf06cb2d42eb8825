#pragma once

#include "log/log_reader.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

// A log read whole for playing back, or why it could not be.
struct RecordFile
{
    std::vector<LogRecord> records;
    // As its header names them.
    LogColumns columns = LogColumns::Plain;
    std::int64_t skippedLines = 0;
    std::int64_t firstSkippedLine = 0; // counted from 1 for the header; 0 while none
    // Empty when the file was read as a log.
    std::string error;
};

// Reads the log at name to its end. Opening never waits: a FIFO whose writer does not come
// within half a second is refused, as are folders and files that are not a log.
RecordFile readRecordFile(const QByteArray &name);
