#include "history_view/view_saving.h"
#include "log/log_reader.h"
#include "tests/support/file_contents.h"
#include "tests/support/record_table.h"
#include "vocabulary/tick.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

constexpr qint64 Begin = 1'765'702'800'000; // 2025-12-14 10:00 +01:00

// The lines of a saved log, each as "milliseconds from Begin:value".
QStringList readBack(const QByteArray &text)
{
    LogReader reader;
    std::vector<LogRecord> records;
    reader.read(text.toStdString(), records);
    reader.finish(records);
    if (reader.header() != LogReader::Header::Found || reader.skippedLines() != 0)
        return {QStringLiteral("not read whole")};
    QStringList lines;
    for (const LogRecord &record : records)
        lines << QStringLiteral("%1:%2").arg(msecsOf(record.time) - Begin).arg(*record.value);
    return lines;
}

} // namespace

class TestViewSaving : public QObject
{
    Q_OBJECT

private slots:
    void logHoldsTheStretchInView();
};

// Zoomed into the middle of the record: the log starts and ends where the view does, with the
// state that held there, not at the record's ends.
void TestViewSaving::logHoldsTheStretchInView()
{
    const ChangeStore store = recordFromTable(QStringLiteral("0L 5000H 10000e"), Begin);
    const ViewRange::Bounds bounds{atMsecs(Begin), atMsecs(Begin + 10'000)};
    ViewRange view;
    view.showAll(bounds);
    view.zoom(0.4, 0.5, bounds);
    using std::chrono::milliseconds;
    const qint64 from = msecsOf(std::chrono::ceil<milliseconds>(view.start()));
    const qint64 to = msecsOf(std::chrono::floor<milliseconds>(view.start() + view.span()));
    QVERIFY(from > Begin && from < Begin + 5000);
    QVERIFY(to > Begin + 5000 && to < Begin + 10'000);

    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("bereich.csv"));
    QCOMPARE(saveView(store, SavedView{view, {}, QSize(400, 200), QPalette(), QFont()}, name),
             QString());
    // The last line stands for its tick, which ends where the stretch ends.
    QCOMPARE(readBack(fileContents(name)),
             QStringList({QStringLiteral("%1:0").arg(from - Begin), QStringLiteral("5000:64"),
                          QStringLiteral("%1:64").arg(to - Tick.count() - Begin)}));
}

QTEST_MAIN(TestViewSaving)
#include "tst_view_saving.moc"
