#include "no_window/replay_without_window.h"

#include "polling/recorder.h"
#include "table/poll_tick.h"
#include "vocabulary/ack_interrupts.h"

#include <optional>

void replayWithoutWindow(const std::vector<LogRecord> &records, const LampTable &table,
                         Recorder &recorder)
{
    recorder.pollingStarted();
    recorder.gatherLines();
    for (const LogRecord &record : records) {
        const PortReading reading =
            record.value ? PortReading(*record.value) : PortReading(NoReading::NotRecorded);
        recorder.record(
            {.time = record.time,
             .reading = reading,
             .lit = lampsLitFor(table, reading),
             .offsetSeconds = record.offsetSeconds,
             .digits = record.digits,
             .ackInterrupts = record.ackInterrupts > 0
                                  ? std::optional(AckInterrupts{record.time, record.ackInterrupts})
                                  : std::nullopt});
    }
    recorder.flush();
}
