// The log through the window: "lesen" ticked over a fake port, the real timer ticking, and
// sampled between the ticks as --sample does.
#include "log/log_line.h"
#include "platform/port/port_reader_thread.h"
#include "platform/port/port_time_limits.h"
#include "polling/recorder.h"
#include "tests/support/blocking_port_reader.h"
#include "tests/support/file_contents.h"
#include "tests/support/form_controls.h"
#include "tests/support/window_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <limits>
#include <thread>

using namespace std::chrono_literals;

namespace {

const QString Header =
    "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps";

// A read that gave nothing, among the values a test scripts.
constexpr int None = -1;

QList<PortReading> readings(const QList<int> &values)
{
    QList<PortReading> result;
    for (const int value : values)
        result.append(value == None ? PortReading(NoReading::NoAnswerInTime)
                                    : PortReading(std::uint8_t(value)));
    return result;
}

// The window with its log, wired as the program wires them.
struct LoggedWindow
{
    explicit LoggedWindow(const QString &logName)
    {
        QVERIFY(fixture.recorder.openLog(QFile::encodeName(logName), true));
        fixture.run();
        fixture.window->lampTable().setDataRows({{"7", "1"}, {"8", "1"}, {"9", "2"}, {"255", "5"}});
    }

    TForm1 &form() { return *fixture.window; }

    // Ticks "lesen" and lets the timer read the pairs of values given (first read, second
    // read), then keep reading the last one for two ticks more.
    void poll(const QList<int> &reads)
    {
        fixture.port.values = readings(reads);
        QTest::mouseClick(controls(form()).lesen, Qt::LeftButton);
        QTRY_COMPARE(fixture.port.values.size(), 1);
        const qsizetype before = fixture.port.portsRead.size();
        QTRY_VERIFY(fixture.port.portsRead.size() >= before + 4);
        QTest::mouseClick(controls(form()).lesen, Qt::LeftButton);
        QVERIFY(!controls(form()).Timer1->isActive());
    }

    WindowFixture fixture;
};

// The lines of a log after the header, each with its time in milliseconds since the epoch.
QList<std::pair<std::int64_t, QString>> timedLines(const QString &logName)
{
    QList<std::pair<std::int64_t, QString>> result;
    const QStringList lines = QString::fromLatin1(fileContents(logName)).split(u'\n');
    for (const QString &line : lines.mid(1, lines.size() - 2)) {
        const QDateTime time = QDateTime::fromString(line.section(u',', 0, 0), Qt::ISODateWithMs);
        result.append({time.toMSecsSinceEpoch(), line.section(u',', 1)});
    }
    return result;
}

// The lines of a log without their time, which is checked on the way.
QStringList recorded(const QString &logName)
{
    static const QRegularExpression time(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"));
    QStringList lines = QString::fromLatin1(fileContents(logName)).split(u'\n');
    if (lines.value(0) == Header)
        lines[0] = QStringLiteral("header");
    for (int n = 1; n < lines.size(); ++n) {
        if (lines[n].isEmpty())
            continue;
        const QString stamp = lines[n].section(u',', 0, 0);
        if (!time.match(stamp).hasMatch())
            return {QStringLiteral("bad time: ") + lines[n]};
        lines[n] = lines[n].section(u',', 1);
    }
    return lines;
}

} // namespace

class TestInputLog : public QObject
{
    Q_OBJECT

private slots:
    void linesOfARun_data();
    void linesOfARun();
    void eachTickOfLesenStartsAfresh();
    void linesToldWithoutAFile();
    void secondRunAppends();
    void samplingCatchesAPulseBetweenTicks();
    void samplingAnUnchangingByteWritesNoMore();
    void aSampledChangeIsLoggedAtOnce();
    void samplingLogsTheChangesUpToTheClose();
    void samplingLogsTheChangesUpToTheStop();
    void aStallIsOneLineWithoutAReading_data();
    void aStallIsOneLineWithoutAReading();
};

void TestInputLog::linesOfARun_data()
{
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<QStringList>("lines");

    // The port keeps its last value after the reads given.
    QTest::newRow("first tick, then nothing while unchanged")
        << QList<int>{7, 7} << QStringList{"header", "7,0,1,0,0,0,1", ""};
    QTest::newRow("no lamp lit") << QList<int>{0, 0} << QStringList{"header", "0,0,1,0,0,0,", ""};
    QTest::newRow("value changes, lamps stay")
        << QList<int>{7, 7, 8, 8} << QStringList{"header", "7,0,1,0,0,0,1", "8,0,1,0,0,1,1", ""};
    // The value column is the first read, the lamps come from the second.
    QTest::newRow("lamps change, value stays")
        << QList<int>{8, 9, 8, 8} << QStringList{"header", "8,0,1,0,0,1,2", "8,0,1,0,0,1,1", ""};
    QTest::newRow("second read changes, lamps stay")
        << QList<int>{7, 7, 7, 8, 7, 7} << QStringList{"header", "7,0,1,0,0,0,1", ""};
    QTest::newRow("back and forth")
        << QList<int>{7, 7, 9, 9, 7, 7}
        << QStringList{"header", "7,0,1,0,0,0,1", "9,0,1,0,0,1,2", "7,0,1,0,0,0,1", ""};
    // No reading is no byte: an empty value and pins, and the lamps the window lit for it
    // (what 255 lights), one line for the whole span.
    QTest::newRow("a span without readings is one line")
        << QList<int>{7, 7, None, None, None, None, None, None, 7, 7}
        << QStringList{"header", "7,0,1,0,0,0,1", ",,,,,,5", "7,0,1,0,0,0,1", ""};
    QTest::newRow("no reading at the first tick")
        << QList<int>{None, None, 9, 9} << QStringList{"header", ",,,,,,5", "9,0,1,0,0,1,2", ""};
    QTest::newRow("a byte of 255 read is a reading")
        << QList<int>{255, 255, None, None}
        << QStringList{"header", "255,1,0,1,1,1,5", ",,,,,,5", ""};
    QTest::newRow("the value's read gave nothing, the lamps' read 9")
        << QList<int>{None, 9, 9, 9} << QStringList{"header", ",,,,,,2", "9,0,1,0,0,1,2", ""};
}

void TestInputLog::linesOfARun()
{
    QFETCH(QList<int>, reads);
    QFETCH(QStringList, lines);
    QTemporaryDir folder;
    const QString logName = folder.filePath(QStringLiteral("werte.csv"));

    LoggedWindow logged(logName);
    const qsizetype startBoxes = logged.fixture.boxes.seen.size();
    logged.poll(reads);
    QCOMPARE(recorded(logName), lines);
    QCOMPARE(logged.fixture.boxes.seen.size(), startBoxes);
}

void TestInputLog::eachTickOfLesenStartsAfresh()
{
    QTemporaryDir folder;
    const QString logName = folder.filePath(QStringLiteral("werte.csv"));
    LoggedWindow logged(logName);

    logged.poll({7, 7});
    QCOMPARE(recorded(logName), QStringList({"header", "7,0,1,0,0,0,1", ""}));
    // Ticked again, the first tick is written though nothing changed.
    logged.poll({7, 7});
    QCOMPARE(recorded(logName), QStringList({"header", "7,0,1,0,0,0,1", "7,0,1,0,0,0,1", ""}));
}

// --on-change without --log: the window's ticks make the lines a log would get, told alone.
void TestInputLog::linesToldWithoutAFile()
{
    WindowFixture fixture;
    QStringList told;
    QObject::connect(&fixture.recorder, &Recorder::recorded,
                     [&told](const RecordEntry &, std::string_view line) {
                         if (!line.empty())
                             told.append(QString::fromLatin1(line.substr(line.find(',') + 1)));
                     });
    fixture.run();
    fixture.window->lampTable().setDataRows({{"7", "1"}, {"8", "1"}});
    fixture.port.values = readings({7, 7, 7, 7, 8, 8});
    QTest::mouseClick(controls(*fixture.window).lesen, Qt::LeftButton);

    QTRY_COMPARE(told, (QStringList{"7,0,1,0,0,0,1\n", "8,0,1,0,0,1,1\n"}));
    QCOMPARE(QDir(fixture.folder.path()).entryList(QDir::Files), QStringList());
}

void TestInputLog::secondRunAppends()
{
    QTemporaryDir folder;
    const QString logName = folder.filePath(QStringLiteral("werte.csv"));
    {
        LoggedWindow first(logName);
        first.poll({7, 7});
    }
    {
        LoggedWindow second(logName);
        second.poll({9, 9});
    }
    QCOMPARE(recorded(logName), QStringList({"header", "7,0,1,0,0,0,1", "9,0,1,0,0,1,2", ""}));
}

// How often the tests below sample, as --sample 10 does.
constexpr std::int64_t SamplePeriod = 10;

// How long the reader's thread may take to answer. The program's answer limit is missed whenever
// a busy machine keeps that thread from running for as long, which is a stall as the log sees
// it: only the tests of a stall give the thread so little.
constexpr auto StallLimit = AnswerLimit;
constexpr auto NoStallLimit = 1min;

// The window reading through a reader's thread, as the program reads a port, with its log, and
// sampling as --sample 10 does when asked to.
struct ThreadLoggedWindow
{
    ThreadLoggedWindow(const QString &logName, PortReaderThread::MakeReader makeReader,
                       bool sampled, std::chrono::milliseconds answerLimit = NoStallLimit)
        : reader(std::move(makeReader), answerLimit)
    {
        QVERIFY(fixture.recorder.openLog(QFile::encodeName(logName), true));
        fixture.reader = &reader;
        if (sampled) {
            fixture.source.sampled = &reader;
            fixture.source.samplePeriod = std::chrono::milliseconds(SamplePeriod);
        }
        fixture.run();
        form().lampTable().setDataRows({{"7", "1"}, {"9", "2"}, {"255", "5"}});
    }

    TForm1 &form() { return *fixture.window; }

    PortReaderThread reader;
    WindowFixture fixture;
};

// A pulse three periods long between two ticks is in the log with both its edges, each within
// a period of when the port changed, with the lamps the table lights for its value.
void TestInputLog::samplingCatchesAPulseBetweenTicks()
{
    QTemporaryDir folder;
    const QString logName = folder.filePath(QStringLiteral("werte.csv"));
    constexpr std::int64_t Width = 3 * SamplePeriod;
    std::atomic<std::int64_t> rises = std::numeric_limits<std::int64_t>::max();
    ThreadLoggedWindow logged(
        logName,
        [&rises] {
            return std::make_unique<ClockedPortReader>(
                [&rises](std::int64_t now) { return now >= rises && now < rises + Width ? 9 : 7; });
        },
        true);

    QSignalSpy ticks(&logged.form(), &TForm1::ticked);
    QTest::mouseClick(controls(logged.form()).lesen, Qt::LeftButton);
    // Between the first tick and the second.
    QVERIFY(ticks.wait());
    rises = QDateTime::currentMSecsSinceEpoch() + 30;
    QTRY_VERIFY(timedLines(logName).size() >= 3);
    QTest::mouseClick(controls(logged.form()).lesen, Qt::LeftButton);

    const auto lines = timedLines(logName);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].second, "7,0,1,0,0,0,1");
    QCOMPARE(lines[1].second, "9,0,1,0,0,1,2");
    QCOMPARE(lines[2].second, "7,0,1,0,0,0,1");
    const std::int64_t falls = rises + Width;
    QVERIFY2(lines[1].first >= rises && lines[1].first <= rises + SamplePeriod,
             qPrintable(QStringLiteral("rose at %1, logged at %2").arg(rises).arg(lines[1].first)));
    QVERIFY2(lines[2].first >= falls && lines[2].first <= falls + SamplePeriod,
             qPrintable(QStringLiteral("fell at %1, logged at %2").arg(falls).arg(lines[2].first)));
}

void TestInputLog::samplingAnUnchangingByteWritesNoMore()
{
    QTemporaryDir folder;
    const QString logName = folder.filePath(QStringLiteral("werte.csv"));
    std::atomic<int> reads = 0;
    ThreadLoggedWindow logged(
        logName,
        [&reads] {
            return std::make_unique<ClockedPortReader>([&reads](std::int64_t) {
                ++reads;
                return 7;
            });
        },
        true);

    QSignalSpy ticks(&logged.form(), &TForm1::ticked);
    QTest::mouseClick(controls(logged.form()).lesen, Qt::LeftButton);
    // Some ten samples between each two ticks.
    QTRY_VERIFY(ticks.size() >= 3 && reads >= 30);
    QTest::mouseClick(controls(logged.form()).lesen, Qt::LeftButton);
    QCOMPARE(recorded(logName), QStringList({"header", "7,0,1,0,0,0,1", ""}));
}

// A change sampled between two ticks reaches the log as soon as it is read, not at the next
// tick: a stop or a crash meanwhile would lose it.
void TestInputLog::aSampledChangeIsLoggedAtOnce()
{
    QTemporaryDir folder;
    const QString logName = folder.filePath(QStringLiteral("werte.csv"));
    std::atomic<std::int64_t> changes = std::numeric_limits<std::int64_t>::max();
    ThreadLoggedWindow logged(
        logName,
        [&changes] {
            return std::make_unique<ClockedPortReader>(
                [&changes](std::int64_t now) { return now >= changes ? 9 : 7; });
        },
        true);
    QSignalSpy ticks(&logged.form(), &TForm1::ticked);
    QTest::mouseClick(controls(logged.form()).lesen, Qt::LeftButton);
    QVERIFY(ticks.wait());
    changes = QDateTime::currentMSecsSinceEpoch() + 10;
    ticks.clear();
    QElapsedTimer waited;
    waited.start();
    while (recorded(logName).size() < 4 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);

    QCOMPARE(ticks.size(), 0);
    QCOMPARE(recorded(logName), QStringList({"header", "7,0,1,0,0,0,1", "9,0,1,0,0,1,2", ""}));
    QTest::mouseClick(controls(logged.form()).lesen, Qt::LeftButton);
}

// Closed while "lesen" is ticked, before the next tick: what the source noted since the last
// tick is in the log.
void TestInputLog::samplingLogsTheChangesUpToTheClose()
{
    QTemporaryDir folder;
    const QString logName = folder.filePath(QStringLiteral("werte.csv"));
    {
        LoggedWindow logged(logName);
        logged.fixture.port.values = readings({7});
        QSignalSpy ticks(&logged.form(), &TForm1::ticked);
        QTest::mouseClick(controls(logged.form()).lesen, Qt::LeftButton);
        QVERIFY(ticks.wait());
        const RecordTime now = nowToTheMillisecond();
        logged.fixture.source.noted.append({{{now, 9}}, now + 1ms});
        logged.form().close();
        logged.fixture.wired.reset();
    }
    QCOMPARE(recorded(logName), QStringList({"header", "7,0,1,0,0,0,1", "9,0,1,0,0,1,2", ""}));
}

// A change sampled after the last tick is logged when "lesen" is unticked before the next.
void TestInputLog::samplingLogsTheChangesUpToTheStop()
{
    QTemporaryDir folder;
    const QString logName = folder.filePath(QStringLiteral("werte.csv"));
    std::atomic<int> value = 7;
    std::atomic<int> readsOfNine = 0;
    ThreadLoggedWindow logged(
        logName,
        [&value, &readsOfNine] {
            return std::make_unique<ClockedPortReader>([&value, &readsOfNine](std::int64_t) {
                const int read = value;
                if (read == 9)
                    ++readsOfNine;
                return read;
            });
        },
        true);

    QSignalSpy ticks(&logged.form(), &TForm1::ticked);
    QTest::mouseClick(controls(logged.form()).lesen, Qt::LeftButton);
    QVERIFY(ticks.wait());
    value = 9;
    // The second read of 9 begins once the first is noted.
    QTRY_VERIFY(readsOfNine >= 2);
    QTest::mouseClick(controls(logged.form()).lesen, Qt::LeftButton);
    QCOMPARE(recorded(logName), QStringList({"header", "7,0,1,0,0,0,1", "9,0,1,0,0,1,2", ""}));
}

void TestInputLog::aStallIsOneLineWithoutAReading_data()
{
    QTest::addColumn<bool>("sampled");
    QTest::newRow("ticks alone") << false;
    QTest::newRow("sampled") << true;
}

// Reads that hang write one line without a reading, not 255, however many ticks pass; once they
// come back the next reading is written, not the hung read's late byte.
void TestInputLog::aStallIsOneLineWithoutAReading()
{
    QFETCH(bool, sampled);
    QTemporaryDir folder;
    const QString logName = folder.filePath(QStringLiteral("werte.csv"));
    auto gate = std::make_shared<PortGate>();
    gate->setValue(7);
    ThreadLoggedWindow logged(
        logName, [gate] { return std::make_unique<BlockingPortReader>(gate); }, sampled,
        StallLimit);
    TForm1 &form = logged.form();
    QSignalSpy ticks(&form, &TForm1::ticked);
    QTest::mouseClick(controls(form).lesen, Qt::LeftButton);
    QTRY_COMPARE(recorded(logName), QStringList({"header", "7,0,1,0,0,0,1", ""}));

    gate->setShut(true);
    QTRY_COMPARE(controls(form).Label1->text(), "255");
    ticks.clear();
    QTRY_VERIFY(ticks.size() >= 3);
    gate->setValue(9);
    const std::int64_t reopened = QDateTime::currentMSecsSinceEpoch();
    gate->setShut(false);
    // No tick runs meanwhile, so none can have its first read hang and its second answered.
    while (logged.reader.busyFor() != std::chrono::steady_clock::duration::zero())
        std::this_thread::yield();
    QTRY_COMPARE(controls(form).Label1->text(), "9");
    QTest::mouseClick(controls(form).lesen, Qt::LeftButton);

    QCOMPARE(recorded(logName),
             QStringList({"header", "7,0,1,0,0,0,1", ",,,,,,5", "9,0,1,0,0,1,2", ""}));
    QVERIFY(timedLines(logName).last().first >= reopened);
}

QTEST_MAIN(TestInputLog)
#include "tst_input_log.moc"
