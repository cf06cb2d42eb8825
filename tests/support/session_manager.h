#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;
struct _IceConn;
struct _IceListenObj;
struct _SmsConn;

// A session manager of the X session protocol (XSMP) for one client on this machine, with just
// what a logout needs: it takes the client's registration, asks it to save for a shutdown the
// way a logout asks (the client's data only, interaction allowed or not), lets it interact, and
// then tells it to die. It works on the thread's event loop, as the client's calls wait for
// answers.
class SessionManager : public QObject
{
    Q_OBJECT

public:
    SessionManager();
    ~SessionManager() override;

    // The value of SESSION_MANAGER for the client; empty when no local listening socket opened.
    QString address() const { return address_; }
    bool clientRegistered() const { return registered_; }
    // Sends SaveYourself for the end of the session, with interaction allowed as a logout asks,
    // or without, as a session that ends on its own (a shutdown from elsewhere) asks.
    enum class Interaction
    {
        Allowed,
        None
    };
    void endSession(Interaction interaction = Interaction::Allowed);
    // The client's SaveYourselfDone: whether it saved; nothing before it answered.
    std::optional<bool> saveDone() const { return saveDone_; }
    // Whether the client asked, in its InteractDone, to cancel the shutdown.
    bool shutdownCancelled() const { return shutdownCancelled_; }
    // Sends Die.
    void die();

private:
    void accept();
    void processMessages();
    void dropConnection();

    // The library's callbacks, which reach this object through the pointer they are given.
    struct Protocol;

    _IceListenObj **listeners_ = nullptr;
    int listenerCount_ = 0;
    _IceListenObj *localListener_ = nullptr;
    QString address_;
    _IceConn *connection_ = nullptr;
    QSocketNotifier *connectionNotifier_ = nullptr;
    _SmsConn *client_ = nullptr;
    bool registered_ = false;
    std::optional<bool> saveDone_;
    bool shutdownCancelled_ = false;
};
