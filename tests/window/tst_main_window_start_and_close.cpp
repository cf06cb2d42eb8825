#include "app/termination_reaction.h"
#include "history_view/history_window.h"
#include "process/termination_signals.h"
#include "table/table_file_format.h"
#include "tests/support/file_contents.h"
#include "tests/support/form_controls.h"
#include "tests/support/verlauf_window.h"
#include "tests/support/window_fixture.h"
#include "window/show_message.h"
#include "window/string_grid.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QWindow>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <utility>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Notice = QStringLiteral("Werte aus \"werte.dat\" lesen");
const QString LoadFailed =
    QStringLiteral("Lesen nicht möglich, warum auch immer, vielleicht Datei nich am Start");
const QString SaveFailed = QStringLiteral("Fehler beim Schreiben der Datei");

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
    void twoCopiesKeepBothTables_data();
    void twoCopiesKeepBothTables();
    void handEditSurvivesACloseWithoutEdits_data();
    void handEditSurvivesACloseWithoutEdits();
    void terminationSignalClosesAndWrites();
    void signalDuringStartEndsAtOnce_data();
    void signalDuringStartEndsAtOnce();
    void signalWhileTheWriteFailureIsShownEnds_data();
    void signalWhileTheWriteFailureIsShownEnds();
    void signalWhileAnErrorIsShownSavesAndEnds();
};

void TestStartAndClose::noTableFile()
{
    WindowFixture fixture;
    fixture.boxes.whileOpen = [] { QVERIFY(!Form1 || !Form1->isVisible()); };
    TForm1 &form = fixture.show();
    QCOMPARE(fixture.boxes.texts(), QStringList({Notice, LoadFailed}));
    QCOMPARE(form.lampTable().gridRowCount(), 100);

    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("\r\n").repeated(198));
}

void TestStartAndClose::noticeComesBeforeTheFileIsRead()
{
    WindowFixture fixture;
    const QString file = fixture.tableFile();
    fixture.boxes.whileOpen = [&] {
        if (fixture.boxes.seen.size() == 1)
            QVERIFY(writeFile(file, "42\r\n5\r\n"));
    };
    TForm1 &form = fixture.start();
    QCOMPARE(fixture.boxes.texts(), QStringList{Notice});
    QCOMPARE(form.lampTable().gridRowCount(), 3);
    QCOMPARE(form.lampTable().cell(0, 1), "42");
}

void TestStartAndClose::tableFileLoadsBeforeTheWindowShows()
{
    WindowFixture fixture;
    QVERIFY(writeFile(fixture.tableFile(), "120\r\n13\r\n0\r\n\r\n\r\n\r\n"));
    bool shownDuringBoxes = false;
    fixture.boxes.whileOpen = [&] { shownDuringBoxes |= Form1 && Form1->isVisible(); };
    TForm1 &form = fixture.show();
    QVERIFY(!shownDuringBoxes);
    QCOMPARE(fixture.boxes.texts(), QStringList{Notice});
    QCOMPARE(form.lampTable().gridRowCount(), 4);
    QCOMPARE(form.lampTable().cell(1, 1), "13");
    QCOMPARE(controls(form).sg->currentIndex(), form.lampTable().index(0, 0));

    form.close();
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("120\r\n13\r\n0\r\n\r\n\r\n\r\n"));
}

void TestStartAndClose::closeWritesTheTable()
{
    WindowFixture fixture;
    QVERIFY(writeFile(fixture.tableFile(), "1\r\n2\r\n"));
    TForm1 &form = fixture.show();
    form.lampTable().setCell(0, 2, "255");
    QTest::mouseClick(controls(form).Button2, Qt::LeftButton);

    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(fixture.boxes.texts(), QStringList{Notice});
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("1\r\n2\r\n255\r\n\r\n\r\n\r\n"));
}

void TestStartAndClose::closeWritesWhatAnOpenEditorHolds()
{
    WindowFixture fixture;
    TForm1 &form = fixture.show();
    form.lampTable().setGridRowCount(2);
    QTest::keyClicks(QApplication::focusWidget(), "77");
    QVERIFY(controls(form).sg->cellEditor());
    form.close();
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("77\r\n\r\n"));
}

void TestStartAndClose::failedSaveStillCloses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("kept");

    QTest::newRow("read-only file") << "read-only file" << EACCES << true;
    QTest::newRow("werte.dat is a folder") << "folder" << EISDIR << true;
    // Root writes into any folder.
    QTest::newRow("no werte.dat in a folder without write permission")
        << "read-only folder" << EACCES << true;
    QTest::newRow("read-only file, and no data folder to keep the table in")
        << "read-only file, data folder a file" << EACCES << false;
}

// The table that a close cannot write is kept in the data folder under a name with the time,
// and both the box's details and one line on standard error say where and why.
void TestStartAndClose::failedSaveStillCloses()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QFETCH(bool, kept);
    if (kind == "read-only folder" && ::geteuid() == 0)
        QSKIP("root writes into a folder without write permission");
    WindowFixture fixture;
    const QString file = fixture.tableFile();
    const QDir folder(fixture.folder.path());
    if (kind == "folder") {
        QVERIFY(folder.mkdir("werte.dat"));
    } else if (kind.startsWith("read-only file")) {
        QVERIFY(writeFile(file, "3\r\n4\r\n"));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    }
    if (kind.endsWith("data folder a file"))
        QVERIFY(writeFile(folder.filePath("data"), "not a folder"));
    TForm1 &form = fixture.run();
    form.lampTable().setCell(0, 1, "9");
    fixture.boxes.seen.clear();
    const auto folderMode = QFile::permissions(folder.path());
    if (kind == "read-only folder") {
        QVERIFY(QDir().mkpath(fixture.dataFolder()));
        QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
    }

    QTemporaryFile standardError;
    QVERIFY(standardError.open());
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(standardError.handle(), STDERR_FILENO);
    form.close();
    const qint64 afterClose = ::lseek(standardError.handle(), 0, SEEK_CUR);
    const int status = fixture.wired->exitStatus();
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    QFile::setPermissions(folder.path(), folderMode);

    // Its OK pressed, the program ends, but not as one that saved.
    QCOMPARE(fixture.boxes.texts(), QStringList{SaveFailed});
    QCOMPARE(fixture.boxes.seen.first().caption, QApplication::applicationName());
    QVERIFY(!form.isVisible());
    QCOMPARE(status, 1);
    QVERIFY(standardError.seek(0)); // the lines went through the same file offset
    const QString atClose = QString::fromLocal8Bit(standardError.read(afterClose));
    QCOMPARE(QString::fromLocal8Bit(standardError.readAll()),
             "portlampen: the table was not written to werte.dat; the program ended after "
             "saying \"Fehler beim Schreiben der Datei\"\n");

    const QString cause = QString::fromLocal8Bit(std::strerror(error));
    const QString why = kind == "folder" ? "it could not be read at the start, and renaming it "
                                           "to werte.dat~ failed: " +
                                               cause
                                         : cause;
    const QString details = fixture.boxes.seen.first().details;
    const QString notWritten = QStringLiteral("\"werte.dat\" in %1 ließ sich nicht schreiben: %2.")
                                   .arg(folder.path(), cause);
    if (kept) {
        const QStringList keptFiles = QDir(fixture.dataFolder()).entryList(QDir::Files);
        QCOMPARE(keptFiles.size(), 1);
        QVERIFY2(QRegularExpression("^werte-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.dat$")
                     .match(keptFiles.first())
                     .hasMatch(),
                 qPrintable(keptFiles.first()));
        const QString keptAs = QDir(fixture.dataFolder()).filePath(keptFiles.first());
        QCOMPARE(fileContents(keptAs), kind == "read-only file"
                                           ? QByteArray("9\r\n4\r\n\r\n\r\n")
                                           : "9\r\n" + QByteArray("\r\n").repeated(197));
        QCOMPARE(atClose, QStringLiteral("portlampen: cannot write werte.dat in %1 (%2); this "
                                         "copy's table is kept as %3\n")
                              .arg(folder.path(), why, keptAs));
        QCOMPARE(details, QStringLiteral("Die Tabelle ist stattdessen gespeichert in\n%1\n\n%2")
                              .arg(keptAs, notWritten));
    } else {
        const QString cannotKeep = QString::fromLocal8Bit(std::strerror(ENOTDIR));
        QCOMPARE(atClose, QStringLiteral("portlampen: cannot write werte.dat in %1 (%2), and this "
                                         "copy's table could not be kept in %3 either (%4)\n")
                              .arg(folder.path(), why, fixture.dataFolder(), cannotKeep));
        QCOMPARE(details, QStringLiteral("%1\nAuch in %2 ließ sie sich nicht speichern: %3. Was "
                                         "seit dem Start geändert wurde, geht verloren.")
                              .arg(notWritten, fixture.dataFolder(), cannotKeep));
    }
    if (kind.startsWith("read-only file")) {
        QCOMPARE(fileContents(file), QByteArray("3\r\n4\r\n"));
        const auto userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFile::permissions(file) & ~userBits, QFile::ReadOwner | QFile::ReadGroup);
    }
}

void TestStartAndClose::unreadTableFileOutlivesTheClose_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("boxesAtClose");

    QTest::newRow("write-only file, nothing typed") << "file" << QString() << QStringList();
    QTest::newRow("write-only file, a digit typed") << "file"
                                                    << "7" << QStringList();
    // Only a regular file can be kept aside as the old table; anything else stays where it is
    // and the save fails as before.
    for (const char *kind : {"folder", "FIFO", "/dev/zero"}) {
        const QString name = QStringLiteral("werte.dat is a %1").arg(kind);
        QTest::addRow("%s, nothing typed", qPrintable(name)) << kind << QString() << QStringList();
        QTest::addRow("%s, a digit typed", qPrintable(name))
            << kind << "7" << QStringList{SaveFailed};
    }
}

// A close never writes over a table file that the start could not read.
void TestStartAndClose::unreadTableFileOutlivesTheClose()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QStringList, boxesAtClose);
    const QByteArray oldTable("3\r\n4\r\n");
    WindowFixture fixture;
    const QString file = fixture.tableFile();
    const QString backup = file + u'~';
    if (kind == "folder") {
        QVERIFY(QDir(fixture.folder.path()).mkdir("werte.dat"));
    } else if (kind == "FIFO") {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0644), 0);
    } else if (kind.startsWith(u'/')) {
        QVERIFY(QFile::link(kind, file));
    } else {
        if (::geteuid() == 0)
            QSKIP("root reads a file without read permission");
        QVERIFY(writeFile(file, oldTable));
        QVERIFY(QFile::setPermissions(file, QFile::WriteOwner));
    }
    const QFileInfo before(file);
    TForm1 &form = fixture.show();
    QCOMPARE(fixture.boxes.texts(), QStringList({Notice, LoadFailed}));
    QTest::keyClicks(controls(form).sg, typed);
    fixture.boxes.seen.clear();

    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(fixture.boxes.texts(), boxesAtClose);
    const bool keptAside = kind == "file" && !typed.isEmpty();
    const QFileInfo kept(keptAside ? backup : file);
    QCOMPARE(QFileInfo::exists(backup), keptAside);
    if (kind != "file") {
        QCOMPARE(kept.isDir(), before.isDir());
        QCOMPARE(kept.isSymLink(), before.isSymLink());
        QCOMPARE(kept.isFile(), false);
        QCOMPARE(kept.symLinkTarget(), before.symLinkTarget());
        struct stat entry = {};
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &entry), 0);
        QCOMPARE(S_ISFIFO(entry.st_mode), kind == "FIFO");
        return;
    }
    QCOMPARE(QFile::permissions(kept.filePath()) & ~QFile::WriteUser, QFile::WriteOwner);
    QVERIFY(QFile::setPermissions(kept.filePath(), QFile::ReadOwner));
    QCOMPARE(fileContents(kept.filePath()), oldTable);
    if (keptAside) {
        QByteArray table = typed.toLatin1() + "\r\n";
        table += QByteArray("\r\n").repeated(197);
        QCOMPARE(fileContents(file), table);
    }
}

void TestStartAndClose::twoCopiesKeepBothTables_data()
{
    QTest::addColumn<bool>("firstStartedClosesFirst");
    QTest::addColumn<QByteArray>("tableAtStart");

    const QByteArray twoRows("5\r\n\r\n6\r\n\r\n");
    QTest::newRow("first started closes first") << true << twoRows;
    QTest::newRow("second started closes first") << false << twoRows;
    QTest::newRow("no table file at the start") << true << QByteArray();
}

// Two copies of the program in one folder: the second close writes its own table and keeps
// the first's beside it, and says so on standard error.
void TestStartAndClose::twoCopiesKeepBothTables()
{
    QFETCH(bool, firstStartedClosesFirst);
    QFETCH(QByteArray, tableAtStart);

    WindowFixture fixture;
    if (!tableAtStart.isEmpty())
        QVERIFY(writeFile(fixture.tableFile(), tableAtStart));
    TForm1 &first = fixture.show();
    auto second = std::make_unique<TForm1>(fixture.port);
    first.lampTable().setGridRowCount(3);
    second->lampTable().setGridRowCount(3);
    first.lampTable().setCell(LampTable::LampColumn, 1, "1");
    second->lampTable().setCell(LampTable::LampColumn, 2, "2");
    const QByteArray firstTable = tableFileBytes(first.lampTable().dataRows()).c_str();
    const QByteArray secondTable = tableFileBytes(second->lampTable().dataRows()).c_str();
    TForm1 *closedFirst = firstStartedClosesFirst ? &first : second.get();
    TForm1 *closedLast = firstStartedClosesFirst ? second.get() : &first;

    QTemporaryFile standardError;
    QVERIFY(standardError.open());
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(standardError.handle(), STDERR_FILENO);
    closedFirst->close();
    const qint64 afterFirstClose = standardError.pos();
    closedLast->close();
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);

    const QByteArray &keptTable = firstStartedClosesFirst ? firstTable : secondTable;
    const QByteArray &lastTable = firstStartedClosesFirst ? secondTable : firstTable;
    QCOMPARE(fileContents(fixture.tableFile()), lastTable);
    const QString kept = fixture.tableFile() + QStringLiteral(".other-copy");
    QCOMPARE(fileContents(kept), keptTable);
    QVERIFY(standardError.seek(0));
    QCOMPARE(afterFirstClose, 0);
    QCOMPARE(QString::fromLocal8Bit(standardError.readAll()),
             QStringLiteral("portlampen: werte.dat changed on disk since this copy last read or "
                            "wrote it; that version is kept as %1, and werte.dat now holds this "
                            "copy's table\n")
                 .arg(kept));
    QCOMPARE(fixture.boxes.texts().count(SaveFailed), 0);
}

void TestStartAndClose::handEditSurvivesACloseWithoutEdits_data()
{
    QTest::addColumn<QByteArray>("atStart");
    QTest::addColumn<QByteArray>("handEdit"); // empty: the file is taken away by hand
    QTest::addColumn<QTestEventList>("typed");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<QByteArray>("afterClose");
    QTest::addColumn<bool>("keptBeside");

    const QByteArray file("5\r\n4\r\n\r\n\r\n");
    const QByteArray edit("5\n34\n6\n1\n");
    QTestEventList nothing;
    QTestEventList digit;
    digit.addKeyClick('7');
    QTestEventList putBack;
    putBack.addKeyClick('6');
    putBack.addKeyClick(Qt::Key_Backspace);
    putBack.addKeyClick('5');
    QTest::newRow("nothing typed") << file << edit << nothing << false << edit << false;
    QTest::newRow("a digit typed and put back")
        << file << edit << putBack << false << edit << false;
    QTest::newRow("no file at the start, nothing typed")
        << QByteArray() << edit << nothing << false << edit << false;
    QTest::newRow("a digit typed")
        << file << edit << digit << false << QByteArray("7\r\n4\r\n\r\n\r\n") << true;
    QTest::newRow("a row added") << file << edit << nothing << true << file + "\r\n\r\n" << true;
    QTest::newRow("the file taken away, nothing typed")
        << file << QByteArray() << nothing << false << file << false;
}

// werte.dat edited by hand while the program runs: a close that changed nothing in its table
// leaves the edit alone; a close that did keeps the edit beside the file it writes.
void TestStartAndClose::handEditSurvivesACloseWithoutEdits()
{
    QFETCH(QByteArray, atStart);
    QFETCH(QByteArray, handEdit);
    QFETCH(QTestEventList, typed);
    QFETCH(bool, plus);
    QFETCH(QByteArray, afterClose);
    QFETCH(bool, keptBeside);

    WindowFixture fixture;
    const QString file = fixture.tableFile();
    if (!atStart.isEmpty())
        QVERIFY(writeFile(file, atStart));
    TForm1 &form = fixture.show();
    typed.simulate(controls(form).sg);
    if (plus)
        QTest::mouseClick(controls(form).Button2, Qt::LeftButton);
    if (handEdit.isEmpty())
        QVERIFY(QFile::remove(file));
    else
        QVERIFY(writeFile(file, handEdit));
    fixture.boxes.seen.clear();

    QTemporaryFile standardError;
    QVERIFY(standardError.open());
    const int savedError = ::dup(STDERR_FILENO);
    ::dup2(standardError.handle(), STDERR_FILENO);
    form.close();
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);

    QVERIFY(!form.isVisible());
    QCOMPARE(fixture.boxes.texts(), QStringList());
    QCOMPARE(fileContents(file), afterClose);
    const QString kept = file + QStringLiteral(".other-copy");
    QCOMPARE(QFileInfo::exists(kept), keptBeside);
    QVERIFY(standardError.seek(0));
    const QString said = QString::fromLocal8Bit(standardError.readAll());
    if (keptBeside) {
        QCOMPARE(fileContents(kept), handEdit);
        QCOMPARE(said, QStringLiteral("portlampen: werte.dat changed on disk since this copy last "
                                      "read or wrote it; that version is kept as %1, and "
                                      "werte.dat now holds this copy's table\n")
                           .arg(kept));
    } else if (!handEdit.isEmpty()) {
        QCOMPARE(said, "portlampen: werte.dat changed on disk since this copy last read or wrote "
                       "it, and this copy's table has not changed since; werte.dat is left as it "
                       "is\n");
    } else {
        QCOMPARE(said, QString());
    }
}

void TestStartAndClose::terminationSignalClosesAndWrites()
{
    WindowFixture fixture;
    TForm1 &form = fixture.run({.history = true});
    form.lampTable().setDataRows({{"8", "1"}});
    QTRY_VERIFY(verlaufWindow() && verlaufWindow()->isVisible());

    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        QFile::remove(fixture.tableFile());
        form.show();
        std::raise(signal);
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(fileContents(fixture.tableFile()), QByteArray("8\r\n1\r\n"));
    }

    // "Verlauf" still open does not keep the program running: its event loop ends.
    form.show();
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form.isVisible());
}

void TestStartAndClose::signalDuringStartEndsAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("box");

    QTest::newRow("start-up notice") << "file" << 1;
    // What is not a regular file is not read, and above all not waited on.
    QTest::newRow("load failure, werte.dat is a FIFO") << "FIFO" << 2;
    QTest::newRow("load failure, werte.dat is a link to /dev/zero") << "/dev/zero" << 2;
}

void TestStartAndClose::signalDuringStartEndsAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(int, box);
    WindowFixture fixture;
    const QByteArray file = QFile::encodeName(fixture.tableFile());
    if (kind == "FIFO")
        QCOMPARE(::mkfifo(file.constData(), 0644), 0);
    else if (kind.startsWith(u'/'))
        QVERIFY(QFile::link(kind, fixture.tableFile()));
    else
        QVERIFY(writeFile(fixture.tableFile(), "5\r\n4\r\n"));
    struct stat before = {};
    QCOMPARE(::lstat(file.constData(), &before), 0);
    // The child is the program waiting in a start-up box, which nobody answers.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::alarm(20); // a child that the signal did not end dies of this instead
        TerminationSignals terminationSignals;
        endOnSignal(terminationSignals);
        fixture.boxes.close = [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Enter); };
        fixture.boxes.whileOpen = [&fixture, box] {
            if (fixture.boxes.seen.size() == box) {
                if (fixture.boxes.seen.last().text != (box == 1 ? Notice : LoadFailed))
                    std::_Exit(4);
                fixture.boxes.close = [](QMessageBox *) {};
                std::raise(SIGTERM);
            }
        };
        fixture.start();
        std::_Exit(3);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "ended by a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
    struct stat after = {};
    QCOMPARE(::lstat(file.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    if (kind == "file")
        QCOMPARE(fileContents(fixture.tableFile()), QByteArray("5\r\n4\r\n"));
}

void TestStartAndClose::signalWhileTheWriteFailureIsShownEnds_data()
{
    QTest::addColumn<QString>("closedBy");
    QTest::addColumn<int>("signal");

    for (const auto &[name, signal] :
         {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGHUP", SIGHUP}, std::pair{"SIGINT", SIGINT}})
        QTest::addRow("closed by its close box, then %s", name) << "close box" << signal;
    QTest::newRow("closed by the program, then SIGTERM") << "close" << SIGTERM;
    QTest::newRow("closed by SIGTERM, then SIGTERM") << "signal" << SIGTERM;
    QTest::newRow("the session ending, then SIGTERM") << "session" << SIGTERM;
}

// The save has failed and the box that says so waits for an OK that may never come, as at a
// logout: a signal ends the program, and standard error says what was lost.
void TestStartAndClose::signalWhileTheWriteFailureIsShownEnds()
{
    QFETCH(QString, closedBy);
    QFETCH(int, signal);
    WindowFixture fixture;
    QVERIFY(writeFile(fixture.tableFile(), "3\r\n"));
    QVERIFY(QFile::setPermissions(fixture.tableFile(), QFile::ReadOwner));
    QTemporaryFile standardError;
    QVERIFY(standardError.open());
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::alarm(20); // a child that the signal did not end dies of this instead
        ::dup2(standardError.handle(), STDERR_FILENO);
        TerminationSignals terminationSignals;
        TForm1 &form = fixture.show();
        form.lampTable().setCell(0, 1, "9");
        closeOnSignal(terminationSignals, form);
        fixture.boxes.seen.clear();
        fixture.boxes.close = [](QMessageBox *) {}; // nobody there to press OK
        fixture.boxes.whileOpen = [&fixture, signal] {
            if (fixture.boxes.texts() != QStringList{SaveFailed})
                std::_Exit(4);
            std::raise(signal);
        };
        // As in the program, the close comes while its event loop runs, and the end of that
        // loop ends the program.
        QTimer::singleShot(0, &form, [&form, closedBy] {
            if (closedBy == "close box") {
                form.windowHandle()->close(); // the way the window system asks
            } else if (closedBy == "close") {
                form.close();
            } else if (closedBy == "signal") {
                std::raise(SIGTERM);
            } else {
                bool canClose = true;
                form.FormCloseQuery(&form, canClose);
            }
        });
        std::_Exit(QApplication::exec() == 0 ? 0 : 3);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "ended by a signal");
    // Nothing was saved: a script or a session manager must not read it as a success.
    QCOMPARE(WEXITSTATUS(status), 1);
    QStringList lines;
    QVERIFY(standardError.seek(0)); // the child wrote through the same file offset
    for (const QByteArray &line : standardError.readAll().split('\n')) {
        if (line.startsWith("portlampen: "))
            lines.append(QString::fromLocal8Bit(line));
    }
    // The failed save says where the table is kept, the end that it was not written.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().startsWith("portlampen: cannot write werte.dat in ") &&
                 lines.first().contains("; this copy's table is kept as " + fixture.dataFolder()),
             qPrintable(lines.first()));
    QVERIFY2(lines.last().contains("table was not written"), qPrintable(lines.last()));
    QCOMPARE(fileContents(fixture.tableFile()), QByteArray("3\r\n"));
}

// An error that escaped a handler waits in its box; a signal still saves and ends the program.
void TestStartAndClose::signalWhileAnErrorIsShownSavesAndEnds()
{
    QTemporaryDir folder;
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::alarm(20); // a child that the signal did not end dies of this instead
        // All of it made in the child: a box closer from before the fork may never run here.
        QDir::setCurrent(folder.path());
        TerminationSignals terminationSignals;
        FakePortReader port;
        MessageBoxCloser boxes;
        TForm1 form(port);
        form.show();
        form.lampTable().setDataRows({{"8", "1"}});
        closeOnSignal(terminationSignals, form);
        boxes.close = [](QMessageBox *) {}; // nobody there to press OK
        boxes.whileOpen = [] { std::raise(SIGTERM); };
        QTimer::singleShot(0, [] { showErrorBox(QStringLiteral("Zugriff verweigert")); });
        std::_Exit(QApplication::exec() == 0 ? 0 : 3);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "ended by a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(fileContents(folder.filePath("werte.dat")), QByteArray("8\r\n1\r\n"));
}

QTEST_MAIN(TestStartAndClose)
#include "tst_main_window_start_and_close.moc"
