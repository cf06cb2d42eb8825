#include "port_reader_thread.h"

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <utility>

#include <pthread.h>

namespace {

// What a read of an absent port gives on a PC bus, and what a read that gives up shows.
constexpr std::uint8_t kNoAnswer = 0xFF;

// Process signals go to the other threads: one stuck in the kernel could not take them, and a
// SIGTERM would wait there with it. A WaitLimit lets its own signal through.
void blockSignals()
{
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, nullptr);
}

} // namespace

// Shared with the thread, which keeps it alive when it is left behind in a hung read.
struct PortReaderThread::Shared
{
    std::mutex mutex;
    std::condition_variable work;     // a request or the end, for the reader's thread
    std::condition_variable answered; // an answer or the thread's end, for the asker
    std::optional<int> request;       // the port to read, not yet taken up
    bool reading = false;
    bool waited = false; // the asker still waits for this read's answer
    std::optional<std::uint8_t> answer;
    std::chrono::steady_clock::time_point askedAt;
    bool stop = false;
    bool ended = false;

    void serve(const MakeReader &make)
    {
        blockSignals();
        std::unique_ptr<PortReader> reader = make();
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return request || stop; });
            if (stop)
                break;
            const int port = *request;
            request.reset();
            reading = true;
            lock.unlock();
            const std::uint8_t value = reader->readPortByte(port);
            lock.lock();
            reading = false;
            if (waited)
                answer = value;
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
    : shared_(std::make_shared<Shared>()), answerLimit_(answerLimit),
      thread_([shared = shared_, make = std::move(make)] { shared->serve(make); })
{}

PortReaderThread::~PortReaderThread()
{
    std::unique_lock lock(shared_->mutex);
    shared_->stop = true;
    shared_->work.notify_all();
    const bool ended =
        shared_->answered.wait_for(lock, answerLimit_, [this] { return shared_->ended; });
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

std::uint8_t PortReaderThread::readPortByte(int port)
{
    std::unique_lock lock(shared_->mutex);
    if (shared_->request || shared_->reading)
        return kNoAnswer;
    shared_->request = port;
    shared_->waited = true;
    shared_->answer.reset();
    shared_->askedAt = std::chrono::steady_clock::now();
    shared_->work.notify_all();
    shared_->answered.wait_for(lock, answerLimit_, [this] { return shared_->answer.has_value(); });
    shared_->waited = false;
    const std::optional<std::uint8_t> answer = std::exchange(shared_->answer, std::nullopt);
    return answer.value_or(kNoAnswer);
}

std::chrono::steady_clock::duration PortReaderThread::busyFor() const
{
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->request && !shared_->reading)
        return {};
    return std::chrono::steady_clock::now() - shared_->askedAt;
}
