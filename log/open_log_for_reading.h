#pragma once

#include "file_descriptor.h"

#include <QString>

#include <string>

#include <sys/stat.h>

// A log opened for reading with what fstat said of it, or why it could not be opened.
struct LogForReading
{
    // Open, and not blocking, when error is empty.
    FileDescriptor descriptor;
    struct stat status = {};
    // The system's text of the failure, empty when the log is open.
    std::string error;
};

// Opens the log at name without waiting, as a FIFO would wait for a writer, and refuses a
// folder. What else it may be (a FIFO, a device) is for the caller to accept or refuse.
LogForReading openLogForReading(const QString &name);
