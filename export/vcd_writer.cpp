#include "export/vcd_writer.h"

#include "log/log_columns.h"
#include "log/log_line.h"
#include "record/change_store.h"
#include "record/run_parts.h"
#include "vocabulary/status_pins.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

using namespace std::chrono_literals;

namespace {

constexpr std::size_t PieceSize = 1 << 20;
constexpr int ValueBits = 8;

// The signals in the order they are declared: the value's bits from the highest, the pins,
// the lamps. Each is named by one printable character from '!' on.
constexpr std::size_t FirstPin = ValueBits;
constexpr std::size_t FirstLamp = FirstPin + StatusPins.size();
constexpr std::size_t SignalCount = FirstLamp + LampCount;
// A record of --ack-interrupt adds an event at each wake-up by the port's interrupt, and the
// count of the interrupts since the dump's start.
constexpr std::size_t AckEvent = SignalCount;
constexpr std::size_t AckCount = SignalCount + 1;
constexpr char codeOf(std::size_t signal)
{
    return char('!' + signal);
}

// The level of each signal: '0', '1' or 'x'.
using Levels = std::array<char, SignalCount>;

constexpr char Unknown = 'x';

Levels unknown()
{
    Levels levels;
    levels.fill(Unknown);
    return levels;
}

Levels levelsOf(ChangeStore::State state)
{
    Levels levels = unknown();
    const LampSet lit = ChangeStore::litOf(state);
    for (std::size_t lamp = 0; lamp < LampCount; ++lamp)
        levels[FirstLamp + lamp] = lit.test(lamp) ? '1' : '0';
    if (!ChangeStore::isReading(state))
        return levels;
    const int value = ChangeStore::valueOf(state);
    for (int bit = 0; bit < ValueBits; ++bit)
        levels[std::size_t(ValueBits - 1 - bit)] = (value >> bit) & 1 ? '1' : '0';
    for (std::size_t pin = 0; pin < StatusPins.size(); ++pin)
        levels[FirstPin + pin] = char('0' + pinLevel(value, StatusPins[pin]));
    return levels;
}

// Nothing read: the lamps stay as they were lit.
Levels unread(const Levels &before)
{
    Levels levels = unknown();
    std::copy(before.begin() + FirstLamp, before.end(), levels.begin() + FirstLamp);
    return levels;
}

class VcdText
{
public:
    // The dump's times count in unit, a millisecond or a microsecond.
    VcdText(const std::function<bool(std::string_view)> &write, bool ackInterrupts,
            RecordDuration unit)
        : write_(write), ackInterrupts_(ackInterrupts), unit_(unit)
    {
        text_.reserve(PieceSize + 256);
    }

    void header(const std::string &date)
    {
        text_ += "$date\n\t" + date + "\n$end\n";
        text_ += "$version\n\tportlampen\n$end\n";
        text_ += unit_ == 1ms ? "$timescale 1 ms $end\n" : "$timescale 1 us $end\n";
        text_ += "$scope module portlampen $end\n";
        // The value's vector bit by bit, as simulators write one: GTKWave gathers the bits
        // into value[7:0], and sigrok reads each (it takes no vector wider than a bit).
        for (int bit = ValueBits - 1; bit >= 0; --bit) {
            text_ += std::string("$var wire 1 ") + codeOf(std::size_t(ValueBits - 1 - bit)) +
                     " value [" + std::to_string(bit) + "] $end\n";
        }
        // Named as the log's columns are.
        for (std::size_t pin = 0; pin < StatusPins.size(); ++pin)
            text_ += std::string("$var wire 1 ") + codeOf(FirstPin + pin) + ' ' +
                     pinColumnName(StatusPins[pin]) + " $end\n";
        for (std::size_t lamp = 0; lamp < LampCount; ++lamp) {
            text_ += std::string("$var wire 1 ") + codeOf(FirstLamp + lamp) + " lamp" +
                     std::to_string(lamp + 1) + " $end\n";
        }
        // GTKWave draws the event as an arrow and the count as a number. sigrok reads wires of
        // one bit only: it leaves both out, and reads on past a real's values, where a vector's
        // would end its reading.
        if (ackInterrupts_) {
            text_ += std::string("$var event 1 ") + codeOf(AckEvent) + " ack_interrupt $end\n";
            text_ += std::string("$var real 64 ") + codeOf(AckCount) + ' ' +
                     std::string(AckInterruptsColumn) + " $end\n";
        }
        text_ += "$upscope $end\n$enddefinitions $end\n";
    }
    // The levels at the dump's start, every signal.
    void first(const Levels &levels)
    {
        text_ += "#0\n$dumpvars\n";
        levels_.fill(0);
        changes(levels);
        if (ackInterrupts_)
            count(0);
        text_ += "$end\n";
    }
    // The signals that differ from what the dump gave last, at a time after the start.
    bool at(RecordDuration time, const Levels &levels)
    {
        if (levels == levels_)
            return true;
        stamp(time);
        changes(levels);
        return text_.size() < PieceSize || flush();
    }
    // A wake-up by the port's interrupt, which took count of them.
    bool ackInterrupts(RecordDuration time, std::uint32_t count)
    {
        stamp(time);
        text_ += '1';
        text_ += codeOf(AckEvent);
        text_ += '\n';
        ackCount_ += count;
        this->count(ackCount_);
        return text_.size() < PieceSize || flush();
    }
    bool end(RecordDuration time)
    {
        stamp(time);
        return flush();
    }
    const Levels &levels() const { return levels_; }

private:
    void stamp(RecordDuration time)
    {
        if (time == stamped_)
            return;
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, time / unit_);
        text_ += '#';
        text_.append(digits, result.ptr);
        text_ += '\n';
        stamped_ = time;
    }
    void count(std::uint64_t interrupts)
    {
        // A whole number, exact as a real up to 2^53.
        text_ += 'r';
        text_ += std::to_string(interrupts);
        text_ += ' ';
        text_ += codeOf(AckCount);
        text_ += '\n';
    }
    void changes(const Levels &levels)
    {
        for (std::size_t signal = 0; signal < SignalCount; ++signal) {
            if (levels[signal] != levels_[signal]) {
                const char line[] = {levels[signal], codeOf(signal), '\n'};
                text_.append(line, sizeof line);
            }
        }
        levels_ = levels;
    }
    bool flush()
    {
        const bool written = write_(text_);
        text_.clear();
        return written;
    }

    const std::function<bool(std::string_view)> &write_;
    const bool ackInterrupts_;
    const RecordDuration unit_;
    std::string text_;
    Levels levels_ = unknown();
    RecordDuration stamped_{0};
    std::uint64_t ackCount_ = 0;
};

// The clock time of an axis time as a log's line of the record gives it:
// "2026-12-14T08:15:02.123+01:00", or to the microsecond "2026-12-14T08:15:02.123456+01:00".
std::string dateOf(const ChangeStore &store, RecordTime axisTime, LogTimes digits)
{
    const RecordTime clock = store.clockTime(axisTime);
    const int offset =
        QDateTime::fromMSecsSinceEpoch(
            std::chrono::floor<std::chrono::milliseconds>(clock).time_since_epoch().count(),
            Qt::LocalTime)
            .offsetFromUtc();
    std::string line;
    appendLogLine(line, {clock, offset, digits}, 0, {});
    return line.substr(0, line.find(','));
}

} // namespace

bool writeVcd(const ChangeStore &store, RecordTime from, RecordTime to,
              const std::function<bool(std::string_view)> &write)
{
    if (to < from)
        std::swap(from, to);
    const bool microseconds = store.keepsMicroseconds();
    VcdText vcd(write, store.keepsAckInterrupts(), microseconds ? RecordDuration(1us) : 1ms);
    vcd.header(dateOf(store, from, microseconds ? LogTimes::Microseconds : LogTimes::Milliseconds));
    const std::vector<ChangeStore::AckMark> &marks = store.ackMarks();
    bool started = false;
    for (const RunPart &part : runPartsIn(store, from, to)) {
        const RecordTime begin = part.begin;
        const RecordTime end = part.end;
        std::size_t change = store.firstFrom(begin + 1us) - 1;
        const Levels atBegin = levelsOf(store.stateAt(change));
        if (!started) {
            vcd.first(begin == from ? atBegin : unknown());
            started = true;
        }
        if (!vcd.at(begin - from, atBegin))
            return false;
        const RecordTime lastRead = std::min(part.run.end, end);
        std::size_t mark = store.firstAckMarkFrom(begin);
        const std::size_t marksPast = store.firstAckMarkFrom(lastRead + 1us);
        // The wake-ups before time, those at a change's time after its levels.
        const auto marksBefore = [&](RecordTime time) {
            for (; mark < marksPast && marks[mark].time < time; ++mark) {
                if (!vcd.ackInterrupts(marks[mark].time - from, marks[mark].count))
                    return false;
            }
            return true;
        };
        const std::size_t past = store.firstFrom(lastRead + 1us);
        for (++change; change < past; ++change) {
            if (!marksBefore(store.time(change)) ||
                !vcd.at(store.time(change) - from, levelsOf(store.stateAt(change))))
                return false;
        }
        if (!marksBefore(lastRead + 1us))
            return false;
        if (part.unreadAfter && !vcd.at(end - from, unread(vcd.levels())))
            return false;
    }
    if (!started)
        vcd.first(unknown());
    return vcd.end(to - from);
}
