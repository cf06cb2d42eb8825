/*
 * Adds up the interrupts of the ack marks in a stretch, walking on from the first mark the store
 * finds at or after its start.
 */
#include "measuring/ack_interrupt_count.h"

#include "record/change_store.h"

AckInterruptCount ackInterruptsIn(const ChangeStore &store, RecordTime from, RecordTime to)
{
    AckInterruptCount count;
    const auto &marks = store.ackMarks();
    for (std::size_t mark = store.firstAckMarkFrom(from);
         mark < marks.size() && marks[mark].time <= to; ++mark) {
        // The old value is 0 at the first mark alone, so first is set once while last moves on
        // with each mark.
        if (count.wakeUps++ == 0)
            count.first = marks[mark].time;
        count.last = marks[mark].time;
        count.interrupts += marks[mark].count;
    }
    return count;
}
