#include "log/followed_record.h"

#include "record/change_store.h"
#include "vocabulary/tick.h"

namespace {

// A log whose last line is older than this is not being written now.
constexpr std::chrono::minutes Recent{1};

} // namespace

RecordTime followedEnd(const ChangeStore &store)
{
    return store.empty() ? nowToTheMillisecond() : store.end() + Tick;
}

bool lastLineIsOld(const ChangeStore &store)
{
    return !store.empty() && nowToTheMillisecond() - store.clockTime(store.end()) > Recent;
}
