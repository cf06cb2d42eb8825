#include "process/command_line.h"

#include "export/export_formats.h"
#include "log/log_line.h"
#include "vocabulary/lpt1.h"
#include "vocabulary/tick.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <array>

namespace {

// The description that --help gives, around the lines of a log.
constexpr char DescriptionHead[] = "Shows the input lines of a PC parallel port as lamps.\n"
                                   "\n"
                                   "portlampen --log werte.csv writes lines such as\n";
constexpr char DescriptionTail[] =
    "A spreadsheet opens werte.csv as it is (comma-separated); so does pandas.read_csv.\n"
    "\n"
    "Recorded at the bench, such a log plays back at a desk without a port:\n"
    "  portlampen --log werte.csv            (at the bench)\n"
    "  portlampen --replay werte.csv         (at the desk)\n"
    "  printf '120\\n' | portlampen --replay -\n"
    "\n"
    "Without a desktop, the same record on standard output or into a file, and a\n"
    "command on every line with its fields in PORTLAMPEN_TIME, PORTLAMPEN_VALUE,\n"
    "PORTLAMPEN_PINS, PORTLAMPEN_LAMPS and PORTLAMPEN_PREVIOUS_LAMPS:\n"
    "  portlampen --no-window --log werte.csv --on-change 'echo \"$PORTLAMPEN_LAMPS\"'\n"
    "\n"
    "A file whose name starts with a dash is written ./-name: an option given as the\n"
    "value of another counts as a missing value.";

// With the log's header and a line as --log writes them.
QString description()
{
    const QDateTime time(QDate(2026, 12, 14), QTime(8, 15, 2, 123), QTimeZone(3600));
    const std::string lines = "  " + logHeader() + "  " + logLine(time, 120, LampSet(0b101));
    return QString::fromUtf8(DescriptionHead) + QString::fromStdString(lines) +
           QString::fromUtf8(DescriptionTail);
}

// What each ending of --export writes: ".csv a log, .png a picture of the diagram, ...".
QString exportFormatsHelp()
{
    QStringList formats;
    for (const ExportFormat &format : exportFormats())
        formats << QStringLiteral(".%1 %2").arg(QLatin1String(format.ending),
                                                QLatin1String(format.help));
    return formats.join(QStringLiteral(", "));
}

// --sample's milliseconds: digits only, 1 to a tick.
std::optional<std::chrono::milliseconds> samplePeriodOf(const QString &text)
{
    bool number = false;
    const int msecs = text.toInt(&number);
    const bool digitsOnly =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!number || !digitsOnly || msecs < 1 || msecs > Tick.count())
        return std::nullopt;
    return std::chrono::milliseconds(msecs);
}

// How an option is typed: "-h, --help", "--port <port>".
QString optionSyntax(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString syntax = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        syntax += QStringLiteral(" <%1>").arg(option.valueName());
    return syntax;
}

// The usage line, the description and one entry per option, its text wrapped in a column of
// its own so that no line passes 79 characters.
QString helpText(const QString &program, const QList<QCommandLineOption> &options)
{
    constexpr qsizetype LineWidth = 79;
    // Wide enough for an option of one word and its value ("--show-log <file>"); a wider one
    // stands on a line of its own with its text below, so that every text keeps its width.
    constexpr qsizetype WidestInColumn = 17;
    qsizetype syntaxWidth = 0;
    for (const QCommandLineOption &option : options) {
        if (const qsizetype width = optionSyntax(option).size(); width <= WidestInColumn)
            syntaxWidth = std::max(syntaxWidth, width);
    }
    const QString indent(2 + syntaxWidth + 2, u' ');

    QString text =
        QStringLiteral("Usage: %1 [options]\n%2\n\nOptions:\n").arg(program, description());
    for (const QCommandLineOption &option : options) {
        const QString syntax = optionSyntax(option);
        QString line =
            QStringLiteral("  ") + syntax.leftJustified(syntaxWidth) + QStringLiteral("  ");
        if (syntax.size() > syntaxWidth) {
            text += QStringLiteral("  ") + syntax + u'\n';
            line = indent;
        }
        bool lineHasWords = false;
        for (const QString &word : option.description().split(u' ', Qt::SkipEmptyParts)) {
            if (lineHasWords && line.size() + 1 + word.size() > LineWidth) {
                text += line + u'\n';
                line = indent;
                lineHasWords = false;
            }
            line += (lineHasWords ? QStringLiteral(" ") : QString()) + word;
            lineHasWords = true;
        }
        text += line + u'\n';
    }
    return text;
}

// The parser reads each byte as a character of its own (Latin-1) and gives it back as it was:
// file names come out as the bytes that came in. The options' names are ASCII and read alike
// in every encoding.
QString parsedForm(const QByteArray &argument)
{
    return QString::fromLatin1(argument);
}

QByteArray bytesOf(const QString &parsed)
{
    return parsed.toLatin1();
}

// What a message or a port's name shows.
QString textOf(const QString &parsed)
{
    return QString::fromLocal8Bit(parsed.toLatin1());
}

// Whether an argument is one of the program's options in any spelling (-log, --log, --log=a):
// the parser takes the argument after an option that wants a value as that value, but
// "--log --history" means a missing file, not a file named "--history".
bool isOwnOption(const QString &argument, const QList<QCommandLineOption> &options)
{
    if (!argument.startsWith(u'-'))
        return false;
    const QString name =
        argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1).section(u'=', 0, 0);
    return std::any_of(options.cbegin(), options.cend(), [&name](const QCommandLineOption &option) {
        return option.names().contains(name);
    });
}

// What is wrong with the values given: an option that wants one given twice (which one
// counts would be a guess), or given another option as its value.
std::optional<QString> valueError(const QCommandLineParser &parser,
                                  const QList<QCommandLineOption> &options)
{
    for (const QCommandLineOption &option : options) {
        if (option.valueName().isEmpty())
            continue;
        const QStringList values = parser.values(option);
        const QString name = QStringLiteral("--") + option.names().constFirst();
        if (values.size() > 1)
            return QStringLiteral("%1 is given %2 times, but only once is allowed")
                .arg(name)
                .arg(values.size());
        if (!values.isEmpty() && isOwnOption(values.constFirst(), options))
            return QStringLiteral("Missing value after '%1'").arg(name);
    }
    return std::nullopt;
}

} // namespace

QByteArrayList commandLineArguments(int argc, char *argv[])
{
    QByteArrayList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    return arguments;
}

namespace {

// The program's own options, beside Qt's --help and --version.
auto programOptions()
{
    const QCommandLineOption listPorts(
        QStringLiteral("list-ports"),
        QStringLiteral("List the parallel ports with whether each can be read now, then exit."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Read <port> instead of the port at 0x%1: a name (parport1), a device "
                       "file (/dev/parport1, or a path that leads to it) or a base address "
                       "(0xd010, or decimal).")
            .arg(Lpt1Base, 0, 16),
        QStringLiteral("port"));
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("While \"lesen\" is ticked, append a line to <file> (- for standard "
                       "output) at its first tick and whenever the value or the lit lamps "
                       "change: the time, the value, the five input pins and the lamps."),
        QStringLiteral("file"));
    const QCommandLineOption sample(
        QStringLiteral("sample"),
        QStringLiteral("While \"lesen\" is ticked, also read the port every <ms> milliseconds "
                       "(1 to %1) between the ticks, and put every change into the log and "
                       "\"Verlauf\" with the time it was read: a pulse twice as long as <ms> is "
                       "always caught, shorter ones may be. The window's ticks stay as they are. "
                       "Not with --replay or --show-log.")
            .arg(Tick.count()),
        QStringLiteral("ms"));
    const QCommandLineOption ackInterrupt(
        QStringLiteral("ack-interrupt"),
        QStringLiteral("While \"lesen\" is ticked, hold the port and put each of its interrupts "
                       "on ACK, pin 10, into the log (a column ack_interrupts), \"Verlauf\" and "
                       "--on-change: at the time the program woke for it, with the count the "
                       "kernel gives and the status read at once. The port stays held while "
                       "reading, and print jobs wait. Not with --replay or --show-log."));
    const QCommandLineOption history(
        QStringLiteral("history"),
        QStringLiteral("Open the window \"Verlauf\" beside or below the main window as well: a "
                       "timing diagram of the value, the five input pins and the lamps of every "
                       "tick while \"lesen\" is ticked."));
    const QCommandLineOption showLog(
        QStringLiteral("show-log"),
        QStringLiteral("Only show the log <file> that --log wrote in the window \"Verlauf\", "
                       "following it as it grows; without the port, the notice and "
                       "werte.dat. With - the log comes on standard input, drawn as it "
                       "arrives."),
        QStringLiteral("file"));
    const QCommandLineOption exportFile(
        QStringLiteral("export"),
        QStringLiteral("With --show-log: write the whole log to <file> in the format its ending "
                       "names (%1) and exit, without a window.")
            .arg(exportFormatsHelp()),
        QStringLiteral("file"));
    const QCommandLineOption replay(
        QStringLiteral("replay"),
        QStringLiteral("Read no port: the inputs come from <file>, a log written by --log, "
                       "played at its recorded pace while \"lesen\" is ticked, its last value "
                       "staying; or with - from standard input, one value a line (0-255 or "
                       "0x-hex), each counting as it arrives. Not with --port."),
        QStringLiteral("file"));
    const QCommandLineOption noWindow(
        QStringLiteral("no-window"),
        QStringLiteral("Open no window and need no display: read at once until SIGTERM or "
                       "SIGINT, lighting the lamps by werte.dat (read, never written), and log "
                       "to --log <file> or to standard output. SIGHUP opens the log again by its "
                       "name and reads werte.dat again. With --replay <file>, the log is played "
                       "as fast as it reads, each line keeping its time. Not with --history or "
                       "--show-log."));
    const QCommandLineOption onChange(
        QStringLiteral("on-change"),
        QStringLiteral("After each line of the log (or each it would write without --log), run "
                       "<cmd> through /bin/sh -c with the line's fields in the variables "
                       "PORTLAMPEN_TIME, PORTLAMPEN_VALUE, PORTLAMPEN_PINS, PORTLAMPEN_LAMPS and "
                       "PORTLAMPEN_PREVIOUS_LAMPS; one at a time, lines that come meanwhile put "
                       "together into one run with the latest, ended after 10 s."),
        QStringLiteral("cmd"));
    const QCommandLineOption mqtt(
        QStringLiteral("mqtt"),
        QStringLiteral("Publish the state and every line of the log to the MQTT broker at <url>, "
                       "mqtt://[user@]host[:port][/prefix] or mqtts://... for TLS, under "
                       "<prefix>/<name>/ (prefix portlampen unless given), with Home Assistant's "
                       "discovery."),
        QStringLiteral("url"));
    const QCommandLineOption mqttName(
        QStringLiteral("mqtt-name"),
        QStringLiteral("With --mqtt: the bench's <name> in the topics (letters, digits, - and _) "
                       "instead of the host name."),
        QStringLiteral("name"));
    const QCommandLineOption mqttCa(
        QStringLiteral("mqtt-ca"),
        QStringLiteral("With an mqtts:// URL: check the broker's certificate against the CA "
                       "certificates in <file> instead of the system's."),
        QStringLiteral("file"));
    const QCommandLineOption mqttPasswordFile(
        QStringLiteral("mqtt-password-file"),
        QStringLiteral("With --mqtt: the password of the URL's user is the first line of <file>, "
                       "or without it of $CREDENTIALS_DIRECTORY/mqtt-password where systemd gives "
                       "the service one; never on the command line."),
        QStringLiteral("file"));
    const QCommandLineOption mqttNoDiscovery(
        QStringLiteral("mqtt-no-discovery"),
        QStringLiteral("With --mqtt: publish nothing for Home Assistant's discovery."));
    return std::array{
        listPorts, port,     log,  sample,   ackInterrupt,     history, showLog,         exportFile,
        noWindow,  onChange, mqtt, mqttName, mqttPasswordFile, mqttCa,  mqttNoDiscovery, replay};
}

} // namespace

QList<QCommandLineOption> commandLineOptions()
{
    QCommandLineParser parser;
    QList<QCommandLineOption> options{parser.addHelpOption(), parser.addVersionOption()};
    for (const QCommandLineOption &option : programOptions())
        options << option;
    return options;
}

CommandLine parseCommandLine(const QByteArrayList &arguments)
{
    QCommandLineParser parser;
    // Qt's own options are words after one dash (-platform, -style); they must not be read as
    // bundles of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const auto [listPorts, port, log, sample, ackInterrupt, history, showLog, exportFile, noWindow,
                onChange, mqtt, mqttName, mqttPasswordFile, mqttCa, mqttNoDiscovery, replay] =
        programOptions();
    const QList<QCommandLineOption> ownOptions{
        listPorts, port,     log,  sample,   ackInterrupt,     history, showLog,         exportFile,
        noWindow,  onChange, mqtt, mqttName, mqttPasswordFile, mqttCa,  mqttNoDiscovery, replay};
    parser.addOptions(ownOptions);

    QStringList parsedArguments;
    for (const QByteArray &argument : arguments)
        parsedArguments << parsedForm(argument);
    CommandLine commandLine;
    if (!parser.parse(parsedArguments) && parser.unknownOptionNames().isEmpty()) {
        commandLine.request = CommandLine::Request::Fail;
        commandLine.text = textOf(parser.errorText());
        if (commandLine.text.endsWith(QLatin1Char('.')))
            commandLine.text.chop(1);
        return commandLine;
    }
    for (const QString &unknown : parser.unknownOptionNames() + parser.positionalArguments())
        commandLine.unknown << textOf(unknown);
    // Given empty, as an unset shell variable gives them, they are still given.
    if (parser.isSet(port))
        commandLine.port = textOf(parser.value(port));
    if (parser.isSet(log))
        commandLine.logFile = bytesOf(parser.value(log));
    if (parser.isSet(sample))
        commandLine.samplePeriod = samplePeriodOf(textOf(parser.value(sample)));
    commandLine.ackInterrupt = parser.isSet(ackInterrupt);
    commandLine.history = parser.isSet(history);
    if (parser.isSet(showLog))
        commandLine.showLog = bytesOf(parser.value(showLog));
    if (parser.isSet(exportFile))
        commandLine.exportFile = bytesOf(parser.value(exportFile));
    if (parser.isSet(replay))
        commandLine.replayFile = bytesOf(parser.value(replay));
    commandLine.noWindow = parser.isSet(noWindow);
    if (parser.isSet(onChange))
        commandLine.onChange = textOf(parser.value(onChange));
    if (parser.isSet(mqtt)) {
        MqttOptions &options = commandLine.mqtt.emplace();
        options.url = textOf(parser.value(mqtt));
        if (parser.isSet(mqttName))
            options.name = textOf(parser.value(mqttName));
        if (parser.isSet(mqttCa))
            options.caFile = bytesOf(parser.value(mqttCa));
        if (parser.isSet(mqttPasswordFile))
            options.passwordFile = bytesOf(parser.value(mqttPasswordFile));
        options.discovery = !parser.isSet(mqttNoDiscovery);
    }
    const QString program = QFileInfo(textOf(parsedArguments.value(0))).fileName();
    // --help-all is Qt's, beside --help.
    const QCommandLineOption helpAll(QStringLiteral("help-all"), QString());
    if (const std::optional<QString> error =
            valueError(parser, QList<QCommandLineOption>{help, version, helpAll} + ownOptions)) {
        commandLine.request = CommandLine::Request::Fail;
        commandLine.text = *error;
    } else if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        commandLine.request = CommandLine::Request::ShowText;
        commandLine.text = helpText(program, QList<QCommandLineOption>{help, version} + ownOptions);
    } else if (parser.isSet(version)) {
        commandLine.request = CommandLine::Request::ShowText;
        commandLine.text =
            QStringLiteral("%1 %2\n").arg(program, QCoreApplication::applicationVersion());
    } else if (parser.isSet(listPorts)) {
        commandLine.request = CommandLine::Request::ListPorts;
    } else if (parser.isSet(noWindow) && (parser.isSet(history) || parser.isSet(showLog))) {
        commandLine.request = CommandLine::Request::Fail;
        commandLine.text = QStringLiteral(
            "--no-window shows no window, neither \"Verlauf\" (--history, --show-log) nor another");
    } else if (parser.isSet(showLog) &&
               (parser.isSet(port) || parser.isSet(log) || parser.isSet(sample) ||
                parser.isSet(ackInterrupt) || parser.isSet(history) || parser.isSet(replay) ||
                parser.isSet(onChange) || parser.isSet(mqtt))) {
        commandLine.request = CommandLine::Request::Fail;
        commandLine.text = QStringLiteral(
            "--show-log goes with none of --port, --log, --sample, --ack-interrupt, --history, "
            "--replay, --on-change, --mqtt");
    } else if (!parser.isSet(mqtt) &&
               (parser.isSet(mqttName) || parser.isSet(mqttCa) || parser.isSet(mqttPasswordFile) ||
                parser.isSet(mqttNoDiscovery))) {
        commandLine.request = CommandLine::Request::Fail;
        commandLine.text = QStringLiteral("--mqtt-name, --mqtt-ca, --mqtt-password-file and "
                                          "--mqtt-no-discovery go with --mqtt");
    } else if (parser.isSet(exportFile) && !parser.isSet(showLog)) {
        commandLine.request = CommandLine::Request::Fail;
        commandLine.text = QStringLiteral("--export writes the log that --show-log names");
    } else if (parser.isSet(sample) && !commandLine.samplePeriod) {
        commandLine.request = CommandLine::Request::Fail;
        commandLine.text = QStringLiteral("--sample takes milliseconds from 1 to %1, not \"%2\"")
                               .arg(QString::number(Tick.count()), parser.value(sample));
    } else if (parser.isSet(sample) && parser.isSet(replay)) {
        // A replay reads no port: its record holds the changes it has, with their times.
        commandLine.request = CommandLine::Request::Fail;
        commandLine.text = QStringLiteral("--sample reads a port between the ticks, and --replay "
                                          "reads no port");
    } else if (parser.isSet(ackInterrupt) && parser.isSet(replay)) {
        // A replay has no port whose interrupt could wake it.
        commandLine.request = CommandLine::Request::Fail;
        commandLine.text = QStringLiteral("--ack-interrupt waits for a port's interrupt, and "
                                          "--replay reads no port");
    }
    return commandLine;
}
