#pragma once

#include <bitset>
#include <cstddef>

// The five lamps of the window, lamp 1 leftmost.
inline constexpr std::size_t LampCount = 5;

// Which lamps are lit: bit n - 1 stands for lamp n.
using LampSet = std::bitset<LampCount>;
