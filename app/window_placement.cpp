#include "window_placement.h"

#include <QEvent>
#include <QScreen>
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
class OnScreenKeeper : public QObject
{
public:
    explicit OnScreenKeeper(QWidget *window) : QObject(window), window_(window)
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
            keepOnScreen(window_);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *window_;
};

} // namespace

void keepOnScreenWhenShown(QWidget *window)
{
    new OnScreenKeeper(window);
}
