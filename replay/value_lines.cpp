#include "replay/value_lines.h"

#include <charconv>

namespace {

// Far longer than any value with its blanks.
constexpr std::size_t MaximumLineLength = 64;

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::uint8_t> parseValueLine(std::string_view line)
{
    std::string_view text = trimmed(line);
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // from_chars takes no sign for unsigned numbers and no prefix, so "+5" and "0x-1" fail.
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 255)
        return std::nullopt;
    return std::uint8_t(value);
}

ValueLines::ValueLines() : splitter_(MaximumLineLength) {}

void ValueLines::read(std::string_view bytes, std::vector<Line> &lines)
{
    splitter_.split(
        bytes, [&](std::string_view line) { endLine(parseValueLine(line), lines); },
        [&] { endLine(std::nullopt, lines); });
}

void ValueLines::finish(std::vector<Line> &lines)
{
    splitter_.finish([&](std::string_view line) { endLine(parseValueLine(line), lines); },
                     [&] { endLine(std::nullopt, lines); });
}

void ValueLines::endLine(std::optional<std::uint8_t> value, std::vector<Line> &lines)
{
    ++lineNumber_;
    lines.push_back({lineNumber_, value});
}
