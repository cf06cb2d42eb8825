#pragma once

#include <QByteArray>

#include "log/log_columns.h"

#include <optional>

class LogFile;

// Opens the log of a run at name, "-" for standard output, before any port or window, to write
// lines of those columns: false, after one line on standard error, when it cannot be written, is
// the table file, which a close would write over it, is the log replayed (replayed: --replay's
// file), which would get its own lines again, or is a log of the other columns, whose readers
// would skip the lines added. standardOutputOpen says whether the program got standard output.
bool openLog(const QByteArray &name, LogFile &file, bool standardOutputOpen,
             const std::optional<QByteArray> &replayed = std::nullopt,
             LogColumns columns = LogColumns::Plain);
