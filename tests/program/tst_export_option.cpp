// The program itself started with --show-log and --export, without a display: it writes the
// whole log in the format the target's ending names and ends.
#include "tests/support/file_contents.h"
#include "tests/support/program_output.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <QtTest>

namespace {

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // The demo's times as it wrote them.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    return environment;
}

struct Run
{
    int status;
    QStringList lines;
};

// The demo's log of a bench, without a gap.
QString demoLog()
{
    return QFINDTESTDATA("../../demo/bench.csv");
}

Run exportTo(const QString &target)
{
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(QStringLiteral(PORTLAMPEN_PROGRAM),
                  {QStringLiteral("--show-log"), demoLog(), QStringLiteral("--export"), target});
    if (!process.waitForFinished(60'000))
        return {-1, {}};
    return {process.exitCode(), programLines(process.readAllStandardError())};
}

// As "cat log | portlampen --show-log - --export target": the bytes come through a pipe, a
// piece at a time, and the pipe closes.
Run exportFromPipe(const QByteArray &bytes, const QString &target)
{
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(
        QStringLiteral(PORTLAMPEN_PROGRAM),
        {QStringLiteral("--show-log"), QStringLiteral("-"), QStringLiteral("--export"), target});
    if (!process.waitForStarted())
        return {-1, {}};
    constexpr qsizetype Piece = 64 << 10;
    for (qsizetype at = 0; at < bytes.size(); at += Piece) {
        process.write(bytes.mid(at, Piece));
        process.waitForBytesWritten();
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(60'000))
        return {-1, {}};
    return {process.exitCode(), programLines(process.readAllStandardError())};
}

} // namespace

class TestExportOption : public QObject
{
    Q_OBJECT

private slots:
    void writesEachFormat_data();
    void writesEachFormat();
    void refusals_data();
    void refusals();
    void exportsFromAPipe_data();
    void exportsFromAPipe();
    void refusesAPipeThatIsNoLog();
    void aLogOfMicrosecondsIsExportedSo_data();
    void aLogOfMicrosecondsIsExportedSo();
};

void TestExportOption::writesEachFormat_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("a log") << "export.csv";
    QTest::newRow("a value change dump") << "export.vcd";
    QTest::newRow("a picture") << "export.png";
    QTest::newRow("a picture for a report") << "export.SVG";
}

void TestExportOption::writesEachFormat()
{
    QFETCH(QString, name);

    QTemporaryDir folder;
    const QString target = folder.filePath(name);
    const Run run = exportTo(target);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.lines, QStringList());
    const QByteArray written = fileContents(target);
    if (name.endsWith(".csv")) {
        // The whole log, read back as it was.
        QCOMPARE(written, fileContents(demoLog()));
    } else if (name.endsWith(".vcd")) {
        QVERIFY(written.startsWith("$date\n\t2026-12-14T08:15:02.123+01:00\n$end\n"));
        QVERIFY(written.contains("$var wire 1 ) pin10_ack $end\n"));
        // The last line of the log, 08:20:01.126, holds for its tick.
        QVERIFY2(written.endsWith("\n#299103\n"), written.right(40).constData());
    } else if (name.endsWith(".png")) {
        QImage picture;
        QVERIFY(picture.loadFromData(written, "png"));
        QCOMPARE(picture.width(), 900);
    } else {
        QVERIFY(written.contains("<svg"));
    }
}

void TestExportOption::refusals_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("line");

    QTest::newRow("an ending of no format")
        << "%1/export.txt"
        << "portlampen: cannot export to \"%1/export.txt\": its ending names none of .csv, "
           ".png, .svg, .vcd";
    QTest::newRow("a folder that is not there")
        << "%1/nirgends/export.vcd"
        << "portlampen: cannot export to \"%1/nirgends/export.vcd\": No such file or directory";
}

void TestExportOption::refusals()
{
    QFETCH(QString, target);
    QFETCH(QString, line);

    QTemporaryDir folder;
    const Run run = exportTo(target.arg(folder.path()));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.lines, QStringList{line.arg(folder.path())});
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestExportOption::exportsFromAPipe_data()
{
    writesEachFormat_data();
}

// What comes through the pipe is exported as the file itself is.
void TestExportOption::exportsFromAPipe()
{
    QFETCH(QString, name);

    QTemporaryDir folder;
    const QString fromFile = folder.filePath(QStringLiteral("file-") + name);
    const QString fromPipe = folder.filePath(QStringLiteral("pipe-") + name);
    QCOMPARE(exportTo(fromFile).status, 0);
    const Run run = exportFromPipe(fileContents(demoLog()), fromPipe);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.lines, QStringList());
    QVERIFY(!fileContents(fromPipe).isEmpty());
    QVERIFY(fileContents(fromPipe) == fileContents(fromFile));
}

void TestExportOption::refusesAPipeThatIsNoLog()
{
    QTemporaryDir folder;
    const Run run = exportFromPipe("0 0 0 0 0\n1 1 0 0 0\n", folder.filePath("export.vcd"));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.lines, QStringList{"portlampen: cannot show the log on standard input: not a log "
                                    "of portlampen --log (another first line)"});
    QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestExportOption::aLogOfMicrosecondsIsExportedSo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("throughAPipe");

    QTest::newRow("a log") << "export.csv" << false;
    QTest::newRow("a value change dump") << "export.vcd" << false;
    QTest::newRow("a log, from a pipe") << "export.csv" << true;
    QTest::newRow("a value change dump, from a pipe") << "export.vcd" << true;
}

// A log of --ack-interrupt, its times to the microsecond: exported as a log it is written as it
// was; as a dump it counts in microseconds.
void TestExportOption::aLogOfMicrosecondsIsExportedSo()
{
    QFETCH(QString, name);
    QFETCH(bool, throughAPipe);

    const QByteArray log =
        "time,value,pin10_ack,pin11_busy,pin12_paper_end,pin13_select,pin15_error,lamps,"
        "ack_interrupts\n"
        "2026-12-14T10:00:00.000000+01:00,0,0,1,0,0,0,,0\n"
        "2026-12-14T10:00:00.100250+01:00,64,1,1,0,0,0,1,2\n"
        "2026-12-14T10:00:00.100900+01:00,0,0,1,0,0,0,,0\n"
        "2026-12-14T10:00:00.101005+01:00,0,0,1,0,0,0,,1\n"
        "2026-12-14T10:00:00.300000+01:00,0,0,1,0,0,0,,0\n";
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("werte.csv"));
    QVERIFY(writeFile(source, log));
    const QString target = folder.filePath(name);
    Run run;
    if (throughAPipe) {
        run = exportFromPipe(log, target);
    } else {
        QProcess process;
        process.setProcessEnvironment(withoutDisplay());
        process.start(QStringLiteral(PORTLAMPEN_PROGRAM),
                      {QStringLiteral("--show-log"), source, QStringLiteral("--export"), target});
        QVERIFY(process.waitForFinished(60'000));
        run = {process.exitCode(), programLines(process.readAllStandardError())};
    }
    QCOMPARE(run.status, 0);
    QCOMPARE(run.lines, QStringList());
    const QByteArray written = fileContents(target);
    if (name.endsWith(".csv")) {
        QCOMPARE(written, log);
        return;
    }
    QVERIFY2(written.startsWith("$date\n\t2026-12-14T10:00:00.000000+01:00\n$end\n"
                                "$version\n\tportlampen\n$end\n$timescale 1 us $end\n"),
             written.left(120).constData());
    QVERIFY(written.contains("\n#100250\n"));
    QVERIFY(written.contains("\n#101005\n"));
    // The last line holds for its tick.
    QVERIFY2(written.endsWith("\n#400000\n"), written.right(40).constData());
}

QTEST_GUILESS_MAIN(TestExportOption)
#include "tst_export_option.moc"
