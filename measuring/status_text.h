#pragma once

#include "vocabulary/record_time.h"

#include <QString>

class ChangeStore;
struct Pulse;
struct PulseFigures;

// The texts of "Verlauf"'s status line, its figures and its tooltip, in German with German
// numbers (a decimal comma, "52,3 ms"). Clock times are shown as the ruler and the log show
// them, with a point before the milliseconds: "10:04:12.345", in a record of times to the
// microsecond (--ack-interrupt) "10:04:12.345678".
namespace StatusText {

// A duration exact to the microsecond: above 0 and below a millisecond "250 µs", then "52 ms",
// "1,234 s", "2 min 03,456 s", "1 h 02 min 03,456 s"; the microseconds past a millisecond where
// there are any: "52,345 ms", "1,234567 s".
QString duration(RecordDuration length);
// The frequency of one period of that length, three digits: "19,2 Hz", "1,00 kHz", "16,7 mHz",
// "1,00 MHz";
// empty for a period of zero, which has no frequency.
QString frequency(RecordDuration period);
// A share in percent with one decimal: "44,8 %".
QString percent(RecordDuration part, RecordDuration whole);

// The clock time of an axis time, with the date before it where withDate: "14.12.2026
// 10:04:12.345"; with its offset where the local time comes twice, as when summer time ends:
// "02:30:00.000 +02:00", then "02:30:00.000 +01:00".
QString clock(const ChangeStore &store, RecordTime axisTime, bool withDate);
// Whether the record spans more than one day, so that its times need their date.
bool needsDate(const ChangeStore &store);

// The state at an axis time: "Wert 120 · ACK hoch · BUSY tief · … · Lampen 1, 3", "keine
// Antwort vom Port · Lampen 5" in a span without a reading, "keine Werte" where nothing was read.
QString state(const ChangeStore &store, RecordTime axisTime);
// A row's own state there: "Pin 10 ACK hoch", "Wert 120", "Lampe 1 an", "Lampe 1 aus".
QString rowState(const ChangeStore &store, int row, RecordTime axisTime);
// The time between two cursors, and the frequency of one such period: "Δ 52 ms · 19,2 Hz".
QString delta(RecordTime a, RecordTime b);

// The figures of a row over a stretch, two lines: what the stretch is, then what the row did;
// one line that says so where the record holds no values.
QString figures(const ChangeStore &store, int row, RecordTime from, RecordTime to,
                const PulseFigures &figures, bool withDate);
// A pulse found among the figures: "kürzester Puls hoch: 52 ms, von 10:01:02.300 bis 10:01:02.352".
QString pulse(const ChangeStore &store, const QString &which, const Pulse &pulse, bool withDate);

// The tooltip: the date and time, then the value, each pin and the lamps, a line each.
QString tooltip(const ChangeStore &store, RecordTime axisTime);

// The wake-ups by the port's interrupt in a stretch, as the pixel under the pointer holds them,
// for the tooltip: "ACK-Interrupts: 3 um 10:04:12.345", "ACK-Interrupts: 5 (2-mal geweckt) von
// 10:04:12.345 bis 10:04:12.349"; empty where none came. The figures of pin 10 ACK end with
// "ACK-Interrupts: 5 (2-mal geweckt)" in a record of --ack-interrupt.
QString ackInterrupts(const ChangeStore &store, RecordTime from, RecordTime to, bool withDate);

} // namespace StatusText
