// The run without a window over a fake port: the ticks as Form1's, a line per change, and
// werte.dat read, read again and never written.
#include "log/log_line_fields.h"
#include "no_window/no_window_run.h"
#include "no_window/table_without_window.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "table/lamp_table.h"
#include "tests/support/fake_input_source.h"
#include "tests/support/fake_port_reader.h"
#include "tests/support/file_contents.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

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
    void sighupReadsTableAndPortAgain_data();
    void sighupReadsTableAndPortAgain();
    void removedWorkingFolderSaid();
    void unreadableTableSaysWhy_data();
    void unreadableTableSaysWhy();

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

void TestNoWindowRun::sighupReadsTableAndPortAgain_data()
{
    QTest::addColumn<QString>("portReads");
    QTest::addColumn<QString>("said");

    QTest::newRow("a port") << "reading parport0 at 0x378 through /dev/parport0 (ppdev)"
                            << "read 3 rows of werte.dat; reading parport0 at 0x378 through "
                               "/dev/parport0 (ppdev)";
    QTest::newRow("a replay, which has no port") << ""
                                                 << "read 3 rows of werte.dat";
}

// One line for the SIGHUP: the table, then what the port opened again reads.
void TestNoWindowRun::sighupReadsTableAndPortAgain()
{
    QFETCH(QString, portReads);
    QFETCH(QString, said);

    QVERIFY(writeFile("werte.dat", Table));
    FakePortReader port;
    FakeInputSource source(port);
    source.opensAgainAs = portReads.toStdString();
    TellingRecord told;
    NoWindowRun run(source, told.recorder);
    run.start();
    QCOMPARE(source.opensAgain, 0);

    QCOMPARE(QString::fromStdString(run.readAgain()), said);
    QCOMPARE(source.opensAgain, 1);
}

void TestNoWindowRun::removedWorkingFolderSaid()
{
    QVERIFY(QDir().mkdir("gone"));
    QVERIFY(QDir::setCurrent("gone"));
    QVERIFY(QDir().rmdir(folder_->path() + "/gone"));
    LampTable table;
    table.setDataRows({{"7", "1"}});

    const TableReading reading = readTableWithoutWindow(table);
    QVERIFY(!reading.read);
    QCOMPARE(QString::fromStdString(reading.said),
             "there is no werte.dat in the working folder, which was removed: no lamps light");
    QCOMPARE(table.dataRows(), std::vector<LampRow>(1));
}

enum class Unreadable
{
    Folder,
    Fifo,
    NoPermission,
};

void TestNoWindowRun::unreadableTableSaysWhy_data()
{
    QTest::addColumn<Unreadable>("unreadable");
    QTest::addColumn<bool>("readBefore");
    QTest::addColumn<QString>("why");

    QTest::newRow("a folder at the start")
        << Unreadable::Folder << false << "it is a folder; no lamps light";
    QTest::newRow("a FIFO at the start")
        << Unreadable::Fifo << false << "it is a FIFO, not a file; no lamps light";
    QTest::newRow("no permission at the start")
        << Unreadable::NoPermission << false << "Permission denied; no lamps light";
    QTest::newRow("a folder at a SIGHUP")
        << Unreadable::Folder << true
        << "it is a folder; the lamps still light by the 3 rows read before";
    QTest::newRow("a FIFO at a SIGHUP")
        << Unreadable::Fifo << true
        << "it is a FIFO, not a file; the lamps still light by the 3 rows read before";
    QTest::newRow("no permission at a SIGHUP")
        << Unreadable::NoPermission << true
        << "Permission denied; the lamps still light by the 3 rows read before";
}

// What stands under the name and cannot be read is named with why, and a table read before
// keeps lighting the lamps, as a SIGHUP in the middle of an edit gone wrong must not put them
// out.
void TestNoWindowRun::unreadableTableSaysWhy()
{
    QFETCH(Unreadable, unreadable);
    QFETCH(bool, readBefore);
    QFETCH(QString, why);

    if (unreadable == Unreadable::NoPermission && ::geteuid() == 0)
        QSKIP("root reads a file without read permission (the emulated PC's cases try it)");
    const auto makeUnreadable = [unreadable] {
        QFile::remove("werte.dat");
        switch (unreadable) {
        case Unreadable::Folder:
            return QDir().mkdir("werte.dat");
        case Unreadable::Fifo:
            return ::mkfifo("werte.dat", 0644) == 0;
        case Unreadable::NoPermission:
            return writeFile("werte.dat", Table) && ::chmod("werte.dat", 0) == 0;
        }
        return false;
    };
    if (readBefore)
        QVERIFY(writeFile("werte.dat", Table));
    else
        QVERIFY(makeUnreadable());
    FakePortReader port;
    port.values = tickReadings({7});
    FakeInputSource source(port);
    TellingRecord told;
    NoWindowRun run(source, told.recorder);
    run.start();
    const QString lit = readBefore ? "7|1" : "7|";
    QTRY_COMPARE(told.lines, QStringList{lit});

    if (readBefore)
        QVERIFY(makeUnreadable());
    const TableReading reading = run.readTable();
    QVERIFY(!reading.read);
    QCOMPARE(QString::fromStdString(reading.said),
             "cannot read werte.dat in " + QDir::currentPath() + ": " + why);
    port.values = tickReadings({120});
    QTRY_COMPARE(told.lines, (QStringList{lit, readBefore ? "120|13" : "120|"}));
}

QTEST_GUILESS_MAIN(TestNoWindowRun)
#include "tst_no_window_run.moc"
