#pragma once

#include "platform/port/parallel_port.h"
#include "platform/port/parport_system.h"
#include "platform/port/port_time_limits.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>

class PortReaderThread;

// Says on standard error and in a new note for the tooltips when a port read has hung for over
// a second, with what helps, and once more when reads come back. While it hangs, it looks again
// each second at who is in the way: the note follows what it sees, and standard error gets another
// line only when another program waits in a claim than those already named.
class PortStallReport : public QObject
{
    Q_OBJECT

public:
    // How long a read waits before it counts as hung, and how often that is looked at.
    struct Timing
    {
        std::chrono::milliseconds stuckAfter;
        std::chrono::milliseconds lookInterval;
    };
    static constexpr Timing DefaultTiming{StallReportAfter, StallLookInterval};

    PortStallReport(const PortReaderThread &reader, std::optional<ParallelPort> port,
                    std::ostream &errors, const ParportSystem &system = realParportSystem(),
                    Timing timing = DefaultTiming);

signals:
    void noteChanged(const QString &note);

private:
    void look();
    void showNote(const std::string &note);

    const PortReaderThread &reader_;
    std::optional<ParallelPort> port_;
    std::ostream &errors_;
    ParportSystem system_;
    std::chrono::milliseconds stuckAfter_;
    QTimer timer_;
    bool stuck_ = false;
    std::chrono::seconds lookedInSecond_{}; // of the stall, when /proc was last looked at
    std::set<int> namedClaimers_;           // on standard error during this stall
    std::string note_;                      // the last note given
};
