#pragma once

#include <string_view>

// UTF-8's byte-order mark, which Windows editors and spreadsheets put before the first line of
// a text file they save: a mark of the file, not part of its first line.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
