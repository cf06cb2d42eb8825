#pragma once

#include "mqtt/bench_session.h"
#include "mqtt/line_queue.h"
#include "mqtt/mqtt_settings.h"
#include "platform/file/file_descriptor.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

struct mosquitto;

// The connection to one broker, kept by a network thread of its own (run()), the only thread
// that calls libmosquitto for it. libmosquitto's own thread (mosquitto_loop_start) ends for good
// on a TLS or protocol failure, and its stop waits out a connect; this one tries again and
// stops within a limit. The run's thread puts lines in and asks for the verdict at the start and
// for the end: nothing else it calls waits.
class BrokerLink
{
public:
    static constexpr std::chrono::seconds KeepAlive{15};

    // How the first try to reach the broker went; with the reason where it failed ("the host
    // \"broker\" is unknown", "Connection refused").
    struct Verdict
    {
        enum class Kind
        {
            Connected,
            // The settings are at fault: the run must not start.
            Refused,
            // Not reached yet; the thread tries again.
            Trying,
            NoAnswer,
        };
        Kind kind;
        std::string reason;
    };

    // What the thread has to say after the verdict, said on its own thread.
    struct Event
    {
        enum class Kind
        {
            Connected,
            Lost,
            // While it is away, the broker refuses the user, the password or the certificate
            // it took before: said once, as no broker that comes back will change that.
            Refused,
            // Lines dropped while connected: they came faster than the broker took them.
            Dropped,
        };
        Kind kind;
        std::string reason;
        // Connected: lines dropped while the broker was away.
        std::uint64_t dropped = 0;
    };
    using Notify = std::function<void(const Event &)>;

    struct Ending
    {
        bool threadEnded = false;
        // Lines the broker did not get: waiting, dropped and not said yet, or not acknowledged.
        std::uint64_t unsent = 0;
    };

    explicit BrokerLink(MqttSettings settings);

    // The network thread: connects and publishes until stop().
    void run();

    Verdict waitForVerdict(std::chrono::milliseconds limit);
    // Called for every event from now on; an empty one for none.
    void setNotify(Notify notify);
    // The bench is online: availability, discovery and the lines from now on.
    void goOnline();
    void hand(QueuedLine line);
    // Sends what waits and "offline" while the broker is there, then disconnects, all within
    // limit; waits a little longer for the thread to end.
    Ending stop(std::chrono::milliseconds limit);

    const BenchTopics &topics() const { return session_.topics(); }

private:
    static void onConnect(mosquitto *, void *link, int code);
    static void onPublish(mosquitto *, void *link, int messageId);
    static void onLog(mosquitto *, void *link, int level, const char *text);

    std::optional<std::string> setUp();
    // Whether the run may go on after this failure.
    bool failed(int mosquittoError, int systemError);
    void connected();
    void publishWaiting();
    // Until the wake-up or the socket says something, at most for limit; the broker's answers
    // wake it only where awaited. Whether the socket said something.
    bool waitForNetwork(std::chrono::milliseconds limit, bool answersAwaited = true);
    void wakeUp();
    // The back-off between two tries, cut short by stop().
    void waitOut(std::chrono::seconds delay);
    // Gives the verdict unless there is one: whether this one counts.
    bool giveVerdict(Verdict::Kind kind, const std::string &reason);
    // Whether anyone was told.
    bool tell(const Event &event);
    bool stopping();
    bool online();
    void finish();

    const MqttSettings settings_;
    LineQueue queue_;
    // The network thread's alone.
    BenchSession session_;
    const FileDescriptor wake_;

    // What the two threads share.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Verdict> verdict_;
    Notify notify_;
    bool online_ = false;
    bool stopRequested_ = false;
    std::chrono::steady_clock::time_point stopBy_;
    std::optional<Ending> ending_;

    // The network thread's alone.
    mosquitto *mosquitto_ = nullptr;
    bool socketOpen_ = false;
    bool sessionUp_ = false;
    // When libmosquitto's loop is due, whatever the socket says.
    std::chrono::steady_clock::time_point nextLoop_;
    bool refusalTold_ = false;
    // Dropped once nobody listened any more: the ending counts them.
    std::uint64_t droppedUntold_ = 0;
    std::optional<int> connackCode_;
    std::string libraryMessage_;
};
