#pragma once

#include "platform/file/file_descriptor.h"

#include <QByteArray>

#include <string>

#include <sys/stat.h>

// A log opened for reading with what fstat said of it, or why it could not be opened.
struct LogForReading
{
    // Open when error is empty, with O_NONBLOCK set.
    FileDescriptor descriptor;
    struct stat status = {};
    // The system's text of the failure, empty when the log is open, and its number.
    std::string error;
    int errorNumber = 0;
};

// Opens the log at name for reading without waiting (a FIFO would wait for its writer) and
// refuses a folder. Whether anything else but a regular file will do is for the caller to say.
LogForReading openLogForReading(const QByteArray &name);
