/*
 * Runs an XSMP session manager inside the test process on libSM and libICE. The constructor takes
 * the process-wide handlers and the single `current` slot, starts libSM with `newClient`, and
 * keeps only the local listeners, whose ids become `address()`. Every wait goes through
 * `waitUntil`, which calls `pump` again and again. `pump` polls the listeners and connections,
 * accepts new connections and reads one message from each ready connection through `handle`. The
 * libSM callbacks in `Callbacks` then update the shared state (client, flags, messages,
 * properties) that the waits test. `saveYourself` and `die` clear the messages and flush their
 * request at once.
 */
#include "SessionManager.h"

#include <QDateTime>
#include <QDeadlineTimer>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

namespace E2e {
namespace {

// The manager whose constructor took the slot; `newClient`, `smsError` and `iceError` reach it
// through here. The destructor of that same manager clears it.
SessionManager* current = nullptr;
// The handlers that were in place before the constructor; the destructor puts all four back.
IceIOErrorHandler previousIOErrorHandler = nullptr;
// A reply written to a client that has just ended would raise SIGPIPE and end the test: the
// broken connection is seen as an error of the write instead.
void (*previousPipeHandler)(int) = SIG_DFL;
IceErrorHandler previousIceErrorHandler = nullptr;
SmsErrorHandler previousSmsErrorHandler = nullptr;

// libICE's own handlers end the process on a broken connection or a protocol error; here a
// broken connection is seen where its messages are read, and an error is recorded.
void ignoreIOError(IceConn) {}

// For example, `errorText(3, 1, 2)` gives "Error class 3 severity 1 on message 2".
QString errorText(int errorClass, int severity, int minorOpcode) {
    return QStringLiteral("Error class %1 severity %2 on message %3").arg(errorClass).arg(severity).arg(minorOpcode);
}

// The program connects on the local socket only: no host elsewhere is let in.
Bool acceptLocalHost(char* hostName) { return hostName && QByteArray(hostName).startsWith("local/") ? True : False; }

// A client id in XSMP's form (version, address type and address, time, process, sequence), for
// when libSM cannot make one from the host's address.
QByteArray fallbackClientId(int sequence) {
    // The fields are zero-padded to fixed widths: 13 digits of milliseconds, 10 of process id and
    // 4 of sequence, so sequence 7 becomes "0007".
    return QStringLiteral("1%1%2%3%4")
        .arg(QStringLiteral("17f000001"))
        .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
        .arg(qint64(::getpid()), 10, 10, QLatin1Char('0'))
        .arg(sequence, 4, 10, QLatin1Char('0'))
        .toLatin1();
}

} // namespace

// Static functions with libSM's callback signatures; each per-connection one gets the manager back
// through the `SmPointer` that `newClient` registers with it.
struct SessionManager::Callbacks {
    static Status newClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
        // libSM keeps one new-client callback for the whole process: the manager in place takes it.
        SessionManager* self = current;
        // `accept` stored the ICE connection with no `SmsConn`; pairing them here lets
        // `connectionOf` and `drop` find the client's connection later.
        for (Connection& connection : self->m_connections)
            if (connection.ice == SmsGetIceConnection(sms))
                connection.sms = sms;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
                SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
                SmsGetPropertiesProcMask;
        callbacks->register_client = {&registerClient, self};
        callbacks->interact_request = {&interactRequest, self};
        callbacks->interact_done = {&interactDone, self};
        callbacks->save_yourself_request = {&saveYourselfRequest, self};
        callbacks->save_yourself_phase2_request = {&saveYourselfPhase2Request, self};
        callbacks->save_yourself_done = {&saveYourselfDone, self};
        callbacks->close_connection = {&closeConnection, self};
        callbacks->set_properties = {&setProperties, self};
        callbacks->delete_properties = {&deleteProperties, self};
        callbacks->get_properties = {&getProperties, self};
        // Returning 1 accepts the client; libSM then calls the registered callbacks as its
        // messages are read.
        return 1;
    }

    // Registering sets `m_client`, which `waitForClient` waits on; a later registration replaces
    // the earlier client and clears `m_closed`.
    static Status registerClient(SmsConn sms, SmPointer data, char* previousId) {
        auto* self = static_cast<SessionManager*>(data);
        // Every client is new here: a previous id is not taken up.
        std::free(previousId);
        char* made = SmsGenerateClientID(sms);
        // A null id from libSM falls back to a counter-based id; the counter is raised on each
        // fallback, so two ids made in the same millisecond still differ.
        QByteArray id = made ? QByteArray(made) : fallbackClientId(++self->m_clientCount);
        std::free(made);
        // If the reply cannot be sent, the client is not recorded and 0 is returned to libSM.
        if (!SmsRegisterClientReply(sms, id.data()))
            return 0;
        self->m_client = sms;
        self->m_closed = false;
        return 1;
    }

    static void interactRequest(SmsConn sms, SmPointer data, int dialogType) {
        auto* self = static_cast<SessionManager*>(data);
        self->m_messages << (dialogType == SmDialogError ? QStringLiteral("InteractRequest Error")
                                                         : QStringLiteral("InteractRequest Normal"));
        // This flag is what `waitForInteractRequest` waits on; with granting turned off, the
        // client is left waiting for `Interact`.
        self->m_interactRequested = true;
        // The only client may interact at once.
        if (self->m_grantInteraction)
            SmsInteract(sms);
    }

    static void interactDone(SmsConn, SmPointer data, Bool cancelShutdown) {
        static_cast<SessionManager*>(data)->m_messages
            << (cancelShutdown ? QStringLiteral("InteractDone cancel shutdown") : QStringLiteral("InteractDone"));
    }

    static void saveYourselfRequest(SmsConn, SmPointer data, int, Bool, int, Bool, Bool) {
        static_cast<SessionManager*>(data)->m_messages << QStringLiteral("SaveYourselfRequest");
    }

    static void saveYourselfPhase2Request(SmsConn sms, SmPointer data) {
        static_cast<SessionManager*>(data)->m_messages << QStringLiteral("SaveYourselfPhase2Request");
        // Phase 2 is granted at once, since there are no other clients to wait for.
        SmsSaveYourselfPhase2(sms);
    }

    static void saveYourselfDone(SmsConn, SmPointer data, Bool success) {
        auto* self = static_cast<SessionManager*>(data);
        // First, while the client goes on: the test looks at the disk as it is at this moment.
        if (self->m_atDone) {
            // The function is moved out and set to null before it is called, because a moved-from
            // `std::function` is left in an unspecified state. It therefore runs at most once for
            // each `saveYourself`.
            const std::function<void()> atDone = std::move(self->m_atDone);
            self->m_atDone = nullptr;
            atDone();
        }
        self->m_messages << (success ? QStringLiteral("SaveYourselfDone success")
                                     : QStringLiteral("SaveYourselfDone failure"));
        // This is set last, so `waitForSaveDone` returns only after `atDone` has run.
        self->m_saveDone = true;
    }

    static void closeConnection(SmsConn sms, SmPointer data, int count, char** reasons) {
        auto* self = static_cast<SessionManager*>(data);
        self->m_messages << QStringLiteral("CloseConnection");
        SmFreeReasons(count, reasons);
        // Closed once the message has been handled, where the connection is read.
        if (Connection* connection = self->connectionOf(sms))
            connection->closing = true;
    }

    // libSM hands over the properties and their array, and both are freed here. Values are read as
    // UTF-8 and joined, so values "a" and "b" become "a b". A property set again under the same
    // name replaces the earlier one.
    static void setProperties(SmsConn, SmPointer data, int count, SmProp** properties) {
        auto* self = static_cast<SessionManager*>(data);
        for (int i = 0; i < count; ++i) {
            QStringList values;
            for (int v = 0; v < properties[i]->num_vals; ++v)
                values << QString::fromUtf8(static_cast<const char*>(properties[i]->vals[v].value),
                                            properties[i]->vals[v].length);
            self->m_properties.insert(QString::fromLatin1(properties[i]->name), values.join(u' '));
            SmFreeProperty(properties[i]);
        }
        std::free(properties);
    }

    static void deleteProperties(SmsConn, SmPointer data, int count, char** names) {
        auto* self = static_cast<SessionManager*>(data);
        for (int i = 0; i < count; ++i) {
            // A name that was never set is simply not found, and nothing changes.
            self->m_properties.remove(QString::fromLatin1(names[i]));
            std::free(names[i]);
        }
        std::free(names);
    }

    // The answer is always an empty list, whatever properties were set.
    static void getProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

    static void smsError(SmsConn, Bool, int minorOpcode, unsigned long, int errorClass, int severity, SmPointer) {
        if (current)
            current->m_messages << errorText(errorClass, severity, minorOpcode);
    }

    static void iceError(IceConn, Bool, int minorOpcode, unsigned long, int errorClass, int severity, IcePointer) {
        if (current)
            current->m_messages << errorText(errorClass, severity, minorOpcode);
    }
};

// A second instance returns with `m_error` set and `current` untouched, so its destructor does
// nothing. A failure after `current = this` leaves `m_address` empty, but the destructor still
// restores the handlers.
SessionManager::SessionManager() {
    if (current) {
        m_error = QStringLiteral("another session manager is running in this process");
        return;
    }
    current = this;
    previousIOErrorHandler = IceSetIOErrorHandler(&ignoreIOError);
    previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    previousIceErrorHandler = IceSetErrorHandler(&Callbacks::iceError);
    previousSmsErrorHandler = SmsSetErrorHandler(&Callbacks::smsError);

    // The buffer is zeroed so it still holds a terminated, empty string if the library writes no
    // message.
    char error[256] = {};
    if (!SmsInitialize("Domivo tests", "1.0", &Callbacks::newClient, this, &acceptLocalHost, sizeof error, error)) {
        m_error = QString::fromLocal8Bit(error);
        return;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        m_error = QString::fromLocal8Bit(error);
        return;
    }
    // libICE listens on every transport it has, TCP too; only the local socket is kept.
    for (int i = 0; i < count; ++i) {
        // The connection string begins with the transport name, so this prefix test picks out the
        // local socket.
        char* name = IceGetListenConnectionString(listeners[i]);
        const bool local = name && QByteArray(name).startsWith("local/");
        std::free(name);
        if (local) {
            IceSetHostBasedAuthProc(listeners[i], &acceptLocalHost);
            m_listeners.push_back(listeners[i]);
        } else {
            // IceFreeListenObjs frees the array it is given too: give it one of its own.
            auto* one = static_cast<IceListenObj*>(std::malloc(sizeof(IceListenObj)));
            one[0] = listeners[i];
            IceFreeListenObjs(1, one);
        }
    }
    // The array itself is freed here, while the listen objects kept in `m_listeners` live on.
    std::free(listeners);
    if (m_listeners.empty()) {
        m_error = QStringLiteral("libICE offers no local socket");
        return;
    }
    // This joins the kept listeners' network ids into the list that `SESSION_MANAGER` takes.
    char* ids = IceComposeNetworkIdList(int(m_listeners.size()), m_listeners.data());
    m_address = QString::fromLocal8Bit(ids);
    std::free(ids);
}

// The `SmsConn` is freed before its ICE connection is closed. Turning shutdown negotiation off
// makes the close happen at once instead of asking the client first.
SessionManager::~SessionManager() {
    if (current != this)
        return;
    for (Connection& connection : m_connections) {
        if (connection.sms)
            SmsCleanUp(connection.sms);
        IceSetShutdownNegotiation(connection.ice, False);
        IceCloseConnection(connection.ice);
    }
    if (!m_listeners.empty()) {
        // `IceFreeListenObjs` frees the array it is given too, so it gets a `malloc`'d copy of
        // `m_listeners`.
        auto* all = static_cast<IceListenObj*>(std::malloc(sizeof(IceListenObj) * m_listeners.size()));
        std::copy(m_listeners.begin(), m_listeners.end(), all);
        IceFreeListenObjs(int(m_listeners.size()), all);
    }
    IceSetIOErrorHandler(previousIOErrorHandler);
    std::signal(SIGPIPE, previousPipeHandler);
    IceSetErrorHandler(previousIceErrorHandler);
    SmsSetErrorHandler(previousSmsErrorHandler);
    current = nullptr;
}

bool SessionManager::waitForClient(int timeoutMs) {
    return waitUntil([this] { return m_client != nullptr; }, timeoutMs);
}

bool SessionManager::saveYourself(int saveType, bool shutdown, int interactStyle, bool fast,
                                  std::function<void()> atDone) {
    // Without a registered, open client, nothing is sent and the call returns false.
    if (!m_client || m_closed)
        return false;
    // The messages and flags are cleared so that the waits and `messages()` see only this round.
    m_messages.clear();
    m_interactRequested = false;
    m_saveDone = false;
    m_atDone = std::move(atDone);
    SmsSaveYourself(m_client, saveType, shutdown ? True : False, interactStyle, fast ? True : False);
    // libSM buffers what it writes; flushing sends the request now, since nothing else writes to
    // the client until the next message.
    IceFlush(SmsGetIceConnection(m_client));
    return true;
}

bool SessionManager::waitForInteractRequest(int timeoutMs) {
    return waitUntil([this] { return m_interactRequested; }, timeoutMs);
}

bool SessionManager::waitForSaveDone(int timeoutMs) {
    return waitUntil([this] { return m_saveDone; }, timeoutMs);
}

bool SessionManager::die() {
    if (!m_client || m_closed)
        return false;
    m_messages.clear();
    // `m_closed` is left as it is; `waitForClosed` turns true once the connection is closed or
    // broken.
    SmsDie(m_client);
    IceFlush(SmsGetIceConnection(m_client));
    return true;
}

bool SessionManager::waitForClosed(int timeoutMs) {
    return waitUntil([this] { return m_closed; }, timeoutMs);
}

// The condition is checked before any wait, so a condition that already holds returns true even
// with a zero timeout. With no listeners, as after a failed constructor, the result is false at
// once.
bool SessionManager::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired() || m_listeners.empty())
            return false;
        // Each round waits at most 100 ms: a 250 ms timeout pumps for about 100, 100 and then 50
        // ms.
        pump(int(std::min<qint64>(deadline.remainingTime(), 100)));
    }
    return true;
}

void SessionManager::pump(int waitMs) {
    std::vector<pollfd> fds;
    for (_IceListenObj* listener : m_listeners)
        fds.push_back({IceGetListenConnectionNumber(listener), POLLIN, 0});
    for (const Connection& connection : m_connections)
        fds.push_back({IceConnectionNumber(connection.ice), POLLIN, 0});
    // A poll error (-1), such as an interrupt, is handled the same way as a timeout: nothing is
    // read this round.
    const int ready = ::poll(fds.data(), fds.size(), waitMs);
    if (ready <= 0)
        return;
    // Listeners first, then one message of each connection that has one; the connections of
    // this round are those polled (one accepted now is read in the next round).
    const size_t listeners = m_listeners.size();
    // Connections are collected by pointer before `accept` appends to `m_connections`. Each one is
    // then looked up again, because erasing an entry shifts the positions of those after it.
    std::vector<_IceConn*> readable;
    for (size_t i = listeners; i < fds.size(); ++i)
        if (fds[i].revents)
            readable.push_back(m_connections[i - listeners].ice);
    for (size_t i = 0; i < listeners; ++i)
        if (fds[i].revents)
            accept(m_listeners[i]);
    for (_IceConn* ice : readable) {
        auto it = std::find_if(m_connections.begin(), m_connections.end(),
                               [ice](const Connection& connection) { return connection.ice == ice; });
        if (it != m_connections.end() && !handle(*it))
            m_connections.erase(it);
    }
}

void SessionManager::accept(_IceListenObj* listener) {
    IceAcceptStatus status = IceAcceptFailure;
    // Only a successful accept is kept, with no `SmsConn` until `newClient` pairs it.
    IceConn ice = IceAcceptConnection(listener, &status);
    if (ice && status == IceAcceptSuccess)
        m_connections.push_back({ice, nullptr, false});
}

bool SessionManager::handle(Connection& connection) {
    IceConn ice = connection.ice;
    // Each call reads one message; any callbacks it triggers run inside this call.
    switch (IceProcessMessages(ice, nullptr, nullptr)) {
    case IceProcessMessagesSuccess:
        break;
    case IceProcessMessagesIOError:
        drop(connection, QStringLiteral("connection broken"));
        return false;
    case IceProcessMessagesConnectionClosed:
        // libICE has freed the connection already.
        if (connection.sms == m_client && m_client) {
            m_client = nullptr;
            m_closed = true;
        }
        return false;
    }
    // `closing` is set by `closeConnection`; a rejected connection is one whose setup was refused.
    // Both are dropped without a message.
    if (connection.closing || IceConnectionStatus(ice) == IceConnectRejected) {
        drop(connection, QString());
        return false;
    }
    return true;
}

// Only the registered client's connection changes `m_client` and `m_closed`, and an empty `why`
// adds no message. The caller erases the entry afterwards.
void SessionManager::drop(Connection& connection, const QString& why) {
    if (connection.sms) {
        if (connection.sms == m_client) {
            m_client = nullptr;
            m_closed = true;
            if (!why.isEmpty())
                m_messages << why;
        }
        SmsCleanUp(connection.sms);
        connection.sms = nullptr;
    }
    IceSetShutdownNegotiation(connection.ice, False);
    IceCloseConnection(connection.ice);
    connection.ice = nullptr;
}

// Returns null when no connection holds `sms`, for example before `newClient` has paired it.
SessionManager::Connection* SessionManager::connectionOf(_SmsConn* sms) {
    for (Connection& connection : m_connections)
        if (connection.sms == sms)
            return &connection;
    return nullptr;
}

} // namespace E2e
