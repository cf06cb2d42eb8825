#include "history_window.h"

#include "change_store.h"
#include "timing_diagram.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr double ZoomStep = 2;
// A live view drawn on every tick would cost more than the tick itself: it moves on by about
// this many pixels at a time, at most every tick and at least once a second.
constexpr double MoveOnPixels = 16;
constexpr double FastestMoveOn = 100;
constexpr double SlowestMoveOn = 1000;
constexpr double PanStep = 0.1;

} // namespace

HistoryWindow::HistoryWindow(const ChangeStore &store, std::function<std::int64_t()> end,
                             QWidget *parent)
    : QWidget(parent), store_(store), end_(std::move(end))
{
    setObjectName(QStringLiteral("Verlauf"));
    setWindowTitle(QStringLiteral("Verlauf"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The diagram covers the whole window: no background to fill before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QRect area = TimingDiagram::traceArea(QRect(0, 0, 900, 400), fontMetrics());
    resize(900, area.bottom() + 12);
    view_.update(bounds());
    moveOn_.setSingleShot(true);
    connect(&moveOn_, &QTimer::timeout, this, [this] {
        view_.update(bounds());
        // The labels stay as they are.
        const QRect area = traces();
        update(QRect(area.left() - 4, 0, width() - area.left() + 4, height()));
    });
}

double HistoryWindow::timeAt(int x) const
{
    return view_.timeAt(fractionAt(x));
}

void HistoryWindow::recordChanged()
{
    if (moveOn_.isActive())
        return;
    const double interval = view_.span() / traces().width() * MoveOnPixels;
    moveOn_.start(int(std::clamp(interval, FastestMoveOn, SlowestMoveOn)));
}

void HistoryWindow::showAll()
{
    view_.showAll(bounds());
    update();
}

QRect HistoryWindow::traces() const
{
    return TimingDiagram::traceArea(rect(), fontMetrics());
}

ViewRange::Bounds HistoryWindow::bounds() const
{
    const double end = double(end_());
    return {store_.empty() ? end : double(store_.begin()), end};
}

double HistoryWindow::fractionAt(double x) const
{
    const QRect area = traces();
    return (x - area.left()) / area.width();
}

double HistoryWindow::keyboardAnchor() const
{
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    if (underMouse() && traces().contains(pointer))
        return fractionAt(pointer.x());
    return view_.following() ? 1.0 : 0.5;
}

void HistoryWindow::zoom(double factor, double fraction)
{
    view_.zoom(factor, std::clamp(fraction, 0.0, 1.0), bounds());
    update();
}

bool HistoryWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (traces().contains(help->pos())) {
            QToolTip::showText(
                help->globalPos(),
                TimingDiagram::describe(store_, std::llround(timeAt(help->pos().x()))), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void HistoryWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    TimingDiagram::paint(painter, rect(), store_, view_, palette(), event->rect());
}

void HistoryWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setImage(grab().toImage());
        return;
    }
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoom(1 / ZoomStep, keyboardAnchor());
        return;
    case Qt::Key_Minus:
        zoom(ZoomStep, keyboardAnchor());
        return;
    case Qt::Key_Left:
        view_.pan(-PanStep, bounds());
        break;
    case Qt::Key_Right:
        view_.pan(PanStep, bounds());
        break;
    case Qt::Key_PageUp:
        view_.pan(-1, bounds());
        break;
    case Qt::Key_PageDown:
        view_.pan(1, bounds());
        break;
    case Qt::Key_Home:
        view_.showAll(bounds());
        break;
    case Qt::Key_End:
        view_.follow(bounds());
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    update();
}

void HistoryWindow::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    zoom(std::pow(ZoomStep, -steps / 2), fractionAt(event->position().x()));
}

void HistoryWindow::mousePressEvent(QMouseEvent *event)
{
    dragX_ = event->position().x();
}

void HistoryWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double x = event->position().x();
    view_.pan((dragX_ - x) / traces().width(), bounds());
    dragX_ = x;
    update();
}
