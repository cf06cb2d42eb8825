// --ack-interrupt with the window: "lesen" ticked over a fake port with an interrupt of its own,
// its wake-ups in the log and in "Verlauf", the port held while reading and let go when
// "lesen" is unticked.
#include "app/window_run.h"
#include "history_view/diagram_view.h"
#include "history_view/history_window.h"
#include "log/log_reader.h"
#include "measuring/ack_interrupt_count.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "record/change_store.h"
#include "sources/port_source.h"
#include "tests/support/axis_msecs.h"
#include "tests/support/fake_parport.h"
#include "tests/support/fake_port_platform.h"
#include "tests/support/file_contents.h"
#include "tests/support/form_controls.h"
#include "tests/support/message_box_closer.h"
#include "tests/support/verlauf_window.h"
#include "window/main_window.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <numeric>
#include <sstream>

using namespace std::chrono_literals;

namespace {

// The program with --ack-interrupt --log werte.csv --history, in a folder of its own.
struct AckInterruptWindow
{
    QTemporaryDir folder;
    QString previousFolder = QDir::currentPath();
    std::ostringstream diagnostics;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<PortSource> source;
    ChangeStore history{WindowRun::LiveChanges};
    std::unique_ptr<WindowRun> run;

    AckInterruptWindow()
    {
        QDir::setCurrent(folder.path());
        install({}, Library{.status = 0x78});
        CommandLine commandLine;
        commandLine.ackInterrupt = true;
        recorder = std::make_unique<Recorder>(commandLine, diagnostics);
        recorder->openLog("werte.csv", true);
        source =
            std::make_unique<PortSource>(defaultParport(surveyParports(kFakeSystem)), std::nullopt,
                                         std::nullopt, fakePortPlatform(1h), diagnostics, true);
        {
            MessageBoxCloser boxes;
            run = std::make_unique<WindowRun>(
                *source, *recorder, WindowRun::Options{.history = &history, .ackInterrupts = true});
        }
        run->show();
    }
    ~AckInterruptWindow()
    {
        run.reset();
        source.reset();
        QDir::setCurrent(previousFolder);
    }

    void clickLesen() { QTest::mouseClick(controls(*Form1).lesen, Qt::LeftButton); }
    bool reading() const { return controls(*Form1).lesen->isChecked(); }

    // The counts of the log's lines so far, one a line.
    QList<int> logged() const
    {
        LogReader reader;
        std::vector<LogRecord> records;
        reader.read(fileContents("werte.csv").toStdString(), records);
        QList<int> counts;
        for (const LogRecord &record : records)
            counts << int(record.ackInterrupts);
        return counts;
    }
    int loggedSum() const
    {
        const QList<int> counts = logged();
        return std::accumulate(counts.begin(), counts.end(), 0);
    }
    std::int64_t shownSum() const
    {
        return ackInterruptsIn(history, RecordTime::min(), RecordTime::max()).interrupts;
    }
};

} // namespace

class TestAckInterruptWindow : public QObject
{
    Q_OBJECT

private slots:
    void eachWakeUpIsInTheLogAndInVerlauf();
    void interruptsWhileLesenIsUntickedAreNoneOfTheRecords();
    void theWakeUpsAreRecordedToTheMicrosecond();
};

void TestAckInterruptWindow::eachWakeUpIsInTheLogAndInVerlauf()
{
    AckInterruptWindow fixture;
    QVERIFY(fixture.diagnostics.str().empty());
    QVERIFY(controls(*Form1).lesen->toolTip().contains("Druckaufträge warten"));
    QCOMPARE(claimed, nullptr);

    fixture.clickLesen();
    QTRY_VERIFY(claimed != nullptr);
    raiseAckInterrupts();
    QTRY_COMPARE(fixture.loggedSum(), 1);
    // Some pixels apart, as the live view shows a minute.
    QTest::qWait(500);
    raiseAckInterrupts(3);
    QTRY_COMPARE(fixture.loggedSum(), 4);
    QTRY_COMPARE(fixture.shownSum(), 4);
    QCOMPARE(fixture.logged().count(3), 1);
    QVERIFY(
        fileContents("werte.csv")
            .startsWith(
                "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps,"
                "ack_interrupts\n"));

    // The pointer on the last wake-up's mark says its count.
    HistoryWindow *verlauf = verlaufWindow();
    QVERIFY(verlauf);
    QTRY_VERIFY(verlauf->isVisible());
    DiagramView &diagram = verlauf->diagram();
    diagram.follow();
    const AxisPlace last(fixture.history.ackMarks().back().time);
    QTRY_VERIFY(diagram.view().fractionOf(last) < 1);
    const QRect traces = diagram.traces();
    int x = traces.left();
    while (x < traces.right() && diagram.timeAt(x + 1) <= last)
        ++x;
    const QPoint at(x, traces.top() + 30);
    QHelpEvent help(QEvent::ToolTip, at, diagram.mapToGlobal(at));
    QApplication::sendEvent(&diagram, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains("ACK-Interrupts: 3 um "),
             qPrintable(QToolTip::text() + QStringLiteral(" at %1 of %2, %3 to %4 for %5")
                                               .arg(x)
                                               .arg(traces.right())
                                               .arg(msecsOf(diagram.timeAt(x)), 0, 'f', 0)
                                               .arg(msecsOf(diagram.timeAt(x + 1)), 0, 'f', 0)
                                               .arg(msecsOf(last), 0, 'f', 0)));

    // Let go on the reader's thread, which a busy machine may keep a while.
    fixture.clickLesen();
    QTRY_COMPARE(claimed, nullptr);
    QCOMPARE(fixture.loggedSum(), 4);
}

// Unticked, the port is let go: interrupts then go to no record, and none of them comes with
// the next tick of "lesen".
void TestAckInterruptWindow::interruptsWhileLesenIsUntickedAreNoneOfTheRecords()
{
    AckInterruptWindow fixture;
    fixture.clickLesen();
    QTRY_VERIFY(claimed != nullptr);
    raiseAckInterrupts(2);
    QTRY_COMPARE(fixture.loggedSum(), 2);
    fixture.clickLesen();
    QVERIFY(!fixture.reading());
    QTRY_COMPARE(claimed, nullptr);

    raiseAckInterrupts(5);
    QTest::qWait(300);
    QCOMPARE(fixture.loggedSum(), 2);
    QCOMPARE(fixture.shownSum(), 2);

    fixture.clickLesen();
    QTRY_VERIFY(claimed != nullptr);
    raiseAckInterrupts();
    QTRY_COMPARE(fixture.loggedSum(), 3);
    QTRY_COMPARE(fixture.shownSum(), 3);
    fixture.clickLesen();
}

// The log's times have six decimals, the wake-up's as "Verlauf" holds it, and pandas reads them.
void TestAckInterruptWindow::theWakeUpsAreRecordedToTheMicrosecond()
{
    AckInterruptWindow fixture;
    fixture.clickLesen();
    QTRY_VERIFY(claimed != nullptr);
    raiseAckInterrupts(3);
    QTRY_COMPARE(fixture.loggedSum(), 3);
    QTRY_COMPARE(fixture.shownSum(), 3);
    fixture.clickLesen();
    QTRY_COMPARE(claimed, nullptr);

    const QByteArray log = fileContents("werte.csv");
    const QList<QByteArray> lines = log.trimmed().split('\n').mid(1);
    QVERIFY(lines.size() >= 2);
    for (const QByteArray &line : lines)
        QVERIFY2(QRegularExpression(
                     QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}[+-]\d\d:\d\d,)"))
                     .match(QString::fromLatin1(line))
                     .hasMatch(),
                 line.constData());
    LogReader reader;
    std::vector<LogRecord> records;
    reader.read(log.toStdString(), records);
    QCOMPARE(reader.skippedLines(), 0);
    std::vector<RecordTime> wakeUps;
    for (const LogRecord &record : records) {
        if (record.ackInterrupts > 0)
            wakeUps.push_back(record.time);
    }
    QVERIFY(!wakeUps.empty());
    QVERIFY(fixture.history.keepsMicroseconds());
    std::vector<RecordTime> marked;
    for (const ChangeStore::AckMark &mark : fixture.history.ackMarks())
        marked.push_back(mark.time);
    QCOMPARE(marked, wakeUps);

    QProcess pandas;
    pandas.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import sys, pandas as pd
log = pd.read_csv(sys.argv[1], dtype={"lamps": "string"})
times = pd.to_datetime(log["time"])
woken = times[log["ack_interrupts"] > 0].iloc[0]
print(log["ack_interrupts"].sum(), woken.value // 1000 % 1000000)
)"),
                                                      QDir::current().filePath("werte.csv")});
    QVERIFY(pandas.waitForFinished(60'000));
    if (pandas.exitCode() != 0 && pandas.readAllStandardError().contains("No module named"))
        QSKIP("pandas is not installed (python3-pandas)");
    QCOMPARE(pandas.exitCode(), 0);
    const qint64 usecs = wakeUps.front().time_since_epoch().count() % 1'000'000;
    QCOMPARE(pandas.readAllStandardOutput().trimmed(),
             QByteArray("3 ") + QByteArray::number(usecs));
}

QTEST_MAIN(TestAckInterruptWindow)
#include "tst_ack_interrupt_window.moc"
