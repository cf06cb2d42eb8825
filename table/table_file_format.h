#pragma once

#include "platform/file/file_rewrite.h"

#include <string>
#include <string_view>
#include <vector>

struct LampRow;

// The lamp table is stored as two lines per data row, value cell then lamp cell, every line
// ended by CR LF, bytes unchanged, nothing else in the file. A file that Windows Notepad saved
// starts with UTF-8's byte-order mark: that is a mark of the file, not the start of the first
// value, and a save of that file writes it back.

bool startsWithByteOrderMark(std::string_view bytes);
// Any bytes give rows, ending with one empty.
std::vector<LampRow> tableRowsFromBytes(std::string_view bytes);
std::string tableFileBytes(const std::vector<LampRow> &rows, bool byteOrderMark = false);
// The same bytes as tableFileBytes without the mark, handed to the sink in pieces of about a
// mebibyte.
bool writeTableBytes(const std::vector<LampRow> &rows, const ByteSink &sink);
