#pragma once

#include <chrono>

// The window reads the port once every tick, ten times a second; a log's line stands for the
// tick it was read in unless the port was sampled between the ticks.
inline constexpr std::chrono::milliseconds Tick{100};
