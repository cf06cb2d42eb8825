#include "open_input_source.h"

#include "command_line.h"
#include "port_source.h"
#include "replay_source.h"

#include <ostream>

std::unique_ptr<InputSource> openInputSource(const CommandLine &commandLine, std::ostream &errors)
{
    if (!commandLine.replayFile)
        return PortSource::choose(commandLine.port, commandLine.samplePeriod, errors);
    if (commandLine.port) {
        errors << "portlampen: --replay and --port exclude each other: the values come from a "
                  "log or from a port\n";
        return nullptr;
    }
    return ReplaySource::open(*commandLine.replayFile, errors);
}
