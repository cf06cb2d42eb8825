#include "commands/change_environment.h"

#include <QString>

#include <array>

namespace {

// time, value, the five pins, lamps.
constexpr std::size_t LineFields = 8;

std::array<std::string_view, LineFields> fieldsOf(std::string_view line)
{
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    std::array<std::string_view, LineFields> fields{};
    for (std::string_view &field : fields) {
        const std::size_t comma = line.find(',');
        field = line.substr(0, comma);
        line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
    }
    return fields;
}

QString text(std::string_view field)
{
    return QString::fromUtf8(field.data(), qsizetype(field.size()));
}

} // namespace

QProcessEnvironment changeEnvironment(std::string_view line, std::string_view previousLine,
                                      QProcessEnvironment environment)
{
    const std::array<std::string_view, LineFields> fields = fieldsOf(line);
    QString pins;
    for (std::size_t pin = 2; pin < 7; ++pin)
        pins += text(fields[pin]);
    environment.insert(QStringLiteral("PORTLAMPEN_TIME"), text(fields[0]));
    environment.insert(QStringLiteral("PORTLAMPEN_VALUE"), text(fields[1]));
    environment.insert(QStringLiteral("PORTLAMPEN_PINS"), pins);
    environment.insert(QStringLiteral("PORTLAMPEN_LAMPS"), text(fields[7]));
    environment.insert(QStringLiteral("PORTLAMPEN_PREVIOUS_LAMPS"),
                       text(fieldsOf(previousLine)[7]));
    return environment;
}
