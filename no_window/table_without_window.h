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

// A table that cannot be read leaves table empty: no lamps light.
TableReading readTableWithoutWindow(LampTable &table);
