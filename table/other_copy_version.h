#pragma once

#include "table/table_file.h"

#include <string>

// Two copies of the program started in one folder each write their own table at their close,
// the later over the earlier. Before a copy saves, a table file that holds something else than
// this copy last read or wrote there (another copy saved meanwhile) is kept beside it, so that
// nothing typed in the other copy is lost.
struct OtherCopyVersion
{
    // The file under the name is not the version this copy knew.
    bool found = false;
    // Where its bytes are kept now (fileName.other-copy, or with -2, -3 … when that is taken);
    // empty when no copy could be made.
    std::string keptAs;
};

OtherCopyVersion keepOtherCopyVersion(const char *fileName, const TableFileVersion &known);
