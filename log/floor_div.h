#pragma once

#include <cstdint>

// Division rounding towards minus infinity, as days and steps of time before 1970 need.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}
