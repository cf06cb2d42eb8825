#include "command_line.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using Request = CommandLine::Request;
Q_DECLARE_METATYPE(CommandLine::Request)

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void readsTheRequest_data();
    void readsTheRequest();
    void showsHelpAndVersionUnderTheProgramName();
    void answersWithoutADisplayOrWindow_data();
    void answersWithoutADisplayOrWindow();
    void readsTheHistoryRequests_data();
    void readsTheHistoryRequests();
};

void TestCommandLine::readsTheRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<QStringList>("unknown");

    const QStringList none;
    QTest::newRow("nothing") << none << Request::StartWindow << ""
                             << "" << none;
    QTest::newRow("--port name") << QStringList{"--port", "parport1"} << Request::StartWindow
                                 << "parport1"
                                 << "" << none;
    QTest::newRow("--port=address")
        << QStringList{"--port=0xd010"} << Request::StartWindow << "0xd010"
        << "" << none;
    QTest::newRow("--list-ports") << QStringList{"--list-ports"} << Request::ListPorts << ""
                                  << "" << none;
    QTest::newRow("-v is the version, not part of a bundle")
        << QStringList{"-v"} << Request::ShowText << ""
        << "" << none;
    QTest::newRow("-h") << QStringList{"-h"} << Request::ShowText << ""
                        << "" << none;
    // Qt takes these out later; -reverse holds a v and an e that must not count as options.
    QTest::newRow("Qt's options are left to Qt")
        << QStringList{"-platform", "offscreen", "-reverse"} << Request::StartWindow << ""
        << "" << QStringList{"platform", "reverse", "offscreen"};
    QTest::newRow("--port without a value") << QStringList{"--port"} << Request::Fail << ""
                                            << "" << none;
    QTest::newRow("--log file") << QStringList{"--log", "werte.csv"} << Request::StartWindow << ""
                                << "werte.csv" << none;
    QTest::newRow("--log - is standard output")
        << QStringList{"--log", "-"} << Request::StartWindow << ""
        << "-" << none;
    QTest::newRow("--log=file with --port")
        << QStringList{"--port", "parport1", "--log=/tmp/a b.csv"} << Request::StartWindow
        << "parport1"
        << "/tmp/a b.csv" << none;
    QTest::newRow("--log without a file") << QStringList{"--log"} << Request::Fail << ""
                                          << "" << none;
}

void TestCommandLine::readsTheRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(QString, port);
    QFETCH(QString, logFile);
    QFETCH(QStringList, unknown);

    const CommandLine commandLine = parseCommandLine(QStringList{"portlampen"} + arguments);

    QCOMPARE(commandLine.request, request);
    QCOMPARE(commandLine.port, port);
    QCOMPARE(commandLine.logFile, logFile);
    QCOMPARE(commandLine.unknown, unknown);
}

void TestCommandLine::showsHelpAndVersionUnderTheProgramName()
{
    const QString help = parseCommandLine({"/usr/bin/portlampen", "--help"}).text;
    QVERIFY2(help.startsWith("Usage: portlampen [options]"), qPrintable(help));
    for (const char *option : {"--list-ports", "--port <port>", "--log <file>", "--version",
                               "portlampen --log werte.csv", "pandas.read_csv"})
        QVERIFY2(help.contains(QLatin1String(option)), option);

    QCoreApplication::setApplicationVersion("1.0");
    QCOMPARE(parseCommandLine({"/usr/bin/portlampen", "--version"}).text, "portlampen 1.0\n");
}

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
    QTest::newRow("--port naming no port") << QStringList{"--port", "parport99"} << 2 << ""
                                           << "portlampen: no parallel port parport99; ";
    QTest::newRow("--port with an address no port has") << QStringList{"--port=0xfff0"} << 2 << ""
                                                        << "portlampen: no parallel port 0xfff0; ";
}

// The program itself, started without a display in an empty folder: it answers, opens no
// window and leaves the table file alone.
void TestCommandLine::answersWithoutADisplayOrWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutStart);
    QFETCH(QString, stderrStart);
    QTemporaryDir folder;
    QTemporaryDir runtimeFolder;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.path());

    program.start(QStringLiteral(PORTLAMPEN_PROGRAM), arguments);
    QVERIFY(program.waitForFinished());

    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    QVERIFY2(stdoutStart.isEmpty() ? out.isEmpty() : out.startsWith(stdoutStart), qPrintable(out));
    if (stderrStart.isEmpty()) {
        QCOMPARE(err, QString());
    } else {
        QVERIFY2(err.startsWith(stderrStart), qPrintable(err));
        QCOMPARE(err.count('\n'), 1);
    }
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestCommandLine::readsTheHistoryRequests_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<bool>("history");
    QTest::addColumn<QString>("showLog");

    QTest::newRow("--history") << QStringList{"--history"} << Request::StartWindow << true << "";
    QTest::newRow("--history with --log and --port")
        << QStringList{"--log", "a.csv", "--history", "--port", "parport0"} << Request::StartWindow
        << true << "";
    QTest::newRow("--show-log file")
        << QStringList{"--show-log", "werte.csv"} << Request::StartWindow << false << "werte.csv";
    QTest::newRow("--show-log without a file")
        << QStringList{"--show-log"} << Request::Fail << false << "";
    for (const QStringList &other : {QStringList{"--log", "b.csv"}, QStringList{"--history"},
                                     QStringList{"--port", "parport0"}}) {
        QTest::addRow("--show-log with %s", qPrintable(other.first()))
            << QStringList{"--show-log", "werte.csv"} + other << Request::Fail << false
            << "werte.csv";
    }
}

void TestCommandLine::readsTheHistoryRequests()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(bool, history);
    QFETCH(QString, showLog);

    const CommandLine commandLine = parseCommandLine(QStringList{"portlampen"} + arguments);
    QCOMPARE(commandLine.request, request);
    if (request == Request::Fail)
        return;
    QCOMPARE(commandLine.history, history);
    QCOMPARE(commandLine.showLog, showLog);
    const QString help = parseCommandLine({"portlampen", "--help"}).text;
    QVERIFY(help.contains("--history"));
    QVERIFY(help.contains("--show-log <file>"));
}

QTEST_APPLESS_MAIN(TestCommandLine)

#include "tst_command_line.moc"
