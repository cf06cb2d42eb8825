// A full disk. Closing: the message shows, the old file stays as it was, and the window closes
// anyway. Logging: the log stops with one line on standard error, and polling and the table go
// on without a message. The disk is a tmpfs of a few KiB mounted for the test, which needs root
// and a system that allows the mount; elsewhere the test is skipped.
#include "log/log_line.h"
#include "tests/support/file_contents.h"
#include "tests/support/form_controls.h"
#include "tests/support/window_fixture.h"
#include "window/lamp.h"

#include <QFile>
#include <QLabel>
#include <QStorageInfo>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

namespace {

const QString SaveFailed = QStringLiteral("Fehler beim Schreiben der Datei");
const QByteArray OldTable("3\r\n4\r\n");

} // namespace

class TestDiskFull : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void closeOnAFullDisk_data();
    void closeOnAFullDisk();
    void logOnAFullDisk();

private:
    std::optional<QTemporaryDir> mountPoint_;
    bool mounted_ = false;
};

void TestDiskFull::init()
{
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    mountPoint_.emplace();
    QVERIFY(mountPoint_->isValid());
    const QByteArray path = QFile::encodeName(mountPoint_->path());
    // Four pages, so a table of a few KiB fills it.
    if (::mount("portlampen-test", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=16k,mode=0755") != 0)
        QSKIP(qPrintable(QStringLiteral("mounting a tmpfs is not allowed here: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    mounted_ = true;
}

void TestDiskFull::cleanup()
{
    if (mounted_) {
        const QByteArray path = QFile::encodeName(mountPoint_->path());
        // Lazily, should anything still be open in it, so it never outlives the test.
        if (::umount2(path.constData(), 0) != 0)
            ::umount2(path.constData(), MNT_DETACH);
        mounted_ = false;
    }
    mountPoint_.reset();
}

void TestDiskFull::closeOnAFullDisk_data()
{
    QTest::addColumn<int>("percentOfRoom");

    QTest::newRow("a little more than the room") << 105;
    QTest::newRow("many times the room") << 1000;
}

void TestDiskFull::closeOnAFullDisk()
{
    QFETCH(int, percentOfRoom);
    WindowFixture fixture;
    QVERIFY(QDir::setCurrent(mountPoint_->path()));
    const QString file = QDir(mountPoint_->path()).filePath(QStringLiteral("werte.dat"));
    QVERIFY(writeFile(file, OldTable));
    TForm1 &form = fixture.show();
    QCOMPARE(form.lampTable().cell(LampTable::ValueColumn, 1), "3");

    const qint64 room = QStorageInfo(mountPoint_->path()).bytesAvailable();
    QVERIFY(room > 0);
    const std::size_t rowBytes = 100 + 2 + 2 + 2;
    const std::size_t rows = std::size_t(room * percentOfRoom / 100) / rowBytes + 1;
    std::vector<LampRow> table(rows, {std::string(100, '7'), std::string("12")});
    form.lampTable().setDataRows(std::move(table));
    fixture.boxes.seen.clear();
    form.close();

    QCOMPARE(fixture.boxes.texts(), QStringList{SaveFailed});
    QVERIFY(!form.isVisible());
    QCOMPARE(fileContents(file), OldTable);
    QCOMPARE(
        QDir(mountPoint_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("werte.dat")});
}

void TestDiskFull::logOnAFullDisk()
{
    WindowFixture fixture;
    const QDir disk(mountPoint_->path());
    const QString logName = disk.filePath(QStringLiteral("werte.csv"));
    QVERIFY(fixture.recorder.openLog(QFile::encodeName(logName), true));
    // The rest of the disk goes to another file: the log has what is left of its first page.
    {
        QFile filler(disk.filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray page(4096, 'x');
        while (filler.write(page) == page.size() && filler.flush()) {
        }
    }
    TForm1 &form = fixture.run();
    const std::vector<LampRow> table{{"1", "1"}, {"2", "2"}};
    form.lampTable().setDataRows(table);
    const qsizetype startBoxes = fixture.boxes.seen.size();

    // A new value on every tick, a line each, until the page is full.
    int value = 0;
    while (fixture.diagnostics.str().empty() && value < 1000) {
        fixture.port.values = {std::uint8_t(value % 3), std::uint8_t(value % 3)};
        form.Timer1Timer(controls(form).Timer1);
        ++value;
    }
    const QString stopped = QString::fromStdString(fixture.diagnostics.str());
    QCOMPARE(stopped.count(u'\n'), 1);
    QVERIFY2(stopped.startsWith("portlampen: cannot write to the log file \"" + logName) &&
                 stopped.contains("No space left on device"),
             qPrintable(stopped));

    const qint64 logSize = QFileInfo(logName).size();
    QVERIFY(logSize > qint64(logHeader().size()));
    // The line that did not fit is not left in part.
    QVERIFY(fileContents(logName).endsWith('\n'));
    fixture.port.values = {2, 1};
    form.Timer1Timer(controls(form).Timer1);
    QCOMPARE(controls(form).Label1->text(), "2");
    QVERIFY(controls(form).s1->isLit() && !controls(form).s2->isLit());
    QCOMPARE(QFileInfo(logName).size(), logSize);
    QCOMPARE(QString::fromStdString(fixture.diagnostics.str()), stopped);
    QCOMPARE(fixture.boxes.seen.size(), startBoxes);

    // The table is whole, and its file is written on closing as ever.
    QCOMPARE(form.lampTable().dataRows(), table);
    form.close();
    QCOMPARE(fileContents(fixture.tableFile()), "1\r\n1\r\n2\r\n2\r\n");
    QCOMPARE(fixture.boxes.seen.size(), startBoxes);
}

QTEST_MAIN(TestDiskFull)
#include "tst_main_window_disk_full.moc"
