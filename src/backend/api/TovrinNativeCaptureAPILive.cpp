/*
 * Keeps a streamed reply open and turns its lines, one JSON object each, into handler calls. The
 * session, project and account listeners only build a path and adapt the handlers;
 * listenToDiscussion does the reading for all three. It waits for the HTTP status, then collects
 * bytes, cuts them at line breaks and awaits the event handler for one line before it takes the
 * next. The result is true when the server asks for a reconnect and false when the stream ends
 * normally; drops, refusals and cancels are thrown.
 */
#include "backend/api/TovrinNativeCaptureAPILive.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Wakes a reader once when a streamed reply has more bytes, its headers, or has ended. One waker
// serves one wait: a coroutine must be resumed exactly once.
class ReplyWaker : public QObject
{
    Q_OBJECT
public:
    explicit ReplyWaker(QNetworkReply *reply)
    {
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWaker::wake);
        connect(reply, &QNetworkReply::finished, this, &ReplyWaker::wake);
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWaker::wake);
    }

signals:
    void woke();

private:
    void wake()
    {
        // Several of the three signals can arrive for one wait, and only the first may pass.
        if (m_woken)
            return;
        m_woken = true;
        emit woke();
    }
    bool m_woken = false;
};

// Deletion waits for the event loop because the coroutine can be resumed from inside a signal of
// the very object it then releases. A direct delete there would destroy the object while it is
// still emitting.
struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

} // namespace

namespace TovrinNativeCaptureAPI {

// For example, "a/b c&d" becomes "a/b%20c%26d": the slash stays readable, while the ampersand
// cannot begin a new item.
QString discussionQueryValue(const QString &value)
{
    // The characters a URL query allows, less the four that would change its structure.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "!$'()*,/:;@"));
}

QString discussionQuery(const NativeSessionRecord &record, const QString &after)
{
    QString query = u"sessionId="_s + discussionQueryValue(record.id) + u"&ownerUserId="_s
        + discussionQueryValue(record.ownerUserId);
    // An empty after leaves the item out, which is how the live listeners below call this.
    if (!after.isEmpty())
        query += u"&after="_s + discussionQueryValue(after);
    return query;
}

QString projectDiscussionQuery(const QString &projectId, const QString &ownerUserId, const QString &after)
{
    QString query = u"projectId="_s + discussionQueryValue(projectId) + u"&ownerUserId="_s
        + discussionQueryValue(ownerUserId);
    if (!after.isEmpty())
        query += u"&after="_s + discussionQueryValue(after);
    return query;
}

QString accountLivePath(qint64 since, bool fresh)
{
    // A fresh request wins over any stamp: with fresh set, since is ignored. Otherwise 42 gives
    // "?since=42", and zero or a negative number gives the bare path.
    if (fresh)
        return u"/api/account/live?fresh=1"_s;
    if (since < 1)
        return u"/api/account/live"_s;
    return u"/api/account/live?since="_s + QString::number(since);
}

namespace {

struct LiveLine
{
    // Stays false for a line that is no JSON object or has no string "type"; the reader skips such
    // a line without ending the stream.
    bool usable = false;
    std::optional<qint64> stamp;
    QString type;
    QString messageId;
};

LiveLine readLine(const QByteArray &line)
{
    LiveLine result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return result;
    const QJsonObject event = doc.object();
    const QJsonValue type = event.value(QLatin1String("type"));
    if (!type.isString())
        return result;
    result.usable = true;
    result.type = type.toString();
    const QJsonValue at = event.value(QLatin1String("at"));
    // The stamp is optional, so a line without a finite number still counts as an event. Fractions
    // are cut, not rounded: 1700.9 becomes 1700.
    if (at.isDouble() && std::isfinite(at.toDouble()))
        result.stamp = qint64(std::trunc(at.toDouble()));
    const QJsonValue messageId = event.value(QLatin1String("messageId"));
    if (messageId.isString())
        result.messageId = messageId.toString();
    return result;
}

QCoro::Task<> waitForReply(QNetworkReply *reply)
{
    // Returns at once when there is something to act on. A finished reply may send no further
    // signal, so waiting on it could suspend the reader for good.
    if (reply->bytesAvailable() > 0 || reply->isFinished())
        co_return;
    // No event loop turn passes between the check above and these connections, so a signal
    // delivered through the loop cannot slip between them.
    std::unique_ptr<ReplyWaker, DeleteLater> waker(new ReplyWaker(reply));
    co_await qCoro(waker.get(), &ReplyWaker::woke);
}

} // namespace

QCoro::Task<bool> listenToDiscussion(QString path, QString accessToken, LiveStampHandler onStamp,
                                     LiveEventHandler onEvent, QPointer<NativeCancellation> cancellation)
{
    const QUrl url = endpointURL(path);
    if (!url.isValid() || url.isRelative())
        throw NativeCaptureError::invalidBackendURL();
    // Checked before the request starts, so a listener that is already cancelled opens no
    // connection. The QPointer is tested first because it turns null if the cancellation object is
    // destroyed.
    if (cancellation && cancellation->isCancelled())
        throw NativeURLError(NativeURLError::cancelled);
    URLRequest request;
    request.url = url;
    request.timeoutMs = 75'000;
    request.ignoreCache = true;
    request.setHeader("Accept", "application/x-ndjson");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());

    std::unique_ptr<QNetworkReply, DeleteLater> reply(start(request, cancellation));
    QNetworkReply *raw = reply.get();
    // A slow handler slows the stream: the reply holds little, the connection waits.
    raw->setReadBufferSize(64 * 1024);

    // Until the status is known.
    while (!raw->isFinished() && !raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_await waitForReply(raw);
    // A reply can finish without ever having a status. Its transfer error is then thrown; if it
    // reports none, the status reads as 0 and fails the range check below.
    if (!raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        if (auto failure = transferError(raw))
            throw *failure;
    }
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        throw NativeCaptureError::server(u"Live updates are unavailable."_s);

    // Qt 6.4 can end a reply whose connection dropped mid-body without an error. A body shorter
    // than its announced length, or a chunked body that stops inside a line that is no JSON
    // object, is a drop: a server ends its chunked stream after whole lines.
    bool lengthKnown = false;
    // Without a Content-Length header lengthKnown stays false, and the length test at the end of
    // the stream is skipped.
    const qint64 announced = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
    const bool chunked = raw->rawHeader("Transfer-Encoding").toLower().contains("chunked");
    qint64 received = 0;
    QByteArray pending;
    for (;;) {
        // A cancel aborts and closes the reply: there is nothing left to read.
        if ((cancellation && cancellation->isCancelled()) || !raw->isOpen())
            throw NativeURLError(NativeURLError::cancelled);
        const QByteArray chunk = raw->readAll();
        received += chunk.size();
        pending += chunk;
        bool ended = false;
        // Each pass handles at most one line, and buffered lines come before the end-of-stream
        // checks. Whole lines that arrived ahead of a drop are therefore still delivered before
        // the error is thrown.
        qsizetype newline = pending.indexOf('\n');
        if (newline < 0 && raw->isFinished() && raw->bytesAvailable() == 0) {
            if (auto failure = transferError(raw))
                throw *failure; // the connection dropped or went quiet for too long
            // With 120 bytes announced and 90 received, the stream counts as lost, even if those
            // 90 end in a line break.
            if (lengthKnown && received < announced)
                throw NativeURLError(NativeURLError::networkConnectionLost);
            if (chunked && !pending.trimmed().isEmpty() && !QJsonDocument::fromJson(pending.trimmed()).isObject())
                throw NativeURLError(NativeURLError::networkConnectionLost);
            if (pending.isEmpty())
                co_return false;
            // The last line may end without a line break.
            newline = pending.size();
            // Lets the unfinished last line run through the same code as the others, and then
            // stops the loop.
            ended = true;
        }
        if (newline < 0) {
            co_await waitForReply(raw);
            continue;
        }
        if (cancellation && cancellation->isCancelled())
            throw NativeURLError(NativeURLError::cancelled);
        QByteArray line = pending.left(newline);
        // Removes the line and its break: from "ab\ncd", newline is 2, three bytes go and "cd"
        // stays. For a last line without a break, newline equals the size, and qMin keeps the
        // count within the buffer.
        pending.remove(0, qMin(newline + 1, pending.size()));
        if (line.endsWith('\r'))
            line.chop(1);
        const LiveLine event = readLine(line);
        if (event.usable) {
            // The stamp is reported before the type is looked at, so a "reconnect" line also
            // passes on its stamp.
            if (event.stamp && onStamp)
                onStamp(*event.stamp);
            // Ends the call at once: the event handler does not see this line, and anything still
            // buffered after it is dropped.
            if (event.type == u"reconnect"_s)
                co_return true;
            if (onEvent)
                co_await onEvent(event.type, event.messageId);
        }
        if (ended)
            co_return false;
    }
}

QCoro::Task<bool> listenToSessionDiscussion(NativeSessionRecord record, QString accessToken, LiveEventHandler onEvent,
                                            QPointer<NativeCancellation> cancellation)
{
    // Stamps are discarded here, and no starting point is sent.
    co_return co_await listenToDiscussion(u"/api/session-discussion/live?"_s + discussionQuery(record, QString()),
                                          accessToken, [](qint64) {}, std::move(onEvent), cancellation);
}

QCoro::Task<bool> listenToProjectDiscussion(QString projectId, QString ownerUserId, QString accessToken,
                                            LiveEventHandler onEvent, QPointer<NativeCancellation> cancellation)
{
    co_return co_await listenToDiscussion(u"/api/project-discussion/live?"_s
                                              + projectDiscussionQuery(projectId, ownerUserId, QString()),
                                          accessToken, [](qint64) {}, std::move(onEvent), cancellation);
}

QCoro::Task<bool> listenToAccountChanges(QString accessToken, qint64 since, bool fresh, LiveStampHandler onStamp,
                                         AccountEventHandler onEvent, QPointer<NativeCancellation> cancellation)
{
    // The handler's signature has a message id, which account events leave unused. The captured
    // onEvent lives in this lambda object, not in the coroutine it starts, so the lambda must
    // outlast each task; moving it into listenToDiscussion keeps it in that call's frame until the
    // stream ends.
    LiveEventHandler forward = [onEvent](QString type, QString) -> QCoro::Task<> {
        if (onEvent)
            co_await onEvent(type);
    };
    co_return co_await listenToDiscussion(accountLivePath(since, fresh), accessToken, std::move(onStamp),
                                          std::move(forward), cancellation);
}

} // namespace TovrinNativeCaptureAPI

#include "TovrinNativeCaptureAPILive.moc"
