// The log or the record to replay is the table file however its name is spelt, and a check
// that finds so leaves the folder as it was.
#include "table/table_file_clash.h"
#include "tests/support/file_contents.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QByteArray Table("120\r\n13\r\n");

} // namespace

class TestTableFileClash : public QObject
{
    Q_OBJECT

private slots:
    void sameFileHoweverSpelt_data();
    void sameFileHoweverSpelt();
};

void TestTableFileClash::sameFileHoweverSpelt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("tableThere");
    QTest::addColumn<bool>("clash");

    // The folder holds the table file (where tableThere), a hard link "hard.dat" to it, a
    // symbolic link "alias.dat" to it, a symbolic link "here" to the folder itself, a copy
    // "copy.dat" of its bytes and a folder "sub" with another werte.dat. %1 is the folder.
    QTest::newRow("its own name") << "werte.dat" << true << true;
    QTest::newRow("./") << "./werte.dat" << true << true;
    QTest::newRow("through another folder") << "sub/../werte.dat" << true << true;
    QTest::newRow("absolute path") << "%1/werte.dat" << true << true;
    QTest::newRow("hard link") << "hard.dat" << true << true;
    QTest::newRow("symbolic link") << "alias.dat" << true << true;
    QTest::newRow("through a linked folder") << "here/werte.dat" << true << true;
    QTest::newRow("the same name in another folder") << "sub/werte.dat" << true << false;
    QTest::newRow("a copy of its bytes") << "copy.dat" << true << false;
    QTest::newRow("a new log") << "neu.csv" << true << false;
    // The log would make the table file, which the next start would load.
    QTest::newRow("no table file yet, its own name") << "werte.dat" << false << true;
    QTest::newRow("no table file yet, ./") << "./werte.dat" << false << true;
    QTest::newRow("no table file yet, through a linked folder")
        << "here/werte.dat" << false << true;
    QTest::newRow("no table file yet, a symbolic link to it") << "alias.dat" << false << true;
    QTest::newRow("no table file yet, a new log") << "neu.csv" << false << false;
}

void TestTableFileClash::sameFileHoweverSpelt()
{
    QFETCH(QString, name);
    QFETCH(bool, tableThere);
    QFETCH(bool, clash);

    QTemporaryDir folder;
    const QDir dir(folder.path());
    QVERIFY(dir.mkdir(QStringLiteral("sub")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("sub/werte.dat")), Table));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("copy.dat")), Table));
    QCOMPARE(::symlink("werte.dat", QFile::encodeName(dir.filePath("alias.dat")).constData()), 0);
    QCOMPARE(::symlink(".", QFile::encodeName(dir.filePath("here")).constData()), 0);
    if (tableThere) {
        QVERIFY(writeFile(dir.filePath(QStringLiteral("werte.dat")), Table));
        QCOMPARE(::link(QFile::encodeName(dir.filePath("werte.dat")).constData(),
                        QFile::encodeName(dir.filePath("hard.dat")).constData()),
                 0);
    }
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    const QStringList before = everythingIn(folder.path());
    if (name.contains(QLatin1String("%1")))
        name = name.arg(folder.path());

    const bool logClash = logIsTableFile(QFile::encodeName(name));
    const QStringList afterLog = everythingIn(folder.path());
    const bool replayClash = replayIsTableFile(QFile::encodeName(name));
    QVERIFY(QDir::setCurrent(working));

    QCOMPARE(logClash, clash);
    // A record to replay must be there already.
    QCOMPARE(replayClash, clash && tableThere);
    if (tableThere)
        QCOMPARE(fileContents(dir.filePath(QStringLiteral("werte.dat"))), Table);
    else
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("werte.dat"))));
    // A log that is no table file may be made, as opening it would make it.
    if (clash || tableThere)
        QCOMPARE(afterLog, before);
}

QTEST_GUILESS_MAIN(TestTableFileClash)
#include "tst_table_file_clash.moc"
