#include "log/followed_record.h"

#include "record/change_store.h"
#include "vocabulary/tick.h"

#include <chrono>

namespace {

// A log whose last line is older than this is not being written now.
constexpr std::int64_t RecentMsecs = 60'000;

} // namespace

void storeLogRecords(ChangeStore &store, const std::vector<LogRecord> &records, LogColumns columns)
{
    if (columns == LogColumns::AckInterrupts)
        store.keepAckInterrupts();
    for (const LogRecord &record : records) {
        store.record(record.msecsSinceEpoch, record.value
                                                 ? ChangeStore::state(*record.value, record.lit)
                                                 : ChangeStore::noReading(record.lit));
        if (record.ackInterrupts > 0)
            store.recordAckInterrupts(record.msecsSinceEpoch, record.ackInterrupts);
    }
}

std::int64_t followedEnd(const ChangeStore &store)
{
    return store.empty() ? nowMsecs() : store.end() + Tick.count();
}

bool lastLineIsOld(const ChangeStore &store)
{
    return !store.empty() && nowMsecs() - store.clockTime(store.end()) > RecentMsecs;
}

std::int64_t nowMsecs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
