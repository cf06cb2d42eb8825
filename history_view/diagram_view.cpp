#include "history_view/diagram_view.h"

#include "history_view/ack_marks_painting.h"
#include "history_view/diagram_accessible.h"
#include "history_view/ruler_painting.h"
#include "measuring/status_text.h"
#include "record/change_store.h"
#include "record/diagram_rows.h"
#include "vocabulary/tick.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace {

using namespace std::chrono_literals;

// Where the view makes an instant of a place: the record's step.
constexpr RecordDuration InstantStep = 1ms;
// The marks of the wake-ups are at the record's own times.
constexpr RecordDuration MarkStep = 1us;
constexpr double ZoomStep = 2;
// A live view drawn on every tick would cost more than the tick itself: it moves on by about
// this many pixels at a time, at most every tick and at least once a second.
constexpr double MoveOnPixels = 16;
constexpr AxisLength FastestMoveOn = Tick;
constexpr AxisLength SlowestMoveOn = 1s;
// A press that moves less than this far is a click, not a drag.
constexpr double ClickSlack = 4;
// A pulse found by a jump is shown at least this wide, as far as zooming in allows.
constexpr double FoundPulsePixels = 40;
// Qt's hatching patterns repeat every 8 pixels.
constexpr int PatternWidth = 8;

} // namespace

DiagramView::DiagramView(const ChangeStore &store, std::function<RecordTime()> end, QWidget *parent)
    : QWidget(parent), store_(store), end_(std::move(end)), measuring_(store)
{
    installDiagramAccessible();
    setObjectName(QStringLiteral("Zeitdiagramm"));
    setAccessibleName(QStringLiteral("Zeitdiagramm"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The diagram covers the whole widget: no background to fill before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The rows shrink with the window down to their smallest; below that the window scrolls.
    setMinimumSize(400, TimingDiagram::heightFor(fontMetrics(), true));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    resize(900, TimingDiagram::heightFor(fontMetrics(), false));
    measureTraces();
    view_.update(bounds());
    drawnEnd_ = store_.end();
    drawnGeneration_ = store_.generation();
    moveOn_.setSingleShot(true);
    connect(&moveOn_, &QTimer::timeout, this, &DiagramView::moveOn);
}

TimingDiagram::Marks DiagramView::marks() const
{
    return {measuring_.cursor(), measuring_.secondCursor(), measuring_.row(),
            measuring_.foundPulse()};
}

Stretch DiagramView::shownStretch() const
{
    const ViewRange::Bounds record = bounds();
    const RecordTime from = instantFrom(std::max(view_.start(), record.begin), InstantStep);
    const RecordTime to =
        instantUntil(std::min(view_.start() + view_.span(), record.end), InstantStep);
    return {from, std::max(from, to)};
}

AxisPlace DiagramView::timeAt(int x) const
{
    return view_.timeAt(fractionAt(x));
}

QRect DiagramView::traces() const
{
    return traces_;
}

void DiagramView::measureTraces()
{
    traces_ = TimingDiagram::traceArea(rect(), fontMetrics());
    valueReach_ = TimingDiagram::valueReach(fontMetrics());
    rulerLabelWidth_ = rulerLabelWidth(fontMetrics());
}

QSize DiagramView::sizeHint() const
{
    return {900, TimingDiagram::heightFor(fontMetrics(), false)};
}

void DiagramView::recordChanged()
{
    if (moveOn_.isActive())
        return;
    const AxisLength interval = view_.span() / traces().width() * MoveOnPixels;
    moveOn_.start(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::clamp(interval, FastestMoveOn, SlowestMoveOn)));
}

void DiagramView::showAll()
{
    view_.showAll(bounds());
    viewMoved();
}

void DiagramView::placeCursor(RecordTime at)
{
    measuring_.placeCursor(at);
    view_.reveal(at, bounds());
    changedNow();
}

void DiagramView::placeSecondCursor(RecordTime at)
{
    measuring_.placeSecondCursor(at);
    view_.reveal(at, bounds());
    changedNow();
}

void DiagramView::chooseRow(int row)
{
    if (measuring_.chooseRow(row))
        changedNow();
}

ViewRange::Bounds DiagramView::bounds() const
{
    const AxisPlace end = end_();
    return {store_.empty() ? end : AxisPlace(store_.begin()), end};
}

double DiagramView::fractionAt(double x) const
{
    const QRect area = traces();
    return (x - area.left()) / area.width();
}

double DiagramView::keyboardAnchor() const
{
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    if (underMouse() && traces().contains(pointer))
        return fractionAt(pointer.x());
    return view_.following() ? 1.0 : 0.5;
}

void DiagramView::zoom(double factor, double fraction)
{
    view_.zoom(factor, std::clamp(fraction, 0.0, 1.0), bounds());
    viewMoved();
}

void DiagramView::pan(double fraction)
{
    view_.pan(fraction, bounds());
    viewMoved();
}

void DiagramView::viewMoved()
{
    measuring_.viewMoved();
    changedNow();
}

void DiagramView::zoomIn()
{
    zoom(1 / ZoomStep, keyboardAnchor());
}

void DiagramView::zoomOut()
{
    zoom(ZoomStep, keyboardAnchor());
}

void DiagramView::follow()
{
    view_.follow(bounds());
    viewMoved();
}

void DiagramView::placeCursorInMiddle()
{
    placeCursor(nearestInstant(view_.timeAt(0.5), InstantStep));
}

void DiagramView::dropSecondCursor()
{
    if (measuring_.cursor())
        placeSecondCursor(*measuring_.cursor());
}

void DiagramView::removeCursors()
{
    measuring_.removeCursors();
    changedNow();
}

void DiagramView::copyPicture()
{
    QApplication::clipboard()->setImage(grab().toImage());
}

void DiagramView::step(bool forward)
{
    if (measuring_.step(forward, shownStretch()))
        view_.reveal(*measuring_.cursor(), bounds());
    changedNow();
}

void DiagramView::stepPixel(int direction)
{
    if (!measuring_.cursor()) {
        placeCursorInMiddle();
        return;
    }
    const AxisLength perPixel = view_.span() / traces().width();
    const RecordDuration pixel = std::max<RecordDuration>(
        InstantStep, InstantStep * std::llround(perPixel / AxisLength(InstantStep)));
    placeCursor(*measuring_.cursor() + direction * pixel);
}

void DiagramView::jumpTo(MeasuringState::Extreme extreme)
{
    const std::optional<Pulse> pulse = measuring_.jumpTo(extreme, shownStretch());
    if (pulse) {
        const AxisLength width = pulse->width();
        const double shown = width / view_.span() * traces().width();
        if (shown < FoundPulsePixels) {
            const AxisLength span =
                std::max(width, AxisLength(InstantStep)) * traces().width() / FoundPulsePixels;
            view_.zoom(span / view_.span(), 0.5, bounds());
        }
        view_.centre(AxisPlace(pulse->begin) + width / 2, bounds());
    }
    changedNow();
}

void DiagramView::changedNow()
{
    update();
    emit changed();
}

void DiagramView::moveOn()
{
    const QRect area = traces();
    const AxisLength perPixel = view_.span() / area.width();
    const ViewRange before = view_;
    view_.moveOn(bounds(), perPixel);
    const double moved = (before.start() - view_.start()) / perPixel;
    const bool appended = store_.generation() == drawnGeneration_ && store_.end() >= drawnEnd_;
    // With dates, the first mark in view carries one.
    const bool dated = rulerShowsDates(store_, before) || rulerShowsDates(store_, view_);
    const int left = area.left() - TimingDiagram::CrossingReach;
    const RecordTime drawnBefore = drawnEnd_;
    drawnEnd_ = store_.end();
    drawnGeneration_ = store_.generation();
    // A view of the whole record grows its span: nothing of the picture stays where it was.
    const bool rescaled = view_.span() != before.span();
    if (!appended || dated || rescaled || std::abs(moved) >= area.width()) {
        // The labels stay as they are.
        update(QRect(left, 0, width() - left, height()));
        emit changed();
        return;
    }
    if (const int shift = int(std::lround(moved)); shift != 0) {
        // The rows and the ruler over them.
        scroll(shift, 0, QRect(area.left(), 0, area.width(), area.bottom() + 1));
        patternOrigin_ = ((patternOrigin_ + shift) % PatternWidth + PatternWidth) % PatternWidth;
        // The ruler's labels are whole or none at the edges, and so are the cursors' times.
        if (measuring_.cursor() || measuring_.secondCursor()) {
            update(QRect(left, 0, width() - left, area.top()));
        } else {
            const int edge = rulerLabelWidth_ + std::abs(shift);
            update(QRect(left, 0, area.left() - left + edge, area.top()));
            update(QRect(area.right() - edge, 0, width() - area.right() + edge, area.top()));
        }
        // The number of a value cut by the left edge stands at the edge, and a crossing there
        // reaches beyond it.
        const QRect value = TimingDiagram::rowRect(area, DiagramRows::Value);
        update(QRect(left, value.top(), area.left() - left + valueReach_, value.height()));
    }
    // What the record added since, and what its drawing reaches back into.
    const double added = area.left() + (AxisPlace(drawnBefore) - view_.start()) / perPixel;
    const int from = int(std::clamp(added - valueReach_, double(left), double(width())));
    update(QRect(from, area.top(), width() - from, area.height()));
    emit changed();
}

bool DiagramView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (traces().contains(help->pos())) {
            QString text =
                StatusText::tooltip(store_, nearestInstant(timeAt(help->pos().x()), InstantStep));
            // The wake-ups of the marks under the pointer, which are a few pixels wide.
            const int x = help->pos().x();
            const QString interrupts = StatusText::ackInterrupts(
                store_, instantFrom(timeAt(x - AckMarkReach), MarkStep),
                instantFrom(timeAt(x + AckMarkReach + 1), MarkStep) - MarkStep, true);
            if (!interrupts.isEmpty())
                text += u'\n' + interrupts;
            QToolTip::showText(help->globalPos(), text, this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void DiagramView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        measureTraces();
    QWidget::changeEvent(event);
}

void DiagramView::resizeEvent(QResizeEvent *event)
{
    measureTraces();
    QWidget::resizeEvent(event);
}

void DiagramView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setBrushOrigin(patternOrigin_, 0);
    TimingDiagram::paint(painter, rect(), traces_, store_, view_, palette(), event->region(),
                         marks());
}

void DiagramView::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    zoom(std::pow(ZoomStep, -steps / 2), fractionAt(event->position().x()));
}

void DiagramView::mousePressEvent(QMouseEvent *event)
{
    dragX_ = pressX_ = event->position().x();
    dragged_ = false;
}

void DiagramView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double x = event->position().x();
    dragged_ = dragged_ || std::abs(x - pressX_) >= ClickSlack;
    if (!dragged_)
        return;
    pan((dragX_ - x) / traces().width());
    dragX_ = x;
}

// A click on the traces puts the cursor there and chooses the row; with Shift, the second.
void DiagramView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    if (dragged_ || event->button() != Qt::LeftButton || !traces().contains(at))
        return;
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        placeCursorAt(at);
        return;
    }
    const int row = TimingDiagram::rowAt(traces(), at.y());
    if (row >= 0)
        measuring_.chooseRow(row);
    placeSecondCursor(nearestInstant(timeAt(at.x()), InstantStep));
}

void DiagramView::placeCursorAt(QPoint at)
{
    const int row = TimingDiagram::rowAt(traces(), at.y());
    if (row >= 0)
        measuring_.chooseRow(row);
    placeCursor(nearestInstant(timeAt(at.x()), InstantStep));
}
