#include "mqtt/broker_link.h"

#include "mqtt/connection_failure.h"
#include "platform/file/quoted_file_name.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int AtLeastOnce = 1;
// How often the thread looks at the connection when nothing happens: libmosquitto's keep-alive
// is due then.
constexpr std::chrono::milliseconds Watch = 1s;

// 1, 2, 4 ... seconds, at most half a minute.
std::chrono::seconds reconnectDelay(int failures)
{
    return std::min(std::chrono::seconds(1 << std::min(failures, 5)), std::chrono::seconds(30));
}

bool unknownHost(const std::string &host)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int error = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (found)
        ::freeaddrinfo(found);
    return error == EAI_NONAME || error == EAI_NODATA;
}

} // namespace

BrokerLink::BrokerLink(MqttSettings settings)
    : settings_(std::move(settings)), session_(settings_, queue_),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{}

void BrokerLink::onConnect(mosquitto *, void *link, int code)
{
    static_cast<BrokerLink *>(link)->connackCode_ = code;
}

void BrokerLink::onPublish(mosquitto *, void *link, int messageId)
{
    static_cast<BrokerLink *>(link)->session_.acknowledged(messageId);
}

void BrokerLink::onLog(mosquitto *, void *link, int level, const char *text)
{
    std::string &message = static_cast<BrokerLink *>(link)->libraryMessage_;
    if (level != MOSQ_LOG_ERR || !message.empty())
        return;
    // It may name the CA file, whose name may hold anything: the line must stay one.
    for (const char *c = text; *c; ++c)
        message += (unsigned char)*c < ' ' ? '?' : *c;
}

std::optional<std::string> BrokerLink::setUp()
{
    const BrokerAddress &broker = settings_.broker;
    if (unknownHost(broker.host))
        return "the host " + quotedFileName(broker.host) + " is unknown";
    static std::once_flag initialised;
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    // libmosquitto writes to its socket with write(), which raises SIGPIPE when the broker has
    // gone; that must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // No client id of its own: the broker gives each a new one, so that two copies publishing
    // under one name do not throw each other out.
    mosquitto_ = mosquitto_new(nullptr, true, this);
    if (!mosquitto_ || !wake_)
        return std::strerror(errno);
    mosquitto_connect_callback_set(mosquitto_, onConnect);
    mosquitto_publish_callback_set(mosquitto_, onPublish);
    // All the session keeps in flight goes out at once: libmosquitto's own limit would hold
    // some of it until its loop ran again.
    mosquitto_max_inflight_messages_set(mosquitto_, BenchSession::InFlightLimit);
    int result = mosquitto_will_set(mosquitto_, topics().availability.c_str(), int(Offline.size()),
                                    Offline.data(), AtLeastOnce, true);
    if (result == MOSQ_ERR_SUCCESS && broker.user)
        result =
            mosquitto_username_pw_set(mosquitto_, broker.user->c_str(),
                                      settings_.password ? settings_.password->c_str() : nullptr);
    if (result == MOSQ_ERR_SUCCESS && broker.tls)
        result = settings_.caFile ? mosquitto_tls_set(mosquitto_, settings_.caFile->c_str(),
                                                      nullptr, nullptr, nullptr, nullptr)
                                  : mosquitto_int_option(mosquitto_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    if (result != MOSQ_ERR_SUCCESS)
        return mosquitto_strerror(result);
    return std::nullopt;
}

void BrokerLink::run()
{
    const std::optional<std::string> refusal = setUp();
    if (refusal)
        giveVerdict(Verdict::Kind::Refused, *refusal);
    bool first = true;
    int failures = 0;
    while (!refusal && !stopping()) {
        int result = MOSQ_ERR_SUCCESS;
        if (!socketOpen_) {
            libraryMessage_.clear();
            connackCode_.reset();
            // Only a try to connect needs the library's words: why TLS failed.
            mosquitto_log_callback_set(mosquitto_, onLog);
            result = first ? mosquitto_connect(mosquitto_, settings_.broker.host.c_str(),
                                               settings_.broker.port, int(KeepAlive.count()))
                           : mosquitto_reconnect(mosquitto_);
            first = false;
            socketOpen_ = result == MOSQ_ERR_SUCCESS;
        } else {
            if (sessionUp_)
                publishWaiting();
            // A line wakes the thread and goes out at once. The broker's acknowledgements wake it
            // only where lines wait for their room, or the session is not up yet: they are read
            // while it is awake anyway, once half the room is taken, and a second later at most.
            // Each wake-up costs a core tens of microseconds, more than a line does.
            const bool socketSaid = waitForNetwork(Watch, !sessionUp_ || session_.full());
            if (socketSaid || session_.awaitsAcknowledgements() || Clock::now() >= nextLoop_) {
                result = mosquitto_loop(mosquitto_, 0, 1);
                nextLoop_ = Clock::now() + Watch;
            }
        }
        if (result != MOSQ_ERR_SUCCESS) {
            if (!failed(result, errno))
                break;
            waitOut(reconnectDelay(failures++));
        } else if (!sessionUp_ && connackCode_ == 0) {
            failures = 0;
            connected();
        }
    }
    finish();
}

bool BrokerLink::failed(int mosquittoError, int systemError)
{
    const ConnectionFailure failure =
        connectionFailure(mosquittoError, systemError, connackCode_, libraryMessage_,
                          settings_.broker.user.has_value());
    const bool wasUp = std::exchange(sessionUp_, false);
    socketOpen_ = false;
    if (giveVerdict(failure.settingsAtFault ? Verdict::Kind::Refused : Verdict::Kind::Trying,
                    failure.reason))
        return !failure.settingsAtFault;
    if (wasUp)
        tell({Event::Kind::Lost, failure.reason});
    else if (failure.settingsAtFault && !std::exchange(refusalTold_, true))
        tell({Event::Kind::Refused, failure.reason});
    return true;
}

void BrokerLink::connected()
{
    // With a callback, libmosquitto formats a line for every message it sends or gets: more
    // than the message costs.
    mosquitto_log_callback_set(mosquitto_, nullptr);
    sessionUp_ = true;
    refusalTold_ = false;
    session_.begin();
    if (!giveVerdict(Verdict::Kind::Connected, {}))
        tell({Event::Kind::Connected, {}, queue_.takeDropped()});
}

void BrokerLink::publishWaiting()
{
    if (!online())
        return;
    const std::uint64_t dropped = session_.publishWaiting(mosquitto_);
    if (dropped && !tell({Event::Kind::Dropped, {}, dropped}))
        droppedUntold_ += dropped;
}

bool BrokerLink::waitForNetwork(std::chrono::milliseconds limit, bool answersAwaited)
{
    pollfd watched[] = {
        {mosquitto_socket(mosquitto_),
         short((answersAwaited ? POLLIN : 0) | (mosquitto_want_write(mosquitto_) ? POLLOUT : 0)),
         0},
        {wake_.get(), POLLIN, 0},
    };
    ::poll(watched, 2, int(limit.count()));
    if (watched[1].revents & POLLIN) {
        std::uint64_t wakeUps = 0;
        [[maybe_unused]] const ssize_t read = ::read(wake_.get(), &wakeUps, sizeof wakeUps);
    }
    return watched[0].revents != 0;
}

void BrokerLink::wakeUp()
{
    const std::uint64_t one = 1;
    // Fails only with a counter so full that it wakes the thread anyway.
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
}

void BrokerLink::waitOut(std::chrono::seconds delay)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, delay, [this] { return stopRequested_; });
}

bool BrokerLink::giveVerdict(Verdict::Kind kind, const std::string &reason)
{
    const std::lock_guard lock(mutex_);
    if (verdict_)
        return false;
    verdict_ = Verdict{kind, reason};
    changed_.notify_all();
    return true;
}

bool BrokerLink::tell(const Event &event)
{
    const std::lock_guard lock(mutex_);
    if (notify_)
        notify_(event);
    return bool(notify_);
}

bool BrokerLink::stopping()
{
    const std::lock_guard lock(mutex_);
    return stopRequested_;
}

bool BrokerLink::online()
{
    const std::lock_guard lock(mutex_);
    return online_;
}

void BrokerLink::finish()
{
    Clock::time_point until;
    {
        const std::lock_guard lock(mutex_);
        until = stopBy_;
    }
    const auto loopUntil = [&](auto done) {
        while (sessionUp_ && !done() && Clock::now() < until) {
            publishWaiting();
            waitForNetwork(std::min<std::chrono::milliseconds>(
                Watch, std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now())));
            sessionUp_ = mosquitto_loop(mosquitto_, 0, 1) == MOSQ_ERR_SUCCESS;
        }
    };
    if (sessionUp_ && online()) {
        loopUntil([this] { return queue_.size() == 0; });
        if (sessionUp_)
            session_.publishOffline(mosquitto_);
        loopUntil([this] { return session_.allAcknowledged(); });
    }
    if (socketOpen_)
        mosquitto_disconnect(mosquitto_);
    mosquitto_destroy(mosquitto_);
    const std::lock_guard lock(mutex_);
    ending_ = Ending{true, queue_.size() + queue_.takeDropped() + droppedUntold_ +
                               session_.unacknowledgedLines()};
    changed_.notify_all();
}

BrokerLink::Verdict BrokerLink::waitForVerdict(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, limit, [this] { return verdict_.has_value(); }))
        verdict_ = Verdict{Verdict::Kind::NoAnswer, {}};
    return *verdict_;
}

void BrokerLink::setNotify(Notify notify)
{
    const std::lock_guard lock(mutex_);
    notify_ = std::move(notify);
}

void BrokerLink::goOnline()
{
    {
        const std::lock_guard lock(mutex_);
        online_ = true;
    }
    wakeUp();
}

void BrokerLink::hand(QueuedLine line)
{
    if (queue_.push(std::move(line)))
        wakeUp();
}

BrokerLink::Ending BrokerLink::stop(std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    stopRequested_ = true;
    stopBy_ = Clock::now() + limit;
    changed_.notify_all();
    wakeUp();
    // The thread ends by the limit unless a call of its own into the network holds it (a name
    // looked up, a connect); a little more for it to say how it ended.
    if (changed_.wait_for(lock, limit + 500ms, [this] { return ending_.has_value(); }))
        return *ending_;
    return Ending{false, queue_.size()};
}
