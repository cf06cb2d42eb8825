#include "platform/port/port_reader_thread.h"

#include "vocabulary/lpt1.h"

#include <condition_variable>
#include <csignal>
#include <ctime>
#include <mutex>
#include <optional>
#include <utility>

#include <pthread.h>
#include <semaphore.h>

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

std::int64_t wallMsecs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What wakes the reader's thread: a request, sampling or the end. A condition variable would
// hand the thread back its mutex marked as contended, so that every sample's unlock became a
// system call of its own; sem_clockwait() waits in one.
class Doorbell
{
public:
    Doorbell() { ::sem_init(&rung_, 0, 0); }
    ~Doorbell() { ::sem_destroy(&rung_); }
    Doorbell(const Doorbell &) = delete;
    Doorbell &operator=(const Doorbell &) = delete;

    void ring() { ::sem_post(&rung_); }
    // Also returns early, on a ring meant for a wait before or on a signal.
    void waitUntil(std::optional<Clock::time_point> deadline)
    {
        if (!deadline) {
            ::sem_wait(&rung_);
            return;
        }
        const auto since = deadline->time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        const timespec at{.tv_sec = static_cast<time_t>(seconds.count()),
                          .tv_nsec =
                              static_cast<long>(std::chrono::nanoseconds(since - seconds).count())};
        // steady_clock is CLOCK_MONOTONIC.
        ::sem_clockwait(&rung_, CLOCK_MONOTONIC, &at);
    }

private:
    sem_t rung_;
};

} // namespace

// Shared with the thread, which keeps it alive when it is left behind in a hung read.
struct PortReaderThread::Shared
{
    explicit Shared(std::chrono::microseconds limit) : answerLimit(limit) {}

    const std::chrono::microseconds answerLimit;
    std::mutex mutex;
    Doorbell work;
    std::condition_variable answered; // an answer or the thread's end, for the asker
    std::optional<int> request;       // the port to read, not yet taken up
    Clock::time_point askedAt;
    bool waited = false; // the asker still waits for this request's answer
    std::optional<PortReading> answer;

    // The read under way.
    bool reading = false;
    bool readingAsked = false;   // for an asker, not a sample
    bool readingSpoiled = false; // an asker gave up meanwhile: its byte is of no certain time
    Clock::time_point readingSince;

    std::optional<std::chrono::microseconds> samplePeriod; // while sampling
    Clock::time_point nextSampleAt;
    std::optional<PortReading> lastNoted;
    std::vector<PortSample> changes;

    bool stop = false;
    bool ended = false;

    // With the mutex held.
    void note(const PortReading &reading)
    {
        if (!samplePeriod || (lastNoted && lastNoted->byte() == reading.byte()))
            return;
        lastNoted = reading;
        // Taken under the mutex, so the times of the changes and of a look follow their order.
        changes.push_back({wallMsecs(), reading});
    }

    // With the mutex held: the asker goes without an answer.
    PortReading giveUp(int port, NoReading cause)
    {
        readingSpoiled = true;
        if (port == StatusPort)
            note(cause);
        return cause;
    }

    bool earlierReadHangs(Clock::time_point now) const
    {
        return request || (reading && (readingAsked || now - readingSince >= answerLimit));
    }

    void serve(const MakeReader &make)
    {
        blockSignals();
        std::unique_ptr<PortReader> reader = make();
        std::unique_lock lock(mutex);
        while (!stop) {
            const Clock::time_point now = Clock::now();
            const bool sampleDue = samplePeriod && now >= nextSampleAt;
            if (!request && !sampleDue) {
                const std::optional<Clock::time_point> deadline =
                    samplePeriod ? std::optional(nextSampleAt) : std::nullopt;
                lock.unlock();
                reader->rest(deadline);
                work.waitUntil(deadline);
                lock.lock();
                continue;
            }
            readingAsked = request.has_value();
            const int port = request.value_or(StatusPort);
            request.reset();
            if (!readingAsked) {
                nextSampleAt += *samplePeriod;
                // After a stall, the next period starts now instead of a burst of those missed.
                if (nextSampleAt <= now)
                    nextSampleAt = now + *samplePeriod;
            }
            reading = true;
            readingSpoiled = false;
            readingSince = now;
            lock.unlock();
            const PortReading value = reader->read(port);
            lock.lock();
            reading = false;
            if (readingAsked && waited)
                answer = value;
            // A read that took longer than an asker waits may have read at any time in between.
            if (port == StatusPort && !readingSpoiled && Clock::now() - now < answerLimit)
                note(value);
            answered.notify_all();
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
        return shared.giveUp(port, NoReading::HungInKernel);
    shared.request = port;
    shared.waited = true;
    shared.answer.reset();
    shared.askedAt = now;
    shared.work.ring();
    shared.answered.wait_for(lock, shared.answerLimit,
                             [&shared] { return shared.answer.has_value(); });
    shared.waited = false;
    if (const std::optional<PortReading> answer = std::exchange(shared.answer, std::nullopt))
        return *answer;
    // Not taken up, as a sample held the thread: nobody waits for it any more.
    shared.request.reset();
    return shared.giveUp(port, NoReading::NoAnswerInTime);
}

void PortReaderThread::startSampling(std::chrono::microseconds period)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->samplePeriod = period;
    shared_->nextSampleAt = Clock::now();
    shared_->lastNoted.reset();
    shared_->changes.clear();
    shared_->work.ring();
}

void PortReaderThread::stopSampling()
{
    const std::lock_guard lock(shared_->mutex);
    shared_->samplePeriod.reset();
    shared_->work.ring();
}

PortSamples PortReaderThread::takeSamples()
{
    const std::lock_guard lock(shared_->mutex);
    return {std::exchange(shared_->changes, {}), wallMsecs()};
}

std::chrono::steady_clock::duration PortReaderThread::busyFor() const
{
    const std::lock_guard lock(shared_->mutex);
    // A request may wait behind a sample, which began before it.
    if (shared_->reading)
        return Clock::now() - shared_->readingSince;
    if (shared_->request)
        return Clock::now() - shared_->askedAt;
    return {};
}
