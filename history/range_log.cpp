#include "history/range_log.h"

#include "history/change_store.h"
#include "log/local_offsets.h"
#include "log/log_line.h"
#include "vocabulary/tick.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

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

    bool line(std::int64_t axisTime, ChangeStore::State state)
    {
        const std::int64_t clock = store_.clockTime(axisTime);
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
    std::int64_t lastTime() const { return lastTime_; }

private:
    const ChangeStore &store_;
    const std::function<bool(std::string_view)> &write_;
    LocalOffsets offsets_;
    std::string text_;
    std::int64_t lastTime_ = std::numeric_limits<std::int64_t>::min();
};

} // namespace

bool writeRangeLog(const ChangeStore &store, std::int64_t from, std::int64_t to,
                   const std::function<bool(std::string_view)> &write)
{
    RangeWriter writer(store, write);
    const std::vector<ChangeStore::Run> &runs = store.runs();
    // A run's last reading stands for its tick, up to where the next run begins.
    auto run = std::partition_point(runs.begin(), runs.end(), [from](const ChangeStore::Run &r) {
        return r.end + Tick.count() < from;
    });
    for (; run != runs.end() && run->begin <= to; ++run) {
        const std::int64_t begin = std::max(run->begin, from);
        std::int64_t end = std::min(run->end + Tick.count(), to);
        if (std::next(run) != runs.end())
            end = std::min(end, std::next(run)->begin);
        if (begin > end)
            continue;
        // The state in force at the run's part of the stretch, then its changes.
        std::size_t change = store.firstFrom(begin + 1) - 1;
        if (!writer.line(begin, store.stateAt(change)))
            return false;
        const std::size_t past = store.firstFrom(std::min(run->end, end) + 1);
        for (++change; change < past; ++change) {
            if (!writer.line(store.time(change), store.stateAt(change)))
                return false;
        }
        // A log's last line stands for its tick: the part reads back to its end.
        const std::int64_t last = end - Tick.count();
        if (writer.lastTime() < last && !writer.line(last, store.stateAt(past - 1)))
            return false;
    }
    return writer.flush();
}
