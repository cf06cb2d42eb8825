// The window with --replay: the lamps follow a recorded log, or values on standard input.
#include "app/window_run.h"
#include "log/log_line.h"
#include "polling/recorder.h"
#include "process/command_line.h"
#include "sources/replay_source.h"
#include "tests/support/file_contents.h"
#include "tests/support/form_controls.h"
#include "tests/support/message_box_closer.h"
#include "tests/support/window_fixture.h"
#include "window/lamp.h"
#include "window/main_window.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <sstream>
#include <unistd.h>

namespace {

// A window over a replay in a folder of its own, wired as the program wires them, its start-up
// box closed.
struct ReplayWindow
{
    QTemporaryDir folder;
    QString previousFolder = QDir::currentPath();
    std::ostringstream diagnostics;
    Recorder recorder{CommandLine(), diagnostics};
    std::unique_ptr<ReplaySource> source;
    std::unique_ptr<WindowRun> run;

    ReplayWindow() { QDir::setCurrent(folder.path()); }
    ~ReplayWindow()
    {
        run.reset();
        QDir::setCurrent(previousFolder);
    }

    TForm1 &start(std::unique_ptr<ReplaySource> replay)
    {
        source = std::move(replay);
        {
            MessageBoxCloser boxes;
            run = std::make_unique<WindowRun>(*source, recorder, WindowRun::Options());
        }
        TForm1 &window = *Form1;
        window.lampTable().setDataRows({{"120", "13"}, {"7", "2"}, {"0", "45"}, {"255", "5"}});
        run->show();
        return window;
    }
};

} // namespace

class TestReplayWindow : public QObject
{
    Q_OBJECT

private slots:
    void lampsFollowTheRecord();
    void lampsFollowStandardInput();
    void aLineWithoutAReadingPlaysAsNoReading();
    void theSourcesLaterNoteShows();
};

void TestReplayWindow::lampsFollowTheRecord()
{
    ReplayWindow fixture;
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0), QTimeZone(3600));
    QVERIFY(
        writeFile(fixture.folder.filePath(QStringLiteral("werte.csv")),
                  QByteArray::fromStdString(logHeader() + logLine(start, 120, LampSet(0b101)) +
                                            logLine(start.addMSecs(2000), 7, LampSet(0b10)) +
                                            logLine(start.addMSecs(2500), 0, LampSet(0b11000)))));
    std::int64_t now = 1000000;
    TForm1 &form = fixture.start(ReplaySource::open("werte.csv", fixture.diagnostics, [&now] {
        return ReplayClock::Instant(std::chrono::milliseconds(now));
    }));
    QVERIFY(controls(form).Label1->toolTip().contains(QStringLiteral("werte.csv")));
    QCOMPARE(controls(form).lesen->toolTip(), controls(form).Label1->toolTip());

    // Nothing plays before "lesen" is ticked.
    now += 60000;
    QTest::mouseClick(controls(form).lesen, Qt::LeftButton);
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "120");
    QCOMPARE(litLamps(form), "13");

    now += 1999;
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "120");
    now += 1;
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "7");
    QCOMPARE(litLamps(form), "2");

    // Unticked, the record waits; ticked again, it goes on from there.
    now += 100;
    QTest::mouseClick(controls(form).lesen, Qt::LeftButton);
    now += 3600000;
    QTest::mouseClick(controls(form).lesen, Qt::LeftButton);
    now += 399;
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "7");
    now += 1;
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "0");
    QCOMPARE(litLamps(form), "45");

    // After the last line its value stays.
    now += 86400000;
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "0");
    QCOMPARE(fixture.diagnostics.str(), std::string());
}

// The window shows 255 for it, as for any read that gave nothing, and a log of the replay marks
// it as no reading again instead of a byte of 255.
void TestReplayWindow::aLineWithoutAReadingPlaysAsNoReading()
{
    ReplayWindow fixture;
    const QDateTime start(QDate(2026, 12, 14), QTime(8, 0), QTimeZone(3600));
    QVERIFY(writeFile(fixture.folder.filePath(QStringLiteral("werte.csv")),
                      QByteArray::fromStdString(logHeader() + logLine(start, 120, LampSet(0b101)) +
                                                noReadingLine(start.addMSecs(1000), LampSet(0)) +
                                                logLine(start.addMSecs(2000), 7, LampSet(0b10)))));
    const QString newLog = fixture.folder.filePath(QStringLiteral("neu.csv"));
    QVERIFY(fixture.recorder.openLog(QFile::encodeName(newLog), true));
    std::int64_t now = 1000000;
    TForm1 &form =
        fixture.start(ReplaySource::open(QByteArray("werte.csv"), fixture.diagnostics, [&now] {
            return ReplayClock::Instant(std::chrono::milliseconds(now));
        }));

    QTest::mouseClick(controls(form).lesen, Qt::LeftButton);
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "120");
    now += 1000;
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "255");
    QCOMPARE(litLamps(form), "5");
    now += 500;
    form.Timer1Timer(controls(form).Timer1);
    now += 500;
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "7");

    QStringList lines;
    for (const QString &line : QString::fromLatin1(fileContents(newLog)).split(u'\n'))
        lines.append(line.section(u',', 1));
    QCOMPARE(lines, QStringList({"value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,"
                                 "pin15_error,lamps",
                                 "120,1,1,1,1,1,13", ",,,,,,5", "7,0,1,0,0,0,2", ""}));
}

void TestReplayWindow::lampsFollowStandardInput()
{
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    const int savedInput = ::dup(STDIN_FILENO);
    QVERIFY(::dup2(ends[0], STDIN_FILENO) >= 0);
    ::close(ends[0]);
    const auto write = [&ends](const char *bytes) {
        QCOMPARE(::write(ends[1], bytes, std::strlen(bytes)), ssize_t(std::strlen(bytes)));
    };

    {
        ReplayWindow fixture;
        TForm1 &form = fixture.start(ReplaySource::open("-", fixture.diagnostics));
        QVERIFY(controls(form).Label1->toolTip().contains(QStringLiteral("Standardeingabe")));
        QTest::mouseClick(controls(form).lesen, Qt::LeftButton);
        // Before the first value, as an absent port.
        QTRY_COMPARE(controls(form).Label1->text(), "255");
        write("120\n");
        QTRY_COMPARE(controls(form).Label1->text(), "120");
        QCOMPARE(litLamps(form), "13");
        write("zwölf\n0x07\n");
        QTRY_COMPARE(controls(form).Label1->text(), "7");
        QCOMPARE(litLamps(form), "2");
        QCOMPARE(fixture.diagnostics.str(),
                 std::string("portlampen: standard input, line 2: not a value from 0 to 255 "
                             "(decimal or 0x-hex); ignored\n"));
        // The end of the input keeps the last value.
        ::close(ends[1]);
        QTest::qWait(300);
        QCOMPARE(controls(form).Label1->text(), "7");
        QCOMPARE(litLamps(form), "2");
    }
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
}

// What the source says of itself changes while the program runs (a port that hangs, and
// reads again): the window shows each new note where it showed the first.
void TestReplayWindow::theSourcesLaterNoteShows()
{
    WindowFixture fixture;
    TForm1 &form = fixture.run();
    QCOMPARE(controls(form).Label1->toolTip(), fixture.source.noteText);
    const QString hangs = QStringLiteral("Die Schnittstelle antwortet nicht.");
    fixture.source.changeNote(hangs);
    QCOMPARE(controls(form).Label1->toolTip(), hangs);
    QCOMPARE(controls(form).lesen->toolTip(), hangs);
}

QTEST_MAIN(TestReplayWindow)
#include "tst_window_run.moc"
