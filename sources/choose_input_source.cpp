#include "sources/choose_input_source.h"

#include "platform/file/quoted_file_name.h"
#include "process/command_line.h"
#include "sources/port_source.h"
#include "sources/replay_source.h"
#include "table/table_file_clash.h"

#include <ostream>

bool replayRefused(const CommandLine &commandLine, std::ostream &errors)
{
    if (commandLine.port) {
        errors << "portlampen: --replay and --port exclude each other: the values come from a "
                  "log or from a port\n";
        return true;
    }
    // Reading it harms nothing, but the close would write the table over the log.
    if (replayIsTableFile(*commandLine.replayFile)) {
        errors << "portlampen: cannot replay "
               << quotedFileName(commandLine.replayFile->toStdString()) << ": " << TableFileClash
               << '\n';
        return true;
    }
    return false;
}

std::unique_ptr<InputSource> chooseInputSource(const CommandLine &commandLine, std::ostream &errors)
{
    if (!commandLine.replayFile)
        return PortSource::choose(commandLine.port, commandLine.samplePeriod,
                                  commandLine.ackInterrupt, errors);
    if (replayRefused(commandLine, errors))
        return nullptr;
    return ReplaySource::open(*commandLine.replayFile, errors);
}
