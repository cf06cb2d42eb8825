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

std::string_view InputLog::record(std::int64_t msecsSinceEpoch, const PortReading &reading,
                                  LampSet lit, std::optional<int> offsetSeconds,
                                  std::uint32_t ackInterrupts)
{
    const Entry entry{reading.byte(), lit};
    if (entry == lastWritten_ && ackInterrupts == 0)
        return {};
    const LogTime time{msecsSinceEpoch, offsetSeconds ? *offsetSeconds : offsetAt(msecsSinceEpoch)};
    line_.clear();
    if (reading)
        appendLogLine(line_, time, reading.value(), lit);
    else
        appendNoReadingLine(line_, time, lit);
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

int InputLog::offsetAt(std::int64_t msecsSinceEpoch)
{
    constexpr std::int64_t QuarterHour = 15 * 60 * 1000;
    const std::int64_t quarter =
        msecsSinceEpoch / QuarterHour - (msecsSinceEpoch % QuarterHour < 0);
    if (quarter != offsetQuarter_) {
        offset_ = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).offsetFromUtc();
        offsetQuarter_ = quarter;
    }
    return offset_;
}
