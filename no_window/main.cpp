// The program that portlampen --no-window starts in its place: the same command line, run
// without a window, on Qt's core library alone.
#include "no_window/run_without_window.h"
#include "process/command_line.h"
#include "process/standard_streams.h"

#include <iostream>

int main(int argc, char *argv[])
{
    const bool standardOutputOpen = keepStandardStreamsOpen();
    const CommandLine commandLine = parseCommandLine(commandLineArguments(argc, argv));
    if (commandLine.request != CommandLine::Request::StartWindow || !commandLine.noWindow) {
        std::cerr << "portlampen: this program runs only as portlampen --no-window\n";
        return 2;
    }
    return runWithoutWindow(argc, argv, commandLine, standardOutputOpen);
}
