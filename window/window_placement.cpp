#include "window/window_placement.h"

#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

QRect placedOnScreen(const QRect &frame, const QRect &available)
{
    const QSize size = frame.size().boundedTo(available.size());
    const int left =
        std::clamp(frame.left(), available.left(), available.right() + 1 - size.width());
    const int top =
        std::clamp(frame.top(), available.top(), available.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}

namespace {

void keepOnScreen(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect placed = placedOnScreen(frame, window->screen()->availableGeometry());
    if (placed == frame)
        return;
    window->resize(window->size() - (frame.size() - placed.size()));
    // A window's position is that of its frame.
    window->move(placed.topLeft());
}

// Waits for the window's first exposure: only then does the window system know its frame.
class FirstExposure : public QObject
{
public:
    FirstExposure(QWidget *window, std::function<void()> then)
        : QObject(window), window_(window), then_(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            window_->windowHandle()->installEventFilter(this);
        } else if (event->type() == QEvent::Expose && window_->windowHandle()->isExposed()) {
            window_->windowHandle()->removeEventFilter(this);
            then_();
            deleteLater();
        }
        return false;
    }

private:
    QWidget *window_;
    std::function<void()> then_;
};

} // namespace

void keepOnScreenWhenShown(QWidget *window)
{
    new FirstExposure(window, [window] { keepOnScreen(window); });
}

void whenFirstOnScreen(QWidget *window, std::function<void()> then)
{
    // Filters installed later run first: the window is kept on the screen before this runs.
    // Not after the window is gone.
    new FirstExposure(window,
                      [window, then = std::move(then)] { QTimer::singleShot(0, window, then); });
}

namespace {

constexpr int Gap = 8;

// The part of main's frame its controls need: a scroll area's content only scrolls below its
// smallest size (Form1's: the right edge of lamp 5, the bottom of "lesen"); else all of it.
QRect controlsOf(const QWidget &main)
{
    const QRect frame = main.frameGeometry();
    const auto *area = qobject_cast<const QScrollArea *>(&main);
    if (!area || !area->widget())
        return frame;
    const QRect content(area->viewport()->mapToGlobal(QPoint(0, 0)), area->widget()->minimumSize());
    return QRect(frame.topLeft(), content.bottomRight()) & frame;
}

// Where a frame of this size goes in region, its top-left as near to at as it fits, made lower
// down to smallestHeight and narrower as far as needed; nothing where even that does not fit.
std::optional<QRect> placedIn(const QRect &region, QSize size, int smallestHeight, QPoint at)
{
    if (region.width() <= 0 || region.height() < std::min(smallestHeight, size.height()))
        return std::nullopt;
    return placedOnScreen(QRect(at, size), region);
}

} // namespace

bool placeBeside(QWidget &second, const QWidget &main, int smallestHeight)
{
    const QRect screen = main.screen()->availableGeometry();
    const QRect frame = main.frameGeometry();
    // Its own frame is not known before it is shown: about that of main.
    const QSize margins = frame.size() - main.size();
    const QSize size = second.size() + margins;
    const int smallest = smallestHeight + margins.height();
    // Right of main's frame, tops level, where all of it fits.
    const QRect right(QPoint(frame.right() + 1 + Gap, screen.top()), screen.bottomRight());
    std::optional<QRect> placed;
    if (right.width() >= size.width())
        placed = placedIn(right, size, size.height(), QPoint(right.left(), frame.top()));
    // Below main's frame, else below its controls, left edges level.
    for (const int bottom : {frame.bottom(), controlsOf(main).bottom()}) {
        const QRect below(QPoint(screen.left(), bottom + 1 + Gap), screen.bottomRight());
        if (!placed)
            placed = placedIn(below, size, smallest, QPoint(frame.left(), below.top()));
    }
    const bool clear = placed.has_value();
    if (!clear) {
        // No room that leaves the controls free: as low on the screen as it fits whole.
        placed = placedOnScreen(
            QRect(QPoint(frame.left(), screen.bottom()), QSize(size.width(), smallest)), screen);
    }
    second.resize(placed->size() - margins);
    second.move(placed->topLeft());
    return clear;
}

void showBeside(QWidget &second, QWidget &main, int smallestHeight)
{
    const bool clear = placeBeside(second, main, smallestHeight);
    // Where there is no room beside or below main, all of it on the screen still.
    keepOnScreenWhenShown(&second);
    if (!clear) {
        // It covers main's controls: main stays above it, as the window the user works in.
        whenFirstOnScreen(&second, [&main] { main.raise(); });
    }
    second.show();
}
