#include "on_change/deadline.h"

#include <QTimer>

namespace {

class TimerDeadline : public Deadline
{
public:
    TimerDeadline()
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { expired_(); });
    }

    void set(std::chrono::milliseconds after, std::function<void()> expired) override
    {
        expired_ = std::move(expired);
        timer_.start(after);
    }

    void cancel() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> expired_;
};

} // namespace

std::unique_ptr<Deadline> timerDeadline()
{
    return std::make_unique<TimerDeadline>();
}
