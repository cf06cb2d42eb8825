// The log through the window: "lesen" ticked over a fake port, the real timer ticking.
#include "file_contents.h"
#include "form_controls.h"
#include "input_log.h"
#include "log_file.h"
#include "log_line.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

namespace {

const QString Header =
    "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps";

// The window with its log, wired as the program wires them.
struct LoggedWindow
{
    explicit LoggedWindow(const QString &logName)
    {
        QVERIFY(file.open(QFile::encodeName(logName), logHeader()));
        fixture.run({.log = &log});
        fixture.window->lampTable().setDataRows({{"7", "1"}, {"8", "1"}, {"9", "2"}});
    }

    TForm1 &form() { return *fixture.window; }

    // Ticks "lesen" and lets the timer read the pairs of values given (first read, second
    // read), then keep reading the last one for two ticks more.
    void poll(const QList<int> &reads)
    {
        fixture.port.values = reads;
        QTest::mouseClick(controls(form()).lesen, Qt::LeftButton);
        QTRY_COMPARE(fixture.port.values.size(), 1);
        const qsizetype before = fixture.port.portsRead.size();
        QTRY_VERIFY(fixture.port.portsRead.size() >= before + 4);
        QTest::mouseClick(controls(form()).lesen, Qt::LeftButton);
        QVERIFY(!controls(form()).Timer1->isActive());
    }

    LogFile file;
    InputLog log{file};
    WindowFixture fixture;
};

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
    void secondRunAppends();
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

QTEST_MAIN(TestInputLog)
#include "tst_input_log.moc"
