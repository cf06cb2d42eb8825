// A bench that publishes, as a run does with --mqtt, in a process of its own: for the tests that
// kill it for its last will, or look at its arguments and what it says. Takes the program's
// options, opens the publisher (exit status 2 where the run would not start), hands it one line
// of value 120 with lamps 1 and 3, and stops when standard input ends.
#include "log/log_line.h"
#include "mqtt/mqtt_publisher.h"
#include "process/command_line.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>

#include <iostream>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const CommandLine commandLine = parseCommandLine(commandLineArguments(argc, argv));
    if (commandLine.request == CommandLine::Request::Fail || !commandLine.mqtt) {
        std::cerr << "publishing_bench: " << commandLine.text.toStdString() << '\n';
        return 1;
    }
    const std::unique_ptr<MqttPublisher> publisher =
        MqttPublisher::open(*commandLine.mqtt, std::cerr);
    if (!publisher)
        return 2;
    publisher->start();
    const LampSet lamps("00101");
    const std::string line = logLine(QDateTime::currentDateTime(), 120, lamps);
    publisher->publish({std::string_view(line).substr(0, line.find(',')), 120, lamps, line});

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&application] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0)
            application.quit();
    });
    application.exec();
    publisher->stop();
    return 0;
}
