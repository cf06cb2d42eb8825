#pragma once

#include <string>
#include <string_view>

// A file name as a one-line message shows it: in double quotes, its valid UTF-8 as it is, and
// what would break the line or could not be shown (control characters, bytes that are no
// UTF-8, a quote or backslash of its own) as C escapes, so that "\xff.csv" names a file
// whose name is that one byte and ".csv".
std::string quotedFileName(std::string_view name);
