#pragma once

#include "parport_status.h"
#include "parport_system.h"

#include <QObject>
#include <QTimer>

#include <iosfwd>
#include <optional>

class PortReaderThread;
class TForm1;

// Says on standard error and in the tooltips of Label1 and "lesen" when a port read has hung
// for over a second, with what helps, and once more when reads come back.
class PortStallReport : public QObject
{
    Q_OBJECT

public:
    PortStallReport(const PortReaderThread &reader, std::optional<ParportStatus> port,
                    TForm1 &window, std::ostream &errors,
                    const ParportSystem &system = realParportSystem());

private:
    void look();

    const PortReaderThread &reader_;
    std::optional<ParportStatus> port_;
    TForm1 &window_;
    std::ostream &errors_;
    ParportSystem system_;
    QTimer timer_;
    bool stuck_ = false;
};
