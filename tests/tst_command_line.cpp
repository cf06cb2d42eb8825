#include "command_line.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using Request = CommandLine::Request;
Q_DECLARE_METATYPE(CommandLine::Request)

namespace {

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

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void readsTheRequest_data();
    void readsTheRequest();
    void showsHelpAndVersionUnderTheProgramName();
    void answersWithoutADisplayOrWindow_data();
    void answersWithoutADisplayOrWindow();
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
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutStart");
    QTest::addColumn<QString>("stderrStart");

    const QStringList none;
    QTest::newRow("no display") << none << none << 1 << ""
                                << "portlampen: no display found (neither DISPLAY nor "
                                   "WAYLAND_DISPLAY is set); start it from a desktop session";
    // Qt would abort with a hint about reinstalling.
    const QString display = unusedDisplay();
    QTest::newRow("DISPLAY names no running X server")
        << none << QStringList{"DISPLAY=" + display} << 1 << ""
        << QStringLiteral("portlampen: cannot open the display (DISPLAY=%1): could not connect "
                          "to display %1; start it from a desktop session")
               .arg(display);
    QTest::newRow("QT_QPA_PLATFORM names no platform")
        << none << QStringList{"QT_QPA_PLATFORM=nonesuch"} << 1 << ""
        << "portlampen: cannot open the display (QT_QPA_PLATFORM=nonesuch): ";

    QTest::newRow("--help") << QStringList{"--help"} << none << 0 << "Usage: portlampen"
                            << "";
    QTest::newRow("--version") << QStringList{"--version"} << none << 0 << "portlampen "
                               << "";
    // Qt takes its own options out first, so only then is the rest known to be a mistake.
    QTest::newRow("unknown option beside Qt's own")
        << QStringList{"-platform", "offscreen", "--lsit-ports"} << none << 1 << ""
        << "portlampen: unknown option or argument: lsit-ports";
    QTest::newRow("unknown option beside --list-ports")
        << QStringList{"--list-ports", "-x"} << none << 1 << ""
        << "portlampen: unknown option or argument: x";
    QTest::newRow("--port without a value") << QStringList{"--port"} << none << 1 << ""
                                            << "portlampen: Missing value after '--port'";
    QTest::newRow("--port naming no port") << QStringList{"--port", "parport99"} << none << 2 << ""
                                           << "portlampen: no parallel port parport99; ";
    QTest::newRow("--port with an address no port has")
        << QStringList{"--port=0xfff0"} << none << 2 << ""
        << "portlampen: no parallel port 0xfff0; ";
}

// The program itself, started without a display, or with one that cannot be reached, in an
// empty folder: it answers, opens no window and leaves the table file alone.
void TestCommandLine::answersWithoutADisplayOrWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutStart);
    QFETCH(QString, stderrStart);
    QTemporaryDir folder;
    QTemporaryDir runtimeFolder;
    QProcess program;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        variables.remove(QLatin1String(variable));
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder.path());
    for (const QString &variable : environment)
        variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    program.setProcessEnvironment(variables);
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

QTEST_APPLESS_MAIN(TestCommandLine)

#include "tst_command_line.moc"
