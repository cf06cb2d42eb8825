#include "process/command_line.h"
#include "tests/support/file_contents.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using Request = CommandLine::Request;
Q_DECLARE_METATYPE(CommandLine::Request)

namespace {

// An option not given, told apart from one given an empty value.
const QString NotGiven = QStringLiteral("(not given)");

QString given(const std::optional<QString> &value)
{
    return value.value_or(NotGiven);
}

QString given(const std::optional<QByteArray> &value)
{
    return value ? QString::fromUtf8(*value) : NotGiven;
}

// The command line of the program given these arguments.
CommandLine parsed(const QStringList &arguments)
{
    QByteArrayList bytes;
    for (const QString &argument : arguments)
        bytes << argument.toUtf8();
    return parseCommandLine(bytes);
}

// The options that take a value, as --help lists them: one added later is checked too.
QStringList valueOptions()
{
    static const QRegularExpression entry(QStringLiteral("^  (--[a-z-]+) <"));
    QStringList options;
    for (const QString &line : parsed({"portlampen", "--help"}).text.split(u'\n')) {
        if (const QRegularExpressionMatch match = entry.match(line); match.hasMatch())
            options << match.captured(1);
    }
    return options;
}

// The parser's options as the documents name them: "--port <value>", "--history"; the long
// names only, as the README leaves out -h and -v.
QStringList parsersOptions()
{
    QStringList options;
    for (const QCommandLineOption &option : commandLineOptions()) {
        for (const QString &name : option.names()) {
            if (name.size() > 1)
                options << QStringLiteral("--") + name +
                               (option.valueName().isEmpty() ? QString()
                                                             : QStringLiteral(" <value>"));
        }
    }
    options.sort();
    return options;
}

QStringList sortedOnce(QStringList options)
{
    options.removeDuplicates();
    options.sort();
    return options;
}

// The README's table under "### Options": the options in each row's first cell, `--log FILE`.
QStringList readmeOptions(const QString &readme)
{
    const qsizetype table = readme.indexOf(QStringLiteral("| option | what it does |"),
                                           readme.indexOf(QStringLiteral("\n### Options\n")));
    if (table < 0)
        return {QStringLiteral("no option table")};
    static const QRegularExpression named(QStringLiteral("`(--[a-z-]+)( [A-Z]+)?`"));
    QStringList options;
    const QStringList rows = readme.mid(table).split(u'\n');
    for (qsizetype i = 2; i < rows.size() && rows[i].startsWith(u'|'); ++i) {
        const QString cell = rows[i].section(QStringLiteral(" | "), 0, 0);
        for (const QRegularExpressionMatch &match : named.globalMatch(cell))
            options << match.captured(1) +
                           (match.hasCaptured(2) ? QStringLiteral(" <value>") : QString());
    }
    return sortedOnce(options);
}

// A section of the man page, its lines, with roff's "\-" as "-".
QStringList manSection(const QString &man, const QString &title)
{
    const qsizetype section = man.indexOf(QStringLiteral(".SH ") + title + u'\n');
    if (section < 0)
        return {QStringLiteral("no section ") + title};
    QStringList lines = man.mid(section).split(u'\n').sliced(1);
    const auto end = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(QStringLiteral(".SH "));
    });
    lines.erase(end, lines.cend());
    for (QString &line : lines)
        line.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    return lines;
}

// The man page's SYNOPSIS: every option of every form, with a value where the line after its
// name is an italic one (".I file", ".IR PORT").
QStringList manSynopsisOptions(const QString &man)
{
    static const QRegularExpression named(QStringLiteral("(--[a-z-]+)"));
    const QStringList lines = manSection(man, QStringLiteral("SYNOPSIS"));
    QStringList options;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringList onLine;
        for (const QRegularExpressionMatch &match : named.globalMatch(lines[i]))
            onLine << match.captured(1);
        if (!onLine.isEmpty() && i + 1 < lines.size() &&
            (lines[i + 1].startsWith(QStringLiteral(".I ")) ||
             lines[i + 1].startsWith(QStringLiteral(".IR "))))
            onLine.last() += QStringLiteral(" <value>");
        options << onLine;
    }
    return sortedOnce(options);
}

// The man page's OPTIONS: each entry's first line after .TP, with a value where it is set in
// bold and italic (".BI --log " file"").
QStringList manOptionEntries(const QString &man)
{
    static const QRegularExpression named(QStringLiteral("(--[a-z-]+)"));
    const QStringList lines = manSection(man, QStringLiteral("OPTIONS"));
    QStringList options;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != QStringLiteral(".TP"))
            continue;
        const QString &entry = lines[i + 1];
        for (const QRegularExpressionMatch &match : named.globalMatch(entry))
            options << match.captured(1) + (entry.startsWith(QStringLiteral(".BI "))
                                                ? QStringLiteral(" <value>")
                                                : QString());
    }
    return sortedOnce(options);
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void readsTheRequest_data();
    void readsTheRequest();
    void keepsFileNamesAsTheirBytes();
    void refusesAnOptionAsAValue_data();
    void refusesAnOptionAsAValue();
    void readsTheSamplePeriod_data();
    void readsTheSamplePeriod();
    void readsTheAckInterrupt_data();
    void readsTheAckInterrupt();
    void readsTheMqttOptions_data();
    void readsTheMqttOptions();
    void showsHelpAndVersionUnderTheProgramName();
    void answersWithoutADisplayOrWindow_data();
    void answersWithoutADisplayOrWindow();
    void noDisplayEndsWithOneLine_data();
    void noDisplayEndsWithOneLine();
    void listPortsTakesQtOptions_data();
    void listPortsTakesQtOptions();
    void documentsNameTheParsersOptions_data();
    void documentsNameTheParsersOptions();
};

void TestCommandLine::readsTheRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<QString>("replayFile");
    QTest::addColumn<bool>("history");
    QTest::addColumn<QString>("showLog");
    QTest::addColumn<QStringList>("unknown");

    const QStringList none;
    QTest::newRow("nothing") << none << Request::StartWindow << NotGiven << NotGiven << NotGiven
                             << false << NotGiven << none;
    QTest::newRow("--port name") << QStringList{"--port", "parport1"} << Request::StartWindow
                                 << "parport1" << NotGiven << NotGiven << false << NotGiven << none;
    QTest::newRow("--port=address")
        << QStringList{"--port=0xd010"} << Request::StartWindow << "0xd010" << NotGiven << NotGiven
        << false << NotGiven << none;
    // An unset shell variable gives an empty value: given all the same, and refused later.
    QTest::newRow("--port empty") << QStringList{"--port", ""} << Request::StartWindow << ""
                                  << NotGiven << NotGiven << false << NotGiven << none;
    QTest::newRow("--list-ports") << QStringList{"--list-ports"} << Request::ListPorts << NotGiven
                                  << NotGiven << NotGiven << false << NotGiven << none;
    QTest::newRow("-v is the version, not part of a bundle")
        << QStringList{"-v"} << Request::ShowText << NotGiven << NotGiven << NotGiven << false
        << NotGiven << none;
    QTest::newRow("-h") << QStringList{"-h"} << Request::ShowText << NotGiven << NotGiven
                        << NotGiven << false << NotGiven << none;
    // Qt takes these out later; -reverse holds a v and an e that must not count as options.
    QTest::newRow("Qt's options are left to Qt")
        << QStringList{"-platform", "offscreen", "-reverse"} << Request::StartWindow << NotGiven
        << NotGiven << NotGiven << false << NotGiven
        << QStringList{"platform", "reverse", "offscreen"};
    QTest::newRow("--port without a value") << QStringList{"--port"} << Request::Fail << NotGiven
                                            << NotGiven << NotGiven << false << NotGiven << none;
    QTest::newRow("--log file") << QStringList{"--log", "werte.csv"} << Request::StartWindow
                                << NotGiven << "werte.csv" << NotGiven << false << NotGiven << none;
    QTest::newRow("--log - is standard output")
        << QStringList{"--log", "-"} << Request::StartWindow << NotGiven << "-" << NotGiven << false
        << NotGiven << none;
    QTest::newRow("--log empty") << QStringList{"--log="} << Request::StartWindow << NotGiven << ""
                                 << NotGiven << false << NotGiven << none;
    QTest::newRow("--log=file with --port")
        << QStringList{"--port", "parport1", "--log=/tmp/a b.csv"} << Request::StartWindow
        << "parport1"
        << "/tmp/a b.csv" << NotGiven << false << NotGiven << none;
    QTest::newRow("--log without a file") << QStringList{"--log"} << Request::Fail << NotGiven
                                          << NotGiven << NotGiven << false << NotGiven << none;
    QTest::newRow("--replay file")
        << QStringList{"--replay", "werte.csv"} << Request::StartWindow << NotGiven << NotGiven
        << "werte.csv" << false << NotGiven << none;
    QTest::newRow("--replay - is standard input")
        << QStringList{"--replay", "-"} << Request::StartWindow << NotGiven << NotGiven << "-"
        << false << NotGiven << none;
    QTest::newRow("--replay empty") << QStringList{"--replay="} << Request::StartWindow << NotGiven
                                    << NotGiven << "" << false << NotGiven << none;
    // Both are read; the program refuses the pair.
    QTest::newRow("--replay with --port and --log")
        << QStringList{"--replay", "alt.csv", "--port", "parport1", "--log", "neu.csv"}
        << Request::StartWindow << "parport1"
        << "neu.csv"
        << "alt.csv" << false << NotGiven << none;
    QTest::newRow("--replay without a file") << QStringList{"--replay"} << Request::Fail << NotGiven
                                             << NotGiven << NotGiven << false << NotGiven << none;
    QTest::newRow("--history") << QStringList{"--history"} << Request::StartWindow << NotGiven
                               << NotGiven << NotGiven << true << NotGiven << none;
    QTest::newRow("--history with --log and --port")
        << QStringList{"--log", "a.csv", "--history", "--port", "parport0"} << Request::StartWindow
        << "parport0"
        << "a.csv" << NotGiven << true << NotGiven << none;
    QTest::newRow("--history with --replay")
        << QStringList{"--history", "--replay", "r.csv"} << Request::StartWindow << NotGiven
        << NotGiven << "r.csv" << true << NotGiven << none;
    QTest::newRow("--show-log file")
        << QStringList{"--show-log", "werte.csv"} << Request::StartWindow << NotGiven << NotGiven
        << NotGiven << false << "werte.csv" << none;
    QTest::newRow("--show-log without a file")
        << QStringList{"--show-log"} << Request::Fail << NotGiven << NotGiven << NotGiven << false
        << NotGiven << none;
    // --show-log shows a log alone: with any of these it is refused.
    QTest::newRow("--show-log with --log")
        << QStringList{"--show-log", "werte.csv", "--log", "b.csv"} << Request::Fail << NotGiven
        << "b.csv" << NotGiven << false << "werte.csv" << none;
    QTest::newRow("--show-log with --history")
        << QStringList{"--show-log", "werte.csv", "--history"} << Request::Fail << NotGiven
        << NotGiven << NotGiven << true << "werte.csv" << none;
    QTest::newRow("--show-log with --port")
        << QStringList{"--show-log", "werte.csv", "--port", "parport0"} << Request::Fail
        << "parport0" << NotGiven << NotGiven << false << "werte.csv" << none;
    QTest::newRow("--export without --show-log")
        << QStringList{"--export", "a.vcd"} << Request::Fail << NotGiven << NotGiven << NotGiven
        << false << NotGiven << none;
    QTest::newRow("--show-log with --replay")
        << QStringList{"--show-log", "werte.csv", "--replay", "r.csv"} << Request::Fail << NotGiven
        << NotGiven << "r.csv" << false << "werte.csv" << none;
}

void TestCommandLine::readsTheRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(QString, port);
    QFETCH(QString, logFile);
    QFETCH(QString, replayFile);
    QFETCH(bool, history);
    QFETCH(QString, showLog);
    QFETCH(QStringList, unknown);

    const CommandLine commandLine = parsed(QStringList{"portlampen"} + arguments);

    QCOMPARE(commandLine.request, request);
    QCOMPARE(given(commandLine.port), port);
    QCOMPARE(given(commandLine.logFile), logFile);
    QCOMPARE(given(commandLine.replayFile), replayFile);
    QCOMPARE(commandLine.history, history);
    QCOMPARE(given(commandLine.showLog), showLog);
    QCOMPARE(commandLine.unknown, unknown);
}

// Names need not be text: they come out as they went in, whatever the locale would make of them.
void TestCommandLine::keepsFileNamesAsTheirBytes()
{
    const CommandLine commandLine = parseCommandLine(
        {"portlampen", "--log", "\xfe.csv", "--replay=caf\xe9/\xff.csv", "--port", "caf\xc3\xa9"});
    QCOMPARE(commandLine.request, Request::StartWindow);
    QCOMPARE(commandLine.logFile, QByteArray("\xfe.csv"));
    QCOMPARE(commandLine.replayFile, QByteArray("caf\xe9/\xff.csv"));
    QCOMPARE(commandLine.port, QStringLiteral("caf\u00e9"));
    QCOMPARE(parseCommandLine({"portlampen", "--show-log", "\xff"}).showLog, QByteArray("\xff"));
}

void TestCommandLine::refusesAnOptionAsAValue_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Empty where the value is taken as given.
    QTest::addColumn<QString>("error");

    const QStringList options = valueOptions();
    QVERIFY(options.contains("--port") && options.contains("--log") &&
            options.contains("--show-log") && options.contains("--replay"));
    for (const QString &option : options) {
        // What the parser itself says of the option given last without a value.
        const QString missing = parsed({"portlampen", option}).text;
        QCOMPARE(missing, QStringLiteral("Missing value after '%1'").arg(option));
        for (const char *value : {"--history", "--help", "--help-all", "--list-ports", "-v", "-h",
                                  "--version", "-history", "--log=a.csv", "--port"}) {
            QTest::addRow("%s %s", qPrintable(option), value)
                << QStringList{option, value} << missing;
        }
        QTest::addRow("%s itself", qPrintable(option)) << QStringList{option, option} << missing;
        QTest::addRow("%s=--history", qPrintable(option))
            << QStringList{option + "=--history"} << missing;
        QTest::addRow("%s after another option", qPrintable(option))
            << QStringList{"--history", option, "-v"} << missing;
        // Which one would count is a guess.
        QTest::addRow("%s twice", qPrintable(option))
            << QStringList{option, "a", option, "b"}
            << QStringLiteral("%1 is given 2 times, but only once is allowed").arg(option);
        // How a file whose name starts with a dash is given; --sample takes a number.
        if (option == "--sample")
            continue;
        // --export writes the log of --show-log, --mqtt-name and the like go with --mqtt.
        const QStringList before = option == "--export" ? QStringList{"--show-log", "a.csv"}
                                   : option.startsWith("--mqtt-")
                                       ? QStringList{"--mqtt", "mqtt://broker"}
                                       : QStringList{};
        QTest::addRow("%s ./--history", qPrintable(option))
            << before + QStringList{option, "./--history"} << QString();
        QTest::addRow("%s -", qPrintable(option)) << before + QStringList{option, "-"} << QString();
        QTest::addRow("%s -x.csv", qPrintable(option))
            << before + QStringList{option, "-x.csv"} << QString();
    }
}

// The same answer as for a value left out: one line, the status of a mistake in the options.
void TestCommandLine::refusesAnOptionAsAValue()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);

    const CommandLine commandLine = parsed(QStringList{"portlampen"} + arguments);

    if (error.isEmpty()) {
        QVERIFY2(commandLine.request != Request::Fail, qPrintable(commandLine.text));
        return;
    }
    QCOMPARE(commandLine.request, Request::Fail);
    QCOMPARE(commandLine.text, error);
}

void TestCommandLine::readsTheSamplePeriod_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<int>("milliseconds"); // 0: not sampled

    QTest::newRow("not given") << QStringList{} << Request::StartWindow << 0;
    QTest::newRow("5") << QStringList{"--sample", "5"} << Request::StartWindow << 5;
    QTest::newRow("=1, the least") << QStringList{"--sample=1"} << Request::StartWindow << 1;
    QTest::newRow("100, a tick") << QStringList{"--sample", "100"} << Request::StartWindow << 100;
    QTest::newRow("with --log, --history and --port")
        << QStringList{"--log", "a.csv", "--sample", "2", "--history", "--port", "parport0"}
        << Request::StartWindow << 2;
    QTest::newRow("0") << QStringList{"--sample", "0"} << Request::Fail << 0;
    QTest::newRow("101") << QStringList{"--sample", "101"} << Request::Fail << 0;
    QTest::newRow("with its unit") << QStringList{"--sample", "5ms"} << Request::Fail << 0;
    QTest::newRow("with a sign") << QStringList{"--sample", "+5"} << Request::Fail << 0;
    QTest::newRow("with a blank") << QStringList{"--sample", " 5"} << Request::Fail << 0;
    QTest::newRow("empty") << QStringList{"--sample="} << Request::Fail << 0;
    QTest::newRow("without a value") << QStringList{"--sample"} << Request::Fail << 0;
    // A replay reads no port, and --show-log reads a log alone.
    QTest::newRow("with --replay")
        << QStringList{"--sample", "5", "--replay", "r.csv"} << Request::Fail << 5;
    QTest::newRow("with --show-log")
        << QStringList{"--show-log", "werte.csv", "--sample", "5"} << Request::Fail << 5;
}

void TestCommandLine::readsTheSamplePeriod()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(int, milliseconds);

    const CommandLine commandLine = parsed(QStringList{"portlampen"} + arguments);

    QCOMPARE(commandLine.request, request);
    QCOMPARE(int(commandLine.samplePeriod.value_or(std::chrono::milliseconds(0)).count()),
             milliseconds);
}

void TestCommandLine::readsTheAckInterrupt_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // empty: taken
    QTest::addColumn<bool>("ackInterrupt");

    QTest::newRow("not given") << QStringList{} << "" << false;
    QTest::newRow("given") << QStringList{"--ack-interrupt"} << "" << true;
    QTest::newRow("with --sample, --log and --no-window")
        << QStringList{"--no-window", "--ack-interrupt", "--log", "a.csv", "--sample", "1"} << ""
        << true;
    QTest::newRow("with --port and --history")
        << QStringList{"--port", "parport1", "--history", "--ack-interrupt"} << "" << true;
    // A replay has no port whose interrupt could come.
    QTest::newRow("with --replay")
        << QStringList{"--ack-interrupt", "--replay", "r.csv"}
        << "--ack-interrupt waits for a port's interrupt, and --replay reads no port" << true;
    QTest::newRow("with --replay - and --no-window")
        << QStringList{"--no-window", "--replay", "-", "--ack-interrupt"}
        << "--ack-interrupt waits for a port's interrupt, and --replay reads no port" << true;
    QTest::newRow("with --show-log")
        << QStringList{"--show-log", "a.csv", "--ack-interrupt"}
        << "--show-log goes with none of --port, --log, --sample, --ack-interrupt, --history, "
           "--replay, --on-change, --mqtt"
        << true;
}

void TestCommandLine::readsTheAckInterrupt()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(bool, ackInterrupt);

    const CommandLine commandLine = parsed(QStringList{"portlampen"} + arguments);

    QCOMPARE(commandLine.request == Request::Fail ? commandLine.text : QString(), error);
    QCOMPARE(commandLine.ackInterrupt, ackInterrupt);
}

void TestCommandLine::readsTheMqttOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // empty: taken
    QTest::addColumn<QString>("url");   // empty: no --mqtt
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("passwordFile");
    QTest::addColumn<bool>("discovery");

    QTest::newRow("none") << QStringList{} << ""
                          << "" << NotGiven << NotGiven << NotGiven << true;
    // The URL is the publisher's to check, with exit status 2 at the start.
    QTest::newRow("--mqtt alone") << QStringList{"--mqtt", "http://x"} << ""
                                  << "http://x" << NotGiven << NotGiven << NotGiven << true;
    QTest::newRow("all of them") << QStringList{"--mqtt=mqtts://bench@broker/halle",
                                                "--mqtt-name",
                                                "b7",
                                                "--mqtt-ca",
                                                "ca.pem",
                                                "--mqtt-password-file",
                                                "/etc/portlampen/mqtt-password",
                                                "--mqtt-no-discovery",
                                                "--no-window"}
                                 << ""
                                 << "mqtts://bench@broker/halle"
                                 << "b7"
                                 << "ca.pem"
                                 << "/etc/portlampen/mqtt-password" << false;
    QTest::newRow("with the window and --history")
        << QStringList{"--history", "--mqtt", "mqtt://broker"} << ""
        << "mqtt://broker" << NotGiven << NotGiven << NotGiven << true;
    const QString alone = "--mqtt-name, --mqtt-ca, --mqtt-password-file and --mqtt-no-discovery "
                          "go with --mqtt";
    QTest::newRow("--mqtt-name without --mqtt") << QStringList{"--mqtt-name", "b7"} << alone << ""
                                                << NotGiven << NotGiven << NotGiven << true;
    QTest::newRow("--mqtt-no-discovery without --mqtt")
        << QStringList{"--mqtt-no-discovery"} << alone << "" << NotGiven << NotGiven << NotGiven
        << true;
    QTest::newRow("--mqtt-password-file without --mqtt")
        << QStringList{"--mqtt-password-file", "pw"} << alone << "" << NotGiven << NotGiven
        << NotGiven << true;
    QTest::newRow("--show-log with --mqtt")
        << QStringList{"--show-log", "a.csv", "--mqtt", "mqtt://broker"}
        << "--show-log goes with none of --port, --log, --sample, --ack-interrupt, --history, "
           "--replay, --on-change, --mqtt"
        << "mqtt://broker" << NotGiven << NotGiven << NotGiven << true;
}

void TestCommandLine::readsTheMqttOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, url);
    QFETCH(QString, name);
    QFETCH(QString, caFile);
    QFETCH(QString, passwordFile);
    QFETCH(bool, discovery);

    const CommandLine commandLine = parsed(QStringList{"portlampen"} + arguments);

    QCOMPARE(commandLine.request == Request::Fail ? commandLine.text : QString(), error);
    QCOMPARE(commandLine.mqtt ? commandLine.mqtt->url : QString(), url);
    const MqttOptions options = commandLine.mqtt.value_or(MqttOptions{});
    QCOMPARE(given(options.name), name);
    QCOMPARE(given(options.caFile), caFile);
    QCOMPARE(given(options.passwordFile), passwordFile);
    QCOMPARE(options.discovery, discovery);
}

void TestCommandLine::showsHelpAndVersionUnderTheProgramName()
{
    const QString help = parsed({"/usr/bin/portlampen", "--help"}).text;
    QVERIFY2(help.startsWith("Usage: portlampen [options]\nShows the input lines"),
             qPrintable(help));
    for (const char *option :
         {"--list-ports", "--port <port>", "--log <file>", "--sample <ms>", "--replay <file>",
          "--version", "portlampen --log werte.csv", "pandas.read_csv",
          "portlampen --replay werte.csv", "--no-window", "--on-change <cmd>",
          "PORTLAMPEN_PREVIOUS_LAMPS", "--mqtt <url>", "--mqtt-ca <file>", "--mqtt-no-discovery",
          "$CREDENTIALS_DIRECTORY/mqtt-password"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    // Each option starts a line, its text in one column beside it, no line past 79 characters.
    const QStringList lines = help.split(u'\n');
    for (const char *start :
         {"  -h, --help         Displays help", "  -v, --version      Displays version",
          "  --list-ports       List the parallel ports", "  --port <port>      Read <port>",
          "  --log <file>       While \"lesen\"", "  --sample <ms>      While \"lesen\"",
          "  --ack-interrupt    While \"lesen\"", "  --history          Open the window",
          "  --show-log <file>  Only show the log", "  --replay <file>    Read no port",
          "  --no-window        Open no window", "  --on-change <cmd>  After each line",
          "  --mqtt <url>       Publish the state"})
        QVERIFY2(std::any_of(lines.cbegin(), lines.cend(),
                             [start](const QString &line) { return line.startsWith(start); }),
                 start);
    // Too wide for the column: a line of its own, its text below in the column.
    QVERIFY(help.contains("\n  --mqtt-password-file <file>\n                     With --mqtt: "));
    const qsizetype options = lines.indexOf("Options:");
    QVERIFY(options > 0);
    for (const QString &line : lines.sliced(options + 1)) {
        QVERIFY2(line.size() <= 79, qPrintable(line));
        QVERIFY2(line.isEmpty() || line.startsWith("  -") || line.startsWith(QString(21, u' ')),
                 qPrintable(line));
    }
    QVERIFY(help.endsWith("Not with --port.\n"));
    QVERIFY(parsed({"./build/portlampen-test", "-h"})
                .text.startsWith("Usage: portlampen-test [options]\n"));

    QCoreApplication::setApplicationVersion("1.0");
    QCOMPARE(parsed({"/usr/bin/portlampen", "--version"}).text, "portlampen 1.0\n");
}

namespace {

struct Answer
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The program itself, started without a display (or with the variables given, such as a
// display that cannot be reached) in an empty folder. It must answer, open no window and
// leave the table file alone.
Answer runWithoutDisplay(const QStringList &arguments, const QStringList &variables = {})
{
    QTemporaryDir folder;
    QTemporaryDir runtimeFolder;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
    for (const QString &variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());

    program.start(QStringLiteral(PORTLAMPEN_PROGRAM), arguments);
    Answer answer;
    if (!program.waitForFinished()) {
        QTest::qFail("the program did not end by itself", __FILE__, __LINE__);
        return answer;
    }
    if (program.exitStatus() != QProcess::NormalExit)
        QTest::qFail("the program crashed", __FILE__, __LINE__);
    if (!QDir(folder.path()).isEmpty())
        QTest::qFail("the program left a file in its folder", __FILE__, __LINE__);
    answer.exitCode = program.exitCode();
    answer.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    answer.err = QString::fromLocal8Bit(program.readAllStandardError());
    return answer;
}

// A display number at which no X server listens, neither on its socket file nor on the
// abstract socket of the same name.
QString unusedDisplay()
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    const QByteArray listening =
        sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
    for (int number = 59;; ++number) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (!QFile::exists(socket) && !listening.contains(socket.toLatin1() + '\n'))
            return QStringLiteral(":%1").arg(number);
    }
}

} // namespace

void TestCommandLine::answersWithoutADisplayOrWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutStart");
    QTest::addColumn<QString>("stderrStart");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: portlampen"
                            << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "portlampen "
                               << "";
    // Qt takes its own options out first, so only then is the rest known to be a mistake.
    QTest::newRow("unknown option beside Qt's own")
        << QStringList{"-platform", "offscreen", "--lsit-ports"} << 1 << ""
        << "portlampen: unknown option or argument: lsit-ports";
    QTest::newRow("unknown option beside --list-ports")
        << QStringList{"--list-ports", "-x"} << 1 << ""
        << "portlampen: unknown option or argument: x";
    QTest::newRow("--port without a value") << QStringList{"--port"} << 1 << ""
                                            << "portlampen: Missing value after '--port'";
    // No file "--history" is made.
    QTest::newRow("--log given an option as its file")
        << QStringList{"--log", "--history"} << 1 << ""
        << "portlampen: Missing value after '--log'";
    QTest::newRow("--log twice") << QStringList{"--log", "a.csv", "--log", "b.csv"} << 1 << ""
                                 << "portlampen: --log is given 2 times, but only once is allowed";
    QTest::newRow("--version beside an unknown option")
        << QStringList{"--version", "--bogus"} << 1 << ""
        << "portlampen: unknown option or argument: bogus";
    QTest::newRow("--help beside an unknown option") << QStringList{"--help", "-x"} << 1 << ""
                                                     << "portlampen: unknown option or argument: x";
    QTest::newRow("--version beside Qt's options")
        << QStringList{"--version", "-style", "Fusion"} << 0 << "portlampen "
        << "";
    QTest::newRow("--port naming no port") << QStringList{"--port", "parport99"} << 2 << ""
                                           << "portlampen: no parallel port parport99; ";
    QTest::newRow("--port with an address no port has") << QStringList{"--port=0xfff0"} << 2 << ""
                                                        << "portlampen: no parallel port 0xfff0; ";
    QTest::newRow("--port empty") << QStringList{"--port", ""} << 2 << ""
                                  << "portlampen: no parallel port \"\"; ";
    QTest::newRow("--port with a blank before its address")
        << QStringList{"--port", " 888"} << 2 << ""
        << "portlampen: no parallel port  888; ";
    QTest::newRow("--port with 0x twice") << QStringList{"--port=0x0x378"} << 2 << ""
                                          << "portlampen: no parallel port 0x0x378; ";
    QTest::newRow("--sample out of range")
        << QStringList{"--sample", "500"} << 1 << ""
        << "portlampen: --sample takes milliseconds from 1 to 100, not \"500\"; ";
    QTest::newRow("--sample with --replay")
        << QStringList{"--sample", "5", "--replay", "r.csv"} << 1 << ""
        << "portlampen: --sample reads a port between the ticks, and --replay reads no port; ";
    QTest::newRow("--ack-interrupt with --replay")
        << QStringList{"--replay", "r.csv", "--ack-interrupt"} << 1 << ""
        << "portlampen: --ack-interrupt waits for a port's interrupt, and --replay reads no port; ";
}

void TestCommandLine::answersWithoutADisplayOrWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutStart);
    QFETCH(QString, stderrStart);

    const Answer answer = runWithoutDisplay(arguments);

    QCOMPARE(answer.exitCode, exitCode);
    QVERIFY2(stdoutStart.isEmpty() ? answer.out.isEmpty() : answer.out.startsWith(stdoutStart),
             qPrintable(answer.out));
    if (stderrStart.isEmpty()) {
        QCOMPARE(answer.err, QString());
    } else {
        QVERIFY2(answer.err.startsWith(stderrStart), qPrintable(answer.err));
        QCOMPARE(answer.err.count('\n'), 1);
    }
}

void TestCommandLine::noDisplayEndsWithOneLine_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QString>("line");

    QTest::newRow("no display") << QStringList()
                                << "portlampen: no display found (neither DISPLAY nor "
                                   "WAYLAND_DISPLAY is set); start it from a desktop session";
    // Qt itself would abort with a hint about reinstalling.
    const QString display = unusedDisplay();
    QTest::newRow("DISPLAY names no running X server")
        << QStringList{"DISPLAY=" + display}
        << QStringLiteral("portlampen: cannot open the display (DISPLAY=%1): could not connect "
                          "to display %1; start it from a desktop session")
               .arg(display);
    QTest::newRow("QT_QPA_PLATFORM names no platform")
        << QStringList{"QT_QPA_PLATFORM=nonesuch"}
        << "portlampen: cannot open the display (QT_QPA_PLATFORM=nonesuch): Could not find the "
           "Qt platform plugin \"nonesuch\" in \"\"; start it from a desktop session";
}

// Exit status 1 and one line on standard error, the display's reason in it.
void TestCommandLine::noDisplayEndsWithOneLine()
{
    QFETCH(QStringList, variables);
    QFETCH(QString, line);

    const Answer answer = runWithoutDisplay({}, variables);

    QCOMPARE(answer.exitCode, 1);
    QCOMPARE(answer.out, QString());
    QCOMPARE(answer.err, line + u'\n');
}

void TestCommandLine::listPortsTakesQtOptions_data()
{
    QTest::addColumn<QStringList>("qtOptions");

    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"};
    // Names a platform that needs a display, which --list-ports does without.
    QTest::newRow("-platform xcb") << QStringList{"-platform", "xcb"};
    QTest::newRow("-style Fusion") << QStringList{"-style", "Fusion"};
    QTest::newRow("-style=Fusion -reverse before it") << QStringList{"-style=Fusion", "-reverse"};
}

// The same answer as without them, whatever ports this machine has.
void TestCommandLine::listPortsTakesQtOptions()
{
    QFETCH(QStringList, qtOptions);
    const Answer plain = runWithoutDisplay({"--list-ports"});

    const Answer withQtOptions = runWithoutDisplay(QStringList{"--list-ports"} + qtOptions);

    QCOMPARE(withQtOptions.err, plain.err);
    QCOMPARE(withQtOptions.out, plain.out);
    QCOMPARE(withQtOptions.exitCode, plain.exitCode);
}

// The README's option table, and the man page's SYNOPSIS and OPTIONS, name every option of the
// one list the parser reads and --help lists, each with a value where it takes one.
void TestCommandLine::documentsNameTheParsersOptions_data()
{
    QTest::addColumn<QStringList>("documented");

    const QString readme = QString::fromUtf8(fileContents(QFINDTESTDATA("../../README.md")));
    const QString man =
        QString::fromUtf8(fileContents(QFINDTESTDATA("../../packaging/portlampen.1")));
    QTest::newRow("README, Options") << readmeOptions(readme);
    QTest::newRow("man page, SYNOPSIS") << manSynopsisOptions(man);
    QTest::newRow("man page, OPTIONS") << manOptionEntries(man);
}

void TestCommandLine::documentsNameTheParsersOptions()
{
    QFETCH(QStringList, documented);
    const QStringList parsers = parsersOptions();
    const auto notIn = [](const QStringList &these, const QStringList &others) {
        QStringList left;
        std::copy_if(these.cbegin(), these.cend(), std::back_inserter(left),
                     [&others](const QString &option) { return !others.contains(option); });
        return left.join(QStringLiteral(", "));
    };
    QVERIFY2(documented == parsers,
             qPrintable(QStringLiteral("not named: %1; not the parser's: %2")
                            .arg(notIn(parsers, documented), notIn(documented, parsers))));
}

QTEST_APPLESS_MAIN(TestCommandLine)

#include "tst_command_line.moc"
