#include "no_window/record_without_window.h"

#include "platform/file/quoted_file_name.h"
#include "polling/mqtt_module_loader.h"
#include "process/command_line.h"

#include <QCoreApplication>

#include <iostream>

namespace {

// The exit status of a run whose log had a reader behind a pipe or a FIFO, and lost it.
constexpr int LogReaderGoneStatus = 3;

} // namespace

RecordWithoutWindow::RecordWithoutWindow(const CommandLine &commandLine, LogColumns replayedColumns)
    : logName_(commandLine.logFile.value_or(QByteArrayLiteral("-"))),
      recorder_(commandLine, std::cerr, replayedColumns), status_(tellServiceManagerStatus)
{
    recorder_.keepLogTryingAfterFailure();
    QObject::connect(&recorder_, &Recorder::recorded, &recorder_,
                     [this](const RecordEntry &, std::string_view line) {
                         if (!line.empty())
                             status_.lineLogged(line);
                     });
    // Also before the event loop runs, which then is not started.
    QObject::connect(&recorder_, &Recorder::logReaderGone, &recorder_, [this] {
        logReaderGone_ = true;
        QCoreApplication::exit(LogReaderGoneStatus);
    });
}

bool RecordWithoutWindow::open(const CommandLine &commandLine, bool standardOutputOpen)
{
    if (commandLine.mqtt && !openMqtt(*commandLine.mqtt))
        return false;
    if (!recorder_.openLog(logName_, standardOutputOpen))
        return false;
    recorder_.startMqtt();
    return true;
}

bool RecordWithoutWindow::openMqtt(const MqttOptions &options)
{
    MqttModule *module =
        loadMqttModule(mqttModuleBesideProgram(PORTLAMPEN_MQTT_MODULE_DIR), std::cerr);
    if (!module || !recorder_.openMqtt(*module, options))
        return false;
    status_.brokerChanged(recorder_.mqttStatus());
    QObject::connect(&recorder_, &Recorder::mqttStatusChanged, &recorder_,
                     [this] { status_.brokerChanged(recorder_.mqttStatus()); });
    return true;
}

std::string RecordWithoutWindow::reopenLog()
{
    if (logName_ == "-")
        return {};
    const std::string failure = recorder_.reopenLog();
    const std::string name = quotedFileName(logName_.toStdString());
    if (failure.empty())
        return "opened the log " + name + " again; ";
    return "cannot open the log " + name + " again: " + failure +
           "; lines are lost until it opens, tried every second; ";
}

int RecordWithoutWindow::exitStatus() const
{
    return logReaderGone_ ? LogReaderGoneStatus : 0;
}
