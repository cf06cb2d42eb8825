#pragma once

#include <cstdint>

// A lit lamp is red on every theme, in the window and in "Verlauf" alike; everything else takes
// the desktop's colours. As 0xAARRGGBB, the form QColor takes.
inline constexpr std::uint32_t LampRed = 0xffff0000;
