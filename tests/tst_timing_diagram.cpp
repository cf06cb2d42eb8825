/*
 * Paints timing diagrams into images and checks single pixels and pixel counts where a trace, a
 * lamp's bar, a number or a mark has to be. A test fills a ChangeStore with states at chosen
 * times, draw hands it with a view to TimingDiagram::paint, and xAt turns seconds into the column
 * to look at. initTestCase runs first and sets what the others rest on: the time zone, the trace
 * area and a ten-second view starting at Begin. The palette is fixed, so the desktop's theme does
 * not change the expected colours.
 */
#include "berlin_time.h"
#include "change_store.h"
#include "timing_diagram.h"
#include "view_range.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

const QColor Ink(Qt::black);
const QColor Paper(Qt::white);
const QColor LampRed(255, 0, 0);
const QRect Area(0, 0, 900, 400);

// 08:15:00 local time in Berlin: value 0 for five seconds, then 64 with lamp 1 lit.
const qint64 Begin =
    QDateTime::fromString(QStringLiteral("2026-12-14T08:15:00.000+01:00"), Qt::ISODateWithMs)
        .toMSecsSinceEpoch();

QPalette plainPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, Paper);
    palette.setColor(QPalette::Text, Ink);
    palette.setColor(QPalette::WindowText, Ink);
    palette.setColor(QPalette::Mid, QColor(160, 160, 160));
    // The mark of a clock set back is looked for in this colour.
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
    void clockSetBackIsMarked();

private:
    QImage draw(const ChangeStore &store, const ViewRange &view);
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
    // The trace area depends on font metrics, so they come from a painter on an image of the same
    // format as in draw. Other metrics would shift the expected columns.
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    traces_ = TimingDiagram::traceArea(Area, painter.fontMetrics());
    view_.showAll({double(Begin), double(Begin + 10'000)});
}

QImage TestTimingDiagram::draw(const ChangeStore &store, const ViewRange &view)
{
    QImage image(Area.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    TimingDiagram::paint(painter, Area, store, view, plainPalette(), Area);
    return image;
}

int TestTimingDiagram::xAt(double seconds) const
{
    // The view spans ten seconds, so with a width of 800 pixels 2.5 s lies 200 pixels right of the
    // left edge.
    return traces_.left() + int(seconds * traces_.width() / 10);
}

int TestTimingDiagram::count(const QImage &image, const QRect &rect, const QColor &colour)
{
    int found = 0;
    // QRect's bottom and right are the last pixels inside, hence the inclusive comparisons.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            found += image.pixelColor(x, y) == colour;
    }
    return found;
}

int TestTimingDiagram::dark(const QImage &image, const QRect &rect)
{
    // qGray weighs red, green and blue, so the greys 230 and 160 stay out and black counts, but so
    // does the lamps' pure red at 87.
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
    // 64 is bit 6 alone: it lifts ACK from low to high while bit 7, for BUSY, stays 0.
    store.record(Begin + 5000, ChangeStore::state(64, LampSet(1)));
    store.record(Begin + 10'000, ChangeStore::state(64, LampSet(1)));
    const QImage image = draw(store, view_);

    // Pin 10 ACK, row 1: low before the change, high after; a trace is 4 pixels off the row.
    const QRect ack = TimingDiagram::rowRect(traces_, 1);
    QCOMPARE(image.pixelColor(xAt(2.5), ack.bottom() - 4), Ink);
    QCOMPARE(image.pixelColor(xAt(2.5), ack.top() + 4), Paper);
    QCOMPARE(image.pixelColor(xAt(7.5), ack.top() + 4), Ink);
    QCOMPARE(image.pixelColor(xAt(7.5), ack.bottom() - 4), Paper);
    // Pin 11 BUSY, row 2: high all along, its bit being 0.
    const QRect busy = TimingDiagram::rowRect(traces_, 2);
    QCOMPARE(image.pixelColor(xAt(2.5), busy.top() + 4), Ink);
    QCOMPARE(image.pixelColor(xAt(7.5), busy.top() + 4), Ink);
    // Lampe 1, row 6: red only while lit.
    const QRect lamp = TimingDiagram::rowRect(traces_, 6);
    QCOMPARE(image.pixelColor(xAt(7.5), lamp.center().y()), LampRed);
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
    QCOMPARE(TimingDiagram::rowLabel(1), "Pin 10 ACK");
    // Lamp n sits in row n + 5: lamp 1 in row 6, lamp 5 in row 10.
    QCOMPARE(TimingDiagram::rowLabel(10), "Lampe 5");
}

void TestTimingDiagram::clockSetBackIsMarked()
{
    ChangeStore store;
    store.startRun();
    store.record(Begin, ChangeStore::state(0, {}));
    store.record(Begin + 5000, ChangeStore::state(1, {}));
    // Set back by an hour, then on for five seconds.
    store.record(Begin + 5000 - 3'600'000, ChangeStore::state(2, {}));
    // The clock reads 07:15:10 here, yet the record goes on to the right: on the axis this is ten
    // seconds after Begin.
    store.record(Begin + 10'000 - 3'600'000, ChangeStore::state(2, {}));
    const QImage image = draw(store, view_);

    const QColor mark(0, 0, 200);
    // The strip is five columns wide, and more blue pixels than it is high means more than one
    // full column of them.
    QVERIFY(count(image, QRect(xAt(5) - 2, traces_.top(), 5, traces_.height()), mark) >
            traces_.height());
    QCOMPARE(count(image, QRect(xAt(2.5) - 2, traces_.top(), 5, traces_.height()), mark), 0);
    // The tooltip tells the clock's time on either side.
    QVERIFY(TimingDiagram::describe(store, Begin + 2500).startsWith("14.12.2026 08:15:02.500"));
    // 7.5 s along the axis is 2.5 s after the clock went back to 07:15:05, hence 07:15:07.500.
    QVERIFY(TimingDiagram::describe(store, Begin + 7500).startsWith("14.12.2026 07:15:07.500"));
}

QTEST_MAIN(TestTimingDiagram)
#include "tst_timing_diagram.moc"
