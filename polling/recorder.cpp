#include "polling/recorder.h"

#include "log/open_log.h"
#include "mqtt/mqtt_module.h"
#include "on_change/change_command.h"
#include "process/command_line.h"

#include <QEventLoop>
#include <QMetaMethod>

Recorder::Recorder(const CommandLine &commandLine, std::ostream &diagnostics,
                   LogColumns replayedColumns)
    : replayed_(commandLine.replayFile),
      columns_(commandLine.ackInterrupt || replayedColumns == LogColumns::AckInterrupts
                   ? LogColumns::AckInterrupts
                   : LogColumns::Plain),
      diagnostics_(diagnostics), file_(diagnostics)
{
    file_.whenReaderGone([this] { emit logReaderGone(); });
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
    return ::openLog(name, file_, standardOutputOpen, replayed_, columns_);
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
    emit recorded(entry,
                  log_.record(entry.time, entry.reading, entry.lit, entry.offsetSeconds,
                              entry.ackInterrupts ? entry.ackInterrupts->count : 0, entry.digits));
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

bool Recorder::openMqtt(MqttModule &module, const MqttOptions &options)
{
    mqtt_ = module.open(options, diagnostics_, [this] { emit mqttStatusChanged(); });
    if (!mqtt_)
        return false;
    connect(
        this, &Recorder::recorded, this, [this](const RecordEntry &entry, std::string_view line) {
            if (!line.empty())
                mqtt_->publish({line.substr(0, line.find(',')), entry.reading, entry.lit, line});
        });
    return true;
}

void Recorder::startMqtt()
{
    if (mqtt_)
        mqtt_->start();
}

void Recorder::stopMqtt()
{
    if (mqtt_)
        mqtt_->stop();
}

std::string Recorder::mqttStatus() const
{
    return mqtt_ ? mqtt_->statusText() : std::string();
}
