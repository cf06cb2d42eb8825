// Closing on a full disk: the message shows, the old file stays as it was, and the window
// closes anyway. The disk is a tmpfs of a few KiB mounted for the test, which needs root and a
// system that allows the mount; elsewhere the test is skipped.
#include "file_contents.h"
#include "window_fixture.h"

#include <QFile>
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
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        QCOMPARE(old.write(OldTable), OldTable.size());
    }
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

QTEST_MAIN(TestDiskFull)
#include "tst_disk_full.moc"
