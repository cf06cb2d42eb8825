#pragma once

#include <string>

class LampTable;

// A table that could not be written to werte.dat is kept where the user may write: in the
// program's data folder ($XDG_DATA_HOME/portlampen, or ~/.local/share/portlampen), under a name
// with the local time (werte-2026-12-14-103005.dat), in the bytes a save writes, so that it can
// be copied back as werte.dat.
struct TableKeptAside
{
    // The file that holds the table now, absolute; empty when none could be made.
    std::string path;
    // The folder it is in, or was to be in.
    std::string folder;
    // Why it could not be made, as errno.
    int error = 0;
};

TableKeptAside keepTableAside(const LampTable &table, bool byteOrderMark);
