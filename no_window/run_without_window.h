#pragma once

struct CommandLine;

// --no-window: the program without a window and without a display, on a QCoreApplication that
// loads no platform plugin. Reads at once and logs until SIGTERM or SIGINT (status 0 once the
// last line is out); SIGHUP opens the log again by its name and reads werte.dat again. With
// --replay FILE it plays FILE through as fast as it goes and ends. Returns the exit status.
int runWithoutWindow(int &argc, char *argv[], const CommandLine &commandLine,
                     bool standardOutputOpen);
