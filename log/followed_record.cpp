#include "log/followed_record.h"

#include "record/change_store.h"
#include "vocabulary/tick.h"

namespace {

// A log whose last line is older than this is not being written now.
constexpr std::chrono::minutes Recent{1};

} // namespace

void storeLogRecords(ChangeStore &store, const std::vector<LogRecord> &records, LogColumns columns)
{
    if (columns == LogColumns::AckInterrupts)
        store.keepAckInterrupts();
    for (const LogRecord &record : records) {
        if (record.digits == LogTimes::Microseconds)
            store.keepMicroseconds();
        store.record(record.time, record.value ? ChangeStore::state(*record.value, record.lit)
                                               : ChangeStore::noReading(record.lit));
        if (record.ackInterrupts > 0)
            store.recordAckInterrupts(record.time, record.ackInterrupts);
    }
}

RecordTime followedEnd(const ChangeStore &store)
{
    return store.empty() ? nowToTheMillisecond() : store.end() + Tick;
}

bool lastLineIsOld(const ChangeStore &store)
{
    return !store.empty() && nowToTheMillisecond() - store.clockTime(store.end()) > Recent;
}
