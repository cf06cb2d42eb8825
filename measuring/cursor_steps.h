#pragma once

#include "vocabulary/record_time.h"

#include <optional>

class ChangeStore;

// Where a cursor steps to in a row of the diagram: the next or previous instant at which the
// row changes. A pin's or lamp's change is one of its level; the value row's is any change of
// the value, so of any input. Where readings begin or end (the first and last reading of a
// run, the start and end of a span without a reading) every row changes.
//
// The search skips blocks of changes in which the row's bits do not change: its cost does not
// follow the number of changes passed over.
std::optional<RecordTime> nextStep(const ChangeStore &store, int row, RecordTime after);
std::optional<RecordTime> previousStep(const ChangeStore &store, int row, RecordTime before);
