#pragma once

#include "sources/input_source.h"

#include <iosfwd>
#include <memory>

struct CommandLine;

// Whether the --replay the command line asks for is refused, after one line on errors: beside
// --port, or of the table file.
bool replayRefused(const CommandLine &commandLine, std::ostream &errors);

// The source the command line asks for, the one place that picks it; nothing, after one line
// on errors, when it cannot be had (an unknown --port, --port beside --replay, a log that
// cannot be played).
std::unique_ptr<InputSource> chooseInputSource(const CommandLine &commandLine,
                                               std::ostream &errors);
