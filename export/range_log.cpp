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
        : store_(store), write_(write),
          columns_(store.keepsAckInterrupts() ? LogColumns::AckInterrupts : LogColumns::Plain),
          digits_(store.keepsMicroseconds() ? LogTimes::Microseconds : LogTimes::Milliseconds)
    {
        text_.reserve(PieceSize + 256);
        text_ = logHeader(columns_);
    }

    bool line(RecordTime axisTime, ChangeStore::State state, std::uint32_t ackInterrupts = 0)
    {
        const RecordTime clock = store_.clockTime(axisTime);
        const LogTime time{clock, offsets_.at(clock), digits_};
        if (ChangeStore::isReading(state))
            appendLogLine(text_, time, ChangeStore::valueOf(state), ChangeStore::litOf(state));
        else
            appendNoReadingLine(text_, time, ChangeStore::litOf(state));
        if (columns_ == LogColumns::AckInterrupts)
            appendAckInterrupts(text_, ackInterrupts);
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
    LogColumns columns_;
    LogTimes digits_;
    LocalOffsets offsets_;
    std::string text_;
    RecordTime lastTime_ = RecordTime::min();
};

// The wake-ups by the port's interrupt in a part of the stretch, in time order, each a line of
// its own with the state in force then, but for the first at the time of a line of a change,
// which takes its count.
class AckMarkLines
{
public:
    AckMarkLines(const ChangeStore &store, RecordTime from, RecordTime to)
        : marks_(store.ackMarks()), next_(store.firstAckMarkFrom(from)),
          past_(store.firstAckMarkFrom(to + 1us))
    {}

    // The lines of the wake-ups before time, in the state that holds there.
    bool before(RecordTime time, ChangeStore::State state, RangeWriter &writer)
    {
        for (; next_ < past_ && marks_[next_].time < time; ++next_) {
            if (!writer.line(marks_[next_].time, state, marks_[next_].count))
                return false;
        }
        return true;
    }
    // The count of a wake-up at time, which the line at time carries; 0 if none.
    std::uint32_t at(RecordTime time)
    {
        return next_ < past_ && marks_[next_].time == time ? marks_[next_++].count : 0;
    }
    // The rest of the part, after its last change.
    bool rest(ChangeStore::State state, RangeWriter &writer)
    {
        return before(RecordTime::max(), state, writer);
    }

private:
    const std::vector<ChangeStore::AckMark> &marks_;
    std::size_t next_;
    std::size_t past_;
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
        const RecordTime lastRead = std::min(part->run.end, end);
        AckMarkLines marks(store, begin, lastRead);
        if (!writer.line(begin, store.stateAt(change), marks.at(begin)))
            return false;
        const std::size_t past = store.firstFrom(lastRead + 1us);
        for (++change; change < past; ++change) {
            const RecordTime time = store.time(change);
            if (!marks.before(time, store.stateAt(change - 1), writer) ||
                !writer.line(time, store.stateAt(change), marks.at(time)))
                return false;
        }
        if (!marks.rest(store.stateAt(past - 1), writer))
            return false;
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
