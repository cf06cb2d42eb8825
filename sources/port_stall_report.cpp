#include "sources/port_stall_report.h"

#include "platform/port/port_diagnosis.h"
#include "platform/port/port_reader_thread.h"

#include <algorithm>
#include <chrono>
#include <ostream>

PortStallReport::PortStallReport(const PortReaderThread &reader, std::optional<ParallelPort> port,
                                 std::ostream &errors, const ParportSystem &system, Timing timing)
    : reader_(reader), port_(std::move(port)), errors_(errors), system_(system),
      stuckAfter_(timing.stuckAfter)
{
    connect(&timer_, &QTimer::timeout, this, &PortStallReport::look);
    timer_.start(timing.lookInterval);
}

void PortStallReport::look()
{
    const auto busy = reader_.busyFor();
    if (busy >= stuckAfter_) {
        // A look through /proc reads every process's open files: once in each second of the
        // stall is enough to follow programs that end or start to wait.
        const auto second = std::chrono::floor<std::chrono::seconds>(busy);
        if (stuck_ && second == lookedInSecond_)
            return;
        lookedInSecond_ = second;
        const StuckReadDiagnosis stuck = diagnoseStuckRead(port_, system_);
        const bool namesAnother =
            std::any_of(stuck.claimers.begin(), stuck.claimers.end(),
                        [&](int pid) { return !namedClaimers_.contains(pid); });
        if (!stuck_ || namesAnother)
            errors_ << stuck.line << std::flush;
        stuck_ = true;
        namedClaimers_.insert(stuck.claimers.begin(), stuck.claimers.end());
        showNote(stuck.toolTip);
    } else if (stuck_ && busy == busy.zero()) {
        stuck_ = false;
        namedClaimers_.clear();
        errors_ << readsBackLine(port_) << std::flush;
        showNote(diagnosePort(port_).toolTip);
    }
}

void PortStallReport::showNote(const std::string &note)
{
    if (note == note_)
        return;
    note_ = note;
    emit noteChanged(QString::fromStdString(note));
}
