#include "platform/file/file_rewrite.h"
#include "table/lamp_table.h"
#include "table/table_file.h"
#include "tests/support/file_contents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using Cells = QList<QByteArray>;
using Mode = QFileDevice::Permissions;

namespace {

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Byte strings may hold NUL, so their length comes from the literal.
template <qsizetype N> QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

Mode modeOf(const QString &path)
{
    const Mode mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo(path).permissions() & mode;
}

// Value and lamp cell of every data row, in order.
Cells cellsOf(const LampTable &table)
{
    Cells cells;
    for (const LampRow &row : table.dataRows()) {
        cells << QByteArray::fromStdString(row.value);
        cells << QByteArray::fromStdString(row.lamps);
    }
    return cells;
}

void fill(LampTable &table, const Cells &cells)
{
    std::vector<LampRow> rows;
    for (qsizetype i = 0; i + 1 < cells.size(); i += 2)
        rows.push_back({cells[i].toStdString(), cells[i + 1].toStdString()});
    table.setDataRows(std::move(rows));
}

Cells emptyCells(int dataRows)
{
    return Cells(2 * dataRows);
}

const QByteArray savedExample("120\r\n13\r\n0\r\n\r\n\r\n\r\n");

// The bytes under a name given as bytes, unlike fileContents, whose QString path is text.
QByteArray rawContents(const char *name)
{
    std::string bytes;
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, size_t(got));
    ::close(fd);
    return QByteArray::fromStdString(bytes);
}

const passwd &nobody()
{
    static const passwd *user = ::getpwnam("nobody");
    return *user;
}

// Saves as the user nobody, in a child that drops root's rights as a plain user never had them.
bool saveAsNobody(const LampTable &table)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool saved = ::setgroups(0, nullptr) == 0 && ::setgid(nobody().pw_gid) == 0 &&
                           ::setuid(nobody().pw_uid) == 0 && saveTableFile(TableFileName, table);
        std::_Exit(saved ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Puts something that is not a regular file under the table file's name: a FIFO, a socket, or
// a symbolic link to a device; false if the system refuses.
bool makeNonRegular(const QString &kind)
{
    if (kind == "FIFO")
        return ::mkfifo(TableFileName, 0644) == 0;
    if (kind == "socket") {
        // A socket file stays in the folder after the socket is closed.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, TableFileName);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address),
                                             sizeof address) == 0;
        ::close(fd);
        return bound;
    }
    return QFile::link(kind, TableFileName);
}

} // namespace

class TestTableFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void load_data();
    void load();
    void save_data();
    void save();
    void roundTrip_data();
    void roundTrip();
    void byteOrderMarkIsWrittenBack_data();
    void byteOrderMarkIsWrittenBack();
    void loadFailure_data();
    void loadFailure();
    void loadReadsNoMoreThanTheSizeSays();
    void saveRefusesReadOnlyFile_data();
    void saveRefusesReadOnlyFile();
    void saveOntoDirectoryFails();
    void saveLeavesNonRegularFileAlone_data();
    void saveLeavesNonRegularFileAlone();
    void saveFailingMidwayKeepsOldFile_data();
    void saveFailingMidwayKeepsOldFile();
    void crashDuringInPlaceSaveLeavesOldTableBeside();
    void loadAndSaveInFolderOfRawBytes_data();
    void loadAndSaveInFolderOfRawBytes();
    void saveKeepsTheFilesIdentity_data();
    void saveKeepsTheFilesIdentity();
    void saveWritesSymlinkTarget();
    void saveKeepsPermissions_data();
    void saveKeepsPermissions();
    void saveInFolderWithoutWriteAccess();
    void saveLargeTable_data();
    void saveLargeTable();

private:
    std::optional<QTemporaryDir> dir_;
    QString previousDir_;
};

// Each test runs in a fresh folder that is also the working directory, as the program does.
void TestTableFile::init()
{
    dir_.emplace();
    QVERIFY(dir_->isValid());
    previousDir_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_->path()));
}

void TestTableFile::cleanup()
{
    QDir::setCurrent(previousDir_);
    dir_.reset();
}

void TestTableFile::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Cells>("cells");

    const QByteArray longLine(100000, 'x');
    QTest::newRow("CR LF") << savedExample << Cells{"120", "13", "0", "", "", ""};
    QTest::newRow("bare LF") << QByteArray("120\n13\n0\n\n") << Cells{"120", "13", "0", "", "", ""};
    // Old Mac files end lines with a lone CR; CR LF stays one line end.
    QTest::newRow("lone CR") << QByteArray("120\r13\r0\r\r") << Cells{"120", "13", "0", "", "", ""};
    QTest::newRow("lone CR beside CR LF and LF")
        << QByteArray("1\r2\r\n\r3\n4\r\r\n") << Cells{"1", "2", "", "3", "4", "", "", ""};
    QTest::newRow("no final line end") << QByteArray("120\r\n13") << Cells{"120", "13", "", ""};
    QTest::newRow("lamp cell without line end")
        << QByteArray("1\r\n2\r\n3\r\n4") << Cells{"1", "2", "3", "4", "", ""};
    QTest::newRow("odd line count")
        << QByteArray("1\r\n2\r\n3\r\n") << Cells{"1", "2", "3", "", "", ""};
    // Windows Notepad starts a file with the byte-order mark: the first value is what follows.
    QTest::newRow("byte-order mark, Notepad's CR LF") << QByteArray("\xEF\xBB\xBF"
                                                                    "5\r\n6\r\n")
                                                      << Cells{"5", "6", "", ""};
    QTest::newRow("byte-order mark, bare LF") << QByteArray("\xEF\xBB\xBF"
                                                            "5\n6\n")
                                              << Cells{"5", "6", "", ""};
    QTest::newRow("byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << emptyCells(1);
    QTest::newRow("byte-order mark twice: the second is a cell's")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                      "5\r\n")
        << Cells{"\xEF\xBB\xBF"
                 "5",
                 "", "", ""};
    QTest::newRow("byte-order mark after the first line is a cell's")
        << QByteArray("5\r\n\xEF\xBB\xBF"
                      "6\r\n")
        << Cells{"5",
                 "\xEF\xBB\xBF"
                 "6",
                 "", ""};
    QTest::newRow("long line") << longLine + "\r\n7\r\n" << Cells{longLine, "7", "", ""};
    QTest::newRow("empty records in the middle")
        << QByteArray("1\r\n2\r\n\r\n\r\n\r\n9\r\n3\r\n4\r\n")
        << Cells{"1", "2", "", "", "", "9", "3", "4", "", ""};
    QTest::newRow("several empty records at the end")
        << QByteArray("1\r\n2\r\n\r\n\r\n\r\n\r\n\r\n") << Cells{"1", "2", "", ""};
    QTest::newRow("empty file") << QByteArray() << emptyCells(1);
    QTest::newRow("99 empty rows") << QByteArray("\r\n").repeated(198) << emptyCells(1);
    QTest::newRow("0x1A, NUL and high bytes") << raw("1\x1A"
                                                     "2\r\n\x1A\r\n\x00\xFF\r\n\x80\r\n")
                                              << Cells{"1\x1A"
                                                       "2",
                                                       "\x1A",
                                                       raw("\x00\xFF"),
                                                       "\x80",
                                                       "",
                                                       ""};
}

void TestTableFile::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Cells, cells);
    QVERIFY(writeFile(TableFileName, bytes));

    LampTable table;
    table.setCell(LampTable::ValueColumn, 1, "old");
    QVERIFY(loadTableFile(TableFileName, table));

    QCOMPARE(table.gridRowCount(), cells.size() / 2 + 1);
    QCOMPARE(cellsOf(table), cells);
}

void TestTableFile::save_data()
{
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<bool>("replacesFile");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("example") << Cells{"120", "13", "0", "", "", ""} << false << savedExample;
    QTest::newRow("replacing a longer file")
        << Cells{"120", "13", "0", "", "", ""} << true << savedExample;
    QTest::newRow("one empty row") << emptyCells(1) << true << QByteArray("\r\n\r\n");
    QTest::newRow("99 empty rows") << emptyCells(99) << false << QByteArray("\r\n").repeated(198);
    QTest::newRow("bytes unchanged")
        << Cells{"\xEF\xBB\xBF\x1A", raw("\x00\xFF"), "", "\x80"} << false
        << raw("\xEF\xBB\xBF\x1A\r\n\x00\xFF\r\n\r\n\x80\r\n");
}

void TestTableFile::save()
{
    QFETCH(Cells, cells);
    QFETCH(bool, replacesFile);
    QFETCH(QByteArray, bytes);
    if (replacesFile)
        QVERIFY(writeFile(TableFileName, QByteArray(1000, 'o')));

    LampTable table;
    fill(table, cells);
    QVERIFY(saveTableFile(TableFileName, table));

    QCOMPARE(fileContents(TableFileName), bytes);
}

void TestTableFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("as saved") << savedExample << savedExample;
    QTest::newRow("as saved, empty rows inside")
        << QByteArray("\r\n\r\n1\r\n\r\n\r\n2\r\n\r\n\r\n")
        << QByteArray("\r\n\r\n1\r\n\r\n\r\n2\r\n\r\n\r\n");
    QTest::newRow("lone CR") << QByteArray("120\r13\r0\r\r")
                             << QByteArray("120\r\n13\r\n0\r\n\r\n\r\n\r\n");
    QTest::newRow("bare LF, no final empty row")
        << QByteArray("120\n13\n0") << QByteArray("120\r\n13\r\n0\r\n\r\n\r\n\r\n");
    QTest::newRow("99 empty rows") << QByteArray("\r\n").repeated(198) << QByteArray("\r\n\r\n");
}

// A second load and save must not drift: same rows, same bytes.
void TestTableFile::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    QVERIFY(writeFile(TableFileName, bytes));

    LampTable table;
    QVERIFY(loadTableFile(TableFileName, table));
    QVERIFY(saveTableFile(TableFileName, table));
    QCOMPARE(fileContents(TableFileName), saved);

    const Cells first = cellsOf(table);
    QVERIFY(loadTableFile(TableFileName, table));
    QCOMPARE(cellsOf(table), first);
    QVERIFY(saveTableFile(TableFileName, table));
    QCOMPARE(fileContents(TableFileName), saved);
}

void TestTableFile::byteOrderMarkIsWrittenBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("saved");

    const QByteArray mark("\xEF\xBB\xBF");
    QTest::newRow("as saved") << mark + savedExample << mark + savedExample;
    QTest::newRow("Notepad's file, no final empty row") << mark + "120\r\n13\r\n0\r\n"
                                                        << mark + savedExample;
    QTest::newRow("bare LF") << mark + "120\n13\n0\n\n" << mark + savedExample;
    QTest::newRow("the mark alone") << mark << mark + "\r\n\r\n";
    QTest::newRow("no mark") << savedExample << savedExample;
}

// A file is saved with the mark it was read with, and from then on stays byte for byte.
void TestTableFile::byteOrderMarkIsWrittenBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, saved);
    QVERIFY(writeFile(TableFileName, bytes));

    LampTable table;
    TableFileVersion version;
    QVERIFY(loadTableFile(TableFileName, table, &version));
    QVERIFY(saveTableFile(TableFileName, table, &version));
    QCOMPARE(fileContents(TableFileName), saved);

    LampTable again;
    TableFileVersion reread;
    QVERIFY(loadTableFile(TableFileName, again, &reread));
    QCOMPARE(cellsOf(again), cellsOf(table));
    QCOMPARE(reread.digest, version.digest);
    QVERIFY(saveTableFile(TableFileName, again, &reread));
    QCOMPARE(fileContents(TableFileName), saved);
}

void TestTableFile::loadFailure_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing") << "missing";
    QTest::newRow("directory") << "directory";
    QTest::newRow("unreadable") << "unreadable";
    // The table file is a regular file: anything else is not read, and a FIFO is not even
    // waited on for a writer.
    QTest::newRow("FIFO") << "FIFO";
    QTest::newRow("socket") << "socket";
    QTest::newRow("link to /dev/zero, which never ends") << "/dev/zero";
    QTest::newRow("link to /dev/null") << "/dev/null";
}

void TestTableFile::loadFailure()
{
    QFETCH(QString, kind);
    if (kind == "directory") {
        QVERIFY(QDir().mkdir(TableFileName));
    } else if (kind == "unreadable") {
        if (runningAsRoot())
            QSKIP("root reads a file without read permission");
        QVERIFY(writeFile(TableFileName, savedExample));
        QVERIFY(QFile::setPermissions(TableFileName, {}));
    } else if (kind != "missing") {
        QVERIFY(makeNonRegular(kind));
    }

    LampTable table;
    QVERIFY(!loadTableFile(TableFileName, table));

    QCOMPARE(table.gridRowCount(), LampTable::DesignedGridRowCount);
    QCOMPARE(cellsOf(table), emptyCells(LampTable::DesignedGridRowCount - 1));
}

// A file whose size says less than it holds (a file of /proc says 0) gives only what its size
// says: the load stops there even if the file goes on without end.
void TestTableFile::loadReadsNoMoreThanTheSizeSays()
{
    QVERIFY(QFile::link("/proc/self/status", TableFileName));
    QVERIFY(!rawContents(TableFileName).isEmpty());

    LampTable table;
    QVERIFY(loadTableFile(TableFileName, table));
    QCOMPARE(cellsOf(table), emptyCells(1));
}

void TestTableFile::saveRefusesReadOnlyFile_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("throughLink");

    const Mode readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QTest::newRow("0444") << readable << false;
    QTest::newRow("0400") << Mode(QFileDevice::ReadOwner) << false;
    QTest::newRow("0000") << Mode() << false;
    QTest::newRow("0444 behind a symbolic link") << readable << true;
}

// Root may write anything, so the missing write bits are what marks the file as kept.
void TestTableFile::saveRefusesReadOnlyFile()
{
    QFETCH(Mode, mode);
    QFETCH(bool, throughLink);
    const QString target = throughLink ? QStringLiteral("kept.dat") : TableFileName;
    QVERIFY(writeFile(target, savedExample));
    QVERIFY(QFile::setPermissions(target, mode));
    if (throughLink)
        QVERIFY(QFile::link(target, TableFileName));

    LampTable table;
    fill(table, Cells{"1", "2"});
    QVERIFY(!saveTableFile(TableFileName, table));

    QCOMPARE(modeOf(target), mode);
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
    QCOMPARE(fileContents(target), savedExample);
    QCOMPARE(QFileInfo(TableFileName).isSymLink(), throughLink);
}

void TestTableFile::saveOntoDirectoryFails()
{
    QVERIFY(QDir().mkdir(TableFileName));

    LampTable table;
    QVERIFY(!saveTableFile(TableFileName, table));

    QVERIFY(QFileInfo(TableFileName).isDir());
    QVERIFY(QDir(TableFileName).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestTableFile::saveLeavesNonRegularFileAlone_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("FIFO") << "FIFO";
    QTest::newRow("FIFO with a reader") << "FIFO with a reader";
    QTest::newRow("socket") << "socket";
    QTest::newRow("link to /dev/null") << "/dev/null";
}

void TestTableFile::saveLeavesNonRegularFileAlone()
{
    QFETCH(QString, kind);
    const bool reader = kind == "FIFO with a reader";
    QVERIFY(makeNonRegular(reader ? QStringLiteral("FIFO") : kind));
    struct stat before = {};
    QCOMPARE(::lstat(TableFileName, &before), 0);
    // A reader lets a FIFO be opened for writing without waiting.
    const int readEnd = reader ? ::open(TableFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;

    LampTable table;
    fill(table, Cells{"1", "2"});
    QVERIFY(!saveTableFile(TableFileName, table));

    struct stat after = {};
    QCOMPARE(::lstat(TableFileName, &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    if (reader) {
        char byte;
        QCOMPARE(::read(readEnd, &byte, 1), ssize_t(0)); // nothing written, no writer open
        ::close(readEnd);
    }
    QCOMPARE(
        QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        QStringList{TableFileName});
}

void TestTableFile::saveFailingMidwayKeepsOldFile_data()
{
    QTest::addColumn<bool>("hardLink");

    QTest::newRow("file replaced") << false;
    QTest::newRow("file with a second link, rewritten in place") << true;
}

// A file size limit makes the write stop midway; the old file must not notice.
void TestTableFile::saveFailingMidwayKeepsOldFile()
{
    QFETCH(bool, hardLink);
    QVERIFY(writeFile(TableFileName, savedExample));
    if (hardLink)
        QCOMPARE(::link(TableFileName, "link.dat"), 0);
    LampTable table;
    fill(table, Cells(2000, QByteArray(100, '7')));

    rlimit previous{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = saveTableFile(TableFileName, table);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!saved);
    QCOMPARE(fileContents(TableFileName), savedExample);
    QStringList names{TableFileName};
    if (hardLink) {
        names.prepend("link.dat");
        QCOMPARE(fileContents("link.dat"), savedExample);
    }
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), names);
}

// A file with a second link is rewritten in place; a process that dies part-way through must
// leave the old table on disk, and only then.
void TestTableFile::crashDuringInPlaceSaveLeavesOldTableBeside()
{
    QVERIFY(writeFile(TableFileName, savedExample));
    QCOMPARE(::link(TableFileName, "link.dat"), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        rewriteFile(TableFileName, [](const ByteSink &sink) {
            sink("9999999", 7);
            std::_Exit(0);
            return true;
        });
        std::_Exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    QCOMPARE(fileContents(TableFileName), QByteArray("9999999\r\n0\r\n\r\n\r\n\r\n"));
    const QStringList copies = QDir().entryList({QStringLiteral("werte.dat.*")}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(fileContents(copies.first()), savedExample);

    // A save that ends takes its copy away.
    LampTable table;
    fill(table, Cells{"7", "1"});
    QFile::remove(copies.first());
    QVERIFY(saveTableFile(TableFileName, table));
    QCOMPARE(fileContents("link.dat"), QByteArray("7\r\n1\r\n"));
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"link.dat", TableFileName}));
}

void TestTableFile::loadAndSaveInFolderOfRawBytes_data()
{
    QTest::addColumn<QByteArray>("folder");

    // As folders copied from Windows or a FAT stick are named: no valid UTF-8.
    QTest::newRow("Latin-1 name") << QByteArray("lat\xe4in1");
    QTest::newRow("parent folder of raw bytes") << QByteArray("\xff\xfe/inner");
}

// The name is never turned into text and back, so any bytes in folder names work.
void TestTableFile::loadAndSaveInFolderOfRawBytes()
{
    QFETCH(QByteArray, folder);
    const QByteArray parent = folder.split('/').front();
    QCOMPARE(::mkdir(parent.constData(), 0700), 0);
    if (parent != folder)
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    QCOMPARE(::chdir(folder.constData()), 0);
    QVERIFY(writeFile(TableFileName, "5\r\n4\r\n"));

    LampTable table;
    const bool loaded = loadTableFile(TableFileName, table);
    table.setCell(LampTable::ValueColumn, 1, "7");
    const bool saved = saveTableFile(TableFileName, table);
    const QByteArray bytes = rawContents(TableFileName);
    // QTemporaryDir cannot remove what it cannot name.
    ::unlink(TableFileName);
    QCOMPARE(::chdir(QFile::encodeName(dir_->path()).constData()), 0);
    if (parent != folder)
        ::rmdir(folder.constData());
    ::rmdir(parent.constData());

    QVERIFY(loaded);
    QVERIFY(saved);
    QCOMPARE(bytes, QByteArray("7\r\n4\r\n\r\n\r\n"));
}

void TestTableFile::saveKeepsTheFilesIdentity_data()
{
    QTest::addColumn<bool>("fileOfNobody");
    QTest::addColumn<bool>("savedByNobody");
    QTest::addColumn<bool>("stickyFolder");
    QTest::addColumn<bool>("hardLink");

    QTest::newRow("file with a second link") << false << false << false << true;
    QTest::newRow("another user's file, saved by root") << true << false << false << false;
    QTest::newRow("another user's file with a second link, saved by root")
        << true << false << false << true;
    QTest::newRow("root's file in a sticky folder, saved by another user")
        << false << true << true << false;
}

// A save keeps owner, group, mode and every link, as emptying the file and writing it would.
void TestTableFile::saveKeepsTheFilesIdentity()
{
    QFETCH(bool, fileOfNobody);
    QFETCH(bool, savedByNobody);
    QFETCH(bool, stickyFolder);
    QFETCH(bool, hardLink);
    if ((fileOfNobody || savedByNobody) && !runningAsRoot())
        QSKIP("needs root to set up files of two users");
    // Folders of two users: everyone may pass, and in a sticky one everyone may write.
    QCOMPARE(::chmod(".", stickyFolder ? 01777 : 0755), 0);
    QVERIFY(writeFile(TableFileName, savedExample));
    QCOMPARE(::chmod(TableFileName, stickyFolder ? 0666 : 0664), 0);
    if (fileOfNobody)
        QCOMPARE(::chown(TableFileName, nobody().pw_uid, nobody().pw_gid), 0);
    if (hardLink)
        QCOMPARE(::link(TableFileName, "link.dat"), 0);
    struct stat before = {};
    QCOMPARE(::stat(TableFileName, &before), 0);

    LampTable table;
    fill(table, Cells{"7", "12"});
    QVERIFY(savedByNobody ? saveAsNobody(table) : saveTableFile(TableFileName, table));

    const QByteArray expected("7\r\n12\r\n");
    QCOMPARE(fileContents(TableFileName), expected);
    struct stat after = {};
    QCOMPARE(::stat(TableFileName, &after), 0);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_nlink, before.st_nlink);
    QStringList names{TableFileName};
    if (hardLink) {
        QCOMPARE(fileContents("link.dat"), expected);
        names.prepend("link.dat");
    }
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), names);
}

void TestTableFile::saveWritesSymlinkTarget()
{
    QVERIFY(QDir().mkdir("data"));
    const QString target = QStringLiteral("data/lamps.dat");
    QVERIFY(writeFile(target, "old\r\n"));
    const Mode mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QVERIFY(QFile::setPermissions(target, mode));
    QVERIFY(QFile::link(target, TableFileName));

    LampTable table;
    fill(table, Cells{"120", "13", "0", "", "", ""});
    QVERIFY(saveTableFile(TableFileName, table));

    QVERIFY(QFileInfo(TableFileName).isSymLink());
    QCOMPARE(QFileInfo(TableFileName).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    QCOMPARE(fileContents(target), savedExample);
    QCOMPARE(modeOf(target), mode);
}

void TestTableFile::saveKeepsPermissions_data()
{
    QTest::addColumn<Mode>("mode");

    QTest::newRow("0640") << (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup);
    QTest::newRow("0600") << (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QTest::newRow("0666") << (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                              QFileDevice::ReadOther | QFileDevice::WriteOther);
    // Owner bits the saving user does not need must not appear.
    QTest::newRow("0060") << (QFileDevice::ReadGroup | QFileDevice::WriteGroup);
}

void TestTableFile::saveKeepsPermissions()
{
    QFETCH(Mode, mode);
    if (!runningAsRoot() && !(mode & QFileDevice::WriteOwner))
        QSKIP("only root writes a file without owner write permission");
    QVERIFY(writeFile(TableFileName, "old\r\n"));
    QVERIFY(QFile::setPermissions(TableFileName, mode));

    LampTable table;
    fill(table, Cells{"120", "13", "0", "", "", ""});
    QVERIFY(saveTableFile(TableFileName, table));

    QCOMPARE(modeOf(TableFileName), mode);
    QVERIFY(QFile::setPermissions(TableFileName, QFileDevice::ReadOwner));
    QCOMPARE(fileContents(TableFileName), savedExample);
}

// Without room for a new file beside it, a writable file is rewritten in place.
void TestTableFile::saveInFolderWithoutWriteAccess()
{
    if (runningAsRoot())
        QSKIP("root writes into any folder");
    QVERIFY(writeFile(TableFileName, QByteArray(1000, 'o')));
    const QString folder = QDir::currentPath();
    const Mode folderMode = modeOf(folder);
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    LampTable table;
    fill(table, Cells{"120", "13", "0", "", "", ""});
    const bool saved = saveTableFile(TableFileName, table);
    QFile::setPermissions(folder, folderMode);

    QVERIFY(saved);
    QCOMPARE(fileContents(TableFileName), savedExample);
}

void TestTableFile::saveLargeTable_data()
{
    QTest::addColumn<Cells>("cells");

    Cells everyLength;
    for (int n = 0; n < 2 * 41; ++n)
        everyLength << QByteArray(n % 41, char('a' + n % 26));
    Cells manyRows;
    for (int n = 0; n < 400000; ++n)
        manyRows << QByteArray::number(n % 301) << QByteArray(n % 6, char('1' + n % 5));
    QTest::newRow("cells of every length up to 40") << everyLength;
    QTest::newRow("a cell longer than one write")
        << Cells{"1", "2", QByteArray(3 << 20, '5'), "3", "4", ""};
    QTest::newRow("rows over several writes") << manyRows;
}

// Large tables are written in pieces; no piece may lose or repeat a byte at its ends.
void TestTableFile::saveLargeTable()
{
    QFETCH(Cells, cells);
    LampTable table;
    fill(table, cells);
    QVERIFY(saveTableFile(TableFileName, table));

    QByteArray expected;
    for (const QByteArray &cell : cells)
        expected += cell + "\r\n";
    QVERIFY(fileContents(TableFileName) == expected);
    LampTable loaded;
    QVERIFY(loadTableFile(TableFileName, loaded));
    QVERIFY(cellsOf(loaded) == cells + emptyCells(1));
}

QTEST_GUILESS_MAIN(TestTableFile)
#include "tst_table_file.moc"
