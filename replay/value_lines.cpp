#include "value_lines.h"

#include <charconv>

namespace {

// Far longer than any value with its blanks; a longer line is kept only as unreadable.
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

void ValueLines::read(std::string_view bytes, std::vector<Line> &lines)
{
    for (std::size_t end = bytes.find('\n'); end != std::string_view::npos;
         end = bytes.find('\n')) {
        const std::string_view piece = bytes.substr(0, end);
        if (unfinished_.empty() && !overlong_) {
            endLine(piece, lines);
        } else {
            if (unfinished_.size() + piece.size() > MaximumLineLength)
                overlong_ = true;
            else
                unfinished_.append(piece);
            endLine(unfinished_, lines);
        }
        unfinished_.clear();
        overlong_ = false;
        bytes.remove_prefix(end + 1);
    }
    if (unfinished_.size() + bytes.size() > MaximumLineLength)
        overlong_ = true;
    else
        unfinished_.append(bytes);
}

void ValueLines::finish(std::vector<Line> &lines)
{
    if (!unfinished_.empty() || overlong_)
        endLine(unfinished_, lines);
    unfinished_.clear();
    overlong_ = false;
}

void ValueLines::endLine(std::string_view line, std::vector<Line> &lines)
{
    ++lineNumber_;
    lines.push_back({lineNumber_, overlong_ || line.size() > MaximumLineLength
                                      ? std::nullopt
                                      : parseValueLine(line)});
}
