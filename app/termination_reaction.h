#pragma once

class TerminationSignals;
class TForm1;

// What SIGTERM, SIGHUP and SIGINT do to a run; each call replaces what a signal did before.

// A signal ends the program at once with status 0: before Form1 is given nothing has been typed
// yet, and a run without the table has nothing to save.
void endOnSignal(TerminationSignals &termination);

// A signal closes window as its close box does, which writes the table. While the window says
// that the table could not be written, a signal ends the program at once instead, with a line on
// standard error and status 1: nobody may be there to press OK (a logout).
void closeOnSignal(TerminationSignals &termination, TForm1 &window);
