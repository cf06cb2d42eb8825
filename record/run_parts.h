#pragma once

#include "record/change_store.h"

#include <vector>

// The part of a run of polling that lies in a stretch: from the run's first reading, or the
// stretch's start, to the end of its last reading's tick, cut at the next run's first reading
// and at the stretch's end. A run's last reading stands for its tick, as the diagram draws it.
struct RunPart
{
    ChangeStore::Run run;
    RecordTime begin;
    RecordTime end;
    // Nothing is read from the part's end on, until the next run or the stretch's end.
    bool unreadAfter;
};

// The parts of the store's runs in the stretch from to to, in time order.
std::vector<RunPart> runPartsIn(const ChangeStore &store, RecordTime from, RecordTime to);
