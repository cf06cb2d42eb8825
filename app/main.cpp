#include "app/application_start.h"
#include "app/export_log.h"
#include "app/list_ports.h"
#include "app/program_without_window.h"
#include "app/show_log.h"
#include "app/window_run.h"
#include "display/qt_options.h"
#include "polling/mqtt_module_loader.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "process/command_line_error.h"
#include "process/standard_streams.h"
#include "record/change_store.h"
#include "sources/choose_input_source.h"

#include <QStringList>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// For the answers without a window: what is left once Qt's options are out is a mistake, as
// it is with the window. Only Qt knows its options, so it is asked only when there is more.
QStringList unknownBesideQtOptions(const CommandLine &commandLine, int argc, char *argv[])
{
    if (commandLine.unknown.isEmpty())
        return {};
    return parseCommandLine(argumentsWithoutQtOptions(argc, argv)).unknown;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationVersion(QStringLiteral(PORTLAMPEN_VERSION));
    const CommandLine commandLine = parseCommandLine(commandLineArguments(argc, argv));
    // Before the standard streams are seen to: that program finds them as they were given.
    const bool noWindow =
        commandLine.request == CommandLine::Request::StartWindow && commandLine.noWindow;
    const std::string notStarted = noWindow ? startProgramWithoutWindow(argv) : std::string();
    const bool standardOutputOpen = keepStandardStreamsOpen();
    if (noWindow) {
        std::cerr << "portlampen: " << notStarted << '\n';
        return 2;
    }
    switch (commandLine.request) {
    case CommandLine::Request::Fail:
        return commandLineError(commandLine.text);
    case CommandLine::Request::ShowText:
        if (const QStringList unknown = unknownBesideQtOptions(commandLine, argc, argv);
            !unknown.isEmpty())
            return commandLineError(unknownArgumentsError(unknown));
        std::fputs(qPrintable(commandLine.text), stdout);
        return 0;
    case CommandLine::Request::ListPorts:
        if (const QStringList unknown = unknownBesideQtOptions(commandLine, argc, argv);
            !unknown.isEmpty())
            return commandLineError(unknownArgumentsError(unknown));
        return listPorts();
    case CommandLine::Request::StartWindow:
        break;
    }
    if (commandLine.showLog && commandLine.exportFile) {
        if (const QStringList unknown = unknownBesideQtOptions(commandLine, argc, argv);
            !unknown.isEmpty())
            return commandLineError(unknownArgumentsError(unknown));
        return exportLog(argc, argv, *commandLine.showLog, *commandLine.exportFile);
    }
    if (commandLine.showLog)
        return showLog(argc, argv, *commandLine.showLog);

    // The port or what --replay puts in its place, before the log is opened and the window built.
    const std::unique_ptr<InputSource> source = chooseInputSource(commandLine, std::cerr);
    if (!source)
        return 2;

    // Only for --mqtt, before the application speaks German.
    MqttModule *mqttModule =
        commandLine.mqtt
            ? loadMqttModule(mqttModuleBesideProgram(PORTLAMPEN_MQTT_MODULE_DIR), std::cerr)
            : nullptr;
    if (commandLine.mqtt && !mqttModule)
        return 2;

    const ApplicationStart start = startApplication(argc, argv);
    if (!start.application)
        return start.exitStatus;

    // The broker's check, then the log, before the port and the window.
    Recorder recorder(commandLine);
    if (mqttModule && !recorder.openMqtt(*mqttModule, *commandLine.mqtt))
        return 2;
    if (commandLine.logFile && !recorder.openLog(*commandLine.logFile, standardOutputOpen))
        return 2;
    recorder.startMqtt();

    // "Verlauf"'s record outlives its window.
    const std::unique_ptr<ChangeStore> history =
        commandLine.history ? std::make_unique<ChangeStore>(WindowRun::LiveChanges) : nullptr;
    // The run starts the source, which outlives the window: a port goes after the window has
    // saved the table.
    WindowRun run(*source, recorder,
                  {.history = history.get(), .ackInterrupts = commandLine.ackInterrupt});
    run.show();
    start.application->exec();
    // The table is written by now: the broker's bound holds up only the exit.
    recorder.stopMqtt();
    return run.exitStatus();
}
