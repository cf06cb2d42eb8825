#pragma once

#include <QString>

struct TableSave;

// What Form1 says beyond its own texts, in German as the window speaks: the details of a box
// whose text names no cause.

// Where the table went that "Fehler beim Schreiben der Datei" could not write, and why.
QString unwrittenTableDetails(const TableSave &save);
