#include "on_change/put_together_report.h"

#include <ostream>

PutTogetherReport::PutTogetherReport(std::ostream &diagnostics, std::unique_ptr<Deadline> deadline)
    : diagnostics_(diagnostics), deadline_(std::move(deadline))
{}

PutTogetherReport::~PutTogetherReport()
{
    saySum();
}

void PutTogetherReport::putTogether(int lines)
{
    if (pausing_) {
        lines_ += lines;
        ++runs_;
        return;
    }
    diagnostics_ << "portlampen: on-change: " << lines
                 << " lines came while the command ran; it runs once, for the latest\n"
                 << std::flush;
    pausing_ = true;
    deadline_->set(Pause, [this] { pauseOver(); });
}

void PutTogetherReport::pauseOver()
{
    pausing_ = false;
    if (runs_ == 0)
        return;
    saySum();
    pausing_ = true;
    deadline_->set(Pause, [this] { pauseOver(); });
}

void PutTogetherReport::saySum()
{
    if (runs_ == 0)
        return;
    diagnostics_ << "portlampen: on-change: " << lines_
                 << " more lines came while the command ran; they were put together into " << runs_
                 << (runs_ == 1 ? " run" : " runs") << ", each for the latest\n"
                 << std::flush;
    lines_ = 0;
    runs_ = 0;
}
