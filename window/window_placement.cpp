#include "window/window_placement.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

void placeBeside(QWidget &second, const QWidget &main)
{
    const QRect screen = main.screen()->availableGeometry();
    const QRect beside(main.frameGeometry().topRight() + QPoint(8, 0),
                       second.frameGeometry().size());
    if (screen.contains(beside))
        second.move(beside.topLeft());
    else // below the frame, with room for the second window's own title bar
        second.move(main.frameGeometry().bottomLeft() +
                    QPoint(0, 8 + main.geometry().top() - main.frameGeometry().top()));
}
