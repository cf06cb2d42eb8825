#include "polling/recorder.h"

#include "log/open_log.h"
#include "on_change/change_command.h"
#include "process/command_line.h"

#include <QEventLoop>
#include <QMetaMethod>

Recorder::Recorder(const CommandLine &commandLine, std::ostream &diagnostics) : file_(diagnostics)
{
    if (commandLine.onChange) {
        onChange_ = std::make_unique<ChangeCommand>(*commandLine.onChange, diagnostics);
        connect(this, &Recorder::recorded, onChange_.get(),
                [this](const RecordEntry &, std::string_view line) {
                    if (!line.empty())
                        onChange_->lineLogged(line);
                });
    }
}

Recorder::~Recorder() = default;

bool Recorder::openLog(const QByteArray &name, bool standardOutputOpen)
{
    return ::openLog(name, file_, standardOutputOpen);
}

bool Recorder::takesReadings() const
{
    return file_.isWriting() || isSignalConnected(QMetaMethod::fromSignal(&Recorder::recorded));
}

void Recorder::pollingStarted()
{
    log_.pollingStarted();
    emit runStarted();
}

void Recorder::record(const RecordEntry &entry)
{
    emit recorded(entry, log_.record(entry.time, entry.reading, entry.lit));
}

void Recorder::awaitCommand()
{
    if (!onChange_ || !onChange_->busy())
        return;
    QEventLoop loop;
    connect(onChange_.get(), &ChangeCommand::runEnded, &loop, [&] {
        if (!onChange_->busy())
            loop.quit();
    });
    loop.exec();
}
