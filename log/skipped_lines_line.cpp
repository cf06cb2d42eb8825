#include "log/skipped_lines_line.h"

#include "platform/file/quoted_file_name.h"

std::string skippedLinesLine(const QByteArray &name, std::int64_t skipped,
                             std::int64_t firstSkipped)
{
    return skippedLinesLine(quotedFileName(name.toStdString()), skipped, firstSkipped);
}

std::string skippedLinesLine(std::string_view shownName, std::int64_t skipped,
                             std::int64_t firstSkipped)
{
    return "portlampen: skipped " + std::to_string(skipped) +
           (skipped == 1 ? " unreadable line" : " unreadable lines") + " of the log " +
           std::string(shownName) + ", the first at line " + std::to_string(firstSkipped) + '\n';
}
