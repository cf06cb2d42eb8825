#pragma once

#include "on_change/deadline.h"

#include <QtGlobal>

#include <optional>
#include <utility>

// A clock the test moves by hand: the deadline that is set waits until the test expires it.
struct FakeClock
{
    // How long the deadline set last was to wait; none when none is set.
    std::optional<std::chrono::milliseconds> waiting;
    std::function<void()> expired;

    // Moves the clock to the deadline that is set.
    void expire()
    {
        Q_ASSERT(waiting);
        waiting.reset();
        std::exchange(expired, {})();
    }
};

class FakeDeadline : public Deadline
{
public:
    explicit FakeDeadline(FakeClock &clock) : clock_(clock) {}

    void set(std::chrono::milliseconds after, std::function<void()> expired) override
    {
        clock_.waiting = after;
        clock_.expired = std::move(expired);
    }

    void cancel() override
    {
        clock_.waiting.reset();
        clock_.expired = {};
    }

private:
    FakeClock &clock_;
};
