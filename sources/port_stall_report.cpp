#include "port_stall_report.h"

#include "port_diagnosis.h"
#include "port_reader_thread.h"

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
    if (!stuck_ && busy >= stuckAfter_) {
        stuck_ = true;
        const PortDiagnosis stuck = diagnoseStuckRead(port_, system_);
        errors_ << stuck.line << std::flush;
        emit noteChanged(QString::fromStdString(stuck.toolTip));
    } else if (stuck_ && busy == busy.zero()) {
        stuck_ = false;
        errors_ << readsBackLine(port_) << std::flush;
        emit noteChanged(QString::fromStdString(diagnosePort(port_).toolTip));
    }
}
