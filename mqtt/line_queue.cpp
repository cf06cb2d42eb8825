#include "mqtt/line_queue.h"

#include <algorithm>
#include <iterator>
#include <utility>

bool LineQueue::push(QueuedLine line)
{
    const std::lock_guard lock(mutex_);
    const bool wasEmpty = lines_.empty();
    if (lines_.size() == Capacity) {
        lines_.pop_front();
        ++dropped_;
    }
    lines_.push_back(std::move(line));
    return wasEmpty;
}

std::vector<QueuedLine> LineQueue::take(std::size_t most)
{
    const std::lock_guard lock(mutex_);
    const auto end = lines_.begin() + std::ptrdiff_t(std::min(most, lines_.size()));
    std::vector<QueuedLine> taken(std::make_move_iterator(lines_.begin()),
                                  std::make_move_iterator(end));
    lines_.erase(lines_.begin(), end);
    return taken;
}

std::size_t LineQueue::size() const
{
    const std::lock_guard lock(mutex_);
    return lines_.size();
}

std::uint64_t LineQueue::takeDropped()
{
    const std::lock_guard lock(mutex_);
    return std::exchange(dropped_, 0);
}
