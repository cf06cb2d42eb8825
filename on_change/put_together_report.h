#pragma once

#include "on_change/deadline.h"

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>

// Says how many lines came while the --on-change command ran and were put together, at most
// once a Pause: the first time at once, then what came within the pause as one sum at its end.
// A port faster than the command puts lines together at every run, which would otherwise be a
// line on standard error ten times a second.
class PutTogetherReport
{
public:
    static constexpr std::chrono::minutes Pause{1};

    PutTogetherReport(std::ostream &diagnostics, std::unique_ptr<Deadline> deadline);
    // Says the sum not said yet.
    ~PutTogetherReport();

    // A run starts for the latest of lines that came while the run before it went on.
    void putTogether(int lines);

private:
    void pauseOver();
    void saySum();

    std::ostream &diagnostics_;
    std::unique_ptr<Deadline> deadline_;
    bool pausing_ = false;
    std::int64_t lines_ = 0;
    std::int64_t runs_ = 0;
};
