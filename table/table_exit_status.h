#pragma once

#include <iosfwd>

// How a run left the table it had to write at its end.
enum class TableAtEnd
{
    Written, // or left as it was, when nothing had to be written
    UnwrittenAfterItsMessage,
    // A signal came while "Fehler beim Schreiben der Datei" was up, which nobody may be there to
    // close (a logout).
    UnwrittenSignalDuringItsMessage,
    // The display went away, and with it any box that could say so.
    UnwrittenDisplayGone,
};

// The exit status of the run: 1, after one line on errors that says what was lost, when the
// table was not written, so that a script or a session manager does not take the end for one
// that saved; else 0.
int tableExitStatus(TableAtEnd table, std::ostream &errors);
