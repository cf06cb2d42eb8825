#pragma once

#include "record/change_store.h"
#include "tests/support/record_times.h"

#include <QString>
#include <QStringList>

// A small record written as a line, for tables of tests: "0L 100H 150L 200| 300H 500e" is, at
// these milliseconds, a reading with pin 10 ACK low (value 0, no lamp), high (value 64, lamp 1
// lit), "N" a tick without a reading (lamp 1 lit, as 255 lights it), "|" the last reading of a
// run ("lesen" goes off), "e" the last reading of all; "150i3" a wake-up by the port's
// interrupt that took 3 of them, its status that of the reading before (a record of
// --ack-interrupt). The times count from origin; "100.250H" is at 100 ms 250 µs, which makes
// the record one of times to the microsecond.
inline ChangeStore recordFromTable(const QString &table, qint64 origin = 0)
{
    ChangeStore store;
    store.startRun();
    ChangeStore::State last = 0;
    const auto timeOf = [&](const QString &text) {
        const qsizetype point = text.indexOf(u'.');
        if (point < 0)
            return atMsecs(origin + text.toLongLong());
        store.keepMicroseconds();
        return atMsecs(origin + text.left(point).toLongLong()) +
               std::chrono::microseconds(text.mid(point + 1).leftJustified(3, u'0').toInt());
    };
    for (const QString &token : table.split(u' ', Qt::SkipEmptyParts)) {
        if (const qsizetype at = token.indexOf(u'i'); at > 0) {
            const RecordTime time = timeOf(token.left(at));
            store.keepAckInterrupts();
            store.record(time, last);
            store.recordAckInterrupts(time, token.mid(at + 1).toUInt());
            continue;
        }
        const RecordTime time = timeOf(token.chopped(1));
        switch (token.back().unicode()) {
        case 'L':
            last = ChangeStore::state(0, {});
            break;
        case 'H':
            last = ChangeStore::state(64, LampSet(1));
            break;
        case 'N':
            last = ChangeStore::noReading(LampSet(1));
            break;
        }
        store.record(time, last);
        if (token.back() == u'|')
            store.startRun();
    }
    return store;
}
