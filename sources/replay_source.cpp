#include "sources/replay_source.h"

#include "log/skipped_lines_line.h"
#include "platform/file/quoted_file_name.h"
#include "replay/record_file.h"
#include "replay/replay_text.h"
#include "replay/stdin_values.h"

#include <csignal>
#include <ostream>
#include <unistd.h>

namespace {

class RecordSource : public ReplaySource
{
public:
    RecordSource(const QByteArray &name, const std::vector<LogRecord> &records,
                 RecordedPortReader::Now now)
        : name_(name), reader_(ReplayClock(records), std::move(now))
    {}

    PortReader &start() override { return reader_; }

    std::string startLine() const override
    {
        return "portlampen: replaying " + quotedFileName(name_.toStdString()) + ", " +
               changesText(reader_.changes(), reader_.duration()) + ", instead of a port\n";
    }

    QString note() const override
    {
        return QStringLiteral("Liest keine Schnittstelle: die Werte kommen aus %1 (%2), "
                              "im aufgezeichneten Takt, solange \"lesen\" angekreuzt ist.")
                   .arg(QString::fromLocal8Bit(name_),
                        QString::fromStdString(
                            germanChangesText(reader_.changes(), reader_.duration()))) +
               (reader_.changes() == 0
                    ? QStringLiteral("\nDie Aufzeichnung ist leer: jede Abfrage zeigt 255.")
                    : QString());
    }

    void pollingStarted() override { reader_.play(); }
    void pollingStopped() override { reader_.pause(); }

private:
    QByteArray name_;
    RecordedPortReader reader_;
};

class StandardInputSource : public ReplaySource
{
public:
    explicit StandardInputSource(std::ostream &diagnostics) : diagnostics_(diagnostics) {}

    // Standard input is read from here on.
    PortReader &start() override
    {
        // The window's thread reads standard input, never waiting on it. Started in the
        // background of a terminal, a read would stop the whole program (SIGTTIN); ignored, it
        // fails instead, which ends the values there.
        std::signal(SIGTTIN, SIG_IGN);
        auto *values = new StdinValues(STDIN_FILENO, diagnostics_, this);
        connect(values, &StdinValues::valueArrived, this,
                [this](std::uint8_t value) { reader_.setValue(value); });
        return reader_;
    }

    std::string startLine() const override { return StandardInputStartLine; }

    QString note() const override
    {
        return QStringLiteral("Liest keine Schnittstelle: die Werte kommen von der "
                              "Standardeingabe, ein Wert je Zeile.\nBis zum ersten Wert zeigt "
                              "jede Abfrage 255.");
    }

private:
    std::ostream &diagnostics_;
    StreamPortReader reader_;
};

} // namespace

std::unique_ptr<ReplaySource> ReplaySource::open(const QByteArray &name, std::ostream &diagnostics,
                                                 RecordedPortReader::Now now)
{
    if (name == "-")
        return std::make_unique<StandardInputSource>(diagnostics);
    const RecordFile file = readRecordFile(name);
    if (!file.error.empty()) {
        diagnostics << "portlampen: cannot replay " << quotedFileName(name.toStdString()) << ": "
                    << file.error << '\n';
        return nullptr;
    }
    if (file.skippedLines > 0)
        diagnostics << skippedLinesLine(name, file.skippedLines, file.firstSkippedLine);
    return std::make_unique<RecordSource>(name, file.records, std::move(now));
}
