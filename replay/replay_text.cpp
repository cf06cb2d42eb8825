#include "replay/replay_text.h"

namespace {

std::string grouped(std::size_t number, char separator)
{
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, separator);
    return digits;
}

} // namespace

std::string durationText(RecordDuration duration, char separator)
{
    const auto msecs = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    if (msecs < 1000)
        return std::to_string(msecs) + " ms";
    const std::int64_t seconds = msecs / 1000;
    if (seconds < 60)
        return std::to_string(seconds) + " s";
    if (seconds < 3600)
        return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    return grouped(std::size_t(seconds / 3600), separator) + " h " +
           std::to_string(seconds % 3600 / 60) + " min";
}

std::string changesText(std::size_t changes, RecordDuration duration)
{
    if (changes == 0)
        return "no changes";
    if (changes == 1)
        return "1 change";
    return grouped(changes, ',') + " changes over " + durationText(duration, ',');
}

std::string germanChangesText(std::size_t changes, RecordDuration duration)
{
    if (changes == 0)
        return "keine Änderungen";
    if (changes == 1)
        return "1 Änderung";
    return grouped(changes, '.') + " Änderungen über " + durationText(duration, '.');
}
