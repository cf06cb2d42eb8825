#include "log/input_log.h"

#include "log/log_file.h"
#include "log/log_line.h"

#include <QDateTime>

namespace {

// Big enough that the writes cost little beside the lines, small enough to stay in the cache.
constexpr std::size_t GatheredBytes = 64 * 1024;

} // namespace

void InputLog::pollingStarted()
{
    lastWritten_.reset();
}

std::string_view InputLog::record(RecordTime time, const PortReading &reading, LampSet lit,
                                  std::optional<int> offsetSeconds, std::uint32_t ackInterrupts,
                                  std::optional<LogTimes> digits)
{
    const Entry entry{reading.byte(), lit};
    if (entry == lastWritten_ && ackInterrupts == 0)
        return {};
    const LogTime logTime{time, offsetSeconds ? *offsetSeconds : offsetAt(time),
                          digits.value_or(digits_)};
    line_.clear();
    if (reading)
        appendLogLine(line_, logTime, reading.value(), lit);
    else
        appendNoReadingLine(line_, logTime, lit);
    if (columns_ == LogColumns::AckInterrupts)
        appendAckInterrupts(line_, ackInterrupts);
    if (file_.isWriting() && gathering_) {
        gathered_ += line_;
        if (gathered_.size() >= GatheredBytes)
            flush();
    } else if (file_.isWriting()) {
        file_.writeLine(line_);
    }
    lastWritten_ = entry;
    return line_;
}

void InputLog::flush()
{
    if (!gathered_.empty())
        file_.writeLine(gathered_);
    gathered_.clear();
}

int InputLog::offsetAt(RecordTime time)
{
    using QuarterHours = std::chrono::duration<std::int64_t, std::ratio<15 * 60>>;
    const std::int64_t quarter = std::chrono::floor<QuarterHours>(time.time_since_epoch()).count();
    if (quarter != offsetQuarter_) {
        const auto msecs = std::chrono::floor<std::chrono::milliseconds>(time);
        offset_ = QDateTime::fromMSecsSinceEpoch(msecs.time_since_epoch().count()).offsetFromUtc();
        offsetQuarter_ = quarter;
    }
    return offset_;
}
