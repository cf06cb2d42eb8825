#pragma once

#include "parallel_port.h"
#include "parport_system.h"

#include <QObject>
#include <QTimer>

#include <iosfwd>
#include <optional>

class PortReaderThread;

// Says on standard error and in a new note for the tooltips when a port read has hung for over
// a second, with what helps, and once more when reads come back.
class PortStallReport : public QObject
{
    Q_OBJECT

public:
    PortStallReport(const PortReaderThread &reader, std::optional<ParallelPort> port,
                    std::ostream &errors, const ParportSystem &system = realParportSystem());

signals:
    void noteChanged(const QString &note);

private:
    void look();

    const PortReaderThread &reader_;
    std::optional<ParallelPort> port_;
    std::ostream &errors_;
    ParportSystem system_;
    QTimer timer_;
    bool stuck_ = false;
};
