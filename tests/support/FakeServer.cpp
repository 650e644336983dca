/*
 * Runs a scripted HTTP/1 server on the loopback address, driven by the event loop of the thread it
 * lives on. A Connection gathers bytes until a whole request is buffered, has it recorded, asks
 * replyFor() for an answer and writes that answer piece by piece. Gates, delays and pauses are
 * waited out through signals and timers, so nothing blocks meanwhile. One request per connection
 * is answered at a time; bytes that arrive early stay buffered until finish() takes them up.
 */
#include "FakeServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr qsizetype maxHeadSize = 64 * 1024;

// Codes not listed get a neutral word, so a test may use any number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 426: return "Upgrade Required";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// The first header of that name wins. A missing header and an empty one both give an empty value;
// hasHeaderNamed() tells them apart.
QByteArray headerValue(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool hasHeaderNamed(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Looks through repeated headers and comma-separated lists alike: "Connection: keep-alive, Close"
// has the token "close".
bool headerHasToken(const HttpHeaders &headers, const QByteArray &name, const QByteArray &token)
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &part : h.second.split(',')) {
            if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// Incomplete means wait for more bytes and parse again; Bad means the stream cannot be read
// further and is answered with 400.
enum class Parse { Incomplete, Complete, Bad };

struct Head
{
    RecordedRequest request;
    QByteArray version;
    // Index into the connection's buffer of the first byte after the blank line.
    qsizetype bodyStart = 0;
};

Parse parseHead(const QByteArray &buffer, Head &head)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // The limit counts only while the blank line is still to come: 65537 bytes without one are
    // refused, 65536 still wait.
    if (end < 0)
        return buffer.size() > maxHeadSize ? Parse::Bad : Parse::Incomplete;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Splitting at single spaces must give exactly method, target and version, so a doubled space
    // yields a fourth, empty part and is refused.
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return Parse::Bad;
    head.request.method = requestLine[0];
    head.request.target = QString::fromLatin1(requestLine[1]);
    head.version = requestLine[2];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting at '\n' leaves the '\r' of each CRLF in place; the last line has none, as it
        // was cut off with the blank line.
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon and one with an empty name.
        if (colon <= 0)
            return Parse::Bad;
        head.request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Skips the four bytes of the terminator: for "GET / HTTP/1.1" alone, end is 14 and the body
    // starts at 18.
    head.bodyStart = end + 4;
    return Parse::Complete;
}

// Decodes a chunked body starting at `pos`; on success `pos` is just past the trailers.
Parse parseChunked(const QByteArray &buffer, qsizetype &pos, QByteArray &body)
{
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return Parse::Incomplete;
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        // Drops a chunk extension: "5;x=1" is read as size 5.
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        // Chunk sizes are hexadecimal, so "1a" stands for 26 bytes.
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return Parse::Bad;
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailers (ignored) end with an empty line.
            for (;;) {
                const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
                if (trailerEnd < 0)
                    return Parse::Incomplete;
                // Without trailers, "0\r\n\r\n" has its empty line at once and the loop ends on
                // its first pass.
                const bool empty = trailerEnd == pos;
                pos = trailerEnd + 2;
                if (empty)
                    return Parse::Complete;
            }
        }
        // Waits for the data and its closing CRLF together. For "5\r\nhello\r\n" pos is 3, so 3 +
        // 5 + 2 = 10 bytes must be there.
        if (buffer.size() < pos + size + 2)
            return Parse::Incomplete;
        body += buffer.mid(pos, size);
        if (buffer.mid(pos + size, 2) != "\r\n")
            return Parse::Bad;
        pos += size + 2;
    }
}

// HTTP gives 1xx, 204 and 304 no body; bytes sent after such a head would be taken for the start
// of the next response.
bool statusHasBody(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

} // namespace

// ---- RecordedRequest ----------------------------------------------------------------------

QString RecordedRequest::path() const
{
    const qsizetype q = target.indexOf(QLatin1Char('?'));
    return q < 0 ? target : target.left(q);
}

QUrlQuery RecordedRequest::query() const
{
    const qsizetype q = target.indexOf(QLatin1Char('?'));
    return q < 0 ? QUrlQuery() : QUrlQuery(target.mid(q + 1));
}

QString RecordedRequest::queryItem(const QString &key) const
{
    // Percent escapes are decoded, so "%20" comes back as a space. A missing key gives an empty
    // string, and a repeated one its first value.
    return query().queryItemValue(key, QUrl::FullyDecoded);
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    return headerValue(headers, name);
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    return hasHeaderNamed(headers, name);
}

QJsonDocument RecordedRequest::json() const
{
    // An empty or malformed body gives a null document, not an error.
    return QJsonDocument::fromJson(body);
}

// ---- FakeReply ----------------------------------------------------------------------------

FakeReply FakeReply::withStatus(int status, const QByteArray &body, const QByteArray &contentType)
{
    FakeReply r;
    r.status = status;
    // Without a body the Content-Type is left out too; answer() still adds "Content-Length: 0"
    // where the status allows a body.
    if (!body.isEmpty()) {
        r.headers.append({"Content-Type", contentType});
        r.pieces.append({body, {}});
    }
    return r;
}

FakeReply FakeReply::json(const QJsonValue &value, int status)
{
    QJsonDocument doc;
    // Arrays and objects become documents directly. A scalar such as 5 is written as "[5]" and
    // then loses its first and last characters, leaving "5".
    if (value.isArray())
        doc = QJsonDocument(value.toArray());
    else if (value.isObject())
        doc = QJsonDocument(value.toObject());
    else
        // A bare scalar: QJsonDocument cannot hold one, so write it through an array.
        return rawJson(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1),
                       status);
    return json(doc, status);
}

FakeReply FakeReply::json(const QJsonDocument &doc, int status)
{
    return rawJson(doc.toJson(QJsonDocument::Compact), status);
}

FakeReply FakeReply::rawJson(const QByteArray &body, int status)
{
    FakeReply r;
    r.status = status;
    r.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    r.pieces.append({body, {}});
    return r;
}

FakeReply FakeReply::streamed(const QList<Piece> &pieces, int status, const QByteArray &contentType)
{
    FakeReply r;
    r.status = status;
    r.framing = Framing::Chunked;
    r.headers.append({"Content-Type", contentType});
    r.pieces = pieces;
    return r;
}

FakeReply FakeReply::ndjson(const QList<QJsonValue> &lines, std::chrono::milliseconds gap, int status)
{
    QList<Piece> pieces;
    for (const QJsonValue &v : lines) {
        QByteArray line = json(v).body();
        pieces.append({line + '\n', pieces.isEmpty() ? std::chrono::milliseconds(0) : gap});
    }
    return streamed(pieces, status);
}

FakeReply FakeReply::dropConnection()
{
    FakeReply r;
    // answer() tests this before it writes anything, so status and headers go unused; a gate or
    // delay is still waited for.
    r.closeWithoutReply = true;
    return r;
}

FakeReply &FakeReply::header(const QByteArray &name, const QByteArray &value)
{
    // Appends without replacing, so a repeated name is sent twice. A Content-Length,
    // Transfer-Encoding or Connection header given here keeps answer() from adding its own.
    headers.append({name, value});
    return *this;
}

FakeReply &FakeReply::after(std::chrono::milliseconds delayBeforeAnswer)
{
    // Counted from the moment the request is whole, or from the gate's opening if the reply is
    // held.
    delay = delayBeforeAnswer;
    return *this;
}

FakeReply &FakeReply::heldBy(std::shared_ptr<ReplyGate> replyGate)
{
    gate = std::move(replyGate);
    return *this;
}

void ReplyGate::open()
{
    // A gate opens once and stays open, so opened() is emitted a single time.
    if (m_open)
        return;
    m_open = true;
    emit opened();
}

FakeReply &FakeReply::then(const QByteArray &data, std::chrono::milliseconds pause)
{
    // The pause comes before this data, not after it.
    pieces.append({data, pause});
    return *this;
}

FakeReply &FakeReply::dropAfter(qint64 bodyBytes)
{
    // Counts body data alone, without the head or the chunk framing.
    dropAfterBytes = bodyBytes;
    return *this;
}

FakeReply &FakeReply::chunked()
{
    framing = Framing::Chunked;
    return *this;
}

QByteArray FakeReply::body() const
{
    // Joins the pieces without their pauses; answer() needs the total for Content-Length before
    // the first piece is sent.
    QByteArray all;
    for (const Piece &p : pieces)
        all += p.data;
    return all;
}

// ---- Connection ---------------------------------------------------------------------------

class FakeServer::Connection : public QObject
{
public:
    Connection(FakeServer *server, QTcpSocket *socket)
        : QObject(server), m_server(server), m_socket(socket)
    {
        server->m_connections.append(this);
        // The socket now goes with this connection instead of with the listening server.
        socket->setParent(this);
        // Turns off the gathering of small writes, so that short pieces are not held back to be
        // sent together.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
        // Deletion waits for the event loop, because this slot runs inside a signal of the socket
        // that would be destroyed.
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // Covers an error that leaves the socket unconnected; a second deleteLater() for the same
        // object does no harm.
        connect(socket, &QAbstractSocket::errorOccurred, this, [this] {
            if (m_socket->state() == QAbstractSocket::UnconnectedState)
                deleteLater();
        });
    }

    ~Connection() override { m_server->m_connections.removeOne(this); }

    // abort() discards unsent data, whereas disconnectFromHost(), used elsewhere here, writes it
    // out first.
    void drop() { m_socket->abort(); }

private:
    void onReadyRead()
    {
        m_buffer += m_socket->readAll();
        processBuffer();
    }

    void processBuffer()
    {
        // While a reply is under way further bytes just collect in m_buffer; once the connection
        // is closing they are ignored.
        if (m_busy || m_closing)
            return;
        // Parsing restarts from the front of the buffer whenever more bytes come, so it needs a
        // fresh Head: a kept one would collect headers and body data twice.
        Head head;
        switch (parseHead(m_buffer, head)) {
        case Parse::Incomplete:
            return;
        case Parse::Bad:
            return refuse();
        case Parse::Complete:
            break;
        }
        RecordedRequest &request = head.request;
        qsizetype pos = head.bodyStart;
        // Chunked framing takes precedence over a Content-Length. With neither header the body is
        // empty and the request ends with its head.
        if (headerHasToken(request.headers, "Transfer-Encoding", "chunked")) {
            switch (parseChunked(m_buffer, pos, request.body)) {
            case Parse::Incomplete:
                return sendContinueOnce(request);
            case Parse::Bad:
                return refuse();
            case Parse::Complete:
                break;
            }
        } else if (request.hasHeader("Content-Length")) {
            bool ok = false;
            const qint64 length = request.header("Content-Length").toLongLong(&ok);
            if (!ok || length < 0)
                return refuse();
            if (m_buffer.size() - pos < length)
                return sendContinueOnce(request);
            request.body = m_buffer.mid(pos, length);
            pos += length;
        }
        // Removes just this request's bytes; what is left belongs to the next one sent on the same
        // connection.
        m_buffer.remove(0, pos);
        m_continueSent = false;

        const bool http10 = head.version == "HTTP/1.0";
        // HTTP/1.0 closes unless keep-alive is asked for; later versions stay open unless close is
        // asked for.
        m_closeAfterReply = http10 ? !headerHasToken(request.headers, "Connection", "keep-alive")
                                   : headerHasToken(request.headers, "Connection", "close");
        m_isHead = request.method == "HEAD";
        // Set before the handler and the listeners run: if one of them spins an event loop, newly
        // read bytes must not start a second request.
        m_busy = true;

        m_server->m_requests.append(request);
        // The request is already recorded, so a handler finds it in the server's list. The reply
        // is chosen before the signal, so a listener that changes routes affects later requests.
        FakeReply reply = m_server->replyFor(request);
        emit m_server->requestReceived(request);

        // A listener may have opened the gate during the signal above; waiting for opened() then
        // would never end.
        if (reply.gate && !reply.gate->isOpen()) {
            connect(reply.gate.get(), &ReplyGate::opened, this, [this, reply] { answerAfterDelay(reply); },
                    Qt::SingleShotConnection);
        } else {
            answerAfterDelay(reply);
        }
    }

    void answerAfterDelay(const FakeReply &reply)
    {
        if (reply.delay.count() > 0) {
            // With this object as context, the timer does nothing if the connection is deleted
            // first.
            QTimer::singleShot(reply.delay, this, [this, reply] { answer(reply); });
        } else {
            answer(reply);
        }
    }

    void sendContinueOnce(const RecordedRequest &request)
    {
        // Runs after each read that leaves the body incomplete. A client that sent Expect may hold
        // its body back until it hears this, and must hear it once per request.
        if (m_continueSent || !headerHasToken(request.headers, "Expect", "100-continue"))
            return;
        m_continueSent = true;
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }

    void refuse()
    {
        // After a parse failure the start of the next request cannot be found, so the rest of the
        // buffer is given up.
        m_closing = true;
        m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_socket->disconnectFromHost();
    }

    void answer(const FakeReply &reply)
    {
        if (reply.closeWithoutReply) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        // The copy outlives this call, because sendPieces() may come back to it from a timer.
        m_reply = reply;
        m_bodySent = 0;
        m_nextPiece = 0;
        if (headerHasToken(reply.headers, "Connection", "close"))
            m_closeAfterReply = true;

        const bool withBody = statusHasBody(reply.status);
        const bool chunked = withBody && reply.framing == FakeReply::Framing::Chunked;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                          + reasonPhrase(reply.status) + "\r\n";
        for (const auto &h : reply.headers)
            head += h.first + ": " + h.second + "\r\n";
        if (chunked) {
            if (!hasHeaderNamed(reply.headers, "Transfer-Encoding"))
                head += "Transfer-Encoding: chunked\r\n";
        } else if (withBody && !hasHeaderNamed(reply.headers, "Content-Length")) {
            // Also sent for HEAD, which gets the length a GET would have but no body.
            head += "Content-Length: " + QByteArray::number(reply.body().size()) + "\r\n";
        }
        if (m_closeAfterReply && !hasHeaderNamed(reply.headers, "Connection"))
            head += "Connection: close\r\n";
        head += "\r\n";
        m_socket->write(head);

        m_sendBody = withBody && !m_isHead;
        m_chunked = chunked;
        if (!m_sendBody)
            return finish();
        // Cut here, since sendPieces() would first wait for the first piece's pause and, when
        // chunked, announce its size.
        if (reply.dropAfterBytes && *reply.dropAfterBytes <= 0)
            return dropNow();
        sendPieces();
    }

    // Writes pieces until one needs a pause, then continues on a timer.
    void sendPieces()
    {
        while (m_nextPiece < m_reply.pieces.size()) {
            const FakeReply::Piece &piece = m_reply.pieces[m_nextPiece];
            // The index stays on this piece during the wait. m_pauseDone lets the timer's call
            // send it instead of pausing again.
            if (piece.pauseBefore.count() > 0 && !m_pauseDone) {
                m_pauseDone = true;
                QTimer::singleShot(piece.pauseBefore, this, [this] { sendPieces(); });
                return;
            }
            m_pauseDone = false;
            ++m_nextPiece;

            if (piece.data.isEmpty())
                continue; // an empty chunk would end a chunked body
            // With a limit of 5 and pieces "abc" and "defg", the first leaves m_bodySent at 3; 3 +
            // 4 exceeds 5, so keep is 2 and "de" is the last data sent. A piece ending exactly at
            // the limit goes out whole.
            if (m_reply.dropAfterBytes && m_bodySent + piece.data.size() > *m_reply.dropAfterBytes) {
                // The cut falls inside this piece: announce all of it, send only the head.
                const qint64 keep = *m_reply.dropAfterBytes - m_bodySent;
                if (m_chunked)
                    m_socket->write(QByteArray::number(piece.data.size(), 16) + "\r\n");
                m_socket->write(piece.data.left(keep));
                return dropNow();
            }
            m_bodySent += piece.data.size();
            if (m_chunked)
                m_socket->write(QByteArray::number(piece.data.size(), 16) + "\r\n" + piece.data + "\r\n");
            else
                m_socket->write(piece.data);
        }
        if (m_reply.dropAfterBytes && m_chunked)
            return dropNow(); // every piece went out, the end of the body never does
        if (m_chunked)
            m_socket->write("0\r\n\r\n");
        finish();
    }

    // The body stops here: the written part still reaches the client, then the connection ends.
    void dropNow()
    {
        m_closing = true;
        m_socket->disconnectFromHost();
    }

    void finish()
    {
        // Must be cleared before processBuffer(), which returns at once while it is set.
        m_busy = false;
        if (m_closeAfterReply) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        // A request that arrived during the reply is already read from the socket and may bring no
        // further readyRead, so it is taken up here.
        if (!m_buffer.isEmpty())
            processBuffer();
    }

    FakeServer *m_server;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    FakeReply m_reply;
    qsizetype m_nextPiece = 0;
    // Body data written so far without chunk framing, to compare with dropAfterBytes.
    qint64 m_bodySent = 0;
    bool m_pauseDone = false;
    // True from a whole request until its reply has been handed to the socket.
    bool m_busy = false;
    // Never cleared again: no further request is read on this connection.
    bool m_closing = false;
    bool m_closeAfterReply = false;
    bool m_isHead = false;
    bool m_sendBody = false;
    bool m_chunked = false;
    bool m_continueSent = false;
};

// ---- FakeServer ---------------------------------------------------------------------------

FakeServer::Route &FakeServer::Route::reply(const FakeReply &reply)
{
    // Queue and handler exclude each other: queuing a reply drops the handler, and handle()
    // empties the queue.
    m_handler = nullptr;
    m_queue.append(reply);
    return *this;
}

FakeServer::Route &FakeServer::Route::handle(Handler handler)
{
    m_queue.clear();
    m_handler = std::move(handler);
    return *this;
}

FakeServer::FakeServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so all are taken until none is
        // left.
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            new Connection(this, socket);
    });
    // Port 0 lets the system pick a free port, which port() then reports. A failure is just
    // logged; isListening() tells it apart.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qWarning("FakeServer: cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
}

FakeServer::~FakeServer()
{
    // Connections reach back into the server while they go.
    const QList<Connection *> connections = m_connections;
    // Works on a copy because each destructor removes itself from m_connections. Left to QObject's
    // cleanup of children, they would run after that list is gone.
    qDeleteAll(connections);
}

bool FakeServer::isListening() const
{
    return m_server->isListening();
}

quint16 FakeServer::port() const
{
    return m_server->serverPort();
}

QUrl FakeServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

QUrl FakeServer::url(const QString &target) const
{
    // Plain joining, so the target must bring its leading slash.
    return QUrl(baseUrl().toString() + target);
}

FakeServer::Route &FakeServer::on(const QByteArray &method, const QString &path)
{
    // A path with a query is compared with the whole target, one without it with the path alone:
    // "/a" matches "/a?x=1", but "/a?x=1" does not match "/a".
    const bool exact = path.contains(QLatin1Char('?'));
    for (auto it = m_routes.begin(); it != m_routes.end(); ++it) {
        if (it->m_method == method && it->m_path == path) {
            // Setting a route again starts it afresh, with no queued replies or hits, and ends the
            // use of a reference to the old one.
            m_routes.erase(it);
            break;
        }
    }
    Route &route = m_routes.emplace_back();
    route.m_method = method;
    route.m_path = path;
    route.m_exact = exact;
    return route;
}

FakeServer::Route &FakeServer::on(const QByteArray &method, const QString &path, const FakeReply &reply)
{
    return on(method, path).reply(reply);
}

void FakeServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

void FakeServer::clearRoutes()
{
    m_routes.clear();
    m_fallback = nullptr;
}

FakeReply FakeServer::replyFor(const RecordedRequest &request)
{
    Route *match = nullptr;
    // Among routes of the same kind the first in the list wins: a "*" route added before a GET
    // route for the same path takes the GETs too.
    for (Route &route : m_routes) {
        if (route.m_method != "*" && route.m_method != request.method)
            continue;
        if (route.m_exact ? route.m_path == request.target : route.m_path == request.path()) {
            // Exact targets win over path-only routes.
            if (!match || (route.m_exact && !match->m_exact))
                match = &route;
        }
    }
    if (!match) {
        if (m_fallback)
            return m_fallback(request);
        // The 404 names the method and path, so that a forgotten route shows up in the client's
        // error.
        return FakeReply::json(QJsonObject{{QStringLiteral("error"),
                                            QStringLiteral("no fake route for %1 %2")
                                                .arg(QString::fromLatin1(request.method), request.path())}},
                               404);
    }
    ++match->m_hits;
    if (match->m_handler)
        return match->m_handler(request);
    // A route with neither handler nor reply answers 204.
    if (match->m_queue.isEmpty())
        return FakeReply::withStatus(204);
    // The last reply is kept and repeated: a queue of A and B answers A, B, B and so on.
    if (match->m_queue.size() > 1)
        return match->m_queue.takeFirst();
    return match->m_queue.first();
}

QList<RecordedRequest> FakeServer::requestsTo(const QByteArray &method, const QString &path) const
{
    const bool exact = path.contains(QLatin1Char('?'));
    QList<RecordedRequest> found;
    for (const RecordedRequest &r : m_requests) {
        if ((method == "*" || r.method == method) && (exact ? r.target == path : r.path() == path))
            found.append(r);
    }
    return found;
}

RecordedRequest FakeServer::lastRequest() const
{
    return m_requests.isEmpty() ? RecordedRequest() : m_requests.last();
}

bool FakeServer::waitForRequests(int count, std::chrono::milliseconds timeout)
{
    QElapsedTimer timer;
    timer.start();
    // The count is the total recorded, not the number that arrive during the call. Running an
    // event loop lets a server on this thread accept and read meanwhile, and the 10 ms timer
    // brings the timeout check round when nothing comes.
    while (m_requests.size() < count && timer.elapsed() < timeout.count()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        connect(this, &FakeServer::requestReceived, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_requests.size() >= count;
}

int FakeServer::openConnections() const
{
    // A closed connection still counts until the event loop has carried out its deleteLater().
    return int(m_connections.size());
}

void FakeServer::dropAllConnections()
{
    const QList<Connection *> connections = m_connections;
    for (Connection *c : connections) {
        c->drop();
        // Deleted at once rather than through the event loop, so openConnections() is 0 on return.
        // The loop walks a copy, as the destructor edits m_connections.
        delete c;
    }
}
