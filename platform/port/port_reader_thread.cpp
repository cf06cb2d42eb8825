#include "platform/port/port_reader_thread.h"

#include "vocabulary/lpt1.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

// Process signals go to the other threads: one stuck in the kernel could not take them, and a
// SIGTERM would wait there with it. A WaitLimit lets its own signal through.
void blockSignals()
{
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, nullptr);
}

// Rings the reader's thread for a request, for sampling or for its end. A descriptor, so that one
// ppoll() waits for it beside the time of the next sample and any other descriptor: a sample's
// wake-up is that one system call. A condition variable would hand the thread back its mutex
// marked as contended, and every sample's unlock would become a system call of its own.
class Doorbell
{
public:
    Doorbell() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    ~Doorbell() { ::close(fd_); }
    Doorbell(const Doorbell &) = delete;
    Doorbell &operator=(const Doorbell &) = delete;

    void ring()
    {
        const std::uint64_t once = 1;
        // Fails only once rung 2^64 - 2 times unheard.
        [[maybe_unused]] const ssize_t written = ::write(fd_, &once, sizeof once);
    }
    pollfd watch() const { return {.fd = fd_, .events = POLLIN, .revents = 0}; }
    // After a wait that heard it: quiet again, however often it was rung.
    void quiet()
    {
        std::uint64_t rings = 0;
        [[maybe_unused]] const ssize_t taken = ::read(fd_, &rings, sizeof rings);
    }

private:
    int fd_;
};

// Waits until one of the descriptors watched can be read, or the deadline comes; also returns
// early on a signal.
void waitFor(std::span<pollfd> watched, std::optional<Clock::time_point> deadline)
{
    if (!deadline) {
        ::ppoll(watched.data(), watched.size(), nullptr, nullptr);
        return;
    }
    const auto left = std::max(*deadline - Clock::now(), Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{.tv_sec = static_cast<time_t>(seconds.count()),
                           .tv_nsec =
                               static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
    ::ppoll(watched.data(), watched.size(), &timeout, nullptr);
}

} // namespace

// Shared with the thread, which keeps it alive when it is left behind in a hung read. One mutex
// guards it all, and nobody holds it while the thread reads or waits. Two wake-ups: the doorbell
// for the thread, `answered` for the asker.
struct PortReaderThread::Shared
{
    // The read under way, by what becomes of its byte. An asker that goes without an answer
    // drops the read under way from the record: its byte, read at some time since it began, could
    // come after the no reading noted for that asker's tick.
    enum class Read : std::uint8_t
    {
        None,
        Sample,     // noted, when it comes back within the answer limit
        Answer,     // answers the asker who waits for it, and is noted as a sample is
        AnswerOnly, // answers the asker who waits for it; another asker went without meanwhile
        Dropped,    // answers nobody and is not noted: an asker went without meanwhile
    };

    // A port an asker waits to have read, until the thread takes it up.
    struct Request
    {
        int port;
        Clock::time_point askedAt;
    };

    // While sampling, the thread also reads the status register every period.
    struct Sampling
    {
        std::chrono::microseconds period;
        Clock::time_point nextAt;
        std::optional<PortReading> lastNoted;
    };

    explicit Shared(std::chrono::microseconds limit) : answerLimit(limit) {}

    const std::chrono::microseconds answerLimit;
    std::mutex mutex;
    Doorbell work;                    // for the thread: a request, sampling or the end
    std::condition_variable answered; // for the asker: its answer, or the thread's end

    std::optional<Request> request;
    std::optional<PortReading> answer;
    Read underWay = Read::None;
    Clock::time_point underWaySince;
    std::optional<Sampling> sampling;
    std::vector<PortSample> changes; // noted while sampling, until taken
    bool stop = false;
    bool ended = false;

    // With the mutex held.
    void note(const PortReading &reading)
    {
        if (!sampling || (sampling->lastNoted && sampling->lastNoted->byte() == reading.byte()))
            return;
        sampling->lastNoted = reading;
        // Taken under the mutex, so the times of the changes and of a look follow their order.
        changes.push_back({nowToTheMillisecond(), reading});
    }

    // With the mutex held: an asker goes without an answer, turned away at once (HungInKernel)
    // or after waiting for it in vain (NoAnswerInTime), and its tick is noted as no reading. One
    // turned away never asked for the read under way, which still answers its own asker: two
    // threads asked at once.
    PortReading goWithout(int port, NoReading cause)
    {
        switch (underWay) {
        case Read::None:
        case Read::Dropped:
            break;
        case Read::Sample:
            underWay = Read::Dropped;
            break;
        case Read::Answer:
        case Read::AnswerOnly:
            underWay = cause == NoReading::HungInKernel ? Read::AnswerOnly : Read::Dropped;
            break;
        }
        if (port == StatusPort)
            note(cause);
        return cause;
    }

    // Whether an asker is turned away at once: while another request waits to be taken up, while
    // a read for an asker is under way or has been dropped, and while a sample is past the answer
    // limit.
    bool earlierReadHangs(Clock::time_point now) const
    {
        if (underWay == Read::None)
            return request.has_value();
        if (underWay == Read::Sample)
            return request || now - underWaySince >= answerLimit;
        return true;
    }

    // With the mutex held: the port to read now, the asker's before a sample; none before either
    // is due.
    std::optional<int> takeUpWork(Clock::time_point now)
    {
        if (request) {
            underWay = Read::Answer;
            underWaySince = now;
            return std::exchange(request, std::nullopt)->port;
        }
        if (!sampling || now < sampling->nextAt)
            return std::nullopt;
        underWay = Read::Sample;
        underWaySince = now;
        sampling->nextAt += sampling->period;
        // After a stall, the next period starts now instead of a burst of those missed.
        if (sampling->nextAt <= now)
            sampling->nextAt = now + sampling->period;
        return StatusPort;
    }

    // With the mutex held: what becomes of the byte of the read under way.
    void finish(int port, const PortReading &value)
    {
        const Read finished = std::exchange(underWay, Read::None);
        if (finished == Read::Answer || finished == Read::AnswerOnly)
            answer = value;
        // A read that took longer than an asker waits may have read at any time in between.
        const bool inTime = Clock::now() - underWaySince < answerLimit;
        if (port == StatusPort && inTime && (finished == Read::Sample || finished == Read::Answer))
            note(value);
        answered.notify_all();
    }

    void serve(const MakeReader &make)
    {
        blockSignals();
        std::unique_ptr<PortReader> reader = make();
        std::unique_lock lock(mutex);
        while (!stop) {
            const std::optional<int> port = takeUpWork(Clock::now());
            if (!port) {
                const std::optional<Clock::time_point> deadline =
                    sampling ? std::optional(sampling->nextAt) : std::nullopt;
                lock.unlock();
                reader->rest(deadline);
                pollfd watched[] = {work.watch()};
                waitFor(watched, deadline);
                if (watched[0].revents != 0)
                    work.quiet();
                lock.lock();
                continue;
            }
            lock.unlock();
            const PortReading value = reader->read(*port);
            lock.lock();
            finish(*port, value);
        }
        lock.unlock();
        reader.reset();
        lock.lock();
        ended = true;
        answered.notify_all();
    }
};

PortReaderThread::PortReaderThread(MakeReader make, std::chrono::microseconds answerLimit)
    : shared_(std::make_shared<Shared>(answerLimit)),
      thread_([shared = shared_, make = std::move(make)] { shared->serve(make); })
{}

PortReaderThread::~PortReaderThread()
{
    std::unique_lock lock(shared_->mutex);
    shared_->stop = true;
    shared_->work.ring();
    const bool ended =
        shared_->answered.wait_for(lock, shared_->answerLimit, [this] { return shared_->ended; });
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

PortReading PortReaderThread::read(int port)
{
    Shared &shared = *shared_;
    std::unique_lock lock(shared.mutex);
    const Clock::time_point now = Clock::now();
    if (shared.earlierReadHangs(now))
        return shared.goWithout(port, NoReading::HungInKernel);
    shared.request = Shared::Request{.port = port, .askedAt = now};
    shared.answer.reset();
    shared.work.ring();
    shared.answered.wait_for(lock, shared.answerLimit,
                             [&shared] { return shared.answer.has_value(); });
    if (const std::optional<PortReading> answer = std::exchange(shared.answer, std::nullopt))
        return *answer;
    // Not taken up, as a sample held the thread: nobody waits for it any more.
    shared.request.reset();
    return shared.goWithout(port, NoReading::NoAnswerInTime);
}

void PortReaderThread::startSampling(std::chrono::microseconds period)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->sampling = Shared::Sampling{.period = period, .nextAt = Clock::now(), .lastNoted = {}};
    shared_->changes.clear();
    shared_->work.ring();
}

void PortReaderThread::stopSampling()
{
    const std::lock_guard lock(shared_->mutex);
    shared_->sampling.reset();
    shared_->work.ring();
}

PortSamples PortReaderThread::takeSamples()
{
    const std::lock_guard lock(shared_->mutex);
    return {std::exchange(shared_->changes, {}), nowToTheMillisecond()};
}

std::chrono::steady_clock::duration PortReaderThread::busyFor() const
{
    const std::lock_guard lock(shared_->mutex);
    // A request may wait behind a sample, which began before it.
    if (shared_->underWay != Shared::Read::None)
        return Clock::now() - shared_->underWaySince;
    if (shared_->request)
        return Clock::now() - shared_->request->askedAt;
    return {};
}
