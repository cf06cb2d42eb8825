#include "port_stall_report.h"

#include "port_diagnosis.h"
#include "port_reader_thread.h"

#include <chrono>
#include <ostream>

using namespace std::chrono_literals;

namespace {

constexpr auto kLookInterval = 250ms;
constexpr auto kStuckAfter = 1s;

} // namespace

PortStallReport::PortStallReport(const PortReaderThread &reader, std::optional<ParallelPort> port,
                                 std::ostream &errors, const ParportSystem &system)
    : reader_(reader), port_(std::move(port)), errors_(errors), system_(system)
{
    connect(&timer_, &QTimer::timeout, this, &PortStallReport::look);
    timer_.start(kLookInterval);
}

void PortStallReport::look()
{
    const auto busy = reader_.busyFor();
    if (!stuck_ && busy >= kStuckAfter) {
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
