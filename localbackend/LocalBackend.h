#pragma once

// tovrin-localbackend: a stand-in for the hosted services, for tests and local runs.
// Areas add their endpoints in their own routes_<area>.cpp through RouteRegistration
// (see README.md in this folder).

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMultiHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QHttpServerResponder;
class State;
class Tokens;
class Accounts;

using HeaderPairs = QList<QPair<QByteArray, QByteArray>>;

// One incoming request, copied out of the server's own request object.
struct Request
{
    QByteArray method;               // upper case: "GET", "POST", ...
    QString path;                    // decoded path, without the query
    QUrl url;                        // as received (path and query)
    HeaderPairs headers;             // names lower-cased
    QByteArray body;
    QHash<QString, QString> params;  // from {name} segments of the route pattern

    // Filled by LocalBackend::signedIn().
    QString userId;
    QString userEmail;

    QByteArray header(const QByteArray &name) const;   // case-insensitive, first match
    QString param(const QString &name) const { return params.value(name); }
    QString queryValue(const QString &name) const;     // fully decoded, first match
    bool hasQueryValue(const QString &name) const;
    QList<QPair<QString, QString>> queryItems() const; // fully decoded, in order, repeats kept
    QString bearerToken() const;                       // "Authorization: Bearer <t>" or empty

    // The body as JSON. jsonObject() gives an empty object for anything else.
    QJsonValue jsonValue(bool *ok = nullptr) const;
    QJsonObject json() const;
};

// One whole answer.
struct Reply
{
    int status = 200;
    HeaderPairs headers;
    QByteArray body;

    static Reply json(const QJsonValue &value, int status = 200);
    static Reply error(int status, const QString &message); // {"error": message}
    static Reply noContent(int status = 204);
    static Reply bytes(const QByteArray &body, const QByteArray &contentType, int status = 200);

    Reply &withHeader(const QByteArray &name, const QByteArray &value);
};

// An answer written later or in pieces: streamed (chunked) bodies, delayed answers and
// dropped connections. Owned by the connection; hold it through a QPointer.
class Stream : public QObject
{
    Q_OBJECT
public:
    Stream(QHttpServerResponder &&responder, QByteArray method, QObject *parent);
    ~Stream() override;

    // A whole answer at once (for answers given after a delay).
    void reply(const Reply &reply);

    // A chunked body: begin, any number of writes, finish.
    void begin(int status = 200, const QByteArray &contentType = "application/x-ndjson",
               const HeaderPairs &headers = {});
    void write(const QByteArray &data);
    void writeJsonLine(const QJsonObject &object); // compact JSON and "\n"
    void finish();

    // Sends the status line, headers announcing the whole body and only part of it, then
    // closes the connection: the client sees the body cut off.
    void replyAndDrop(const Reply &reply);
    // Closes the connection now (after what was written so far).
    void drop();

    bool isOpen() const { return m_open; }
    bool hasBegun() const { return m_begun; }

signals:
    void closed(); // the client went away, or the answer ended

private:
    void close();

    std::unique_ptr<QHttpServerResponder> m_responder;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_method;
    bool m_open = true;
    bool m_begun = false;
};

using Handler = std::function<Reply(Request &)>;
using StreamHandler = std::function<void(Request &, Stream *)>;
using Seeder = std::function<void(class LocalBackend &, const QJsonObject &demoAccount)>;

class LocalBackend : public QObject
{
    Q_OBJECT
public:
    explicit LocalBackend(const QString &stateFolder, QObject *parent = nullptr);
    ~LocalBackend() override;

    // Binds 127.0.0.1 only. Port 0 picks a free port. Returns false when binding fails.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;

    // Routes. method is "GET", "POST", ... or "*" for any. pattern is a path whose segments
    // may be {name} (one segment) or, last, {*name} (the rest, may hold slashes). Routes with
    // more literal segments win; among equals the first registered wins.
    void route(const QByteArray &method, const QString &pattern, Handler handler);
    void streamRoute(const QByteArray &method, const QString &pattern, StreamHandler handler);

    // Wraps a handler so it runs only with a valid access token ("Authorization: Bearer"),
    // with req.userId / req.userEmail filled; otherwise 401 {"error": ...}.
    Handler signedIn(Handler handler);
    StreamHandler signedInStream(StreamHandler handler);
    // The user id of a valid bearer token of an existing account, or nothing.
    std::optional<QString> userIdFrom(const Request &req) const;
    // True when the "apikey" header holds this backend's anon key.
    bool hasValidApiKey(const Request &req) const;
    // Wraps a handler so it runs only with that "apikey"; otherwise 401 {"error": ...}.
    Handler withApiKey(Handler handler);

    State &state() { return *m_state; }
    Tokens &tokens() { return *m_tokens; }
    Accounts &accounts() { return *m_accounts; }

    // The backend's clock: the real time plus an offset a test may set through the control
    // endpoint (to make tokens expire without waiting).
    QDateTime now() const;
    QString nowText() const; // "2025-03-04T09:15:30Z"

    QString anonKey() const;

    // Live streams: subscribe() begins the stream (200, NDJSON) when needed and keeps it;
    // publish() writes the event as one JSON line to every open subscriber of that key and
    // returns how many got it. Keys are free text, e.g. "account:<userId>".
    void subscribe(const QString &key, Stream *stream);
    int publish(const QString &key, const QJsonObject &event);
    // Writes a line without a "type" to every open stream, which readers skip: it keeps their
    // inactivity time-outs from ending a quiet stream.
    void keepStreamsAlive();

    // Runs before a signed-in read of a table (the REST reads, the cloud rows), so that work
    // the demo data stands for can move on with the backend's clock.
    using ReadHook = std::function<void(LocalBackend &, const QString &table, const QString &userId)>;
    void addReadHook(ReadHook hook) { m_readHooks.append(std::move(hook)); }
    void beforeRead(const QString &table, const QString &userId)
    {
        for (const ReadHook &hook : std::as_const(m_readHooks))
            hook(*this, table, userId);
    }

    // Demo data: seeders run once per state folder, after the demo account exists.
    void addSeeder(const QString &name, Seeder seeder);
    QJsonObject seedDemo(); // creates the demo account when missing; returns {"email","password"}

    // Injected failures, also reachable through POST /__control/fail.
    struct Failure
    {
        QByteArray method;    // empty or "*" = any
        QString path;         // exact path, or a prefix when it ends in "*"
        int status = 500;
        QByteArray body;
        HeaderPairs headers;
        int count = 1;        // negative = until reset
        bool dropConnection = false;
        int delayMs = 0;      // with status 0: wait, then answer normally
    };
    void addFailure(const Failure &failure);
    void resetControl();

private:
    struct Route;
    class Server;
    friend class Server;

    void dispatch(Request req, QHttpServerResponder &&responder, QTcpSocket *socket);
    void answer(Request &req, Stream *stream);
    bool handleControl(Request &req, Stream *stream);
    std::optional<Failure> takeFailure(const Request &req);
    void recordRequest(const Request &req);

    std::unique_ptr<Server> m_server;
    std::unique_ptr<State> m_state;
    std::unique_ptr<Tokens> m_tokens;
    std::unique_ptr<Accounts> m_accounts;
    QList<std::shared_ptr<Route>> m_routes;
    QList<QPair<QString, Seeder>> m_seeders;
    QList<ReadHook> m_readHooks;
    QList<Failure> m_failures;
    QList<QJsonObject> m_requestLog;
    QMultiHash<QString, QPointer<Stream>> m_subscribers;
    qint64 m_clockOffsetSeconds = 0;
    QDateTime m_clockFrozenAt; // invalid: the clock runs with the wall clock
    quint16 m_port = 0;
};

// Self-registration of an area's routes: in routes_<area>.cpp,
//   static RouteRegistration reg("sessions", [](LocalBackend &b) { b.route(...); });
// Every registration is installed (in order of area name) when a LocalBackend is made.
class RouteRegistration
{
public:
    using Install = std::function<void(LocalBackend &)>;
    RouteRegistration(const char *area, Install install);

    static QList<QPair<QString, Install>> &all();
};
