#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows the input lines of a PC parallel port as lamps."));
    // Qt's own options are words after one dash (-platform, -style); they must not be read as
    // bundles of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption listPorts(
        QStringLiteral("list-ports"),
        QStringLiteral("List the parallel ports with whether each can be read now, then exit."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Read <port> instead of the port at 0x378: a name (parport1), a device "
                       "file (/dev/parport1) or a base address (0xd010, or decimal)."),
        QStringLiteral("port"));
    parser.addOption(listPorts);
    parser.addOption(port);

    CommandLine commandLine;
    if (!parser.parse(arguments) && parser.unknownOptionNames().isEmpty()) {
        commandLine.request = CommandLine::Request::Fail;
        commandLine.text = parser.errorText();
        if (commandLine.text.endsWith(QLatin1Char('.')))
            commandLine.text.chop(1);
        return commandLine;
    }
    commandLine.unknown = parser.unknownOptionNames() + parser.positionalArguments();
    commandLine.port = parser.value(port);
    const QString program = QFileInfo(arguments.value(0)).fileName();
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        commandLine.request = CommandLine::Request::ShowText;
        // Without an application object the parser does not know the program's name.
        commandLine.text = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
    } else if (parser.isSet(version)) {
        commandLine.request = CommandLine::Request::ShowText;
        commandLine.text =
            QStringLiteral("%1 %2\n").arg(program, QCoreApplication::applicationVersion());
    } else if (parser.isSet(listPorts)) {
        commandLine.request = CommandLine::Request::ListPorts;
    }
    return commandLine;
}
