#pragma once

#include "history_view/axis_place.h"
#include "record/change_store.h"

#include <cstdint>
#include <vector>

// What one column of pixels shows of the record. Where it holds several changes, the signals
// among changed are drawn as busy rather than as one line each: the cost of a picture follows
// its width, not the number of changes in view.
struct PixelColumn
{
    bool covered;               // some reading falls into the column
    ChangeStore::State first;   // the state at its left edge
    ChangeStore::State last;    // the state at its right edge
    ChangeStore::State changed; // the bits that changed inside
    std::uint32_t changes;      // how many changes fall into it
};

// The columns of a view of width pixels that starts at start on the axis.
std::vector<PixelColumn> pixelColumns(const ChangeStore &store, AxisPlace start,
                                      AxisLength perPixel, int width);
