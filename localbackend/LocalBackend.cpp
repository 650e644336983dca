/*
 * Runs a local HTTP server whose routes are installed by registered areas, plus a control
 * interface that tests use to inject failures, move the clock and read the request log. Each
 * request is copied into a Request and wrapped in a Stream, then dispatch() sends it to the
 * control handler, to an injected failure or to answer(), which picks the route. Plain handlers
 * return a Reply, while stream handlers write to the Stream and must end it themselves. Tokens,
 * accounts and handlers share one State and one adjustable clock. A Stream deletes itself after
 * closing, so code that runs later holds it through a QPointer.
 */
#include "LocalBackend.h"

#include "Accounts.h"
#include "State.h"
#include "Tokens.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

const QString demoDocument = QStringLiteral("_demo");
const int requestLogLimit = 500;

// The upper-case names match what route() stores and what takeFailure() compares. A method outside
// the list becomes "UNKNOWN", which a route registered for "*" still accepts.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

// Path segments as sent (percent-encoded), without the leading and a trailing empty one.
QStringList encodedSegments(const QUrl &url)
{
    // Splitting happens before decoding, so an encoded slash stays inside its segment:
    // "/files/a%2Fb/" gives "files" and "a%2Fb", and only later does the second become "a/b".
    QStringList parts = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

QString decodeSegment(const QString &segment)
{
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

bool hasHeader(const HeaderPairs &headers, const QByteArray &name)
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Turns the "body" of a failure request into reply bytes. The content type is left untouched for a
// missing or null value, which tells the caller to add no header.
QByteArray bodyFromJson(const QJsonValue &value, QByteArray *contentType)
{
    if (value.isObject() || value.isArray()) {
        *contentType = "application/json";
        return value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    if (value.isString()) {
        // A string is sent exactly as written, even when it is broken JSON, so a test can send
        // malformed text. Only the content type depends on whether it parses.
        const QByteArray text = value.toString().toUtf8();
        QJsonParseError error{};
        QJsonDocument::fromJson(text, &error);
        *contentType = error.error == QJsonParseError::NoError ? "application/json" : "text/plain; charset=utf-8";
        return text;
    }
    if (value.isUndefined() || value.isNull())
        return {};
    *contentType = "application/json";
    return jsonText(value).toUtf8();
}

} // namespace

// ---- Request

QByteArray Request::header(const QByteArray &name) const
{
    // The first header of that name wins. A missing header and an empty one both give an empty
    // result.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

QList<QPair<QString, QString>> Request::queryItems() const
{
    return QUrlQuery(url).queryItems(QUrl::FullyDecoded);
}

// Returns the first value when the name is repeated. An absent name and an empty value look alike
// here; hasQueryValue() tells them apart.
QString Request::queryValue(const QString &name) const
{
    for (const auto &item : queryItems()) {
        if (item.first == name)
            return item.second;
    }
    return {};
}

bool Request::hasQueryValue(const QString &name) const
{
    const auto items = queryItems();
    return std::any_of(items.begin(), items.end(), [&](const auto &item) { return item.first == name; });
}

QString Request::bearerToken() const
{
    const QByteArray value = header("authorization").trimmed();
    // The scheme and its space take 7 characters, matched in any case: "Bearer abc" gives "abc". A
    // bare "Bearer" is only 6 characters after trimming and counts as no token.
    if (value.size() < 7 || value.left(7).toLower() != "bearer ")
        return {};
    return QString::fromLatin1(value.mid(7).trimmed());
}

// Unparsable input, including an empty body, gives Undefined and sets ok to false, so a caller can
// tell it from a valid document.
QJsonValue Request::jsonValue(bool *ok) const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (ok)
        *ok = error.error == QJsonParseError::NoError;
    if (error.error != QJsonParseError::NoError)
        return QJsonValue::Undefined;
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QJsonValue::Null;
}

QJsonObject Request::json() const
{
    // Anything but an object, such as an array or a parse error, turns into an empty object, so
    // handlers can read fields without checking first.
    return jsonValue().toObject();
}

// ---- Reply

Reply Reply::json(const QJsonValue &value, int status)
{
    Reply r;
    r.status = status;
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else // a bare scalar: written as the single item of an array, brackets cut off
        r.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return r;
}

Reply Reply::error(int status, const QString &message)
{
    return json(QJsonObject{{QStringLiteral("error"), message}}, status);
}

Reply Reply::noContent(int status)
{
    Reply r;
    r.status = status;
    return r;
}

Reply Reply::bytes(const QByteArray &body, const QByteArray &contentType, int status)
{
    Reply r;
    r.status = status;
    r.body = body;
    // An empty content type means that no such header is sent.
    if (!contentType.isEmpty())
        r.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    return r;
}

// Appends without replacing a header of the same name, and returns the reply itself so that calls
// can be chained.
Reply &Reply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

// ---- Stream

Stream::Stream(QHttpServerResponder &&responder, QByteArray method, QObject *parent)
    : QObject(parent),
      m_responder(std::make_unique<QHttpServerResponder>(std::move(responder))),
      m_method(std::move(method))
{
    // Without a socket the stream starts out closed, and the writing methods then return without
    // doing anything.
    m_socket = m_responder->socket();
    if (!m_socket) {
        m_open = false;
        return;
    }
    // Both signals may arrive for one connection. close() acts only on the first, so closed() is
    // emitted once.
    connect(m_socket, &QTcpSocket::disconnected, this, &Stream::close);
    connect(m_socket, &QObject::destroyed, this, &Stream::close);
}

Stream::~Stream()
{
    // The responder must not outlive its connection's socket.
    if (!m_socket)
        (void)m_responder.release();
}

void Stream::close()
{
    if (!m_open)
        return;
    // The flag is cleared before the signal goes out, so a listener that calls close() again has
    // no effect. Deletion waits for the event loop, which keeps the object valid for the callers
    // still on the stack.
    m_open = false;
    emit closed();
    deleteLater();
}

// Sends a complete answer and closes the stream. It does nothing once an answer has begun, because
// the status line and headers can go out only once.
void Stream::reply(const Reply &reply)
{
    if (!m_open || !m_socket || m_begun)
        return;
    m_begun = true;
    m_responder->writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    for (const auto &h : reply.headers)
        m_responder->writeHeader(h.first, h.second);
    // A length given by the reply itself is kept, otherwise it is taken from the body. For HEAD
    // the length still describes the full body, although none is sent.
    if (!hasHeader(reply.headers, "Content-Length"))
        m_responder->writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    if (m_method != "HEAD")
        m_responder->writeBody(reply.body);
    else
        m_responder->writeBody(QByteArray());
    close();
}

// Opens an answer of unknown length. Chunked encoding lets write() add pieces until finish() marks
// the end, so no Content-Length is sent.
void Stream::begin(int status, const QByteArray &contentType, const HeaderPairs &headers)
{
    if (!m_open || !m_socket || m_begun)
        return;
    m_begun = true;
    m_responder->writeStatusLine(QHttpServerResponder::StatusCode(status));
    if (!contentType.isEmpty())
        m_responder->writeHeader("Content-Type", contentType);
    m_responder->writeHeader("Cache-Control", "no-cache");
    for (const auto &h : headers)
        m_responder->writeHeader(h.first, h.second);
    m_responder->writeHeader("Transfer-Encoding", "chunked");
    m_responder->writeBody(QByteArray()); // ends the header block
    m_socket->flush();
}

void Stream::write(const QByteArray &data)
{
    // Empty data must be skipped: a chunk of size zero is the end marker and would finish the
    // answer early.
    if (!m_open || !m_socket || data.isEmpty())
        return;
    if (!m_begun)
        begin();
    // A chunk is its size in hexadecimal, a line break, the data and another line break. For 26
    // bytes the size line reads "1a".
    m_responder->writeBody(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
    m_socket->flush();
}

void Stream::writeJsonLine(const QJsonObject &object)
{
    // Compact JSON holds no raw line breaks, so the reader can take each line as one whole object.
    write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

void Stream::finish()
{
    if (!m_open || !m_socket)
        return;
    if (!m_begun)
        begin();
    // The zero-size chunk tells the client that the answer is complete. A stream closed without it
    // looks cut off.
    m_responder->writeBody(QByteArray("0\r\n\r\n"));
    m_socket->flush();
    close();
}

// Imitates a connection that breaks in the middle of an answer.
void Stream::replyAndDrop(const Reply &reply)
{
    if (!m_open || !m_socket || m_begun)
        return;
    m_begun = true;
    QByteArray body = reply.body;
    // Short bodies are padded with spaces so that there is something to cut. A body of 5 bytes
    // becomes 16, 32 are announced and 8 are sent.
    if (body.size() < 16)
        body = body + QByteArray(16 - body.size(), ' ');
    m_responder->writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    for (const auto &h : reply.headers)
        m_responder->writeHeader(h.first, h.second);
    // Announce more than will come, send half, then hang up.
    m_responder->writeHeader("Content-Length", QByteArray::number(body.size() * 2));
    m_responder->writeBody(body.left(body.size() / 2));
    drop();
}

void Stream::drop()
{
    if (!m_socket) {
        close();
        return;
    }
    // The flush pushes out what was already written before hanging up. Closing first means that
    // the disconnected signal caused by the last call finds the stream closed and does nothing
    // more.
    QTcpSocket *socket = m_socket;
    socket->flush();
    close();
    socket->disconnectFromHost();
}

// ---- Registration

QList<QPair<QString, RouteRegistration::Install>> &RouteRegistration::all()
{
    // A local static is built on first use, so registrations made by static objects in other
    // sources do not depend on the order in which those are initialized.
    static QList<QPair<QString, Install>> registrations;
    return registrations;
}

RouteRegistration::RouteRegistration(const char *area, Install install)
{
    all().append({QString::fromUtf8(area), std::move(install)});
}

// ---- Server

struct LocalBackend::Route
{
    QByteArray method;
    QStringList segments;
    Handler handler;
    StreamHandler streamHandler;
    // The number of segments that are not placeholders. answer() prefers the route with the most,
    // so "/users/me" (2) beats "/users/{id}" (1).
    int literals = 0;

    // Compares segment by segment and writes params only on a full match, so a failed attempt
    // leaves the caller's map as it was.
    bool matches(const QStringList &path, QHash<QString, QString> *params) const
    {
        QHash<QString, QString> found;
        for (int i = 0; i < segments.size(); ++i) {
            const QString &s = segments[i];
            // A "{*name}" segment takes the whole rest of the path, even an empty rest, and ends
            // the comparison, so anything after it in the pattern is ignored. With
            // "/files/{*path}", the request "/files/a/b%20c" gives path = "a/b c".
            if (s.startsWith(QLatin1String("{*")) && s.endsWith(QLatin1Char('}'))) {
                QStringList rest;
                for (int j = i; j < path.size(); ++j)
                    rest.append(decodeSegment(path[j]));
                found.insert(s.mid(2, s.size() - 3), rest.join(QLatin1Char('/')));
                *params = found;
                return true;
            }
            if (i >= path.size())
                return false;
            if (s.startsWith(QLatin1Char('{')) && s.endsWith(QLatin1Char('}'))) {
                const QString value = decodeSegment(path[i]);
                // A plain placeholder needs a value, so an empty segment between two slashes does
                // not match it.
                if (value.isEmpty())
                    return false;
                found.insert(s.mid(1, s.size() - 2), value);
            } else if (s != decodeSegment(path[i])) {
                return false;
            }
        }
        // The loop covers only the pattern's segments, so a longer path has to be refused here.
        if (segments.size() != path.size())
            return false;
        *params = found;
        return true;
    }
};

// Connects Qt's HTTP server to the backend. All routing is left to LocalBackend, and Qt's own
// router is not used.
class LocalBackend::Server : public QAbstractHttpServer
{
public:
    explicit Server(LocalBackend *backend) : m_backend(backend) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        // Everything needed is copied out of Qt's request, because a delayed failure may answer
        // after this call has returned.
        Request req;
        req.method = methodName(request.method());
        req.url = request.url();
        req.path = req.url.path(QUrl::FullyDecoded);
        // Names are lowercased here, so the request log shows them in one form whatever the client
        // sent.
        for (const auto &h : request.headers())
            req.headers.append({h.first.toLower(), h.second});
        req.body = request.body();
        m_backend->dispatch(std::move(req), makeResponder(request, socket), socket);
        // Returning true claims every request, so unknown paths get their 404 from answer() rather
        // than from missingHandler().
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
    }

private:
    LocalBackend *m_backend;
};

// ---- LocalBackend

LocalBackend::LocalBackend(const QString &stateFolder, QObject *parent)
    : QObject(parent),
      m_server(std::make_unique<Server>(this)),
      m_state(std::make_unique<State>(stateFolder))
{
    // Both helpers get the clock as a function instead of a time, so changes made through the
    // control interface can reach them. They are built before the areas are installed below, since
    // an installer may already need them.
    m_tokens = std::make_unique<Tokens>(*m_state, [this] { return now(); });
    m_accounts = std::make_unique<Accounts>(*m_state, [this] { return nowText(); });

    route("GET", QStringLiteral("/api/health"), [](Request &) {
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    });

    // Sorts a copy, which leaves the shared list alone. The order matters because between equally
    // specific routes the first one added wins; the stable sort keeps registration order within an
    // area.
    auto registrations = RouteRegistration::all();
    std::stable_sort(registrations.begin(), registrations.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &r : registrations)
        r.second(*this);
}

LocalBackend::~LocalBackend() = default;

bool LocalBackend::listen(quint16 port)
{
    // Listens on the loopback address only. Port 0 lets the system choose a free port, and a
    // result of 0 means that listening failed.
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QUrl LocalBackend::baseUrl() const
{
    // Only useful after listen() has succeeded, because the port is set there.
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void LocalBackend::route(const QByteArray &method, const QString &pattern, Handler handler)
{
    auto r = std::make_shared<Route>();
    r->method = method.toUpper();
    // Empty parts are dropped, so "/api/health" and "api/health/" register the same route with 2
    // literals.
    r->segments = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    r->literals = int(std::count_if(r->segments.begin(), r->segments.end(),
                                    [](const QString &s) { return !s.startsWith(QLatin1Char('{')); }));
    r->handler = std::move(handler);
    m_routes.append(r);
}

void LocalBackend::streamRoute(const QByteArray &method, const QString &pattern, StreamHandler handler)
{
    // The route is added with an empty plain handler and completed on the next line. answer()
    // checks for the stream handler first, so the empty one is not called.
    route(method, pattern, Handler());
    m_routes.last()->streamHandler = std::move(handler);
}

std::optional<QString> LocalBackend::userIdFrom(const Request &req) const
{
    const auto claims = m_tokens->verify(req.bearerToken());
    // A valid token is not enough: the account must still exist, so removing an account also shuts
    // out tokens issued for it earlier.
    if (!claims || !m_accounts->byId(claims->userId))
        return std::nullopt;
    return claims->userId;
}

// Wraps a handler so that it runs only for a signed-in user and finds userId and userEmail filled
// in. Each failed check gets its own 401 message.
Handler LocalBackend::signedIn(Handler handler)
{
    return [this, handler = std::move(handler)](Request &req) -> Reply {
        const QString token = req.bearerToken();
        if (token.isEmpty())
            return Reply::error(401, QStringLiteral("Missing access token."));
        const auto claims = m_tokens->verify(token);
        if (!claims)
            return Reply::error(401, QStringLiteral("Invalid or expired access token."));
        if (!m_accounts->byId(claims->userId))
            return Reply::error(401, QStringLiteral("Account not found."));
        req.userId = claims->userId;
        req.userEmail = claims->email;
        return handler(req);
    };
}

// The stream counterpart of signedIn(). Its failures share one message, because userIdFrom() does
// not say which check failed.
StreamHandler LocalBackend::signedInStream(StreamHandler handler)
{
    return [this, handler = std::move(handler)](Request &req, Stream *stream) {
        const auto userId = userIdFrom(req);
        if (!userId) {
            stream->reply(Reply::error(401, QStringLiteral("Invalid or expired access token.")));
            return;
        }
        req.userId = *userId;
        req.userEmail = m_tokens->verify(req.bearerToken())->email;
        handler(req, stream);
    };
}

bool LocalBackend::hasValidApiKey(const Request &req) const
{
    const QByteArray key = req.header("apikey");
    // A missing header reads as empty and is refused before the comparison.
    return !key.isEmpty() && key == m_tokens->anonKey().toLatin1();
}

Handler LocalBackend::withApiKey(Handler handler)
{
    return [this, handler = std::move(handler)](Request &req) -> Reply {
        if (!hasValidApiKey(req))
            return Reply::error(401, QStringLiteral("Invalid API key."));
        return handler(req);
    };
}

QDateTime LocalBackend::now() const
{
    // The offset applies to a frozen clock as well as a running one: frozen at 12:00:00 with an
    // offset of 90, it reads 12:01:30.
    const QDateTime base = m_clockFrozenAt.isValid() ? m_clockFrozenAt : QDateTime::currentDateTimeUtc();
    return base.addSecs(m_clockOffsetSeconds);
}

QString LocalBackend::nowText() const
{
    // Both bases are UTC and this format leaves out milliseconds, so the text has whole seconds
    // and ends in "Z".
    return now().toString(Qt::ISODate);
}

QString LocalBackend::anonKey() const
{
    return m_tokens->anonKey();
}

void LocalBackend::subscribe(const QString &key, Stream *stream)
{
    if (!stream || !stream->isOpen())
        return;
    // Starting the answer at once gives the client its headers before the first event is
    // published.
    if (!stream->hasBegun())
        stream->begin(200, "application/x-ndjson");
    m_subscribers.insert(key, stream);
}

int LocalBackend::publish(const QString &key, const QJsonObject &event)
{
    int delivered = 0;
    // Several streams can share a key, and their entries lie next to each other, so the loop runs
    // until the key changes. Closed streams are removed along the way; erase() returns the next
    // entry, hence no increment in that branch.
    for (auto it = m_subscribers.find(key); it != m_subscribers.end() && it.key() == key;) {
        if (!it.value() || !it.value()->isOpen()) {
            it = m_subscribers.erase(it);
            continue;
        }
        it.value()->writeJsonLine(event);
        ++delivered;
        ++it;
    }
    // Counts the streams written to, which does not prove that a client has read the event.
    return delivered;
}

// Writes a line to the subscribers of every key, and drops closed streams even for keys that
// nothing is published to.
void LocalBackend::keepStreamsAlive()
{
    const QJsonObject line{{QStringLiteral("keepAlive"), now().toMSecsSinceEpoch()}};
    for (auto it = m_subscribers.begin(); it != m_subscribers.end();) {
        if (!it.value() || !it.value()->isOpen()) {
            it = m_subscribers.erase(it);
            continue;
        }
        it.value()->writeJsonLine(line);
        ++it;
    }
}

// The name is what seedDemo() remembers, so a second seeder under the same name would be skipped.
void LocalBackend::addSeeder(const QString &name, Seeder seeder)
{
    m_seeders.append({name, std::move(seeder)});
}

// Makes sure that the demo account exists and runs the seeders that have not run yet. It can be
// called repeatedly: the stored document keeps the login and the names of the finished seeders.
QJsonObject LocalBackend::seedDemo()
{
    QJsonObject demo = m_state->document(demoDocument);
    QString email = demo.value(QStringLiteral("email")).toString();
    QString password = demo.value(QStringLiteral("password")).toString();
    if (email.isEmpty() || password.isEmpty()) {
        // A password made once per state folder, so nothing secret is built into the program.
        static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        password.clear();
        // The alphabet leaves out look-alikes such as l, I, O, 0 and 1. Its sizeof includes the
        // closing zero byte, so 1 is taken off, and bounded() excludes its upper limit.
        for (int i = 0; i < 16; ++i)
            password.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]));
        email = QStringLiteral("demo@example.com");
        demo = QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
        m_state->setDocument(demoDocument, demo);
    }
    // The account is looked up separately from the document, so one that has gone missing is made
    // again with the remembered password.
    auto account = m_accounts->byEmail(email);
    if (!account)
        account = m_accounts->create(email, password, QJsonObject{{QStringLiteral("name"), QStringLiteral("Demo User")}});
    QJsonArray done = demo.value(QStringLiteral("seeded")).toArray();
    for (const auto &s : std::as_const(m_seeders)) {
        if (done.contains(s.first))
            continue;
        // Seeders get the account row without its password hash.
        s.second(*this, Accounts::publicUser(*account));
        done.append(s.first);
    }
    demo.insert(QStringLiteral("seeded"), done);
    m_state->setDocument(demoDocument, demo);
    return QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password},
                       {QStringLiteral("id"), account->value(QStringLiteral("id"))}};
}

void LocalBackend::addFailure(const Failure &failure)
{
    m_failures.append(failure);
}

// Restores failures, log, clock and token lifetime to their starting state. Stored data stays; the
// "reset" control request clears that only when asked.
void LocalBackend::resetControl()
{
    m_failures.clear();
    m_requestLog.clear();
    m_clockOffsetSeconds = 0;
    m_clockFrozenAt = {};
    m_tokens->setAccessTokenSeconds(3600);
}

// Finds the first injected failure, in the order added, that fits the request, and uses up one of
// its counts.
std::optional<LocalBackend::Failure> LocalBackend::takeFailure(const Request &req)
{
    for (int i = 0; i < m_failures.size(); ++i) {
        Failure &f = m_failures[i];
        if (!f.method.isEmpty() && f.method != "*" && f.method.toUpper() != req.method)
            continue;
        const bool prefix = f.path.endsWith(QLatin1Char('*'));
        if (prefix ? !req.path.startsWith(f.path.chopped(1)) : req.path != f.path)
            continue;
        // The copy is taken first because f refers into the list and would dangle after the
        // removal. A count of 2 serves two requests and is then removed; a negative count stays
        // until a reset.
        const Failure hit = f;
        if (f.count > 0 && --f.count == 0)
            m_failures.removeAt(i);
        return hit;
    }
    return std::nullopt;
}

void LocalBackend::recordRequest(const Request &req)
{
    QJsonObject headers;
    for (const auto &h : req.headers)
        headers.insert(QString::fromLatin1(h.first), QString::fromLatin1(h.second));
    // The body is cut to 65536 bytes to limit memory, while "bodySize" keeps the real size.
    m_requestLog.append(QJsonObject{
        {QStringLiteral("method"), QString::fromLatin1(req.method)},
        {QStringLiteral("path"), req.path},
        {QStringLiteral("query"), req.url.query(QUrl::FullyEncoded)},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("bodySize"), req.body.size()},
        {QStringLiteral("body"), QString::fromUtf8(req.body.left(65536))},
    });
    // The oldest entries go first, so the log holds the latest 500 requests.
    while (m_requestLog.size() > requestLogLimit)
        m_requestLog.removeFirst();
}

void LocalBackend::dispatch(Request req, QHttpServerResponder &&responder, QTcpSocket *socket)
{
    // A QPointer, because the client may hang up during a delay and the stream would then delete
    // itself before the timer fires.
    QPointer<Stream> stream = new Stream(std::move(responder), req.method, this);
    Q_UNUSED(socket);
    if (req.path.startsWith(QLatin1String("/__control/"))) {
        // Control requests are neither logged nor subject to injected failures.
        if (!handleControl(req, stream))
            answer(req, stream);
        return;
    }
    // Logging comes before the failure check, so requests answered by an injected failure appear
    // in the log too.
    recordRequest(req);

    if (const auto failure = takeFailure(req)) {
        const Failure f = *failure;
        // The lambda owns copies of the failure and the request, since it may run after this
        // method has returned. It is mutable because answer() fills in the request's parameters.
        auto act = [this, f, req, stream]() mutable {
            if (!stream)
                return;
            Reply reply;
            // Status 0 stands for "delay only": such a request goes on to answer() below. A
            // dropped connection still needs a status line, hence 200.
            reply.status = f.status > 0 ? f.status : 200;
            reply.body = f.body;
            reply.headers = f.headers;
            if (!reply.body.isEmpty() && !hasHeader(reply.headers, "Content-Type"))
                reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
            if (f.dropConnection)
                stream->replyAndDrop(reply);
            else if (f.status > 0)
                stream->reply(reply);
            else
                answer(req, stream);
        };
        // With the backend as context object, the timer does not call the lambda once the backend
        // is destroyed.
        if (f.delayMs > 0)
            QTimer::singleShot(f.delayMs, this, act);
        else
            act();
        return;
    }
    answer(req, stream);
}

// Picks the most specific route for the path and method, runs its handler, and turns exceptions
// into a 500 reply.
void LocalBackend::answer(Request &req, Stream *stream)
{
    const QStringList path = encodedSegments(req.url);
    std::shared_ptr<Route> best;
    QHash<QString, QString> bestParams;
    bool pathKnown = false;
    for (const auto &r : std::as_const(m_routes)) {
        QHash<QString, QString> params;
        if (!r->matches(path, &params))
            continue;
        // Remembers that some route has this path, so a wrong method is reported as 405 and an
        // unknown path as 404.
        pathKnown = true;
        if (r->method != "*" && r->method != req.method)
            continue;
        // The strict comparison keeps the earlier route when two have equally many literals.
        if (!best || r->literals > best->literals) {
            best = r;
            bestParams = params;
        }
    }
    if (!best) {
        stream->reply(pathKnown ? Reply::error(405, QStringLiteral("Method not allowed."))
                                : Reply::error(404, QStringLiteral("Not found.")));
        return;
    }
    req.params = bestParams;
    // The handler may run code that closes and deletes the stream, so it is checked again before
    // anything is written after it.
    QPointer<Stream> guard = stream;
    try {
        if (best->streamHandler)
            best->streamHandler(req, stream);
        else if (guard)
            guard->reply(best->handler(req));
    } catch (const std::exception &e) {
        // Once the headers are out, a new status can no longer be sent, so the error reply is left
        // out.
        if (guard && !guard->hasBegun())
            guard->reply(Reply::error(500, QString::fromUtf8(e.what())));
    } catch (...) {
        if (guard && !guard->hasBegun())
            guard->reply(Reply::error(500, QStringLiteral("Internal error.")));
    }
}

// Returns true when it has answered. Otherwise the caller tries the ordinary routes, which give a
// 404 if none fits.
bool LocalBackend::handleControl(Request &req, Stream *stream)
{
    const QString what = req.path.mid(int(qstrlen("/__control/")));
    const QJsonObject body = req.json();
    if (what == QLatin1String("fail") && req.method == "POST") {
        Failure f;
        f.method = body.value(QStringLiteral("method")).toString().toUpper().toLatin1();
        f.path = body.value(QStringLiteral("path")).toString();
        f.dropConnection = body.value(QStringLiteral("dropConnection")).toBool();
        f.delayMs = body.value(QStringLiteral("delayMs")).toInt();
        const bool passThrough = f.delayMs > 0 && !body.contains(QStringLiteral("status")) && !f.dropConnection;
        f.status = passThrough ? 0 : body.value(QStringLiteral("status")).toInt(f.dropConnection ? 200 : 500);
        f.count = body.contains(QStringLiteral("count")) ? body.value(QStringLiteral("count")).toInt() : 1;
        QByteArray type;
        f.body = bodyFromJson(body.value(QStringLiteral("body")), &type);
        if (!type.isEmpty())
            f.headers.append(qMakePair(QByteArray("Content-Type"), type));
        const QJsonObject headers = body.value(QStringLiteral("headers")).toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            f.headers.append(qMakePair(it.key().toLatin1(), it.value().toString().toUtf8()));
        // A count of zero is refused because zero is never counted down in takeFailure(), so the
        // entry would not run out.
        if (f.path.isEmpty() || f.count == 0) {
            stream->reply(Reply::error(400, QStringLiteral("\"path\" and a non-zero \"count\" are required.")));
            return true;
        }
        addFailure(f);
        stream->reply(Reply::json(QJsonObject{{QStringLiteral("ok"), true}}));
        return true;
    }
    if (what == QLatin1String("reset") && req.method == "POST") {
        resetControl();
        if (body.value(QStringLiteral("data")).toBool()) {
            // Read before the data is cleared, so the demo is set up again only if it existed
            // before.
            const bool seeded = !m_state->document(demoDocument).isEmpty();
            m_state->clearData();
            if (seeded) {
                QJsonObject demo = m_state->document(demoDocument);
                // Forgetting the finished seeders makes seedDemo() run all of them again on the
                // emptied data.
                demo.remove(QStringLiteral("seeded"));
                m_state->setDocument(demoDocument, demo);
                seedDemo();
            }
        }
        stream->reply(Reply::json(QJsonObject{{QStringLiteral("ok"), true}}));
        return true;
    }
    if (what == QLatin1String("clock") && req.method == "POST") {
        // A frozen clock moves only when told to, so a test can stand exactly one second before
        // a deadline however slowly its requests are answered.
        if (body.contains(QStringLiteral("frozen"))) {
            const bool frozen = body.value(QStringLiteral("frozen")).toBool();
            // Freezing a clock that is already frozen keeps the first moment, so repeating the
            // request does not shift the time.
            if (frozen && !m_clockFrozenAt.isValid())
                m_clockFrozenAt = QDateTime::currentDateTimeUtc();
            else if (!frozen)
                m_clockFrozenAt = {};
        }
        if (body.contains(QStringLiteral("offsetSeconds")))
            m_clockOffsetSeconds = qint64(body.value(QStringLiteral("offsetSeconds")).toDouble());
        // The advance is added after any new offset: an offset of 60 with an advance of 5 gives
        // 65. A missing field counts as 0 and changes nothing.
        m_clockOffsetSeconds += qint64(body.value(QStringLiteral("advanceSeconds")).toDouble());
        stream->reply(Reply::json(QJsonObject{{QStringLiteral("now"), nowText()}}));
        return true;
    }
    if (what == QLatin1String("tokens") && req.method == "POST") {
        if (body.contains(QStringLiteral("accessTokenSeconds")))
            m_tokens->setAccessTokenSeconds(body.value(QStringLiteral("accessTokenSeconds")).toInt());
        // The reply reads the value back, so a request without the field simply reports the
        // current lifetime.
        stream->reply(Reply::json(QJsonObject{{QStringLiteral("accessTokenSeconds"), m_tokens->accessTokenSeconds()}}));
        return true;
    }
    if (what == QLatin1String("requests") && req.method == "GET") {
        QJsonArray list;
        for (const QJsonObject &r : std::as_const(m_requestLog))
            list.append(r);
        stream->reply(Reply::json(QJsonObject{{QStringLiteral("requests"), list}}));
        return true;
    }
    if (what == QLatin1String("info") && req.method == "GET") {
        // Before the demo has been seeded its values are undefined, and Qt then leaves those two
        // fields out of the object.
        const QJsonObject demo = m_state->document(demoDocument);
        stream->reply(Reply::json(QJsonObject{
            {QStringLiteral("baseUrl"), baseUrl().toString()},
            {QStringLiteral("anonKey"), anonKey()},
            {QStringLiteral("demoEmail"), demo.value(QStringLiteral("email"))},
            {QStringLiteral("demoPassword"), demo.value(QStringLiteral("password"))},
        }));
        return true;
    }
    return false;
}
