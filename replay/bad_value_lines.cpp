#include "replay/bad_value_lines.h"

#include <limits>
#include <ostream>

BadValueLines::BadValueLines(std::ostream &diagnostics) : diagnostics_(diagnostics) {}

void BadValueLines::add(std::int64_t lineNumber)
{
    ++count_;
    if (count_ <= NamedLines) {
        diagnostics_ << "portlampen: standard input, line " << lineNumber
                     << ": not a value from 0 to 255 (decimal or 0x-hex); ignored\n"
                     << std::flush;
        said_ = count_;
        return;
    }
    if (count_ == nextCount_) {
        sayCount(" so far");
        constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
        nextCount_ = count_ <= Largest / 10 ? count_ * 10 : Largest;
    }
}

void BadValueLines::finish()
{
    if (count_ > said_)
        sayCount(" in all");
}

void BadValueLines::sayCount(const char *when)
{
    diagnostics_ << "portlampen: standard input: " << count_ << " lines" << when
                 << " were not a value from 0 to 255; ignored\n"
                 << std::flush;
    said_ = count_;
}
