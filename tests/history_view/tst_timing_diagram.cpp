#include "history_view/ack_marks_painting.h"
#include "history_view/timing_diagram.h"
#include "history_view/view_range.h"
#include "measuring/status_text.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "tests/support/berlin_time.h"
#include "tests/support/record_table.h"
#include "vocabulary/lamp_red.h"
#include "vocabulary/tick.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

namespace {

const QColor Ink(Qt::black);
const QColor Paper(Qt::white);
const QColor Lit = QColor::fromRgba(LampRed);
const QRect Area(0, 0, 900, 400);

// 08:15:00 local time in Berlin: value 0 for five seconds, then 64 with lamp 1 lit.
const qint64 Begin =
    QDateTime::fromString(QStringLiteral("2026-12-14T08:15:00.000+01:00"), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();

QPalette plainPalette(const QColor &paper = Paper, const QColor &ink = Ink)
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, paper);
    palette.setColor(QPalette::Text, ink);
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Mid, QColor(160, 160, 160));
    palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
    return palette;
}

} // namespace

class TestTimingDiagram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsTheRecordAtItsPlace();
    void levelsAreToldApart_data();
    void levelsAreToldApart();
    void cursorsAndChosenRow();
    void clockSetBackIsMarked();
    void oneReadingShowsWithItsValue();
    void theValueIsWholeInTheSmallestRows();
    void eachWakeUpByTheInterruptIsMarkedOnAck();
    void paintingEndsWhereAColumnsEndRoundsOntoAWakeUp();

private:
    QImage draw(const ChangeStore &store, const ViewRange &view,
                const QPalette &palette = plainPalette(), const TimingDiagram::Marks &marks = {});
    int xAt(double seconds) const;
    // Pixels of the colour within a rectangle.
    static int count(const QImage &image, const QRect &rect, const QColor &colour);
    // Dark pixels, as text leaves them, smoothed.
    static int dark(const QImage &image, const QRect &rect);

    QFont font_;
    QRect traces_;
    ViewRange view_;
};

void TestTimingDiagram::initTestCase()
{
    useBerlinTime();
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    traces_ = TimingDiagram::traceArea(Area, painter.fontMetrics());
    view_.showAll({double(Begin), double(Begin + 10'000)});
}

QImage TestTimingDiagram::draw(const ChangeStore &store, const ViewRange &view,
                               const QPalette &palette, const TimingDiagram::Marks &marks)
{
    QImage image(Area.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    TimingDiagram::paint(painter, Area, store, view, palette, Area, marks);
    return image;
}

int TestTimingDiagram::xAt(double seconds) const
{
    return traces_.left() + int(seconds * traces_.width() / 10);
}

int TestTimingDiagram::count(const QImage &image, const QRect &rect, const QColor &colour)
{
    int found = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            found += image.pixelColor(x, y) == colour;
    }
    return found;
}

int TestTimingDiagram::dark(const QImage &image, const QRect &rect)
{
    int found = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            found += qGray(image.pixel(x, y)) < 128;
    }
    return found;
}

void TestTimingDiagram::drawsTheRecordAtItsPlace()
{
    ChangeStore store;
    store.startRun();
    store.record(Begin, ChangeStore::state(0, {}));
    store.record(Begin + 5000, ChangeStore::state(64, LampSet(1)));
    store.record(Begin + 10'000, ChangeStore::state(64, LampSet(1)));
    const QImage image = draw(store, view_);

    // Pin 10 ACK, row 1: low before the change, high after; a trace is 4 pixels off the row,
    // and the high level is filled below its line.
    const QRect ack = TimingDiagram::rowRect(traces_, 1);
    QCOMPARE(image.pixelColor(xAt(2.5), ack.bottom() - 4), Ink);
    QCOMPARE(image.pixelColor(xAt(2.5), ack.top() + 4), Paper);
    QCOMPARE(image.pixelColor(xAt(7.5), ack.top() + 4), Ink);
    QVERIFY(image.pixelColor(xAt(7.5), ack.bottom() - 4) != Ink);
    QVERIFY(image.pixelColor(xAt(7.5), ack.bottom() - 4) != Paper);
    // Pin 11 BUSY, row 2: high all along, its bit being 0.
    const QRect busy = TimingDiagram::rowRect(traces_, 2);
    QCOMPARE(image.pixelColor(xAt(2.5), busy.top() + 4), Ink);
    QCOMPARE(image.pixelColor(xAt(7.5), busy.top() + 4), Ink);
    // Lampe 1, row 6: red only while lit.
    const QRect lamp = TimingDiagram::rowRect(traces_, 6);
    QCOMPARE(image.pixelColor(xAt(7.5), lamp.center().y()), Lit);
    QCOMPARE(image.pixelColor(xAt(2.5), lamp.center().y()), Paper);
    QCOMPARE(image.pixelColor(xAt(7.5), TimingDiagram::rowRect(traces_, 7).center().y()), Paper);

    // The value, row 0: the new number right after the change, nothing further on.
    const QRect value = TimingDiagram::rowRect(traces_, 0).adjusted(0, 6, 0, -6);
    QVERIFY(dark(image, QRect(xAt(5) + 4, value.top(), 20, value.height())) > 5);
    QCOMPARE(dark(image, QRect(xAt(7), value.top(), xAt(9) - xAt(7), value.height())), 0);

    // The time axis: 08:15:02 over its mark, nothing between two labels.
    const QRect ruler(traces_.left(), Area.top(), traces_.width(), traces_.top() - 6);
    QVERIFY(dark(image, QRect(xAt(2) - 25, ruler.top(), 50, ruler.height())) > 20);
    QCOMPARE(dark(image, QRect(xAt(3) - 5, ruler.top(), 10, ruler.height())), 0);
    QCOMPARE(DiagramRows::label(1), "Pin 10 ACK");
    QCOMPARE(DiagramRows::label(10), "Lampe 5");
}

// High, low, busy, no reading and no record each look their own in a pin's row, on a light
// and on a dark theme: the middle of the row is filled lightly when high, left as the paper
// when low, solid when busy, hatched without a reading, and empty without a record.
void TestTimingDiagram::levelsAreToldApart_data()
{
    QTest::addColumn<QColor>("paper");
    QTest::addColumn<QColor>("ink");

    QTest::newRow("light") << Paper << Ink;
    QTest::newRow("dark") << QColor(30, 30, 30) << QColor(230, 230, 230);
}

void TestTimingDiagram::levelsAreToldApart()
{
    QFETCH(QColor, paper);
    QFETCH(QColor, ink);

    // Low to 2 s, high to 4 s, busy about 5 s, no reading from 6 to 8 s, low to 9 s, then none.
    QString table = QStringLiteral("0L 2000H 4000L");
    for (int ms = 5000; ms < 5010; ms += 2)
        table += QStringLiteral(" %1H %2L").arg(ms).arg(ms + 1);
    table += QStringLiteral(" 6000N 8000L 9000e");
    const ChangeStore store = recordFromTable(table, Begin);
    const QImage image = draw(store, view_, plainPalette(paper, ink));
    const int middle = TimingDiagram::rowRect(traces_, DiagramRows::FirstPin).center().y();
    const QColor low = image.pixelColor(xAt(1), middle);
    const QColor high = image.pixelColor(xAt(3), middle);
    const QColor none = image.pixelColor(xAt(9.5), middle);
    QCOMPARE(low, paper);
    QCOMPARE(none, paper);
    QCOMPARE(image.pixelColor(xAt(5), middle), ink);
    QVERIFY2(high != paper && high != ink, qPrintable(high.name()));
    // The high level's fill sits between paper and ink.
    QVERIFY(std::abs(qGray(high.rgb()) - qGray(paper.rgb())) > 20);
    // Hatched: lines on the paper, a tenth of it or more.
    const QRect unread(xAt(6.5), middle - 5, 40, 10);
    const int area = unread.width() * unread.height();
    QVERIFY(count(image, unread, paper) > area / 2);
    QVERIFY(count(image, unread, paper) < area * 9 / 10);
    // The lamp shows what was lit without a reading, as the window lit it.
    const int lamp = TimingDiagram::rowRect(traces_, DiagramRows::FirstLamp).center().y();
    QCOMPARE(image.pixelColor(xAt(7), lamp), Lit);
    // The value row is hatched there too.
    const int value = TimingDiagram::rowRect(traces_, DiagramRows::Value).center().y();
    const QRect valueUnread(xAt(6.5), value - 5, 40, 10);
    QVERIFY(count(image, valueUnread, paper) < area * 9 / 10);
}

void TestTimingDiagram::cursorsAndChosenRow()
{
    const ChangeStore store = recordFromTable(QStringLiteral("0L 5000H 10000e"), Begin);
    const QColor highlight(0, 0, 200);
    TimingDiagram::Marks marks;
    marks.cursor = Begin + 2500;
    marks.second = Begin + 7500;
    marks.chosenRow = DiagramRows::FirstPin + 1;
    const QImage image = draw(store, view_, plainPalette(), marks);
    // The first cursor's line through the rows, its time in a box on the ruler.
    const int x = xAt(2.5);
    QVERIFY(count(image, QRect(x - 1, traces_.top(), 3, traces_.height()), highlight) >
            traces_.height() / 2);
    QVERIFY(count(image, QRect(x - 30, Area.top(), 60, traces_.top() - Area.top() - 4), highlight) >
            100);
    // The second is dotted in ink, with its own box.
    QVERIFY(count(image, QRect(xAt(7.5) - 30, Area.top(), 60, traces_.top() - Area.top() - 4),
                  Ink) > 100);
    // The chosen row's label is highlighted, the others are not.
    const QRect busyLabel(Area.left() + 4, TimingDiagram::rowRect(traces_, 2).top() + 2, 20, 10);
    QVERIFY(count(image, busyLabel, highlight) > 100);
    const QRect ackLabel(Area.left() + 4, TimingDiagram::rowRect(traces_, 1).top() + 2, 20, 10);
    QCOMPARE(count(image, ackLabel, highlight), 0);
}

// A mark in the row of pin 10 ACK wherever a pixel column holds wake-ups, however many, in the
// highlight's colour; none elsewhere, nor in the other rows, nor where the picture is not drawn.
void TestTimingDiagram::eachWakeUpByTheInterruptIsMarkedOnAck()
{
    const ChangeStore store = recordFromTable(
        QStringLiteral("0L 2500i1 5000H 5000i3 5001i1 5002i7 7500i2 10000e"), Begin);
    const QColor highlight(0, 0, 200);
    const QImage image = draw(store, view_);
    const QRect ack = TimingDiagram::rowRect(traces_, DiagramRows::FirstPin);
    const auto column = [&](double seconds, const QRect &row) {
        return count(image, QRect(xAt(seconds), row.top(), 1, row.height()), highlight);
    };
    for (const double seconds : {2.5, 5.0, 7.5})
        QVERIFY2(column(seconds, ack) > ack.height() / 2, qPrintable(QString::number(seconds)));
    QCOMPARE(count(image, QRect(xAt(3), ack.top(), xAt(4.9) - xAt(3), ack.height()), highlight), 0);
    QCOMPARE(count(image, TimingDiagram::rowRect(traces_, DiagramRows::FirstPin + 1), highlight),
             0);
    // The three at 5 s, a millisecond apart, are one mark, as wide as one.
    QCOMPARE(count(image, QRect(xAt(5) - 10, ack.top(), 21, ack.height()), highlight),
             count(image, QRect(xAt(2.5) - 10, ack.top(), 21, ack.height()), highlight));

    // Drawn only where the picture is to be drawn anew.
    QImage part(Area.size(), QImage::Format_RGB32);
    part.fill(Qt::green);
    QPainter painter(&part);
    const QRect exposed(xAt(7), Area.top(), xAt(8) - xAt(7), Area.height());
    TimingDiagram::paint(painter, Area, store, view_, plainPalette(), exposed);
    painter.end();
    QCOMPARE(count(part, QRect(xAt(2.5), ack.top(), 1, ack.height()), highlight), 0);
    QVERIFY(count(part, QRect(xAt(7.5), ack.top(), 1, ack.height()), highlight) > 0);

    // Without wake-ups, none.
    const QImage plain = draw(recordFromTable(QStringLiteral("0L 5000H 10000e"), Begin), view_);
    QCOMPARE(count(plain, ack, highlight), 0);
}

// A view of 1 s and a fraction of a microsecond over 800 pixels: the end of the column that holds
// the wake-up at 5 ms, 5.0000012 ms from the start, rounds to 5 ms at the magnitude of a clock
// time. The painting must still go on to the next wake-up and end, as it did not in "Verlauf".
void TestTimingDiagram::paintingEndsWhereAColumnsEndRoundsOntoAWakeUp()
{
    const ChangeStore store = recordFromTable(QStringLiteral("0L 5i1 10i2 900e"), Begin);
    ViewRange view;
    view.showAll({double(Begin), std::nextafter(double(Begin + 1'000), HUGE_VAL)});
    QVERIFY(view.span() > 1'000);
    const QRect row(0, 0, 800, 20);
    QImage image(row.size(), QImage::Format_RGB32);
    image.fill(Paper);
    QPainter painter(&image);
    paintAckMarks(painter, row, QRegion(row), store, view, plainPalette());
    painter.end();
    const QColor highlight(0, 0, 200);
    const auto marked = [&](int x) {
        return count(image, QRect(x, row.top() + 1, 1, row.height() - 2), highlight);
    };
    // 5 ms is 3.99999 columns in, 10 ms 7.99998.
    QCOMPARE(marked(3), row.height() - 2);
    QCOMPARE(marked(7), row.height() - 2);
    QCOMPARE(marked(0), 0);
    QCOMPARE(marked(12), 0);
}

void TestTimingDiagram::clockSetBackIsMarked()
{
    ChangeStore store;
    store.startRun();
    store.record(Begin, ChangeStore::state(0, {}));
    store.record(Begin + 5000, ChangeStore::state(64, LampSet(1)));
    // Set back by an hour right after the 64, then on for five seconds.
    store.record(Begin + 5000 - 3'600'000, ChangeStore::state(0, {}));
    store.record(Begin + 10'000 - 3'600'000, ChangeStore::state(0, {}));
    const QImage image = draw(store, view_);

    const QColor mark(0, 0, 200);
    QVERIFY(count(image, QRect(xAt(5.1) - 2, traces_.top(), 5, traces_.height()), mark) >
            traces_.height());
    QCOMPARE(count(image, QRect(xAt(2.5) - 2, traces_.top(), 5, traces_.height()), mark), 0);
    // The 64 read last before the jump shows for a tick: ACK high, lamp 1 red.
    const int atThe64 = (xAt(5) + xAt(5.1)) / 2;
    QCOMPARE(image.pixelColor(atThe64, TimingDiagram::rowRect(traces_, 1).top() + 4), Ink);
    QCOMPARE(image.pixelColor(atThe64, TimingDiagram::rowRect(traces_, 6).center().y()), Lit);
    // The tooltip tells the clock's time on either side, and the 64 where it shows.
    QVERIFY(StatusText::tooltip(store, Begin + 2500).startsWith("14.12.2026 08:15:02.500"));
    QVERIFY(StatusText::tooltip(store, Begin + 5050).contains("Wert 64"));
    QVERIFY(StatusText::tooltip(store, Begin + 7600).startsWith("14.12.2026 07:15:07.500"));
}

void TestTimingDiagram::oneReadingShowsWithItsValue()
{
    ChangeStore store;
    store.startRun();
    store.record(Begin, ChangeStore::state(64, LampSet(1)));
    ViewRange all;
    all.showAll({double(Begin), double(Begin + Tick.count())});
    const QImage image = draw(store, all);

    // Its tick is a tenth of the shortest view: the level across it, its number, then nothing.
    const int tick = traces_.width() / 10;
    const QRect ack = TimingDiagram::rowRect(traces_, 1);
    QCOMPARE(count(image, QRect(traces_.left() + 1, ack.top() + 4, tick - 2, 1), Ink), tick - 2);
    QCOMPARE(count(image, QRect(traces_.left() + tick + 2, ack.top() + 4, tick, 1), Ink), 0);
    const QRect value = TimingDiagram::rowRect(traces_, 0).adjusted(0, 6, 0, -6);
    QVERIFY(dark(image, QRect(traces_.left(), value.top(), tick, value.height())) > 5);
    QVERIFY(StatusText::tooltip(store, Begin + 50).contains("Wert 64"));
    QVERIFY(StatusText::tooltip(store, Begin + 150).endsWith("keine Werte"));
}

// On a small or scaled screen the rows shrink to their smallest: the value's number is drawn as
// tall there as in rows of the designed height, between the bus's lines, not cut by them.
void TestTimingDiagram::theValueIsWholeInTheSmallestRows()
{
    const ChangeStore store =
        recordFromTable(QStringLiteral("0L 100H 10000e"), Begin); // 64 from 0.1 s on
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter measuring(&probe);
    const QFontMetrics metrics = measuring.fontMetrics();
    const auto digitRows = [&](bool smallest) {
        const QRect area(0, 0, 900, TimingDiagram::heightFor(metrics, smallest));
        QImage image(area.size(), QImage::Format_RGB32);
        QPainter painter(&image);
        TimingDiagram::paint(painter, area, store, view_, plainPalette(), area);
        const QRect traces = TimingDiagram::traceArea(area, metrics);
        const QRect row = TimingDiagram::rowRect(traces, DiagramRows::Value);
        // Where the number stands: after the crossing at 0.1 s. The bus's lines are dark
        // all across it, the digits only in part.
        const int left = traces.left() + traces.width() / 100 + 4;
        const int right = left + metrics.horizontalAdvance(QStringLiteral("64"));
        QList<int> rows;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            const int ink = dark(image, QRect(left, y, right - left, 1));
            if (ink > 0 && ink < right - left)
                rows << y - row.top();
        }
        return rows;
    };
    const QList<int> designed = digitRows(false);
    const QList<int> smallest = digitRows(true);
    QVERIFY2(designed.size() >= metrics.capHeight() - 1,
             qPrintable(QString::number(designed.size())));
    QCOMPARE(smallest.size(), designed.size());
}

QTEST_MAIN(TestTimingDiagram)
#include "tst_timing_diagram.moc"
