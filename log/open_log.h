#pragma once

#include <QByteArray>

#include <optional>

class LogFile;

// Opens the log of a run at name, "-" for standard output, before any port or window: false,
// after one line on standard error, when it cannot be written, is the table file, which a
// close would write over it, or is the log replayed (replayed: --replay's file), which would
// get its own lines again. standardOutputOpen says whether the program got standard output.
bool openLog(const QByteArray &name, LogFile &file, bool standardOutputOpen,
             const std::optional<QByteArray> &replayed = std::nullopt);
