// The run without a window over a fake port: the ticks as Form1's, a line per change, and
// werte.dat read, read again and never written.
#include "log/log_line_fields.h"
#include "no_window/no_window_run.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "tests/support/fake_input_source.h"
#include "tests/support/fake_port_reader.h"
#include "tests/support/file_contents.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A read that gave nothing, among the values a test scripts.
constexpr int None = -1;

// "value|lamps" of each line the log decides, without a file.
struct TellingRecord
{
    Recorder recorder{CommandLine()};
    QStringList lines;

    TellingRecord()
    {
        QObject::connect(&recorder, &Recorder::recorded,
                         [this](const RecordEntry &, std::string_view line) {
                             if (line.empty())
                                 return;
                             const LogLineFields fields = logLineFields(line);
                             lines.append(QString::fromStdString(std::string(fields.value) + '|' +
                                                                 std::string(fields.lamps)));
                         });
    }
};

// The port gives each value for both reads of one tick.
QList<PortReading> tickReadings(const QList<int> &values)
{
    QList<PortReading> readings;
    for (const int value : values) {
        const PortReading reading = value == None ? PortReading(NoReading::NoAnswerInTime)
                                                  : PortReading(std::uint8_t(value));
        readings << reading << reading;
    }
    return readings;
}

const QByteArray Table = "7\n1\n120\n13\n255\n5\n";

} // namespace

class TestNoWindowRun : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void linePerChange_data();
    void linePerChange();
    void tableReadAgainNeverWritten();
    void missingTableLightsNothing();

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString previousFolder_;
};

void TestNoWindowRun::init()
{
    previousFolder_ = QDir::currentPath();
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(folder_->path()));
}

void TestNoWindowRun::cleanup()
{
    QDir::setCurrent(previousFolder_);
}

void TestNoWindowRun::linePerChange_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("steady, then a change")
        << QList<int>{7, 7, 7, 120} << QStringList{"7|1", "120|13"};
    QTest::newRow("a span without readings is one line, lit as 255")
        << QList<int>{7, None, None, None, 7} << QStringList{"7|1", "|5", "7|1"};
    QTest::newRow("255 read is a reading") << QList<int>{255, None} << QStringList{"255|5", "|5"};
    QTest::newRow("a value of no row") << QList<int>{3, 7} << QStringList{"3|", "7|1"};
}

void TestNoWindowRun::linePerChange()
{
    QFETCH(QList<int>, values);
    QFETCH(QStringList, lines);

    QVERIFY(writeFile("werte.dat", Table));
    FakePortReader port;
    port.values = tickReadings(values);
    FakeInputSource source(port);
    TellingRecord told;
    NoWindowRun run(source, told.recorder);
    run.start();
    QCOMPARE(source.startsOfPolling, 1);
    // Every scripted read taken, and a tick more of the last.
    QTRY_VERIFY(port.values.size() == 1 && port.portsRead.size() >= 2 * values.size() + 2);

    QCOMPARE(told.lines, lines);
}

void TestNoWindowRun::tableReadAgainNeverWritten()
{
    // LF line ends: a save would write CR LF.
    QVERIFY(writeFile("werte.dat", Table));
    FakePortReader port;
    port.values = tickReadings({7});
    FakeInputSource source(port);
    TellingRecord told;
    {
        NoWindowRun run(source, told.recorder);
        run.start();
        QTRY_COMPARE(told.lines, QStringList{"7|1"});

        // Edited while it runs, read again as on SIGHUP: the next tick lights by it.
        QVERIFY(writeFile("werte.dat", "7\n24\n"));
        const TableReading reading = run.readTable();
        QVERIFY(reading.read);
        QCOMPARE(QString::fromStdString(reading.said), "read 1 row of werte.dat");
        QTRY_COMPARE(told.lines, (QStringList{"7|1", "7|24"}));
    }
    QCOMPARE(fileContents("werte.dat"), QByteArray("7\n24\n"));
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{"werte.dat"});
}

void TestNoWindowRun::missingTableLightsNothing()
{
    FakePortReader port;
    port.values = tickReadings({7});
    FakeInputSource source(port);
    TellingRecord told;
    {
        NoWindowRun run(source, told.recorder);
        run.start();
        QTRY_COMPARE(told.lines, QStringList{"7|"});

        const TableReading reading = run.readTable();
        QVERIFY(!reading.read);
        QCOMPARE(QString::fromStdString(reading.said),
                 "there is no werte.dat in " + QDir::currentPath() + ": no lamps light");
    }
    QVERIFY(QDir().entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestNoWindowRun)
#include "tst_no_window_run.moc"
