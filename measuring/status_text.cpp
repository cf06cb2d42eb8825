/*
 * Puts times, states and figures of the record into German text for the status line, the figures,
 * the tooltip and speech. Times come in on the record's axis; clock() turns them into local clock
 * time, while states are looked up by the axis time itself. A state can be missing, be without a
 * reading or carry a value, and each text that shows a state tells these cases apart in that
 * order. The functions keep nothing between calls, apart from one shared locale, and build on each
 * other: duration() and clock() supply the pieces for most of the longer texts.
 */
#include "measuring/status_text.h"

#include "log/local_offsets.h"
#include "measuring/ack_interrupt_count.h"
#include "measuring/pulse_figures.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "vocabulary/status_pins.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <cmath>
#include <cstdlib>

namespace StatusText {

using namespace std::chrono;

namespace {

const QString Separator = QStringLiteral(" · ");

// Built at the first call and shared from then on. It gives the decimal comma and the grouping
// point whatever the system's locale is.
const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

QString decimal(double number, int decimals)
{
    return german().toString(number, 'f', decimals);
}

// The state in force at an axis time, if readings cover it.
std::optional<ChangeStore::State> stateAt(const ChangeStore &store, RecordTime axisTime)
{
    // The first change after axisTime; the one before it, which may lie exactly at axisTime, is in
    // force. An index of 0 means that no change has come yet, and covered() rules out times in a
    // gap, where the last state no longer holds.
    const std::size_t next = store.firstFrom(axisTime + 1us);
    if (next == 0 || !store.covered(axisTime))
        return std::nullopt;
    return store.stateAt(next - 1);
}

QString lampList(LampSet lit)
{
    QStringList lamps;
    // Bits count from 0 and lamps from 1: bits 0 and 2 give "1, 3".
    for (std::size_t lamp = 0; lamp < lit.size(); ++lamp) {
        if (lit.test(lamp))
            lamps << QString::number(lamp + 1);
    }
    return lamps.join(QStringLiteral(", "));
}

// The interrupts with the wake-ups that took them: "3 (2-mal geweckt)".
QString interruptsWoken(const AckInterruptCount &count)
{
    const QString interrupts = german().toString(qint64(count.interrupts));
    // Without a wake-up there is nothing to put in brackets; figures() gets here with a plain 0.
    if (count.wakeUps == 0)
        return interrupts;
    return interrupts + (count.wakeUps == 1 ? QStringLiteral(" (einmal geweckt)")
                                            : QStringLiteral(" (%1-mal geweckt)")
                                                  .arg(german().toString(qint64(count.wakeUps))));
}

QString level(bool high)
{
    return high ? QStringLiteral("hoch") : QStringLiteral("tief");
}

} // namespace

// The larger the length, the more units are put in front, and the sign is taken off first so that
// the divisions work on a positive number. 61,234 seconds become "1 min 01,234 s", and exactly an
// hour becomes "1 h 00 min 00,000 s".
QString duration(RecordDuration length)
{
    const QString sign = length < RecordDuration(0) ? QStringLiteral("-") : QString();
    const RecordDuration magnitude = abs(length);
    // Zero is left out here and ends up as "0 ms" below.
    if (magnitude > RecordDuration(0) && magnitude < 1ms)
        return sign + QStringLiteral("%1 µs").arg(qint64(magnitude.count()));
    const auto msecs = std::int64_t(floor<milliseconds>(magnitude).count());
    // The microseconds past the millisecond, of a record that has them: "52,345 ms".
    const auto usecs = int((magnitude % 1ms).count());
    // Padded to three digits, since they follow the milliseconds as further decimals: 5 µs past 52
    // ms must read "52,005 ms", not "52,5 ms". Whole milliseconds add nothing.
    const QString micro =
        usecs == 0 ? QString() : QStringLiteral("%1").arg(usecs, 3, 10, QLatin1Char('0'));
    if (msecs < 1000)
        return sign + (micro.isEmpty() ? QStringLiteral("%1 ms").arg(msecs)
                                       : QStringLiteral("%1,%2 ms").arg(msecs).arg(micro));
    // The seconds are padded to two digits once minutes stand before them, and the minutes below
    // likewise once hours do.
    const auto seconds = QStringLiteral("%1,%2%3 s")
                             .arg(msecs / 1000 % 60, msecs < 60'000 ? 1 : 2, 10, QLatin1Char('0'))
                             .arg(msecs % 1000, 3, 10, QLatin1Char('0'))
                             .arg(micro);
    if (msecs < 60'000)
        return sign + seconds;
    const auto minutes = QStringLiteral("%1 min ").arg(
        msecs / 60'000 % 60, msecs < 3'600'000 ? 1 : 2, 10, QLatin1Char('0'));
    if (msecs < 3'600'000)
        return sign + minutes + seconds;
    // Grouped as the change count is: "87.649.415 h".
    return sign + german().toString(qint64(msecs / 3'600'000)) + QStringLiteral(" h ") + minutes +
           seconds;
}

// The rate at which something with this period repeats, with the sign of the period ignored. Zero
// has no frequency and gives an empty text, which delta() leaves out.
QString frequency(RecordDuration period)
{
    if (period == RecordDuration(0))
        return {};
    constexpr double PerSecond = double(RecordDuration(seconds(1)).count());
    double hertz = PerSecond / double(std::abs(period.count()));
    const char *units[] = {"MHz", "kHz", "Hz", "mHz", "µHz", "nHz"};
    // Starts at "Hz" and moves left or right in units by one for each factor of 1000, stopping at
    // the ends of the array. A period of 250 µs gives 4000 Hz, so "4,00 kHz"; one of 40 s gives
    // 0.025 Hz, so "25,0 mHz".
    int unit = 2;
    // Up to a megahertz, of a period of a microsecond.
    for (; hertz >= 1000 && unit > 0; --unit)
        hertz /= 1000;
    for (; hertz < 1 && unit < 5; ++unit)
        hertz *= 1000;
    // Three significant digits.
    const int decimals = hertz >= 100 ? 0 : hertz >= 10 ? 1 : 2;
    return decimal(hertz, decimals) + u' ' + QString::fromUtf8(units[unit]);
}

QString percent(RecordDuration part, RecordDuration whole)
{
    // Guards the division: a row without any reading time has no share to show.
    if (whole <= RecordDuration(0))
        return QStringLiteral("– %");
    return decimal(100.0 * double(part.count()) / double(whole.count()), 1) + QStringLiteral(" %");
}

// An axis time is not a clock time, as the clock may have been set back during the record; the
// store translates it before it is formatted.
QString clock(const ChangeStore &store, RecordTime axisTime, bool withDate)
{
    const RecordTime clockTime = store.clockTime(axisTime);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(
        floor<milliseconds>(clockTime).time_since_epoch().count(), Qt::LocalTime);
    QString text = time.toString(withDate ? QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz")
                                          : QStringLiteral("hh:mm:ss.zzz"));
    if (store.keepsMicroseconds()) {
        // floor() rounds down for times before the epoch too, so the rest stays between 0 and 999
        // and fits the three digits put straight after the milliseconds.
        const auto usecs = int((clockTime - floor<milliseconds>(clockTime)).count());
        text += QStringLiteral("%1").arg(usecs, 3, 10, QLatin1Char('0'));
    }
    // A local time that occurs twice, as when summer time ends, is ambiguous by itself, so the
    // offset from UTC is added to it.
    if (!localTimeRepeats(clockTime))
        return text;
    // In seconds, and negative west of Greenwich. The sign is written separately and the digits
    // come from the absolute value: -12600 gives "-03:30".
    const int offset = time.offsetFromUtc();
    return text + QStringLiteral(" %1%2:%3")
                      .arg(QChar(offset < 0 ? u'-' : u'+'))
                      .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                      .arg(std::abs(offset) / 60 % 60, 2, 10, QLatin1Char('0'));
}

bool needsDate(const ChangeStore &store)
{
    // The store is asked for its begin and end only after it is known not to be empty. Midnight is
    // a matter of the clock, so both are translated from the axis first.
    return !store.empty() &&
           spansMidnight(store.clockTime(store.begin()), store.clockTime(store.end()));
}

QString state(const ChangeStore &store, RecordTime axisTime)
{
    const std::optional<ChangeStore::State> state = stateAt(store, axisTime);
    if (!state)
        return QStringLiteral("keine Werte");
    const LampSet lit = ChangeStore::litOf(*state);
    const QString lamps =
        lit.none() ? QStringLiteral("Lampen aus") : QStringLiteral("Lampen ") + lampList(lit);
    // The lit lamps are part of the state even when the port gave no reading, so they are told in
    // either case.
    if (!ChangeStore::isReading(*state))
        return QStringLiteral("keine Antwort vom Port") + Separator + lamps;
    QStringList parts{QStringLiteral("Wert %1").arg(ChangeStore::valueOf(*state))};
    // Relies on the pin rows lying next to each other from FirstPin up to FirstLamp, in the order
    // of StatusPins; a row added between them would shift the index into that table.
    for (int row = DiagramRows::FirstPin; row < DiagramRows::FirstLamp; ++row) {
        parts << QLatin1String(StatusPins[std::size_t(row - DiagramRows::FirstPin)].signal) + u' ' +
                     level(DiagramRows::high(*state, row));
    }
    parts << lamps;
    return parts.join(Separator);
}

QString rowState(const ChangeStore &store, int row, RecordTime axisTime)
{
    const QString label = DiagramRows::label(row);
    const std::optional<ChangeStore::State> state = stateAt(store, axisTime);
    if (!state)
        return label + QStringLiteral(" keine Werte");
    // Must come before the test for a reading: a lamp's state is known without one, while a pin or
    // the value has none to tell.
    if (DiagramRows::isLamp(row))
        return label +
               (DiagramRows::high(*state, row) ? QStringLiteral(" an") : QStringLiteral(" aus"));
    if (!ChangeStore::isReading(*state))
        return label + QStringLiteral(" keine Antwort vom Port");
    if (row == DiagramRows::Value)
        return label + u' ' + QString::number(ChangeStore::valueOf(*state));
    return label + u' ' + level(DiagramRows::high(*state, row));
}

QString delta(RecordTime a, RecordTime b)
{
    // The cursors may be in either order. Two at the same instant give "Δ 0 ms" and no frequency.
    const RecordDuration between = abs(b - a);
    const QString text = QStringLiteral("Δ ") + duration(between);
    const QString hertz = frequency(between);
    return hertz.isEmpty() ? text : text + Separator + hertz;
}

QString figures(const ChangeStore &store, int row, RecordTime from, RecordTime to,
                const PulseFigures &figures, bool withDate)
{
    if (store.empty())
        return DiagramRows::label(row) + QStringLiteral(": keine Werte");
    // The ticks across a clock set back are of no known length: not part of the duration.
    QString stretch =
        QStringLiteral("%1 von %2 bis %3 (%4)")
            .arg(DiagramRows::label(row), clock(store, from, withDate), clock(store, to, withDate),
                 duration(to - from - figures.clockJumpTime));
    QStringList without;
    // Both are parts of the duration just given, hence "davon"; each is named only where there is
    // some of it.
    if (figures.unreadTime > RecordDuration(0))
        without << QStringLiteral("ohne Messwert %1").arg(duration(figures.unreadTime));
    if (figures.gapTime > RecordDuration(0))
        without << QStringLiteral("nicht gelesen %1").arg(duration(figures.gapTime));
    if (!without.isEmpty())
        stretch += QStringLiteral(", davon ") + without.join(QStringLiteral(", "));
    if (figures.clockJumps > 0) {
        stretch +=
            QStringLiteral("; die Uhr wurde %1 zurückgestellt, die Zeit darüber ist "
                           "unbekannt und nicht gezählt")
                .arg(figures.clockJumps == 1 ? QStringLiteral("einmal")
                                             : QStringLiteral("%1-mal").arg(figures.clockJumps));
    }
    QStringList parts;
    // The value row has no high or low time and no edges, so its text ends with the number of
    // changes.
    if (row == DiagramRows::Value) {
        parts << QStringLiteral("%1 Wertwechsel").arg(german().toString(qint64(figures.changes)));
        return stretch + u'\n' + parts.join(Separator);
    }
    parts << QStringLiteral("Flanken: %1 steigend, %2 fallend")
                 .arg(german().toString(qint64(figures.rising)),
                      german().toString(qint64(figures.falling)));
    // Builds the part for one level. The share is of the time with readings, not of the whole
    // stretch, so gaps do not lower it, and high and low make up 100 % together, apart from
    // rounding.
    const auto side = [&](const char *name, RecordDuration time,
                          const std::optional<Pulse> &shortest,
                          const std::optional<Pulse> &longest) {
        QString text =
            QStringLiteral("%1 %2 (%3)")
                .arg(QLatin1String(name), duration(time), percent(time, figures.readTime));
        // The shortest and longest pulse are set together from the first whole pulse on, so
        // testing one is enough to read both. With a single pulse they are the same.
        if (shortest) {
            text += QStringLiteral(", kürzester Puls %1 um %2, längster %3 um %4")
                        .arg(duration(shortest->width()), clock(store, shortest->begin, withDate),
                             duration(longest->width()), clock(store, longest->begin, withDate));
        }
        return text;
    };
    parts << side("hoch", figures.highTime, figures.shortestHigh, figures.longestHigh);
    parts << side("tief", figures.lowTime, figures.shortestLow, figures.longestLow);
    // The interrupts come on ACK's edge alone (--ack-interrupt).
    if (row == DiagramRows::FirstPin && store.keepsAckInterrupts()) {
        // Counted over the same stretch as the figures. A zero is shown here, unlike in
        // ackInterrupts(), which then gives an empty text.
        parts << QStringLiteral("ACK-Interrupts: ") +
                     interruptsWoken(ackInterruptsIn(store, from, to));
    }
    return stretch + u'\n' + parts.join(Separator);
}

QString pulse(const ChangeStore &store, const QString &which, const Pulse &pulse, bool withDate)
{
    return QStringLiteral("%1: %2, von %3 bis %4")
        .arg(which, duration(pulse.width()), clock(store, pulse.begin, withDate),
             clock(store, pulse.end, withDate));
}

QString tooltip(const ChangeStore &store, RecordTime axisTime)
{
    // Always with the date, whatever needsDate() would say.
    const QString when = clock(store, axisTime, true);
    const std::optional<ChangeStore::State> state = stateAt(store, axisTime);
    if (!state)
        return when + QStringLiteral("\nkeine Werte");
    const LampSet lit = ChangeStore::litOf(*state);
    const QString lamps =
        QStringLiteral("Lampen: %1").arg(lit.none() ? QStringLiteral("keine") : lampList(lit));
    if (!ChangeStore::isReading(*state))
        return QStringList{when, QStringLiteral("keine Antwort vom Port"), lamps}.join(u'\n');
    const int value = ChangeStore::valueOf(*state);
    QStringList lines{when, QStringLiteral("Wert %1").arg(value)};
    // Each pin's level is derived from the value, so this part can be reached only with a reading.
    for (const StatusPin &pin : StatusPins) {
        lines << QStringLiteral("Pin %1 %2: %3")
                     .arg(pin.pin)
                     .arg(QLatin1String(pin.signal))
                     .arg(level(pinLevel(value, pin) != 0));
    }
    lines << lamps;
    return lines.join(u'\n');
}

QString ackInterrupts(const ChangeStore &store, RecordTime from, RecordTime to, bool withDate)
{
    const AckInterruptCount count = ackInterruptsIn(store, from, to);
    // An empty text tells the caller that no wake-up lies in the stretch; first and last hold no
    // times then and must not be shown.
    if (count.wakeUps == 0)
        return {};
    // A single wake-up has one time, so "um" takes the place of a range. Several give, for 3
    // interrupts in 2 wake-ups, "3 (2-mal geweckt)" and the times of the first and the last.
    if (count.wakeUps == 1)
        return QStringLiteral("ACK-Interrupts: %1 um %2")
            .arg(german().toString(qint64(count.interrupts)), clock(store, count.first, withDate));
    return QStringLiteral("ACK-Interrupts: %1 von %2 bis %3")
        .arg(interruptsWoken(count), clock(store, count.first, withDate),
             clock(store, count.last, withDate));
}

} // namespace StatusText
