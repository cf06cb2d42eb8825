#pragma once

#include <QString>

#include <cstdint>
#include <string>

// What --show-log and --replay say of the lines of the log at name that they could not read,
// with its LF: "portlampen: skipped 2 unreadable lines of the log "werte.csv", the first at
// line 3". firstSkipped counts the header as line 1.
std::string skippedLinesLine(const QString &name, std::int64_t skipped, std::int64_t firstSkipped);
