/*
 * Paints one recorded wake-up into an off-screen image and checks that a single pixel column, the
 * expected one, takes the highlight colour.
 */
#include "history_view/ack_marks_painting.h"
#include "history_view/view_range.h"
#include "record/change_store.h"
#include "vocabulary/record_time.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QtTest>

#include <chrono>

class TestAckMarksPainting : public QObject
{
    Q_OBJECT

private slots:
    void marksTheColumnOfEachWakeUp_data();
    void marksTheColumnOfEachWakeUp();
};

void TestAckMarksPainting::marksTheColumnOfEachWakeUp_data()
{
    QTest::addColumn<int>("width");
    // Milliseconds on the record's axis, negative as the view ends at 0. At 600 pixels a column
    // spans 100 ms, so -30050 lies 29950 ms from the left edge, in column 299.
    QTest::addColumn<qint64>("time");
    QTest::addColumn<int>("column");

    // The default view shows the minute before the axis' 0.
    QTest::newRow("inside a column") << 600 << qint64(-30'050) << 299;
    // 60 s over 306 pixels: the end of column 50, computed, rounds up onto the wake-up itself.
    QTest::newRow("a column's end rounded onto it") << 306 << qint64(-50'000) << 50;
}

void TestAckMarksPainting::marksTheColumnOfEachWakeUp()
{
    QFETCH(int, width);
    QFETCH(qint64, time);
    QFETCH(int, column);
    ChangeStore store;
    store.keepAckInterrupts();
    store.recordAckInterrupts(RecordTime(std::chrono::milliseconds(time)), 1);
    const QRect row(0, 0, width, 20);
    QPalette palette;
    // Pure blue on a white ground lets the scan below compare pixels for equality.
    palette.setColor(QPalette::Highlight, Qt::blue);
    QImage picture(row.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paintAckMarks(painter, row, QRegion(row), store, ViewRange(), palette);
    painter.end();

    QList<int> marked;
    for (int x = 0; x < width; ++x)
        if (picture.pixelColor(x, row.bottom() - 2) == Qt::blue)
            marked << x;
    QCOMPARE(marked, QList<int>{column});
}

QTEST_MAIN(TestAckMarksPainting)
#include "tst_ack_marks_painting.moc"
