#include "history_view/view_range.h"

#include <QtTest>

namespace {

const ViewRange::Bounds Record{0, 3'600'000};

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
    QCOMPARE(view.span(), ViewRange::LiveSpan);
    QCOMPARE(view.start() + view.span(), Record.end);
    view.update({0, Record.end + 100});
    QCOMPARE(view.start() + view.span(), Record.end + 100);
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
    view.zoom(0.1, 0.5, Record);
    const double instant = view.timeAt(fraction);
    view.zoom(factor, fraction, Record);
    QCOMPARE(view.timeAt(fraction), instant);
    QVERIFY(!view.following());
}

void TestViewRange::zoomStaysBetweenASecondAndTheWholeRecord()
{
    ViewRange view;
    view.showAll(Record);
    for (int i = 0; i < 40; ++i)
        view.zoom(0.5, 0.5, Record);
    QCOMPARE(view.span(), ViewRange::ShortestSpan);
    for (int i = 0; i < 40; ++i)
        view.zoom(2, 0.5, Record);
    QCOMPARE(view.span(), Record.end - Record.begin);
}

void TestViewRange::panStopsAndResumesFollowing()
{
    ViewRange view;
    view.update(Record);
    view.pan(-0.5, Record);
    QVERIFY(!view.following());
    QCOMPARE(view.start() + view.span(), Record.end - ViewRange::LiveSpan / 2);
    view.pan(0.6, Record);
    QVERIFY(view.following());
    QCOMPARE(view.start() + view.span(), Record.end);
    // Never off the record by more than half a view.
    view.showAll(Record);
    view.zoom(0.01, 0.5, Record);
    view.pan(-1000, Record);
    QCOMPARE(view.start(), Record.begin - view.span() / 2);
}

void TestViewRange::showAllAndFollow()
{
    ViewRange view;
    view.showAll(Record);
    QCOMPARE(view.start(), Record.begin);
    QCOMPARE(view.span(), Record.end - Record.begin);
    QVERIFY(!view.following());
    view.follow(Record);
    QVERIFY(view.following());
    QCOMPARE(view.start() + view.span(), Record.end);
    // A following view zoomed at its right edge keeps following.
    view.zoom(0.5, 1, Record);
    QVERIFY(view.following());
    QCOMPARE(view.start() + view.span(), Record.end);
}

// Pos1 in a live view: its start stays at the record's first instant, and the span grows with
// the record, also where the oldest changes are dropped; a zoom or a pan ends it.
void TestViewRange::theWholeRecordStaysWholeAsItGrows()
{
    ViewRange view;
    view.showAll(Record);
    for (const double end : {Record.end + 100, Record.end + 5'000, Record.end + 60'000}) {
        view.update({Record.begin, end});
        QCOMPARE(view.start(), Record.begin);
        QCOMPARE(view.span(), end - Record.begin);
    }
    const ViewRange::Bounds dropped{Record.begin + 450'000, Record.end + 70'000};
    view.update(dropped);
    QCOMPARE(view.start(), dropped.begin);
    QCOMPARE(view.start() + view.span(), dropped.end);
    view.pan(-0.5, dropped);
    const double start = view.start();
    const double span = view.span();
    view.update({dropped.begin, dropped.end + 1000});
    QCOMPARE(view.start(), start);
    QCOMPARE(view.span(), span);
    // A record shorter than the shortest span is shown from its start.
    view.showAll({0, 300});
    view.update({0, 400});
    QCOMPARE(view.start(), 0.0);
    QCOMPARE(view.span(), ViewRange::ShortestSpan);
}

void TestViewRange::aViewAtTheEndFollowsItsGrowth_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("follows");

    // An old log shown whole, into which a writer starts writing again.
    QTest::newRow("the whole record") << 1.0 << 0.5 << true;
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
    view.zoom(zoom, fraction, Record);
    const double start = view.start();
    const double span = view.span();
    view.update(Record);
    QCOMPARE(view.start(), start);
    const ViewRange::Bounds grown{Record.begin, Record.end + 5'000};
    view.update(grown);
    QCOMPARE(view.following(), follows);
    QCOMPARE(view.span(), span);
    QCOMPARE(view.start(), follows ? grown.end - span : start);
    view.update({Record.begin, grown.end + 5'000});
    QCOMPARE(view.start() + view.span() >= grown.end + 5'000, follows);
}

void TestViewRange::revealMovesAsLittleAsNeeded_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("following");

    // A minute's view from 10 minutes on.
    QTest::newRow("inside: stays") << 630'000.0 << 600'000.0 << false;
    QTest::newRow("before: a tenth in from the left") << 500'000.0 << 494'000.0 << false;
    QTest::newRow("after: a tenth in from the right") << 700'000.0 << 646'000.0 << false;
    QTest::newRow("at the end: follows") << Record.end << Record.end - 60'000 << true;
}

void TestViewRange::revealMovesAsLittleAsNeeded()
{
    QFETCH(double, time);
    QFETCH(double, start);
    QFETCH(bool, following);

    ViewRange view;
    view.showAll(Record);
    view.zoom(60'000 / Record.end, 0, Record);
    view.pan(600'000 / view.span(), Record);
    QCOMPARE(view.start(), 600'000.0);
    view.reveal(time, Record);
    QCOMPARE(view.start(), start);
    QCOMPARE(view.following(), following);
    QVERIFY(view.start() <= time && time <= view.start() + view.span());
}

QTEST_APPLESS_MAIN(TestViewRange)
#include "tst_view_range.moc"
