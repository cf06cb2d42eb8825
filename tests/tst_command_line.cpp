#include "command_line.h"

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
};

void TestCommandLine::readsTheRequest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("unknown");

    QTest::newRow("nothing") << QStringList{} << Request::StartWindow << "" << QStringList{};
    QTest::newRow("--port name") << QStringList{"--port", "parport1"} << Request::StartWindow
                                 << "parport1" << QStringList{};
    QTest::newRow("--port=address")
        << QStringList{"--port=0xd010"} << Request::StartWindow << "0xd010" << QStringList{};
    QTest::newRow("--list-ports") << QStringList{"--list-ports"} << Request::ListPorts << ""
                                  << QStringList{};
    QTest::newRow("-v is the version, not part of a bundle")
        << QStringList{"-v"} << Request::ShowText << "" << QStringList{};
    QTest::newRow("-h") << QStringList{"-h"} << Request::ShowText << "" << QStringList{};
    // Qt takes these out later; -reverse holds a v and an e that must not count as options.
    QTest::newRow("Qt's options are left to Qt")
        << QStringList{"-platform", "offscreen", "-reverse"} << Request::StartWindow << ""
        << QStringList{"platform", "reverse", "offscreen"};
    QTest::newRow("--port without a value")
        << QStringList{"--port"} << Request::Fail << "" << QStringList{};
}

void TestCommandLine::readsTheRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(QString, port);
    QFETCH(QStringList, unknown);

    const CommandLine commandLine = parseCommandLine(QStringList{"portlampen"} + arguments);

    QCOMPARE(commandLine.request, request);
    QCOMPARE(commandLine.port, port);
    QCOMPARE(commandLine.unknown, unknown);
}

void TestCommandLine::showsHelpAndVersionUnderTheProgramName()
{
    const QString help = parseCommandLine({"/usr/bin/portlampen", "--help"}).text;
    QVERIFY2(help.startsWith("Usage: portlampen [options]"), qPrintable(help));
    for (const char *option : {"--list-ports", "--port <port>", "--version"})
        QVERIFY2(help.contains(QLatin1String(option)), option);

    QCoreApplication::setApplicationVersion("1.0");
    QCOMPARE(parseCommandLine({"/usr/bin/portlampen", "--version"}).text, "portlampen 1.0\n");
}

QTEST_APPLESS_MAIN(TestCommandLine)

#include "tst_command_line.moc"
