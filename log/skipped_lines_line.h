#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

// What --show-log and --replay say of the lines of the log at name that they could not read,
// with its LF: "portlampen: skipped 2 unreadable lines of the log "werte.csv", the first at
// line 3". firstSkipped counts the header as line 1.
std::string skippedLinesLine(const QByteArray &name, std::int64_t skipped,
                             std::int64_t firstSkipped);
// The same of a log named otherwise, shown as given: "on standard input".
std::string skippedLinesLine(std::string_view shownName, std::int64_t skipped,
                             std::int64_t firstSkipped);
