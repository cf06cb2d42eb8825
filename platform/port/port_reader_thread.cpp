#include "platform/port/port_reader_thread.h"

#include "platform/port/doorbell.h"
#include "vocabulary/lpt1.h"

#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>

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

// A wait of the thread ends as late as the kernel may make it: by default 50 µs after its time,
// which at --sample 1 is a twentieth of the period. One nanosecond is the least it takes.
void keepWakeUpsOnTime()
{
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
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
        AckWake,    // the interrupts of a wake-up and the status read after them: always noted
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

    // While sampling, the thread also reads the status register every period; watching the
    // port's interrupt, it holds the port.
    struct Sampling
    {
        std::optional<std::chrono::microseconds> period;
        bool ackInterrupts;
        Clock::time_point nextAt;
        std::optional<PortReading> lastNoted;
    };

    // What the thread does next, besides waiting.
    enum class Work : std::uint8_t
    {
        Read,    // the port a request or a sample names
        Hold,    // holds the port and reads it, the first reading noted
        AckWake, // takes the interrupts that woke it, and reads the status
        LetGo,   // takes the interrupts since the last wake-up, reads the status, lets go
    };
    struct Job
    {
        Work work;
        int port = StatusPort;
        RecordTime wokeAt{}; // when the thread woke for the interrupts it takes
    };
    // What a job gave: its reading, where it made one, and the interrupts it took.
    struct Done
    {
        PortReading value = NoReading::NoPort;
        std::uint32_t ackInterrupts = 0;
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
    std::vector<PortSample> changes;   // noted while sampling, until taken
    std::function<void()> noted;       // told of the first of them
    bool held = false;                 // from the job that holds the port to the one that lets go
    std::optional<RecordTime> wokenAt; // by the interrupt, until taken up
    std::optional<RecordTime> wakeUnderWay; // the time of a wake-up whose job is under way
    // The record's clock: to the microsecond while the interrupt is watched, as the wake-ups'
    // times are, so that all times of the record follow their order.
    RecordTime (*now)() = nowToTheMillisecond;
    bool stop = false;
    bool ended = false;

    // With the mutex held.
    void note(const PortReading &reading)
    {
        if (!sampling || (sampling->lastNoted && sampling->lastNoted->byte() == reading.byte()))
            return;
        sampling->lastNoted = reading;
        // Taken under the mutex, so the times of the changes and of a look follow their order.
        changes.push_back({now(), reading});
        if (changes.size() == 1 && noted)
            noted();
    }

    // With the mutex held: a wake-up's interrupts, with the status read after them, or without a
    // reading when that read came back too late to say when it read.
    void noteAckWake(RecordTime wokeAt, const Done &done, bool inTime)
    {
        if (!sampling || done.ackInterrupts == 0)
            return;
        const AckInterrupts interrupts{inTime ? wokeAt : nowToTheMicrosecond(), done.ackInterrupts};
        const PortReading reading = inTime ? done.value : PortReading(NoReading::HungInKernel);
        sampling->lastNoted = reading;
        changes.push_back({interrupts.time, reading, interrupts});
        if (changes.size() == 1 && noted)
            noted();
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
        // Its interrupts are the kernel's count, kept however late they come.
        case Read::AckWake:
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
        if (underWay == Read::Sample || underWay == Read::AckWake)
            return request || now - underWaySince >= answerLimit;
        return true;
    }

    bool holdWanted() const { return sampling && sampling->ackInterrupts; }

    Job begin(Read read, Job job, Clock::time_point now)
    {
        underWay = read;
        underWaySince = now;
        if (read == Read::AckWake)
            wakeUnderWay = job.wokeAt;
        return job;
    }

    // With the mutex held: the time of a look at the changes, which none noted later precedes:
    // not after a wake-up that is yet to be noted.
    RecordTime lookedAt() const
    {
        RecordTime at = now();
        for (const std::optional<RecordTime> &wake : {wokenAt, wakeUnderWay}) {
            if (wake)
                at = std::min(at, *wake);
        }
        return at;
    }

    // With the mutex held: what to do now, a wake-up's interrupts first, then the asker's read,
    // a port to hold or let go, and a sample; nothing before any is due.
    std::optional<Job> takeUpWork(Clock::time_point now)
    {
        if (const std::optional<RecordTime> woke = std::exchange(wokenAt, std::nullopt))
            return begin(Read::AckWake, {.work = Work::AckWake, .wokeAt = *woke}, now);
        if (request)
            return begin(Read::Answer,
                         {.work = Work::Read, .port = std::exchange(request, std::nullopt)->port},
                         now);
        if (holdWanted() && !held) {
            held = true;
            return begin(Read::Sample, {.work = Work::Hold}, now);
        }
        if (!holdWanted() && held)
            return begin(Read::AckWake, {.work = Work::LetGo, .wokeAt = nowToTheMicrosecond()},
                         now);
        if (!sampling || !sampling->period || now < sampling->nextAt)
            return std::nullopt;
        sampling->nextAt += *sampling->period;
        // After a stall, the next period starts now instead of a burst of those missed.
        if (sampling->nextAt <= now)
            sampling->nextAt = now + *sampling->period;
        return begin(Read::Sample, {.work = Work::Read}, now);
    }

    // Without the mutex: the job's calls of the reader, which may hang in the kernel.
    static Done perform(PortReader &reader, const Job &job)
    {
        Done done;
        switch (job.work) {
        case Work::Hold:
            reader.holdPort();
            done.value = reader.read(StatusPort);
            break;
        case Work::Read:
            done.value = reader.read(job.port);
            break;
        case Work::AckWake:
        case Work::LetGo:
            done.ackInterrupts = reader.takeAckInterrupts();
            if (done.ackInterrupts > 0)
                done.value = reader.read(StatusPort);
            if (job.work == Work::LetGo)
                reader.letGoOfPort();
            break;
        }
        return done;
    }

    // With the mutex held: what becomes of the job's reading and interrupts.
    void finish(const Job &job, const Done &done)
    {
        const Read finished = std::exchange(underWay, Read::None);
        wakeUnderWay.reset();
        if (finished == Read::Answer || finished == Read::AnswerOnly)
            answer = done.value;
        // A read that took longer than an asker waits may have read at any time in between.
        const bool inTime = Clock::now() - underWaySince < answerLimit;
        if (job.work == Work::LetGo)
            held = false;
        if (finished == Read::AckWake)
            noteAckWake(job.wokeAt, done, inTime);
        else if (job.port == StatusPort && inTime &&
                 (finished == Read::Sample || finished == Read::Answer))
            note(done.value);
        answered.notify_all();
    }

    // Without the mutex: until the doorbell rings, the next sample is due, or the port's
    // interrupt came, whose time it notes at once.
    void wait(PortReader &reader, std::optional<Clock::time_point> deadline, bool watchInterrupt)
    {
        reader.rest(deadline);
        const std::optional<int> interrupt =
            watchInterrupt ? reader.interruptDescriptor() : std::nullopt;
        pollfd watched[] = {work.watch(),
                            {.fd = interrupt.value_or(-1), .events = POLLIN, .revents = 0}};
        waitFor(std::span(watched, interrupt ? 2 : 1), deadline);
        const std::optional<RecordTime> woke = interrupt && watched[1].revents != 0
                                                   ? std::optional(nowToTheMicrosecond())
                                                   : std::nullopt;
        if (watched[0].revents != 0)
            work.quiet();
        const std::lock_guard lock(mutex);
        if (woke && held)
            wokenAt = woke;
    }

    void serve(const MakeReader &make)
    {
        blockSignals();
        keepWakeUpsOnTime();
        std::unique_ptr<PortReader> reader = make();
        std::unique_lock lock(mutex);
        while (!stop) {
            const std::optional<Job> job = takeUpWork(Clock::now());
            if (!job) {
                const std::optional<Clock::time_point> deadline =
                    sampling && sampling->period ? std::optional(sampling->nextAt) : std::nullopt;
                const bool watchInterrupt = held;
                lock.unlock();
                wait(*reader, deadline, watchInterrupt);
                lock.lock();
                continue;
            }
            lock.unlock();
            const Done done = perform(*reader, *job);
            lock.lock();
            finish(*job, done);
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
    shared_->noted = nullptr;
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

void PortReaderThread::startNoting(Noting noting)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->sampling = Shared::Sampling{.period = noting.samplePeriod,
                                         .ackInterrupts = noting.ackInterrupts,
                                         .nextAt = Clock::now(),
                                         .lastNoted = {}};
    shared_->now = noting.ackInterrupts ? nowToTheMicrosecond : nowToTheMillisecond;
    shared_->changes.clear();
    shared_->work.ring();
}

void PortReaderThread::stopNoting()
{
    Shared &shared = *shared_;
    std::unique_lock lock(shared.mutex);
    if (shared.sampling && shared.held) {
        // Still noting, for the interrupts that come with letting go.
        shared.sampling->period.reset();
        shared.sampling->ackInterrupts = false;
        shared.work.ring();
        shared.answered.wait_for(lock, shared.answerLimit, [&shared] { return !shared.held; });
    }
    shared.sampling.reset();
    shared.work.ring();
}

PortSamples PortReaderThread::takeSamples()
{
    const std::lock_guard lock(shared_->mutex);
    return {std::exchange(shared_->changes, {}), shared_->lookedAt()};
}

void PortReaderThread::whenNoted(std::function<void()> noted)
{
    const std::lock_guard lock(shared_->mutex);
    shared_->noted = std::move(noted);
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
