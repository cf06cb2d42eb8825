#pragma once

#include "record/change_store.h"

#include <cstdint>
#include <vector>

// The part of a run of polling that lies in a stretch: from the run's first reading, or the
// stretch's start, to the end of its last reading's tick, cut at the next run's first reading
// and at the stretch's end. A run's last reading stands for its tick, as the diagram draws it.
struct RunPart
{
    ChangeStore::Run run;
    std::int64_t begin;
    std::int64_t end;
    // Nothing is read from the part's end on, until the next run or the stretch's end.
    bool unreadAfter;
};

// The parts of the store's runs in the stretch from to to, in time order.
std::vector<RunPart> runPartsIn(const ChangeStore &store, std::int64_t from, std::int64_t to);
