#include "tests/support/session_manager.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>

// After Qt's headers: ICElib.h defines Bool, Status, True and False as macros.
#include <X11/SM/SMlib.h>

namespace {

// The library's default ends the process; here a client that goes away is just gone.
void ignoreIoError(IceConn) {}

// Only the local socket is ever accepted, so whoever connects is on this machine.
Bool acceptHost(char *)
{
    return True;
}

} // namespace

struct SessionManager::Protocol
{
    static Status newClient(SmsConn client, SmPointer data, unsigned long *mask,
                            SmsCallbacks *callbacks, char **)
    {
        auto *manager = static_cast<SessionManager *>(data);
        manager->client_ = client;
        callbacks->register_client = {&registerClient, data};
        callbacks->interact_request = {&interactRequest, data};
        callbacks->interact_done = {&interactDone, data};
        callbacks->save_yourself_request = {&saveYourselfRequest, data};
        callbacks->save_yourself_phase2_request = {&saveYourselfPhase2Request, data};
        callbacks->save_yourself_done = {&saveYourselfDone, data};
        callbacks->close_connection = {&closeConnection, data};
        callbacks->set_properties = {&setProperties, data};
        callbacks->delete_properties = {&deleteProperties, data};
        callbacks->get_properties = {&getProperties, data};
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
                SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask |
                SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
        return 1;
    }

    static Status registerClient(SmsConn client, SmPointer data, char *previousId)
    {
        std::free(previousId);
        char *id = SmsGenerateClientID(client);
        const Status replied = id && SmsRegisterClientReply(client, id);
        std::free(id);
        static_cast<SessionManager *>(data)->registered_ = replied;
        return replied;
    }

    static void interactRequest(SmsConn client, SmPointer, int) { SmsInteract(client); }

    static void interactDone(SmsConn, SmPointer data, Bool cancelShutdown)
    {
        static_cast<SessionManager *>(data)->shutdownCancelled_ = cancelShutdown;
    }

    static void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}

    static void saveYourselfPhase2Request(SmsConn client, SmPointer)
    {
        SmsSaveYourselfPhase2(client);
    }

    static void saveYourselfDone(SmsConn, SmPointer data, Bool success)
    {
        static_cast<SessionManager *>(data)->saveDone_ = success;
    }

    static void closeConnection(SmsConn client, SmPointer data, int count, char **reasons)
    {
        SmFreeReasons(count, reasons);
        auto *manager = static_cast<SessionManager *>(data);
        IceConn connection = SmsGetIceConnection(client);
        SmsCleanUp(client);
        manager->client_ = nullptr;
        IceSetShutdownNegotiation(connection, False);
        IceCloseConnection(connection);
    }

    static void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
    {
        for (int i = 0; i < count; ++i)
            SmFreeProperty(properties[i]);
        std::free(properties);
    }

    static void deleteProperties(SmsConn, SmPointer, int count, char **names)
    {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }

    static void getProperties(SmsConn client, SmPointer)
    {
        SmsReturnProperties(client, 0, nullptr);
    }
};

SessionManager::SessionManager()
{
    IceSetIOErrorHandler(&ignoreIoError);
    char error[256] = {};
    if (!SmsInitialize("portlampen tests", "1", &Protocol::newClient, this, &acceptHost,
                       sizeof error, error) ||
        !IceListenForConnections(&listenerCount_, &listeners_, sizeof error, error))
        return;
    for (int i = 0; i < listenerCount_; ++i) {
        char *name = IceGetListenConnectionString(listeners_[i]);
        if (std::strncmp(name, "local/", 6) == 0 && !localListener_) {
            localListener_ = listeners_[i];
            address_ = QString::fromLocal8Bit(name);
        }
        std::free(name);
    }
    if (!localListener_)
        return;
    IceSetHostBasedAuthProc(localListener_, &acceptHost);
    auto *notifier = new QSocketNotifier(IceGetListenConnectionNumber(localListener_),
                                         QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SessionManager::accept);
}

SessionManager::~SessionManager()
{
    if (client_)
        SmsCleanUp(client_);
    if (connection_) {
        IceSetShutdownNegotiation(connection_, False);
        IceCloseConnection(connection_);
    }
    if (listeners_)
        IceFreeListenObjs(listenerCount_, listeners_);
}

void SessionManager::endSession(Interaction interaction)
{
    if (client_)
        SmsSaveYourself(
            client_, SmSaveGlobal, True,
            interaction == Interaction::Allowed ? SmInteractStyleAny : SmInteractStyleNone, False);
}

void SessionManager::die()
{
    if (client_)
        SmsDie(client_);
}

void SessionManager::accept()
{
    IceAcceptStatus status;
    IceConn connection = IceAcceptConnection(localListener_, &status);
    if (!connection)
        return;
    // One client is all this manager serves.
    if (connection_) {
        IceSetShutdownNegotiation(connection, False);
        IceCloseConnection(connection);
        return;
    }
    connection_ = connection;
    connectionNotifier_ =
        new QSocketNotifier(IceConnectionNumber(connection), QSocketNotifier::Read, this);
    connect(connectionNotifier_, &QSocketNotifier::activated, this,
            &SessionManager::processMessages);
}

void SessionManager::processMessages()
{
    switch (IceProcessMessages(connection_, nullptr, nullptr)) {
    case IceProcessMessagesSuccess:
        return;
    case IceProcessMessagesIOError:
        if (client_) {
            SmsCleanUp(client_);
            client_ = nullptr;
        }
        IceSetShutdownNegotiation(connection_, False);
        IceCloseConnection(connection_);
        break;
    case IceProcessMessagesConnectionClosed:
        // Closed at the client's CloseConnection.
        break;
    }
    dropConnection();
}

void SessionManager::dropConnection()
{
    connection_ = nullptr;
    connectionNotifier_->setEnabled(false);
    connectionNotifier_->deleteLater();
    connectionNotifier_ = nullptr;
}
