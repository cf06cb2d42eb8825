#include "command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the input lines of a PC parallel port as lamps.\n"
        "\n"
        "portlampen --log werte.csv writes lines such as\n"
        "  time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps\n"
        "  2026-12-14T08:15:02.123+01:00,120,1,1,1,1,1,13\n"
        "A spreadsheet opens werte.csv as it is (comma-separated); so does pandas.read_csv.\n"
        "\n"
        "Recorded at the bench, such a log plays back at a desk without a port:\n"
        "  portlampen --log werte.csv            (at the bench)\n"
        "  portlampen --replay werte.csv         (at the desk)\n"
        "  printf '120\\n' | portlampen --replay -"));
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
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("While \"lesen\" is ticked, append a line to <file> (- for standard "
                       "output) at its first tick and whenever the value or the lit lamps "
                       "change: the time, the value, the five input pins and the lamps."),
        QStringLiteral("file"));
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("Read no port: the inputs come from <file>, a log written by --log, "
                       "played at its recorded pace while \"lesen\" is ticked, its last value "
                       "staying; or with - from standard input, one value a line (0-255 or "
                       "0x-hex), each counting as it arrives. Not with --port."),
        QStringLiteral("file"));
    parser.addOption(listPorts);
    parser.addOption(port);
    parser.addOption(log);
    parser.addOption(replay);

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
    commandLine.logFile = parser.value(log);
    commandLine.replayFile = parser.value(replay);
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
