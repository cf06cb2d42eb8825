#pragma once

#include "lamp_set.h"

#include <optional>

class LogFile;

// Decides which ticks of polling go into the log: the first tick after polling starts, then
// every tick whose shown value or lit lamps differ from the last line written.
class InputLog
{
public:
    explicit InputLog(LogFile &file) : file_(file) {}

    void pollingStarted();
    void tick(int shownValue, LampSet lit);

private:
    struct Entry
    {
        int shownValue;
        LampSet lit;
        bool operator==(const Entry &) const = default;
    };

    LogFile &file_;
    std::optional<Entry> lastWritten_;
};
