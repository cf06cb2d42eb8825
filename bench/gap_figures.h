#pragma once

// How evenly something kept its beat: the gaps between successive times of it, for the lines
// of the benchmarks that measure the pace of the samples.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

// The gaps between successive times within [from, to], in microseconds, shortest first.
inline std::vector<double>
sortedGaps(const std::vector<std::chrono::steady_clock::time_point> &times,
           std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    std::vector<double> gaps;
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i - 1] >= from && times[i] <= to)
            gaps.push_back(
                std::chrono::duration<double, std::micro>(times[i] - times[i - 1]).count());
    }
    std::sort(gaps.begin(), gaps.end());
    return gaps;
}

// The least gap that the share given of them do not exceed (nearest rank).
inline double percentile(const std::vector<double> &sorted, double share)
{
    const auto rank = std::size_t(std::ceil(share * double(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// " gaps G gap_us_median M gap_us_p999 Q", to go on a line of figures; false without a gap.
inline bool printGapFigures(const std::vector<double> &sorted)
{
    if (sorted.empty())
        return false;
    std::printf(" gaps %zu gap_us_median %.1f gap_us_p999 %.1f", sorted.size(),
                percentile(sorted, 0.5), percentile(sorted, 0.999));
    return true;
}
