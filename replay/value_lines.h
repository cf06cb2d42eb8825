#pragma once

#include "log/line_splitter.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// A value as a person or a script writes it on a line of its own: decimal 0 to 255 or 0x-hex
// (0x78), blanks around it and a CR before the LF allowed; nothing for anything else.
std::optional<std::uint8_t> parseValueLine(std::string_view line);

// Splits a stream of values into lines as its bytes come.
class ValueLines
{
public:
    struct Line
    {
        std::int64_t number; // counted from 1
        std::optional<std::uint8_t> value;
        bool operator==(const Line &) const = default;
    };

    ValueLines();

    // Appends the lines that bytes complete.
    void read(std::string_view bytes, std::vector<Line> &lines);
    // The stream ends: a last line without its LF still counts.
    void finish(std::vector<Line> &lines);

private:
    void endLine(std::optional<std::uint8_t> value, std::vector<Line> &lines);

    std::int64_t lineNumber_ = 0;
    // A line too long to be a value is not kept, only named as no value.
    LineSplitter splitter_;
};
