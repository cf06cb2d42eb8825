#include "export/vcd_writer.h"
#include "record/change_store.h"
#include "tests/support/record_table.h"

#include <QDateTime>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace {

const qint64 Begin =
    QDateTime::fromString(QStringLiteral("2026-12-14T10:00:00.000+01:00"), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();

QString written(const ChangeStore &store, qint64 from, qint64 to)
{
    std::string text;
    const bool done = writeVcd(store, atMsecs(from), atMsecs(to), [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    if (!done)
        qWarning("the writer said no");
    return QString::fromStdString(text);
}

// The dump after its definitions.
QString changesOf(const QString &vcd)
{
    const QString definitions = QStringLiteral("$enddefinitions $end\n");
    return vcd.mid(vcd.indexOf(definitions) + definitions.size());
}

// In the table's records L is 0 (ACK low, BUSY high), H is 64 (ACK high, BUSY high) with lamp
// 1. Signals: ! to ( the value's bits 7 to 0, ) ACK, * BUSY, + PAPER END, , SELECT, - ERROR,
// . to 2 the lamps 1 to 5.
const QString ReadLow = QStringLiteral("0!\n0\"\n0#\n0$\n0%\n0&\n0'\n0(\n0)\n1*\n0+\n0,\n0-\n");
const QString ReadHigh = QStringLiteral("0!\n1\"\n0#\n0$\n0%\n0&\n0'\n0(\n1)\n1*\n0+\n0,\n0-\n");
const QString Unread = QStringLiteral("x!\nx\"\nx#\nx$\nx%\nx&\nx'\nx(\nx)\nx*\nx+\nx,\nx-\n");
const QString LampsOut = QStringLiteral("0.\n0/\n00\n01\n02\n");
const QString LowFirst = "#0\n$dumpvars\n" + ReadLow + LampsOut + "$end\n";
const QString ToHigh = QStringLiteral("1\"\n1)\n1.\n");
const QString ToLow = QStringLiteral("0\"\n0)\n0.\n");

QString sigrokCli()
{
    return QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
}

// A reader's run to its end: its exit status (-1 where it did not end within a minute), its
// output's lines and what it said besides.
struct ReaderRun
{
    int status = -1;
    QStringList lines;
    QString said;
};

ReaderRun run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    return {process.exitCode(), output.split(u'\n'),
            output + QString::fromUtf8(process.readAllStandardError())};
}

// sigrok-cli's samples of a dump, one line each, as CSV.
ReaderRun sigrokSamples(const QString &dump)
{
    return run(sigrokCli(), {QStringLiteral("-I"), QStringLiteral("vcd"), QStringLiteral("-i"),
                             dump, QStringLiteral("-O"), QStringLiteral("csv")});
}

// A dump through GTKWave's converter to FST and back: the dump it gives back, with what the
// converter said; status -1 where either failed.
ReaderRun throughFst(const QString &dump, const QString &fst)
{
    const ReaderRun convert =
        run(QStandardPaths::findExecutable(QStringLiteral("vcd2fst")), {dump, fst});
    if (convert.status != 0)
        return {};
    ReaderRun back = run(QStandardPaths::findExecutable(QStringLiteral("fst2vcd")), {fst});
    back.said = convert.said;
    return back;
}

// The line of the first sample, after the line of the channels' kinds; 0 if there is none.
qsizetype firstSample(const QStringList &samples)
{
    return samples.indexOf(QStringList(18, QStringLiteral("logic")).join(u',')) + 1;
}

} // namespace

class TestVcdWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void header();
    void changes_data();
    void changes();
    void sigrokReadsTheLevels_data();
    void sigrokReadsTheLevels();
    void gtkwaveTakesItWithoutAWarning();
    void wakeUpsAreAnEventAndACount();
    void gtkwaveAndSigrokReadTheWakeUps();
    void microsecondsCountInMicroseconds();
};

void TestVcdWriter::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
}

void TestVcdWriter::header()
{
    const ChangeStore store = recordFromTable(QStringLiteral("0L 500e"), Begin);
    const QString vcd = written(store, Begin + 123, Begin + 600);
    QCOMPARE(vcd.left(vcd.indexOf(QStringLiteral("#0\n"))),
             "$date\n\t2026-12-14T10:00:00.123+01:00\n$end\n"
             "$version\n\tportlampen\n$end\n"
             "$timescale 1 ms $end\n"
             "$scope module portlampen $end\n"
             "$var wire 1 ! value [7] $end\n$var wire 1 \" value [6] $end\n"
             "$var wire 1 # value [5] $end\n$var wire 1 $ value [4] $end\n"
             "$var wire 1 % value [3] $end\n$var wire 1 & value [2] $end\n"
             "$var wire 1 ' value [1] $end\n$var wire 1 ( value [0] $end\n"
             "$var wire 1 ) pin10_ack $end\n$var wire 1 * pin11_busy $end\n"
             "$var wire 1 + pin12_paper_end $end\n$var wire 1 , pin13_select $end\n"
             "$var wire 1 - pin15_error $end\n"
             "$var wire 1 . lamp1 $end\n$var wire 1 / lamp2 $end\n$var wire 1 0 lamp3 $end\n"
             "$var wire 1 1 lamp4 $end\n$var wire 1 2 lamp5 $end\n"
             "$upscope $end\n$enddefinitions $end\n");
}

void TestVcdWriter::changes_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("changes");

    QTest::newRow("a pulse, to the last reading's tick")
        << "0L 100H 150L 300e" << 0 << 400
        << LowFirst + "#100\n" + ToHigh + "#150\n" + ToLow + "#400\n";
    QTest::newRow("times count from the stretch's start")
        << "0L 100H 150L 300e" << 120 << 200
        << "#0\n$dumpvars\n" + ReadHigh + "1.\n0/\n00\n01\n02\n$end\n#30\n" + ToLow + "#80\n";
    // The lamps stay lit through a read that gave nothing.
    QTest::newRow("a span without a reading")
        << "0L 100N 200L 300e" << 0 << 400
        << LowFirst + "#100\n" + Unread + "1.\n#200\n" + ReadLow + "0.\n#400\n";
    QTest::newRow("a gap between runs: nothing read from the tick after the last reading")
        << "0L 100| 300L 400e" << 0 << 500
        << LowFirst + "#200\n" + Unread + "#300\n" + ReadLow + "#500\n";
    QTest::newRow("before the record nothing is known")
        << "0L 100e" << -50 << 200
        << "#0\n$dumpvars\n" + Unread + "x.\nx/\nx0\nx1\nx2\n$end\n#50\n" + ReadLow + LampsOut +
               "#250\n";
}

void TestVcdWriter::changes()
{
    QFETCH(QString, record);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, changes);

    const ChangeStore store = recordFromTable(record, Begin);
    QCOMPARE(changesOf(written(store, Begin + from, Begin + to)), changes);
}

void TestVcdWriter::sigrokReadsTheLevels_data()
{
    QTest::addColumn<QString>("record");
    // Instants from the start and the levels of ACK, BUSY and lamp 1 there, as "ack busy lamp".
    QTest::addColumn<QList<int>>("instants");
    QTest::addColumn<QStringList>("levels");

    QTest::newRow("a pulse") << "0L 100H 150L 300e" << QList<int>{0, 99, 100, 149, 150, 399}
                             << QStringList{"010", "010", "111", "111", "010", "010"};
    // sigrok takes x as 0: a span without a reading and a gap show all pins low, the lamp lit on.
    QTest::newRow("no reading and a gap")
        << "0H 100N 200H 300| 500L 600e" << QList<int>{0, 150, 250, 450, 550}
        << QStringList{"111", "001", "111", "001", "010"};
}

// sigrok-cli reads the dump as samples of 1 ms each, one line a sample.
void TestVcdWriter::sigrokReadsTheLevels()
{
    QFETCH(QString, record);
    QFETCH(QList<int>, instants);
    QFETCH(QStringList, levels);
    if (sigrokCli().isEmpty())
        QSKIP("sigrok-cli is not installed (scripts/install-deps.sh installs it)");

    QTemporaryDir folder;
    const ChangeStore store = recordFromTable(record, Begin);
    const QString name = folder.filePath(QStringLiteral("verlauf.vcd"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(written(store, Begin, msecsOf(store.end()) + 100).toUtf8());
    file.close();
    const ReaderRun sigrok = sigrokSamples(name);
    QCOMPARE(sigrok.status, 0);
    const QStringList &lines = sigrok.lines;
    const QString channels = lines.filter(QStringLiteral("; Channels")).value(0);
    QVERIFY2(channels.endsWith("value[7], value[6], value[5], value[4], value[3], value[2], "
                               "value[1], value[0], pin10_ack, pin11_busy, pin12_paper_end, "
                               "pin13_select, pin15_error, lamp1, lamp2, lamp3, lamp4, lamp5"),
             qPrintable(channels));
    const qsizetype first = firstSample(lines);
    QVERIFY(first > 0);
    for (qsizetype i = 0; i < instants.size(); ++i) {
        const QStringList sample = lines.value(first + instants[i]).split(u',');
        QCOMPARE(sample.size(), 18);
        QCOMPARE(sample[8] + sample[9] + sample[13], levels[i]);
    }
}

// vcd2fst, GTKWave's converter, takes the dump of a whole record and says nothing.
void TestVcdWriter::gtkwaveTakesItWithoutAWarning()
{
    const QString vcd2fst = QStandardPaths::findExecutable(QStringLiteral("vcd2fst"));
    if (vcd2fst.isEmpty())
        QSKIP("vcd2fst is not installed (gtkwave; scripts/install-deps.sh installs it)");
    QTemporaryDir folder;
    const ChangeStore store =
        recordFromTable(QStringLiteral("0L 100H 150N 200L 300| 500H 600L 700e"), Begin);
    const QString name = folder.filePath(QStringLiteral("verlauf.vcd"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(written(store, Begin - 50, msecsOf(store.end()) + 100).toUtf8());
    file.close();
    const ReaderRun convert = run(vcd2fst, {name, folder.filePath(QStringLiteral("verlauf.fst"))});
    QCOMPARE(convert.status, 0);
    QVERIFY2(!convert.said.contains(QStringLiteral("warn"), Qt::CaseInsensitive),
             qPrintable(convert.said));
    QVERIFY2(!convert.said.contains(QStringLiteral("error"), Qt::CaseInsensitive),
             qPrintable(convert.said));
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("verlauf.fst"))).size() > 0);
}

namespace {

// Wake-ups at 100 (with the change to H), 120 and 250.
const QString WokenRecord = QStringLiteral("0L 100H 100i2 120i1 250i4 300e");

QString writtenToFile(const QTemporaryDir &folder, const ChangeStore &store, qint64 to)
{
    const QString name = folder.filePath(QStringLiteral("verlauf.vcd"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(written(store, Begin, to).toUtf8());
    return name;
}

} // namespace

// A record of --ack-interrupt: the event ack_interrupt (3) at each wake-up and the count of
// interrupts since the dump's start (4), at the wake-up's time after the levels read then.
void TestVcdWriter::wakeUpsAreAnEventAndACount()
{
    const ChangeStore store = recordFromTable(WokenRecord, Begin);
    const QString vcd = written(store, Begin, Begin + 400);
    QVERIFY(vcd.contains("$var wire 1 2 lamp5 $end\n$var event 1 3 ack_interrupt $end\n"
                         "$var real 64 4 ack_interrupts $end\n$upscope $end\n"));
    QCOMPARE(changesOf(vcd), "#0\n$dumpvars\n" + ReadLow + LampsOut + "r0 4\n$end\n#100\n" +
                                 ToHigh + "13\nr2 4\n#120\n13\nr3 4\n#250\n13\nr7 4\n#400\n");
    // A stretch after some of them counts from its own start.
    QCOMPARE(changesOf(written(store, Begin + 110, Begin + 200)),
             "#0\n$dumpvars\n" + ReadHigh + "1.\n0/\n00\n01\n02\nr0 4\n$end\n#10\n13\nr1 4\n#90\n");
    // Without them, as ever.
    QVERIFY(!written(recordFromTable(QStringLiteral("0L 100H 300e"), Begin), Begin, Begin + 400)
                 .contains("ack_interrupt"));
}

// GTKWave's converter keeps the event and the count, as its converter back shows; sigrok,
// which reads wires of one bit only, reads the levels to the end as without them.
void TestVcdWriter::gtkwaveAndSigrokReadTheWakeUps()
{
    const QString vcd2fst = QStandardPaths::findExecutable(QStringLiteral("vcd2fst"));
    const QString fst2vcd = QStandardPaths::findExecutable(QStringLiteral("fst2vcd"));
    if (vcd2fst.isEmpty() || fst2vcd.isEmpty() || sigrokCli().isEmpty())
        QSKIP("gtkwave or sigrok-cli is not installed (scripts/install-deps.sh installs them)");
    QTemporaryDir folder;
    const ChangeStore store = recordFromTable(WokenRecord, Begin);
    const QString name = writtenToFile(folder, store, Begin + 400);
    const QString fst = folder.filePath(QStringLiteral("verlauf.fst"));
    const ReaderRun back = throughFst(name, fst);
    QCOMPARE(back.status, 0);
    QVERIFY2(!back.said.contains(QStringLiteral("warn"), Qt::CaseInsensitive),
             qPrintable(back.said));
    const QStringList &lines = back.lines;
    const QString event = lines.filter(QStringLiteral(" ack_interrupt $end")).value(0);
    const QString count = lines.filter(QStringLiteral(" ack_interrupts $end")).value(0);
    QVERIFY2(event.startsWith("$var event 1 "), qPrintable(event));
    QVERIFY2(count.startsWith("$var real 64 "), qPrintable(count));
    const QString eventCode = event.section(u' ', 3, 3);
    const QString countCode = count.section(u' ', 3, 3);
    QCOMPARE(
        lines.filter(QRegularExpression("^1" + QRegularExpression::escape(eventCode) + "$")).size(),
        3);
    QStringList counts;
    for (const QString &line : lines) {
        if (line.startsWith(u'r') && line.endsWith(u' ' + countCode))
            counts << line.mid(1).section(u' ', 0, 0);
    }
    QCOMPARE(counts, (QStringList{"0", "2", "3", "7"}));

    const ReaderRun sigrok = sigrokSamples(name);
    QCOMPARE(sigrok.status, 0);
    const QStringList &samples = sigrok.lines;
    QVERIFY(samples.filter(QStringLiteral("; Channels")).value(0).endsWith("lamp4, lamp5"));
    const qsizetype first = firstSample(samples);
    QVERIFY(first > 0);
    QCOMPARE(samples.value(first + 99).section(u',', 8, 8), "0");
    QCOMPARE(samples.value(first + 100).section(u',', 8, 8), "1");
    QCOMPARE(samples.value(first + 399).section(u',', 8, 8), "1");
}

// A record of times to the microsecond (--ack-interrupt): the dump counts in microseconds, its
// date has six decimals; sigrok reads a sample a microsecond, and GTKWave's converter keeps the
// times and the timescale.
void TestVcdWriter::microsecondsCountInMicroseconds()
{
    const ChangeStore store =
        recordFromTable(QStringLiteral("0L 1.000H 1.000i1 1.250L 2.5i3 3e"), Begin);
    const QString vcd = written(store, Begin, Begin + 4);
    QVERIFY2(vcd.startsWith("$date\n\t2026-12-14T10:00:00.000000+01:00\n$end\n"
                            "$version\n\tportlampen\n$end\n$timescale 1 us $end\n"),
             qPrintable(vcd));
    QCOMPARE(changesOf(vcd), "#0\n$dumpvars\n" + ReadLow + LampsOut + "r0 4\n$end\n#1000\n" +
                                 ToHigh + "13\nr1 4\n#1250\n" + ToLow + "#2500\n13\nr4 4\n#4000\n");

    const QString vcd2fst = QStandardPaths::findExecutable(QStringLiteral("vcd2fst"));
    const QString fst2vcd = QStandardPaths::findExecutable(QStringLiteral("fst2vcd"));
    if (vcd2fst.isEmpty() || fst2vcd.isEmpty() || sigrokCli().isEmpty())
        QSKIP("gtkwave or sigrok-cli is not installed (scripts/install-deps.sh installs them)");
    QTemporaryDir folder;
    const QString name = writtenToFile(folder, store, Begin + 4);
    const ReaderRun sigrok = sigrokSamples(name);
    QCOMPARE(sigrok.status, 0);
    const QStringList &samples = sigrok.lines;
    const qsizetype first = firstSample(samples);
    QVERIFY(first > 0);
    const QList<std::pair<int, QString>> ack{{999, "0"}, {1000, "1"}, {1249, "1"}, {1250, "0"}};
    for (const auto &[usecs, level] : ack)
        QCOMPARE(samples.value(first + usecs).section(u',', 8, 8), level);

    const QString fst = folder.filePath(QStringLiteral("verlauf.fst"));
    const ReaderRun back = throughFst(name, fst);
    QCOMPARE(back.status, 0);
    QVERIFY2(!back.said.contains(QStringLiteral("warn"), Qt::CaseInsensitive),
             qPrintable(back.said));
    const QStringList &lines = back.lines;
    // "$timescale", then the unit on a line of its own.
    QCOMPARE(lines.value(lines.indexOf(QStringLiteral("$timescale")) + 1).trimmed(), "1us");
    QVERIFY(lines.contains(QStringLiteral("#1000")));
    QVERIFY(lines.contains(QStringLiteral("#1250")));
    QVERIFY(lines.contains(QStringLiteral("#2500")));
}

QTEST_GUILESS_MAIN(TestVcdWriter)
#include "tst_vcd_writer.moc"
