#pragma once

#include "log/log_columns.h"
#include "vocabulary/lamp_set.h"
#include "vocabulary/port_reading.h"
#include "vocabulary/record_time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class LogFile;

// Decides which readings go into the log: the first after polling starts, then every one whose
// byte or lit lamps differ from the last line written. A reading is a byte or no reading, whatever
// its cause, so a span without readings is one line, and the next reading writes its line as any
// change does.
class InputLog
{
public:
    explicit InputLog(LogFile &file, LogColumns columns = LogColumns::Plain,
                      LogTimes digits = LogTimes::Milliseconds)
        : file_(file), columns_(columns), digits_(digits)
    {}

    void pollingStarted();
    // A reading at the time it was read, written in the local time, or in offsetSeconds from
    // UTC where given, with the log's decimals of a second, or those given. Returns its line,
    // "time,value,pins…,lamps\n", also when the file takes none (--on-change without --log); empty
    // when it makes none. The line lasts until the next call. A wake-up by the port's interrupt
    // (ackInterrupts above 0) always makes a line, its count in the column of the interrupts.
    std::string_view record(RecordTime time, const PortReading &reading, LampSet lit,
                            std::optional<int> offsetSeconds = std::nullopt,
                            std::uint32_t ackInterrupts = 0,
                            std::optional<LogTimes> digits = std::nullopt);

    // For a record played through at once: the lines go to the file many in one write, the
    // rest at flush(), instead of each as soon as it is made.
    void gatherLines() { gathering_ = true; }
    void flush();

private:
    struct Entry
    {
        std::optional<std::uint8_t> byte;
        LampSet lit;
        bool operator==(const Entry &) const = default;
    };

    // The local time's offset from UTC at an instant. It changes only on a quarter hour, so it
    // is asked of the time zone once for each.
    int offsetAt(RecordTime time);

    LogFile &file_;
    LogColumns columns_;
    LogTimes digits_;
    std::optional<Entry> lastWritten_;
    std::string line_;
    bool gathering_ = false;
    std::string gathered_;
    std::int64_t offsetQuarter_ = INT64_MIN;
    int offset_ = 0;
};
