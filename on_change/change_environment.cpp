#include "on_change/change_environment.h"

#include "log/log_line_fields.h"

#include <QString>

namespace {

const QString AckInterrupts = QStringLiteral("PORTLAMPEN_ACK_INTERRUPTS");

QString text(std::string_view field)
{
    return QString::fromUtf8(field.data(), qsizetype(field.size()));
}

} // namespace

QProcessEnvironment changeEnvironment(std::string_view line, std::string_view previousLine,
                                      QProcessEnvironment environment)
{
    const LogLineFields fields = logLineFields(line);
    QString pins;
    for (const std::string_view pin : fields.pins)
        pins += text(pin);
    environment.insert(QStringLiteral("PORTLAMPEN_TIME"), text(fields.time));
    environment.insert(QStringLiteral("PORTLAMPEN_VALUE"), text(fields.value));
    environment.insert(QStringLiteral("PORTLAMPEN_PINS"), pins);
    environment.insert(QStringLiteral("PORTLAMPEN_LAMPS"), text(fields.lamps));
    environment.insert(QStringLiteral("PORTLAMPEN_PREVIOUS_LAMPS"),
                       text(logLineFields(previousLine).lamps));
    if (!fields.ackInterrupts.empty())
        environment.insert(AckInterrupts, text(fields.ackInterrupts));
    return environment;
}

void addAckInterrupts(const QProcessEnvironment &earlier, QProcessEnvironment &later)
{
    if (!earlier.contains(AckInterrupts) || !later.contains(AckInterrupts))
        return;
    const qulonglong sum =
        earlier.value(AckInterrupts).toULongLong() + later.value(AckInterrupts).toULongLong();
    later.insert(AckInterrupts, QString::number(sum));
}
