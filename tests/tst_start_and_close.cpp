/*
 * Opens the main window through a fixture, closes it again, and checks which message boxes came
 * and which bytes the table file holds afterwards. A case prepares werte.dat in the fixture's
 * folder where it needs one, starts the form, changes the table if need be and compares boxes and
 * file. The hook whileOpen runs while a box is open, so it has to be set before the step that
 * opens the box. The last three cases raise real signals, and a TerminationSignals object has to
 * exist before they do.
 */
#include "file_contents.h"
#include "string_grid.h"
#include "termination_signals.h"
#include "window_fixture.h"

#include <QFile>
#include <QtTest>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Notice = QStringLiteral("Werte aus \"werte.dat\" lesen");
const QString LoadFailed =
    QStringLiteral("Lesen nicht möglich, warum auch immer, vielleicht Datei nich am Start");
const QString SaveFailed = QStringLiteral("Fehler beim Schreiben der Datei");

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestStartAndClose : public QObject
{
    Q_OBJECT

private slots:
    void noTableFile();
    void noticeComesBeforeTheFileIsRead();
    void tableFileLoadsBeforeTheWindowShows();
    void closeWritesTheTable();
    void closeWritesWhatAnOpenEditorHolds();
    void failedSaveStillCloses_data();
    void failedSaveStillCloses();
    void unreadTableFileOutlivesTheClose_data();
    void unreadTableFileOutlivesTheClose();
    void terminationSignalClosesAndWrites();
    void signalDuringStartEndsAtOnce();
    void signalDuringAFailedSaveEndsTheClose();
};

void TestStartAndClose::noTableFile()
{
    WindowFixture fixture;
    fixture.boxes.whileOpen = [] { QVERIFY(!Form1 || !Form1->isVisible()); };
    TForm1 &form = fixture.show();
    QCOMPARE(fixture.boxes.texts(), QStringList({Notice, LoadFailed}));
    QCOMPARE(form.lampTable().RowCount(), 100);

    form.close();
    QVERIFY(!form.isVisible());
    // Row 0 is the heading and is not written: the other 99 rows of two cells give 198 empty
    // lines.
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("\r\n").repeated(198));
}

void TestStartAndClose::noticeComesBeforeTheFileIsRead()
{
    WindowFixture fixture;
    const QString file = fixture.tableFile();
    fixture.boxes.whileOpen = [&] {
        // Only the first box, the notice, creates the file. Had the start read it earlier, the
        // reading would have failed and a second box would be in the list.
        if (fixture.boxes.seen.size() == 1)
            write(file, "42\r\n5\r\n");
    };
    TForm1 &form = fixture.start();
    QCOMPARE(fixture.boxes.texts(), QStringList{Notice});
    QCOMPARE(form.lampTable().RowCount(), 3);
    QCOMPARE(form.lampTable().cell(0, 1), "42");
}

void TestStartAndClose::tableFileLoadsBeforeTheWindowShows()
{
    WindowFixture fixture;
    write(fixture.tableFile(), "120\r\n13\r\n0\r\n\r\n\r\n\r\n");
    bool shownDuringBoxes = false;
    fixture.boxes.whileOpen = [&] { shownDuringBoxes |= Form1 && Form1->isVisible(); };
    TForm1 &form = fixture.show();
    QVERIFY(!shownDuringBoxes);
    QCOMPARE(fixture.boxes.texts(), QStringList{Notice});
    QCOMPARE(form.lampTable().RowCount(), 4);
    QCOMPARE(form.lampTable().cell(1, 1), "13");
    QCOMPARE(form.sg->currentIndex(), form.lampTable().index(0, 0));

    form.close();
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("120\r\n13\r\n0\r\n\r\n\r\n\r\n"));
}

void TestStartAndClose::closeWritesTheTable()
{
    WindowFixture fixture;
    write(fixture.tableFile(), "1\r\n2\r\n");
    TForm1 &form = fixture.show();
    // The file fills row 1, so 255 in column 0 of row 2 becomes the third line. The click adds a
    // row, and three rows of two cells make the six lines expected below.
    form.lampTable().setCell(0, 2, "255");
    QTest::mouseClick(form.Button2, Qt::LeftButton);

    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(fixture.boxes.texts(), QStringList{Notice});
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("1\r\n2\r\n255\r\n\r\n\r\n\r\n"));
}

void TestStartAndClose::closeWritesWhatAnOpenEditorHolds()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    // Two rows are the heading and one data row, hence the two lines expected at the end.
    form.lampTable().setRowCount(2);
    QTest::keyClicks(QApplication::focusWidget(), "77");
    // The editor is still open, so 77 is not yet committed and the close itself has to take it
    // over.
    QVERIFY(form.sg->cellEditor());
    form.close();
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("77\r\n\r\n"));
}

void TestStartAndClose::failedSaveStillCloses_data()
{
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("read-only file") << false;
    QTest::newRow("werte.dat is a folder") << true;
}

void TestStartAndClose::failedSaveStillCloses()
{
    QFETCH(bool, asFolder);
    WindowFixture fixture;
    const QString file = fixture.tableFile();
    if (asFolder) {
        QVERIFY(QDir(fixture.folder.path()).mkdir("werte.dat"));
    } else {
        write(file, "3\r\n4\r\n");
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    }
    TForm1 &form = fixture.show();
    form.lampTable().setCell(0, 1, "9");
    fixture.boxes.seen.clear();

    form.close();
    QCOMPARE(fixture.boxes.texts(), QStringList{SaveFailed});
    QVERIFY(!form.isVisible());
    if (!asFolder) {
        QCOMPARE(fileContents(file), QByteArray("3\r\n4\r\n"));
        // QFile::permissions also reports the rights of the current user. Those bits depend on who
        // runs the test and are masked out, leaving owner and group.
        const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFile::permissions(file) & ~userBits, QFile::ReadOwner | QFile::ReadGroup);
    }
}

void TestStartAndClose::unreadTableFileOutlivesTheClose_data()
{
    QTest::addColumn<bool>("asFolder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("boxesAtClose");

    QTest::newRow("write-only file, nothing typed") << false << QString() << QStringList();
    // Typing makes a save necessary: the unread file moves to werte.dat~ and the new table takes
    // its place without a box.
    QTest::newRow("write-only file, a digit typed") << false << "7" << QStringList();
    QTest::newRow("werte.dat is a folder, nothing typed") << true << QString() << QStringList();
    // A folder cannot be kept aside as the old table, so the save fails as before.
    QTest::newRow("werte.dat is a folder, a digit typed") << true << "7" << QStringList{SaveFailed};
}

// A close never writes over a table file that the start could not read.
void TestStartAndClose::unreadTableFileOutlivesTheClose()
{
    QFETCH(bool, asFolder);
    QFETCH(QString, typed);
    QFETCH(QStringList, boxesAtClose);
    const QByteArray oldTable("3\r\n4\r\n");
    WindowFixture fixture;
    const QString file = fixture.tableFile();
    const QString backup = file + u'~';
    if (asFolder) {
        QVERIFY(QDir(fixture.folder.path()).mkdir("werte.dat"));
    } else {
        if (::geteuid() == 0)
            QSKIP("root reads a file without read permission");
        write(file, oldTable);
        // Without read permission the load fails although the file could still be written, so a
        // plain write at the close would lose its content.
        QVERIFY(QFile::setPermissions(file, QFile::WriteOwner));
    }
    TForm1 &form = fixture.show();
    QCOMPARE(fixture.boxes.texts(), QStringList({Notice, LoadFailed}));
    QTest::keyClicks(form.sg, typed);
    fixture.boxes.seen.clear();

    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(fixture.boxes.texts(), boxesAtClose);
    // The old table ends up in the backup for one row only: a file with 7 typed. With nothing
    // typed, or with a folder, it stays where it was.
    const QString kept = typed.isEmpty() || asFolder ? file : backup;
    if (asFolder) {
        QVERIFY(QFileInfo(kept).isDir());
    } else {
        // Unchanged rights show that the old file was left alone or moved as it was. They must be
        // checked before the next line grants reading.
        QCOMPARE(QFile::permissions(kept) & ~QFile::WriteUser, QFile::WriteOwner);
        QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner));
        QCOMPARE(fileContents(kept), oldTable);
    }
    QCOMPARE(QFileInfo::exists(backup), kept == backup);
    if (kept == backup) {
        QByteArray table = typed.toLatin1() + "\r\n";
        // The line with 7 and 197 empty ones make the 198 lines of 99 rows.
        table += QByteArray("\r\n").repeated(197);
        QCOMPARE(fileContents(file), table);
    }
}

void TestStartAndClose::terminationSignalClosesAndWrites()
{
    WindowFixture fixture;
    TerminationSignals terminationSignals;
    TForm1 &form = fixture.show();
    form.lampTable().setDataRows({{"8", "1"}});
    terminationSignals.closeOnSignal(&form);

    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // Removing the file each round proves that this signal's close wrote it, not the one
        // before.
        QFile::remove(fixture.tableFile());
        form.show();
        std::raise(signal);
        // QTRY_VERIFY keeps the event loop running, so a close that comes only after raise has
        // returned is seen too.
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(fileContents(fixture.tableFile()), QByteArray("8\r\n1\r\n"));
    }
}

void TestStartAndClose::signalDuringStartEndsAtOnce()
{
    WindowFixture fixture;
    write(fixture.tableFile(), "5\r\n4\r\n");
    // The child is the program waiting in its start-up notice, which nobody answers.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::alarm(20); // a child that the signal did not end dies of this instead
        TerminationSignals terminationSignals;
        fixture.boxes.close = [](QMessageBox *) {};
        // The child's status tells the outcomes apart: 0 when the signal ended it inside the
        // notice, 3 when start returned, and death by SIGALRM when it hung.
        fixture.boxes.whileOpen = [] { std::raise(SIGTERM); };
        fixture.start();
        // _Exit skips destructors and exit handlers, so the child does not remove the folder it
        // shares with the parent or report test results of its own.
        std::_Exit(3);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "ended by a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("5\r\n4\r\n"));
}

void TestStartAndClose::signalDuringAFailedSaveEndsTheClose()
{
    WindowFixture fixture;
    write(fixture.tableFile(), "3\r\n");
    QVERIFY(QFile::setPermissions(fixture.tableFile(), QFile::ReadOwner));
    TerminationSignals terminationSignals;
    TForm1 &form = fixture.show();
    terminationSignals.closeOnSignal(&form);
    fixture.boxes.seen.clear();
    fixture.boxes.close = [](QMessageBox *) {}; // nobody there to press OK
    fixture.boxes.whileOpen = [] { std::raise(SIGTERM); };

    // With nobody closing the box, this call returns only if the signal does away with it.
    form.close();
    QCOMPARE(fixture.boxes.texts(), QStringList{SaveFailed});
    QVERIFY(!form.isVisible());
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("3\r\n"));
}

QTEST_MAIN(TestStartAndClose)
#include "tst_start_and_close.moc"
