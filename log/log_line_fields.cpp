#include "log/log_line_fields.h"

namespace {

std::string_view nextField(std::string_view &rest)
{
    const std::size_t comma = rest.find(',');
    const std::string_view field = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    return field;
}

} // namespace

LogLineFields logLineFields(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    LogLineFields fields;
    fields.time = nextField(line);
    fields.value = nextField(line);
    for (std::string_view &pin : fields.pins)
        pin = nextField(line);
    fields.lamps = nextField(line);
    fields.ackInterrupts = nextField(line);
    return fields;
}
