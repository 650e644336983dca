#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the fake server received it.
struct RecordedRequest
{
    QByteArray method;
    QString target;      // path with query, exactly as sent on the request line
    HttpHeaders headers; // in order, names as sent
    QByteArray body;     // decoded from Content-Length or chunked framing

    QString path() const;   // without the query
    QUrlQuery query() const;
    QString queryItem(const QString &key) const; // decoded value, empty when absent
    // First header with that name (case-insensitive); empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    QJsonDocument json() const;
};

// Holds back the replies given it (FakeReply::heldBy) until the test opens it, so that "before
// the server answered" is a state the test controls rather than a race with a delay that a
// loaded machine can outrun.
class ReplyGate : public QObject
{
    Q_OBJECT
public:
    // Lets every held reply go (each still after its own delay), and every later one at once.
    void open();
    bool isOpen() const { return m_open; }

signals:
    void opened();

private:
    bool m_open = false;
};

// A scripted answer. The body goes out as a list of pieces, each after its own pause, so a
// test can stream newline-delimited JSON, cut a line across pieces, or stop part-way.
struct FakeReply
{
    enum class Framing {
        ContentLength, // the whole body's length is announced up front
        Chunked,       // Transfer-Encoding: chunked, one HTTP chunk per piece
    };
    struct Piece
    {
        QByteArray data;
        std::chrono::milliseconds pauseBefore{0};
    };

    int status = 200;
    HttpHeaders headers;
    QList<Piece> pieces;
    Framing framing = Framing::ContentLength;
    std::chrono::milliseconds delay{0};   // before the status line
    // Close the connection after this much body. With chunked framing the cut piece's chunk is
    // announced whole, so the client is left inside a chunk; a cut after the last piece leaves
    // out only the final empty chunk. Qt 6.4 may quietly resend a GET cut between chunks and
    // then report success with the partial body.
    std::optional<qint64> dropAfterBytes;
    bool closeWithoutReply = false;       // read the request, then close without a word
    std::shared_ptr<ReplyGate> gate;      // when set and closed, the answer waits for it

    // Builders for the common shapes.
    static FakeReply withStatus(int status, const QByteArray &body = {},
                                const QByteArray &contentType = "text/plain");
    static FakeReply json(const QJsonValue &value, int status = 200);
    static FakeReply json(const QJsonDocument &doc, int status = 200);
    static FakeReply rawJson(const QByteArray &body, int status = 200);
    // Streamed with chunked framing: each piece after its pause.
    static FakeReply streamed(const QList<Piece> &pieces, int status = 200,
                              const QByteArray &contentType = "application/x-ndjson");
    // One compact JSON line per value ("\n"-terminated), `gap` before each line after the first.
    static FakeReply ndjson(const QList<QJsonValue> &lines, std::chrono::milliseconds gap,
                            int status = 200);
    static FakeReply dropConnection(); // no status line at all

    FakeReply &header(const QByteArray &name, const QByteArray &value);
    FakeReply &after(std::chrono::milliseconds delayBeforeAnswer);
    FakeReply &heldBy(std::shared_ptr<ReplyGate> replyGate);
    FakeReply &then(const QByteArray &data, std::chrono::milliseconds pause);
    FakeReply &dropAfter(qint64 bodyBytes);
    FakeReply &chunked();

    QByteArray body() const; // all pieces joined
};

// An HTTP/1.1 server on 127.0.0.1 with a random port, on the calling thread's event loop.
// Routes are scripted per method and path; every request is recorded.
//
//   FakeServer server;
//   server.on("GET", "/api/items", FakeReply::json(QJsonObject{{"items", QJsonArray{}}}));
//   server.on("POST", "/api/jobs").reply(FakeReply::withStatus(503)).reply(FakeReply::json(job));
//   server.on("GET", "/api/stream", FakeReply::ndjson({first, second}, 100ms).dropAfter(30));
//   ... point the client at server.baseUrl() ...
//   QCOMPARE(server.lastRequest().header("Authorization"), "Bearer t");
//
// Route matching (paths as sent, percent-encoded): a path with a '?' matches only that exact
// target (path and query); a path without one matches that path with any query. Exact targets
// win. A method of "*" matches every method. Unmatched requests go to the fallback (404 by
// default).
class FakeServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const RecordedRequest &)>;

    class Route
    {
    public:
        // Appends to the route's queue: each request takes the next reply, the last repeats.
        // A route with nothing queued answers 204.
        Route &reply(const FakeReply &reply);
        // A reply computed per request; replaces the queue.
        Route &handle(Handler handler);
        int hits() const { return m_hits; }

    private:
        friend class FakeServer;
        QByteArray m_method;
        QString m_path;
        bool m_exact = false;
        QList<FakeReply> m_queue;
        Handler m_handler;
        int m_hits = 0;
    };

    explicit FakeServer(QObject *parent = nullptr);
    ~FakeServer() override;

    bool isListening() const;
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:<port> (no trailing slash)
    QUrl url(const QString &target) const;

    // Defines (or redefines, with an empty queue) the route for method and path.
    Route &on(const QByteArray &method, const QString &path);
    Route &on(const QByteArray &method, const QString &path, const FakeReply &reply);
    void setFallback(Handler handler);
    void clearRoutes();

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const;
    RecordedRequest lastRequest() const;
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until `count` requests have been recorded or the time is up.
    bool waitForRequests(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    int openConnections() const;
    // Ends every open connection at once (a server that went away). A Qt client idle in the
    // middle of a body may answer with a silent resend rather than an error: use
    // FakeReply::dropAfter to show a client a cut body.
    void dropAllConnections();

signals:
    void requestReceived(const RecordedRequest &request);

private:
    class Connection;
    friend class Connection;
    FakeReply replyFor(const RecordedRequest &request);

    QTcpServer *m_server = nullptr;
    std::list<Route> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    QList<Connection *> m_connections;
};
