#include "log/log_line.h"
#include "log/log_pieces.h"
#include "tests/support/file_contents.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 Begin = 1'765'702'800'000; // 2025-12-14 10:00 +01:00

// A log of this many lines after its header, each a value of its own.
QByteArray logOf(int lines)
{
    std::string text = logHeader();
    for (int line = 0; line < lines; ++line)
        text += logLine(QDateTime::fromMSecsSinceEpoch(Begin + 100 * line), line % 256, {});
    return QByteArray::fromStdString(text);
}

} // namespace

class TestLogPieces : public QObject
{
    Q_OBJECT

private slots:
    void readsUpToItsEnd_data();
    void readsUpToItsEnd();
    void aFolderGivesTheSystemsReason();
};

void TestLogPieces::readsUpToItsEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxPieces");
    QTest::addColumn<qint64>("read");
    QTest::addColumn<int>("pieces"); // after which pieceRead is called
    QTest::addColumn<int>("records");

    const QByteArray log = logOf(100);
    QVERIFY(log.size() > 4 * 1024 && log.size() < 5 * 1024);
    QTest::newRow("a whole log") << log << 1000 << qint64(log.size()) << 5 << 100;
    // The lines that end within the first two pieces, less the header.
    QTest::newRow("at most two pieces")
        << log << 2 << qint64(2 * 1024) << 2 << int(log.left(2 * 1024).count('\n')) - 1;
    QTest::newRow("no log: the first piece is the last read")
        << QByteArray("Zeit;Wert\n") + log.mid(log.indexOf('\n') + 1) << 1000 << qint64(1024) << 1
        << 0;
    QTest::newRow("empty") << QByteArray() << 1000 << qint64(0) << 0 << 0;
}

void TestLogPieces::readsUpToItsEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxPieces);
    QFETCH(qint64, read);
    QFETCH(int, pieces);
    QFETCH(int, records);

    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("werte.csv"));
    QVERIFY(writeFile(name, bytes));
    const int descriptor = ::open(QFile::encodeName(name).constData(), O_RDONLY);
    QVERIFY(descriptor >= 0);
    LogReader reader;
    std::vector<LogRecord> readRecords;
    int called = 0;
    const LogPiecesRead result =
        readLogPieces(descriptor, reader, readRecords, 1024, maxPieces, [&called] { ++called; });
    ::close(descriptor);
    QCOMPARE(result.error, std::string());
    QCOMPARE(result.bytes, read);
    QCOMPARE(called, pieces);
    QCOMPARE(int(readRecords.size()), records);
}

void TestLogPieces::aFolderGivesTheSystemsReason()
{
    QTemporaryDir folder;
    const int descriptor = ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY);
    QVERIFY(descriptor >= 0);
    LogReader reader;
    std::vector<LogRecord> records;
    const LogPiecesRead result = readLogPieces(descriptor, reader, records, 1024);
    ::close(descriptor);
    QCOMPARE(result.error, std::string("Is a directory"));
    QCOMPARE(result.bytes, 0);
}

QTEST_GUILESS_MAIN(TestLogPieces)
#include "tst_log_pieces.moc"
