#include "platform/port/doorbell.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

Doorbell::Doorbell() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

Doorbell::~Doorbell()
{
    ::close(fd_);
}

void Doorbell::ring()
{
    const std::uint64_t once = 1;
    // Fails only once rung 2^64 - 2 times unheard.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &once, sizeof once);
}

void Doorbell::quiet()
{
    std::uint64_t rings = 0;
    [[maybe_unused]] const ssize_t taken = ::read(fd_, &rings, sizeof rings);
}

void waitFor(std::span<pollfd> watched,
             std::optional<std::chrono::steady_clock::time_point> deadline)
{
    if (!deadline) {
        ::ppoll(watched.data(), watched.size(), nullptr, nullptr);
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto left = std::max(*deadline - Clock::now(), Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{.tv_sec = static_cast<time_t>(seconds.count()),
                           .tv_nsec =
                               static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
    ::ppoll(watched.data(), watched.size(), &timeout, nullptr);
}
