#pragma once

#include <chrono>
#include <functional>
#include <memory>

// One alarm at a time, after a while. An interface so that tests say when the time is up
// instead of waiting for it.
class Deadline
{
public:
    virtual ~Deadline() = default;
    // Calls expired once after the given time, unless cancelled or set again first.
    virtual void set(std::chrono::milliseconds after, std::function<void()> expired) = 0;
    virtual void cancel() = 0;
};

// The real one, on the event loop's clock.
std::unique_ptr<Deadline> timerDeadline();
