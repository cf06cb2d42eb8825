#include "table/lamp_table.h"
#include "table/table_file_keeper.h"
#include "tests/support/file_contents.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestTableFileKeeper : public QObject
{
    Q_OBJECT

private slots:
    void saveAfterLoad_data();
    void saveAfterLoad();
};

void TestTableFileKeeper::saveAfterLoad_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("missing, edited")
        << "missing" << true << false << true << QByteArray("9\r\n1\r\n");
    // A load adds one empty row to type into, and the save writes it.
    QTest::newRow("read, unchanged")
        << "file" << false << true << true << QByteArray("5\r\n4\r\n\r\n\r\n");
    QTest::newRow("read, edited") << "file" << true << true << true << QByteArray("9\r\n1\r\n");
    // What is not a regular file cannot be read, and is never written over.
    QTest::newRow("FIFO, unchanged") << "FIFO" << false << false << true << QByteArray();
    QTest::newRow("FIFO, edited") << "FIFO" << true << false << false << QByteArray();
}

void TestTableFileKeeper::saveAfterLoad()
{
    QFETCH(const QString, before);
    QFETCH(const bool, edited);
    QFETCH(const bool, loaded);
    QFETCH(const bool, saved);
    QFETCH(const QByteArray, after);

    QTemporaryDir folder;
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    // A table that is not written is kept in the data folder: the test's own.
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath("data")));
    const auto back = qScopeGuard([&] {
        QDir::setCurrent(previousFolder);
        if (previousDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", previousDataHome);
    });
    if (before == "file")
        QVERIFY(writeFile("werte.dat", "5\r\n4\r\n"));
    else if (before == "FIFO")
        QCOMPARE(::mkfifo("werte.dat", 0644), 0);

    TableFileKeeper keeper;
    LampTable table;
    QCOMPARE(keeper.load(table), loaded);
    if (edited)
        table.setDataRows({{"9", "1"}});
    const TableSave save = keeper.save(table);
    QCOMPARE(save.written, saved);
    QCOMPARE(QFileInfo::exists(QString::fromStdString(save.keptAside.path)), !saved);
    if (!saved)
        QCOMPARE(fileContents(QString::fromStdString(save.keptAside.path)), "9\r\n1\r\n");
    struct stat entry = {};
    QCOMPARE(::lstat("werte.dat", &entry), 0);
    QCOMPARE(S_ISFIFO(entry.st_mode), before == "FIFO");
    if (before != "FIFO")
        QCOMPARE(fileContents("werte.dat"), after);
}

QTEST_GUILESS_MAIN(TestTableFileKeeper)
#include "tst_table_file_keeper.moc"
