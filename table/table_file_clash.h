#pragma once

#include <QByteArray>

// The log and the table file must never be one file: the close writes the table over it, and
// a start after a crash would load the log's lines as rows. These compare what the names lead
// to (device and inode), not how they are spelt: ./werte.dat, a link, another path to it.

// Why a file that is the table file is refused.
inline constexpr char TableFileClash[] =
    "it is the table file \"werte.dat\", which the program writes at its close";

// Whether the log to be opened under name ("-": standard output) is the table file. A log
// that does not exist yet, with no table file there either, is made as opening it would make
// it, to see where it lands (a symbolic link may lead anywhere); when that is the table file,
// it is taken away again.
bool logIsTableFile(const QByteArray &name);

// Whether the log to replay under name is the table file.
bool replayIsTableFile(const QByteArray &name);
