#pragma once

#include <QByteArrayList>
#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// --mqtt and the options that go with it, as given; mqtt/mqtt_settings.h checks them when the run
// starts. The broker's password is never among them, only the name of its file.
struct MqttOptions
{
    QString url;
    std::optional<QString> name = std::nullopt;
    std::optional<QByteArray> caFile = std::nullopt;
    std::optional<QByteArray> passwordFile = std::nullopt;
    bool discovery = true;
};

// What the command line asks the program to do. Parsed before any application object exists,
// so that these requests work without a display.
struct CommandLine
{
    enum class Request
    {
        StartWindow,
        ListPorts,
        ShowText,
        Fail
    };

    Request request = Request::StartWindow;
    // The port to read, as given to --port; none for the default choice.
    std::optional<QString> port;
    // File names are the bytes given, which need not be text in any encoding.
    // The file to append the log of the inputs to, "-" for standard output; none for no log.
    std::optional<QByteArray> logFile;
    // How often the port is also read between the window's ticks while polling, for the log and
    // "Verlauf"; none for only the ticks.
    std::optional<std::chrono::milliseconds> samplePeriod;
    // Whether the port is held while polling and each of its interrupts on ACK recorded.
    bool ackInterrupt = false;
    // Whether the "Verlauf" window opens beside the main window.
    bool history = false;
    // A log to show in the "Verlauf" window alone, without the port and the main window.
    std::optional<QByteArray> showLog;
    // Where --show-log's log is written whole instead of shown, in the format the name's ending
    // names.
    std::optional<QByteArray> exportFile;
    // The log to play back instead of reading a port, "-" for values on standard input; none
    // for a port.
    std::optional<QByteArray> replayFile;
    // Whether the program runs without a window: reading at once, the log to standard output
    // unless --log names a file, until SIGTERM or SIGINT.
    bool noWindow = false;
    // The command run through /bin/sh -c after each line of the log; none for none.
    std::optional<QString> onChange;
    // The MQTT broker that gets the state and every line of the log; none for none.
    std::optional<MqttOptions> mqtt;
    // Help or version text for ShowText, the reason for Fail.
    QString text;
    // Options and words the program does not know. Starting the window hands them to Qt,
    // which takes its own (-platform, -style ...) out of the list.
    QStringList unknown;
};

// Every option the program takes, --help and --version first, as --help lists them: the one
// list that the README and the man page name.
QList<QCommandLineOption> commandLineOptions();

// The arguments as main() has them, the program first.
QByteArrayList commandLineArguments(int argc, char *argv[]);

CommandLine parseCommandLine(const QByteArrayList &arguments);
