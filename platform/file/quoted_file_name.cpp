#include "platform/file/quoted_file_name.h"

namespace {

bool isContinuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The length of the valid UTF-8 character at the start of text, 0 if none starts there.
std::size_t characterLength(std::string_view text)
{
    const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(text[n]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // The second byte's range rules out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            secondLow = 0xa0;
        if (lead == 0xed)
            secondHigh = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            secondLow = 0x90;
        if (lead == 0xf4)
            secondHigh = 0x8f;
    }
    if (length == 0 || text.size() < length || byte(1) < secondLow || byte(1) > secondHigh)
        return 0;
    for (std::size_t n = 2; n < length; ++n) {
        if (!isContinuation(byte(n)))
            return 0;
    }
    return length;
}

void appendHex(std::string &text, unsigned char byte)
{
    constexpr char Digits[] = "0123456789abcdef";
    text += "\\x";
    text += Digits[byte >> 4];
    text += Digits[byte & 0xf];
}

} // namespace

std::string quotedFileName(std::string_view name)
{
    std::string quoted = "\"";
    while (!name.empty()) {
        const auto byte = static_cast<unsigned char>(name.front());
        std::size_t length = 1;
        switch (byte) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            if (byte >= 0x20 && byte < 0x7f) {
                quoted += char(byte);
            } else if (byte >= 0x80 && (length = characterLength(name)) > 0 &&
                       // C1 controls, U+0080 to U+009F, are controls all the same.
                       !(byte == 0xc2 && static_cast<unsigned char>(name[1]) < 0xa0)) {
                quoted += name.substr(0, length);
            } else {
                length = 1;
                appendHex(quoted, byte);
            }
        }
        name.remove_prefix(length);
    }
    return quoted + '"';
}
