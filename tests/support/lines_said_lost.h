#pragma once

#include <QRegularExpression>
#include <QStringList>

#include <optional>

// The lines a publisher says it lost to broker ("the MQTT broker at mqtt://..."), added up: those
// it dropped as they came faster than the broker took them, and those that did not reach it
// before the end. None where another line is among them.
inline std::optional<int> linesSaidLost(const QStringList &said, const QString &broker)
{
    const QRegularExpression count(
        "^portlampen: (?:dropped )?(\\d+) lines? (?:that came faster than|did not reach) " +
        QRegularExpression::escape(broker));
    int lost = 0;
    for (const QString &line : said) {
        const QRegularExpressionMatch match = count.match(line);
        if (!match.hasMatch())
            return std::nullopt;
        lost += match.captured(1).toInt();
    }
    return lost;
}
