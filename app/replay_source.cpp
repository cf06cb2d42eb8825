#include "replay_source.h"

#include "main_window.h"
#include "record_file.h"
#include "replay_text.h"
#include "stdin_values.h"

#include <QCheckBox>
#include <QLabel>

#include <csignal>
#include <ostream>
#include <unistd.h>

namespace {

void setToolTips(TForm1 &window, const QString &tip)
{
    window.Label1->setToolTip(tip);
    window.lesen->setToolTip(tip);
}

class RecordSource : public ReplaySource
{
public:
    RecordSource(const QString &name, const std::vector<LogRecord> &records,
                 RecordedPortReader::Now now)
        : name_(name), reader_(ReplayClock(records), std::move(now))
    {}

    PortReader &reader() override { return reader_; }

    std::string startLine() const override
    {
        return "portlampen: replaying " + name_.toStdString() + ", " +
               changesText(reader_.changes(), reader_.duration()) + ", instead of a port\n";
    }

    void attach(TForm1 &window) override
    {
        setToolTips(window,
                    QStringLiteral("Liest keine Schnittstelle: die Werte kommen aus %1 (%2), "
                                   "im aufgezeichneten Takt, solange \"lesen\" angekreuzt ist.")
                            .arg(name_, QString::fromStdString(germanChangesText(
                                            reader_.changes(), reader_.duration()))) +
                        (reader_.changes() == 0
                             ? QStringLiteral("\nDie Aufzeichnung ist leer: jede Abfrage "
                                              "zeigt 255.")
                             : QString()));
        QObject::connect(&window, &TForm1::pollingStarted, &window, [this] { reader_.play(); });
        QObject::connect(window.lesen, &QCheckBox::clicked, &window, [this](bool ticked) {
            if (!ticked)
                reader_.pause();
        });
    }

private:
    QString name_;
    RecordedPortReader reader_;
};

class StandardInputSource : public ReplaySource
{
public:
    explicit StandardInputSource(std::ostream &diagnostics) : diagnostics_(diagnostics) {}

    PortReader &reader() override { return reader_; }

    std::string startLine() const override
    {
        return "portlampen: replaying standard input, one value a line, instead of a port\n";
    }

    void attach(TForm1 &window) override
    {
        setToolTips(window, QStringLiteral("Liest keine Schnittstelle: die Werte kommen von der "
                                           "Standardeingabe, ein Wert je Zeile.\nBis zum ersten "
                                           "Wert zeigt jede Abfrage 255."));
        // The window's thread reads standard input, never waiting on it. Started in the
        // background of a terminal, a read would stop the whole program (SIGTTIN); ignored, it
        // fails instead, which ends the values there.
        std::signal(SIGTTIN, SIG_IGN);
        auto *values = new StdinValues(STDIN_FILENO, diagnostics_, &window);
        QObject::connect(values, &StdinValues::valueArrived, &window,
                         [this](std::uint8_t value) { reader_.setValue(value); });
    }

private:
    std::ostream &diagnostics_;
    StreamPortReader reader_;
};

} // namespace

std::unique_ptr<ReplaySource> ReplaySource::open(const QString &name, std::ostream &diagnostics,
                                                 RecordedPortReader::Now now)
{
    if (name == QStringLiteral("-"))
        return std::make_unique<StandardInputSource>(diagnostics);
    const RecordFile file = readRecordFile(name);
    if (!file.error.empty()) {
        diagnostics << "portlampen: cannot replay \"" << name.toStdString() << "\": " << file.error
                    << '\n';
        return nullptr;
    }
    if (file.skippedLines > 0)
        diagnostics << "portlampen: \"" << name.toStdString() << "\": skipped "
                    << linesText(file.skippedLines) << " that could not be read, the first is line "
                    << file.firstSkippedLine << '\n';
    return std::make_unique<RecordSource>(name, file.records, std::move(now));
}
