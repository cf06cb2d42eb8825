/*
 * Tests the stretch of a record that a view shows, as a start and a span on the time axis, while
 * the user zooms, pans or jumps and the record grows. The view is handed the record's bounds with
 * each of these calls, so the tests play a growing record by passing later bounds to update. Much
 * of it turns on what update does next: slide along with the end, stretch with the whole record,
 * or leave the view where it is.
 */
#include "history_view/view_range.h"
#include "tests/support/axis_msecs.h"

#include <QtTest>

namespace {

// One hour, beginning at 0 on the axis, so the place of its end is also its length in
// milliseconds.
const ViewRange::Bounds Record{axisAt(0), axisAt(3'600'000)};

} // namespace

class TestViewRange : public QObject
{
    Q_OBJECT

private slots:
    void followsTheEnd();
    void zoomKeepsTheInstantAtItsPlace_data();
    void zoomKeepsTheInstantAtItsPlace();
    void zoomStaysBetweenASecondAndTheWholeRecord();
    void panStopsAndResumesFollowing();
    void showAllAndFollow();
    void theWholeRecordStaysWholeAsItGrows();
    void aViewAtTheEndFollowsItsGrowth_data();
    void aViewAtTheEndFollowsItsGrowth();
    void revealMovesAsLittleAsNeeded_data();
    void revealMovesAsLittleAsNeeded();
};

void TestViewRange::followsTheEnd()
{
    ViewRange view;
    view.update(Record);
    QVERIFY(view.following());
    QCOMPARE(msecsOf(view.span()), msecsOf(ViewRange::LiveSpan));
    QCOMPARE(msecsOf(view.start() + view.span()), msecsOf(Record.end));
    // The record grows by 100 ms, and the view's right edge has to move by the same amount.
    view.update({axisAt(0), Record.end + AxisMsecs(100)});
    QCOMPARE(msecsOf(view.start() + view.span()), msecsOf(Record.end) + 100);
}

void TestViewRange::zoomKeepsTheInstantAtItsPlace_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("fraction");

    QTest::newRow("in, at a quarter") << 0.5 << 0.25;
    QTest::newRow("out, at the middle") << 2.0 << 0.5;
    QTest::newRow("in, at the left edge") << 0.7 << 0.0;
    QTest::newRow("in, far") << 0.01 << 0.8;
}

void TestViewRange::zoomKeepsTheInstantAtItsPlace()
{
    QFETCH(double, factor);
    QFETCH(double, fraction);

    ViewRange view;
    view.showAll(Record);
    // A tenth of the hour around its middle, 1620 s to 1980 s, leaves room on both sides, so that
    // zooming out by 2 does not run into the record's bounds. For the first row the instant kept
    // is 1710 s: the span halves to 180 s and the start moves to 1665 s, a quarter of the span
    // before it.
    view.zoom(0.1, 0.5, Record);
    const double instant = msecsOf(view.timeAt(fraction));
    view.zoom(factor, fraction, Record);
    QCOMPARE(msecsOf(view.timeAt(fraction)), instant);
    QVERIFY(!view.following());
}

void TestViewRange::zoomStaysBetweenASecondAndTheWholeRecord()
{
    ViewRange view;
    view.showAll(Record);
    // Forty halvings would bring an hour far below a millisecond, and forty doublings far beyond
    // the record, so both loops run well into their limits.
    for (int i = 0; i < 40; ++i)
        view.zoom(0.5, 0.5, Record);
    QCOMPARE(msecsOf(view.span()), msecsOf(ViewRange::ShortestSpan));
    for (int i = 0; i < 40; ++i)
        view.zoom(2, 0.5, Record);
    QCOMPARE(msecsOf(view.span()), msecsOf(Record.end - Record.begin));
}

void TestViewRange::panStopsAndResumesFollowing()
{
    ViewRange view;
    view.update(Record);
    // A pan is measured in spans of the view, negative towards earlier times.
    view.pan(-0.5, Record);
    QVERIFY(!view.following());
    QCOMPARE(msecsOf(view.start() + view.span()), msecsOf(Record.end - ViewRange::LiveSpan / 2));
    // This goes a tenth of a span further than the way back to the end; the view has to stop at
    // the end and follow again.
    view.pan(0.6, Record);
    QVERIFY(view.following());
    QCOMPARE(msecsOf(view.start() + view.span()), msecsOf(Record.end));
    // Never off the record by more than half a view.
    view.showAll(Record);
    // The view is 36 s long now, so the pan far to the left has to stop 18 s before the record's
    // start.
    view.zoom(0.01, 0.5, Record);
    view.pan(-1000, Record);
    QCOMPARE(msecsOf(view.start()), msecsOf(Record.begin - view.span() / 2));
}

void TestViewRange::showAllAndFollow()
{
    ViewRange view;
    view.showAll(Record);
    QCOMPARE(msecsOf(view.start()), msecsOf(Record.begin));
    QCOMPARE(msecsOf(view.span()), msecsOf(Record.end - Record.begin));
    QVERIFY(!view.following());
    view.follow(Record);
    QVERIFY(view.following());
    QCOMPARE(msecsOf(view.start() + view.span()), msecsOf(Record.end));
    // A following view zoomed at its right edge keeps following.
    view.zoom(0.5, 1, Record);
    QVERIFY(view.following());
    QCOMPARE(msecsOf(view.start() + view.span()), msecsOf(Record.end));
}

// Pos1 in a live view: its start stays at the record's first instant, and the span grows with
// the record, also where the oldest changes are dropped; a zoom or a pan ends it.
void TestViewRange::theWholeRecordStaysWholeAsItGrows()
{
    ViewRange view;
    view.showAll(Record);
    for (const double later : {100, 5'000, 60'000}) {
        const AxisPlace end = Record.end + AxisMsecs(later);
        view.update({Record.begin, end});
        QCOMPARE(msecsOf(view.start()), msecsOf(Record.begin));
        QCOMPARE(msecsOf(view.span()), msecsOf(end - Record.begin));
    }
    // The oldest 450 s are gone and the end is 70 s later than at first: the view has to move its
    // start too, and its span becomes 3220 s.
    const ViewRange::Bounds dropped{Record.begin + AxisMsecs(450'000),
                                    Record.end + AxisMsecs(70'000)};
    view.update(dropped);
    QCOMPARE(msecsOf(view.start()), msecsOf(dropped.begin));
    QCOMPARE(msecsOf(view.start() + view.span()), msecsOf(dropped.end));
    // From here on the view is the user's choice: growth of the record may change neither its
    // start nor its span.
    view.pan(-0.5, dropped);
    const double start = msecsOf(view.start());
    const double span = msecsOf(view.span());
    view.update({dropped.begin, dropped.end + AxisMsecs(1000)});
    QCOMPARE(msecsOf(view.start()), start);
    QCOMPARE(msecsOf(view.span()), span);
    // A record shorter than the shortest span is shown from its start.
    view.showAll({axisAt(0), axisAt(300)});
    view.update({axisAt(0), axisAt(400)});
    // 400 ms of record do not fill the shortest span; the rest of the view lies after the record's
    // end.
    QCOMPARE(msecsOf(view.start()), 0.0);
    QCOMPARE(msecsOf(view.span()), msecsOf(ViewRange::ShortestSpan));
}

void TestViewRange::aViewAtTheEndFollowsItsGrowth_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("follows");

    // An old log shown whole, into which a writer starts writing again.
    QTest::newRow("the whole record") << 1.0 << 0.5 << true;
    // The view ends at 1980 s, well before the record's end, so growth must leave it alone.
    QTest::newRow("zoomed in at the middle") << 0.1 << 0.5 << false;
    QTest::newRow("zoomed in at the start") << 0.1 << 0.0 << false;
}

void TestViewRange::aViewAtTheEndFollowsItsGrowth()
{
    QFETCH(double, zoom);
    QFETCH(double, fraction);
    QFETCH(bool, follows);

    ViewRange view;
    view.showAll(Record);
    // Even a zoom by 1 ends the stretching with the whole record that showAll began: the first row
    // then keeps its span of an hour and slides.
    view.zoom(zoom, fraction, Record);
    const double start = msecsOf(view.start());
    const double span = msecsOf(view.span());
    // An update without growth must not move the view, even where it already touches the end.
    view.update(Record);
    QCOMPARE(msecsOf(view.start()), start);
    const ViewRange::Bounds grown{Record.begin, Record.end + AxisMsecs(5'000)};
    view.update(grown);
    QCOMPARE(view.following(), follows);
    QCOMPARE(msecsOf(view.span()), span);
    // In the first row the start moves from 0 to 5 s, as the end went from 3600 s to 3605 s.
    QCOMPARE(msecsOf(view.start()), follows ? msecsOf(grown.end) - span : start);
    // A second growth shows that following goes on, and that a view left behind stays behind.
    view.update({Record.begin, grown.end + AxisMsecs(5'000)});
    QCOMPARE(view.start() + view.span() >= grown.end + AxisMsecs(5'000), follows);
}

void TestViewRange::revealMovesAsLittleAsNeeded_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("following");

    // A minute's view from 10 minutes on.
    QTest::newRow("inside: stays") << 630'000.0 << 600'000.0 << false;
    // A tenth of the 60 s view is 6 s: 500 s less 6 s gives the start at 494 s.
    QTest::newRow("before: a tenth in from the left") << 500'000.0 << 494'000.0 << false;
    // The instant stands 6 s before the right edge: 700 s + 6 s - 60 s = 646 s.
    QTest::newRow("after: a tenth in from the right") << 700'000.0 << 646'000.0 << false;
    QTest::newRow("at the end: follows")
        << msecsOf(Record.end) << msecsOf(Record.end) - 60'000 << true;
}

void TestViewRange::revealMovesAsLittleAsNeeded()
{
    QFETCH(double, time);
    QFETCH(double, start);
    QFETCH(bool, following);

    ViewRange view;
    view.showAll(Record);
    // Zooming by 1/60 at the left edge leaves the first minute; the pan by ten spans then brings
    // the start to 600 s.
    view.zoom(60'000 / msecsOf(Record.end), 0, Record);
    view.pan(600'000 / msecsOf(view.span()), Record);
    QCOMPARE(msecsOf(view.start()), 600'000.0);
    view.reveal(axisAt(time), Record);
    QCOMPARE(msecsOf(view.start()), start);
    QCOMPARE(view.following(), following);
    // Wherever the view went, the instant has to lie in it; in the last row it is the right edge
    // itself.
    QVERIFY(view.start() <= axisAt(time) && axisAt(time) <= view.start() + view.span());
}

QTEST_APPLESS_MAIN(TestViewRange)
#include "tst_view_range.moc"
