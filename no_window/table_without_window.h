#pragma once

#include <string>

class LampTable;

// werte.dat read into table for a run without a window, which never writes it.
struct TableReading
{
    bool read = false;
    // What came of it, for a line on standard error: "read 3 rows of werte.dat", or why none.
    std::string said;
};

// A missing table leaves table empty: no lamps light. One that is there but cannot be read (a
// folder, a FIFO, no permission) leaves table as it was: empty at the start, the table read
// before at a SIGHUP, so that an edit gone wrong does not put out every lamp.
TableReading readTableWithoutWindow(LampTable &table);
