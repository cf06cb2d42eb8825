#pragma once

#include <chrono>

// The window reads the port once every tick, ten times a second; a log's line stands for the
// tick it was read in unless the port was sampled between the ticks. How long a reading held
// where no line follows it, or where the clock was set back after it, a record does not say:
// there it counts one tick.
inline constexpr std::chrono::milliseconds Tick{100};
