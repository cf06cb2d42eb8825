#include "no_window/replay_without_window.h"

#include "log/input_log.h"
#include "table/poll_tick.h"

void replayWithoutWindow(const std::vector<LogRecord> &records, const LampTable &table,
                         InputLog &log)
{
    log.pollingStarted();
    log.gatherLines();
    for (const LogRecord &record : records) {
        const PortReading reading =
            record.value ? PortReading(*record.value) : PortReading(NoReading::NotRecorded);
        log.record(record.msecsSinceEpoch, reading, lampsLitFor(table, reading));
    }
    log.flush();
}
