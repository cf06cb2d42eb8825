#pragma once

class QByteArray;

// --show-log with --export: the whole log written to target in the format its ending names
// (.csv, .vcd, .png, .svg), through the same writers as "Verlauf"'s Speichern unter, then the
// end. A log or dump needs no display; a picture is drawn on Qt's offscreen platform, so it
// needs none either. Returns the exit status: 0, or 1 after one line on standard error.
int exportLog(int argc, char *argv[], const QByteArray &log, const QByteArray &target);
