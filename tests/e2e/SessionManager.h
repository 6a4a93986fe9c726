#pragma once

// A small X session manager (XSMP over ICE, with libSM and libICE) for the program under test: it
// listens on a local ICE socket, registers the program as its client and sends it the requests a
// desktop sends (save, die), recording what the program answers. It runs on the test's own thread:
// each wait reads and handles the client's messages until its condition holds or its time is up.
// One at a time per process (libICE and libSM keep their handlers and callbacks process-wide).

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct _IceConn;
struct _IceListenObj;
struct _SmsConn;

namespace E2e {

class SessionManager {
public:
    // Starts listening; address() is empty when that failed (error() tells why).
    SessionManager();
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    // The value of SESSION_MANAGER for the client.
    QString address() const { return m_address; }
    QString error() const { return m_error; }

    // Waits for a client to register (the program does so while it starts, and waits for the
    // answer, so this is to be called right after starting it).
    bool waitForClient(int timeoutMs);

    // Sends SaveYourself to the registered client (types and styles as in SM.h). atDone runs at
    // the moment its SaveYourselfDone arrives, before anything else is read from the client.
    bool saveYourself(int saveType, bool shutdown, int interactStyle, bool fast, std::function<void()> atDone = {});
    bool waitForInteractRequest(int timeoutMs);
    // Whether an InteractRequest is answered with Interact at once (the default), or left
    // unanswered, as by a manager busy with another client's dialog.
    void setGrantInteraction(bool grant) { m_grantInteraction = grant; }
    bool waitForSaveDone(int timeoutMs);
    // Sends Die to the registered client.
    bool die();
    // Waits for the client's connection to end (it closed it, or it broke).
    bool waitForClosed(int timeoutMs);

    // What the client sent since the last request (saveYourself, die), in order, but its
    // properties: "InteractRequest Error" or "InteractRequest Normal" (answered with Interact at
    // once, unless told otherwise), "InteractDone" or "InteractDone cancel shutdown", "SaveYourselfDone success" or
    // "SaveYourselfDone failure", "SaveYourselfRequest", "SaveYourselfPhase2Request" (answered
    // at once), "CloseConnection", "connection broken"; protocol errors read "Error ...".
    QStringList messages() const { return m_messages; }
    // The properties the client set: each value, its list of values joined by a blank.
    QMap<QString, QString> properties() const { return m_properties; }

private:
    struct Connection {
        _IceConn* ice = nullptr;
        _SmsConn* sms = nullptr;
        bool closing = false;
    };

    bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
    // Reads and handles what arrived within at most waitMs.
    void pump(int waitMs);
    void accept(_IceListenObj* listener);
    // Reads one message of connection; false when the connection is gone afterwards.
    bool handle(Connection& connection);
    void drop(Connection& connection, const QString& why);
    Connection* connectionOf(_SmsConn* sms);

    // libSM's callbacks, with its own types.
    struct Callbacks;
    friend struct Callbacks;

    QString m_address;
    QString m_error;
    std::vector<_IceListenObj*> m_listeners;
    std::vector<Connection> m_connections;
    _SmsConn* m_client = nullptr;
    bool m_closed = false;
    bool m_interactRequested = false;
    bool m_grantInteraction = true;
    bool m_saveDone = false;
    std::function<void()> m_atDone;
    QStringList m_messages;
    QMap<QString, QString> m_properties;
    int m_clientCount = 0;
};

} // namespace E2e
