#include "skipped_lines_line.h"

std::string skippedLinesLine(const QString &name, std::int64_t skipped, std::int64_t firstSkipped)
{
    return "portlampen: skipped " + std::to_string(skipped) +
           (skipped == 1 ? " unreadable line" : " unreadable lines") + " of the log \"" +
           name.toStdString() + "\", the first at line " + std::to_string(firstSkipped) + '\n';
}
