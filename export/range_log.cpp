#include "export/range_log.h"

#include "log/local_offsets.h"
#include "log/log_line.h"
#include "record/change_store.h"
#include "record/run_parts.h"
#include "vocabulary/tick.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr std::size_t PieceSize = 1 << 20;
class RangeWriter
{
public:
    RangeWriter(const ChangeStore &store, const std::function<bool(std::string_view)> &write)
        : store_(store), write_(write)
    {
        text_.reserve(PieceSize + 256);
        text_ = logHeader();
    }

    bool line(RecordTime axisTime, ChangeStore::State state)
    {
        const RecordTime clock = store_.clockTime(axisTime);
        const LogTime time{clock, offsets_.at(clock)};
        if (ChangeStore::isReading(state))
            appendLogLine(text_, time, ChangeStore::valueOf(state), ChangeStore::litOf(state));
        else
            appendNoReadingLine(text_, time, ChangeStore::litOf(state));
        lastTime_ = axisTime;
        return text_.size() < PieceSize || flush();
    }
    bool flush()
    {
        const bool written = write_(text_);
        text_.clear();
        return written;
    }
    RecordTime lastTime() const { return lastTime_; }

private:
    const ChangeStore &store_;
    const std::function<bool(std::string_view)> &write_;
    LocalOffsets offsets_;
    std::string text_;
    RecordTime lastTime_ = RecordTime::min();
};

} // namespace

bool writeRangeLog(const ChangeStore &store, RecordTime from, RecordTime to,
                   const std::function<bool(std::string_view)> &write)
{
    RangeWriter writer(store, write);
    const std::vector<RunPart> parts = runPartsIn(store, from, to);
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        const RecordTime begin = part->begin;
        const RecordTime end = part->end;
        // The state in force at the run's part of the stretch, then its changes.
        std::size_t change = store.firstFrom(begin + 1us) - 1;
        if (!writer.line(begin, store.stateAt(change)))
            return false;
        const std::size_t past = store.firstFrom(std::min(part->run.end, end) + 1us);
        for (++change; change < past; ++change) {
            if (!writer.line(store.time(change), store.stateAt(change)))
                return false;
        }
        // A log's last line stands for its tick: the part reads back to its end.
        const RecordTime last = end - Tick;
        if (writer.lastTime() < last && !writer.line(last, store.stateAt(past - 1)))
            return false;
        // Nothing read until the next run: a line without a value, as the log has for ticks
        // without a reading, so that the gap reads back as no level. The lamps stay lit.
        if (part->unreadAfter && std::next(part) != parts.end() &&
            !writer.line(end, ChangeStore::noReading(ChangeStore::litOf(store.stateAt(past - 1)))))
            return false;
    }
    return writer.flush();
}
