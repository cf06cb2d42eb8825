#pragma once

#include <cstdint>

// LPT1's I/O port numbers: the program reads them whichever port is chosen, and that port
// answers to them.
inline constexpr int Lpt1Base = 0x378;          // 888
inline constexpr int DataPort = Lpt1Base;       // the data register
inline constexpr int StatusPort = Lpt1Base + 1; // 889, the status register: the input lines

// The byte shown where a read gave nothing: what a PC's bus gives for a port that does not
// answer, so tables made on real hardware rely on it.
inline constexpr std::uint8_t ShownForNoReading = 0xFF;
