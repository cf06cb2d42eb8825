// Two programs closing at once in the same folder: each saves its own table over werte.dat at
// the same moment. The file must then hold one of the two tables, never a mix, and a reader
// that opens it meanwhile must see a whole table too. Threads stand in for the programs.
#include "table/lamp_table.h"
#include "table/table_file.h"
#include "tests/support/file_contents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

namespace {

constexpr int Rounds = 200;

std::vector<LampRow> rowsOf(int count, const char *value, const char *lamps)
{
    return std::vector<LampRow>(std::size_t(count), LampRow{value, lamps});
}

} // namespace

class TestConcurrentSave : public QObject
{
    Q_OBJECT

private slots:
    void oneTableWinsWhole_data();
    void oneTableWinsWhole();
};

void TestConcurrentSave::oneTableWinsWhole_data()
{
    QTest::addColumn<int>("firstRows");
    QTest::addColumn<int>("secondRows");

    // At equal sizes a mix shows only in the bytes; at unequal ones a cut save leaves a tail.
    QTest::newRow("tables of the same size") << 20000 << 20000;
    QTest::newRow("a large and a small table") << 40000 << 500;
}

void TestConcurrentSave::oneTableWinsWhole()
{
    QFETCH(int, firstRows);
    QFETCH(int, secondRows);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(TableFileName);
    const QByteArray name = QFile::encodeName(path);

    LampTable first;
    first.setDataRows(rowsOf(firstRows, "120", "135"));
    LampTable second;
    second.setDataRows(rowsOf(secondRows, "7", "24"));
    const QByteArray firstBytes = QByteArray::fromStdString(tableFileBytes(first.dataRows()));
    const QByteArray secondBytes = QByteArray::fromStdString(tableFileBytes(second.dataRows()));
    QVERIFY(saveTableFile(name.constData(), first));

    // The savers leave the barrier together, so their writes overlap as far as they can; the
    // main thread passes it with them and looks at the file once both are done.
    std::barrier rounds(3);
    std::atomic<int> failedSaves = 0;
    const auto saver = [&](const LampTable *table) {
        for (int round = 0; round < Rounds; ++round) {
            rounds.arrive_and_wait();
            if (!saveTableFile(name.constData(), *table))
                ++failedSaves;
            rounds.arrive_and_wait();
        }
    };
    // A third program opening the file at any moment must find a whole table as well.
    std::atomic<bool> stop = false;
    std::atomic<int> reads = 0;
    std::atomic<int> mixedReads = 0;
    const auto reader = [&] {
        do {
            const QByteArray seen = fileContents(path);
            if (seen != firstBytes && seen != secondBytes)
                ++mixedReads;
            ++reads;
        } while (!stop);
    };

    int firstWon = 0;
    int mixedFiles = 0;
    {
        std::jthread readerThread(reader);
        std::jthread firstSaver(saver, &first);
        std::jthread secondSaver(saver, &second);
        for (int round = 0; round < Rounds; ++round) {
            rounds.arrive_and_wait();
            rounds.arrive_and_wait();
            const QByteArray saved = fileContents(path);
            if (saved == firstBytes)
                ++firstWon;
            else if (saved != secondBytes)
                ++mixedFiles;
        }
        stop = true;
    }

    qInfo("%d rounds: the first table won %d, a reader found %d whole tables", Rounds, firstWon,
          int(reads));
    QCOMPARE(int(failedSaves), 0);
    QCOMPARE(mixedFiles, 0);
    QCOMPARE(int(mixedReads), 0);
    QVERIFY(reads > 0);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{TableFileName});
}

QTEST_GUILESS_MAIN(TestConcurrentSave)
#include "tst_table_file_concurrent_save.moc"
