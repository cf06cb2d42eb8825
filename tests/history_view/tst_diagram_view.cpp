#include "history_view/diagram_view.h"
#include "history_view/timing_diagram.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "tests/support/record_times.h"
#include "vocabulary/tick.h"

#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QtTest>

#include <memory>

namespace {

// A reading a tick: the value changes every few ticks, the lamps with it, and every fortieth
// tick begins a second without a reading, which is hatched.
ChangeStore::State stateAt(std::int64_t tick, int ticksPerValue)
{
    if (tick % 40 >= 30)
        return ChangeStore::noReading(LampSet(std::size_t(tick % 2)));
    const int value = int(tick / ticksPerValue * 37 % 256);
    return ChangeStore::state(value, LampSet(std::size_t(value % 8)));
}

// A live view over two minutes of readings, which new ticks extend as polling does.
struct Live
{
    std::unique_ptr<ChangeStore> store;
    std::int64_t now = 1'800'000'000'000;
    int ticksPerValue = 1;
    std::unique_ptr<DiagramView> diagram;
    QRegion painted;

    explicit Live(std::size_t capacity = std::numeric_limits<std::size_t>::max())
        : store(std::make_unique<ChangeStore>(capacity))
    {
        store->startRun();
        for (std::int64_t time = now - 120'000; time <= now; time += Tick.count())
            store->record(atMsecs(time), stateAt(time / Tick.count(), ticksPerValue));
        // "Now" is a little after the newest reading, as while polling.
        diagram = std::make_unique<DiagramView>(*store, [this] { return atMsecs(now + 30); });
        diagram->show();
        if (!QTest::qWaitForWindowExposed(diagram.get()))
            qWarning("the diagram was not shown");
    }
    void tick()
    {
        now += Tick.count();
        store->record(atMsecs(now), stateAt(now / Tick.count(), ticksPerValue));
        diagram->recordChanged();
    }
    // Polling for a while, a tick at a time.
    void poll(std::chrono::milliseconds time)
    {
        for (auto left = time; left > std::chrono::milliseconds(0); left -= Tick) {
            tick();
            QTest::qWait(int(Tick.count()));
        }
    }
    // Until the view has moved on after the last tick and what it drew is on the screen.
    void settle() const
    {
        QTest::qWait(1200);
        QCoreApplication::processEvents();
    }
    // What the window shows now, as its backing store holds it.
    QImage onScreen() const
    {
        return diagram->screen()
            ->grabWindow(diagram->winId(), 0, 0, diagram->width(), diagram->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage drawnAnew() const
    {
        return diagram->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Notes what the diagram paints.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(QRegion &painted) : painted_(painted) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted_ += static_cast<QPaintEvent *>(event)->region();
        return QObject::eventFilter(watched, event);
    }

private:
    QRegion &painted_;
};

QString difference(const QImage &shown, const QImage &anew)
{
    if (shown.size() != anew.size())
        return QStringLiteral("sizes differ");
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != anew.pixel(x, y)) {
                if (count++ == 0)
                    first = QPoint(x, y);
            }
        }
    }
    return count == 0 ? QString()
                      : QStringLiteral("%1 pixels differ, the first at %2,%3")
                            .arg(count)
                            .arg(first.x())
                            .arg(first.y());
}

} // namespace

class TestDiagramView : public QObject
{
    Q_OBJECT

private slots:
    void aTickRepaintsOnlyWhatItAdded_data();
    void aTickRepaintsOnlyWhatItAdded();
    void aScrolledPictureIsThePictureDrawnAnew_data();
    void aScrolledPictureIsThePictureDrawnAnew();
};

void TestDiagramView::aTickRepaintsOnlyWhatItAdded_data()
{
    QTest::addColumn<int>("zoomIns");
    QTest::addColumn<bool>("panBack");

    QTest::newRow("following, a minute in view") << 0 << false;
    QTest::newRow("following, zoomed in to 3.75 s") << 4 << false;
    QTest::newRow("panned back, the new end out of view") << 0 << true;
}

// As PulseView's trace view does: what was drawn moves along, and only the new columns at the
// right edge are drawn, with the ruler and the value's number at the left edge.
void TestDiagramView::aTickRepaintsOnlyWhatItAdded()
{
    QFETCH(int, zoomIns);
    QFETCH(bool, panBack);

    Live live;
    for (int i = 0; i < zoomIns; ++i)
        live.diagram->zoomIn();
    if (panBack)
        live.diagram->pan(-1);
    QCOMPARE(live.diagram->view().following(), !panBack);
    live.settle();
    PaintWatcher watcher(live.painted);
    live.diagram->installEventFilter(&watcher);
    live.poll(std::chrono::milliseconds(1500));
    live.settle();

    const QRect traces = live.diagram->traces();
    // The pin and lamp rows, below the value's.
    const QRect rows =
        traces.adjusted(0, TimingDiagram::rowRect(traces, 1).top() - traces.top(), 0, 0);
    if (panBack) {
        QVERIFY2((live.painted & rows).isEmpty(), "nothing new was in view");
        return;
    }
    QVERIFY(live.painted.contains(QPoint(traces.right(), rows.center().y())));
    // A tick adds a few pixels: what the second before it added at most, and what its drawing
    // reaches back into.
    const AxisLength pixel = live.diagram->view().span() / traces.width();
    const int added = int(std::chrono::milliseconds(1500) / pixel) + 60;
    const QRegion old = live.painted & rows.adjusted(0, 0, -added, 0);
    QVERIFY2(
        old.isEmpty(),
        qPrintable(
            QStringLiteral("repainted %1 wide of older columns").arg(old.boundingRect().width())));
}

void TestDiagramView::aScrolledPictureIsThePictureDrawnAnew_data()
{
    QTest::addColumn<int>("zoomIns");
    QTest::addColumn<int>("ticksPerValue");
    QTest::addColumn<bool>("cursors");
    QTest::addColumn<bool>("dropsOldest");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("a minute in view, a new value every tick") << 0 << 1 << false << false << false;
    QTest::newRow("zoomed in, the value's numbers shown") << 4 << 3 << false << false << false;
    QTest::newRow("with both cursors") << 4 << 3 << true << false << false;
    QTest::newRow("all in view, the oldest dropped") << 0 << 1 << false << true << false;
    QTest::newRow("the record replaced, as a log cut back") << 4 << 3 << false << false << true;
}

void TestDiagramView::aScrolledPictureIsThePictureDrawnAnew()
{
    QFETCH(int, zoomIns);
    QFETCH(int, ticksPerValue);
    QFETCH(bool, cursors);
    QFETCH(bool, dropsOldest);
    QFETCH(bool, replaced);

    // Full a few ticks into polling, when the oldest eighth goes.
    Live live(dropsOldest ? 1210 : std::numeric_limits<std::size_t>::max());
    QVERIFY(live.store->size() < 1210);
    live.ticksPerValue = ticksPerValue;
    if (dropsOldest)
        live.diagram->showAll();
    for (int i = 0; i < zoomIns; ++i)
        live.diagram->zoomIn();
    if (cursors) {
        live.diagram->placeCursor(atMsecs(live.now - 2000));
        live.diagram->placeSecondCursor(atMsecs(live.now - 500));
    }
    live.settle();
    const RecordTime begin = live.store->begin();
    live.poll(std::chrono::milliseconds(2500));
    QCOMPARE(live.store->begin() != begin, dropsOldest);
    if (replaced) {
        live.store->clear();
        live.store->startRun();
        live.ticksPerValue = 5;
        for (std::int64_t time = live.now - 3000; time <= live.now; time += Tick.count())
            live.store->record(atMsecs(time), stateAt(time / Tick.count() + 3, live.ticksPerValue));
        live.poll(std::chrono::milliseconds(500));
    }
    live.settle();
    QVERIFY(live.diagram->view().following());

    const QString differs = difference(live.onScreen(), live.drawnAnew());
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

QTEST_MAIN(TestDiagramView)
#include "tst_diagram_view.moc"
