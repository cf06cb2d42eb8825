#pragma once

#include <QByteArray>

class LogFile;

// Opens the log of a run at name, "-" for standard output, before any port or window: false,
// after one line on standard error, when it cannot be written or is the table file, which a
// close would write over it. standardOutputOpen says whether the program got standard output.
bool openLog(const QByteArray &name, LogFile &file, bool standardOutputOpen);
