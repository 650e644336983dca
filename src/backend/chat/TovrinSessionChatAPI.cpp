/*
 * Posts a chat question and reads the answer as JSON objects, one per line, while it is still
 * arriving. streamSession first waits for the HTTP status, then loops: take the bytes at hand, cut
 * off one line, decode it, pass it to the handlers, and wait again only when no whole line is
 * left. waitForBytes does the waiting, and ReplyRelease lets go of the transfer whichever way the
 * coroutine ends. The answer counts as complete only once a "done" line has come.
 */
#include "backend/chat/TovrinSessionChatAPI.h"

#include "backend/NativeBackendConfiguration.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QNetworkReply>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Wakes the reader once when the reply has more bytes or has ended; one waker per wait.
class ChatReplyWaker : public QObject
{
    Q_OBJECT
public:
    // Both signals can fire, and readyRead repeatedly, before the waker is destroyed; wake() lets
    // only the first one through.
    explicit ChatReplyWaker(QNetworkReply *reply)
    {
        connect(reply, &QNetworkReply::readyRead, this, &ChatReplyWaker::wake);
        connect(reply, &QNetworkReply::finished, this, &ChatReplyWaker::wake);
    }

signals:
    void woke();

private:
    void wake()
    {
        if (m_woken)
            return;
        m_woken = true;
        emit woke();
    }
    bool m_woken = false;
};

// Deleter of the owned reply, run on a normal return and on a throw alike. A transfer still
// running is abandoned first. It uses deleteLater because the coroutine may have been resumed from
// one of the reply's own signals, where deleting the sender at once can crash.
struct ReplyRelease
{
    void operator()(QNetworkReply *reply) const
    {
        if (!reply)
            return;
        if (reply->isRunning())
            HTTPSend::abandon(reply);
        reply->deleteLater();
    }
};

QCoro::Task<> waitForBytes(QNetworkReply *reply)
{
    // Checked before connecting: with bytes already buffered or the reply finished, no further
    // signal may come and the wait would not end.
    if (reply->bytesAvailable() > 0 || reply->isFinished())
        co_return;
    std::unique_ptr<ChatReplyWaker> waker(new ChatReplyWaker(reply));
    co_await qCoro(waker.get(), &ChatReplyWaker::woke);
}

// The first key wins whenever it holds a string, even an empty one: {"text": "", "answer": "Hi"}
// gives the empty text.
QString textOf(const QJsonObject &object, const char *first, const char *second)
{
    const QJsonValue a = object.value(QLatin1String(first));
    if (a.isString())
        return a.toString();
    const QJsonValue b = object.value(QLatin1String(second));
    if (b.isString())
        return b.toString();
    return QString();
}

TovrinSessionChatAPI::ChatRefusal refusal(int status, const QJsonObject &line)
{
    QString message = textOf(line, "message", "error");
    // An "error" object carries its own "message".
    if (message.isEmpty() && !line.value(QLatin1String("message")).isString()) {
        const QJsonValue nested = line.value(QLatin1String("error")).toObject().value(QLatin1String("message"));
        if (nested.isString())
            message = nested.toString();
    }
    if (message.isEmpty())
        message = u"Could not load the answer."_s;
    return TovrinSessionChatAPI::ChatRefusal(status, message);
}

} // namespace

namespace TovrinSessionChatAPI {

QUrl baseURL()
{
    return NativeBackendConfiguration::baseURL();
}

QCoro::Task<> streamSession(QJsonObject payload, QString accessToken, SourcesHandler onSources, EventHandler onEvent,
                            QPointer<NativeCancellation> cancellation)
{
    payload.insert(u"stream"_s, true);
    HTTPRequest request(NativeBackendConfiguration::url(u"api/chat"_s), "POST");
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.timeoutMs = 120'000;
    request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    if (!request.url.isValid() || request.url.isRelative())
        throw NativeURLError(NativeURLError::badURL);
    if (cancellation && cancellation->isCancelled())
        throw NativeURLError(NativeURLError::cancelled);

    std::unique_ptr<QNetworkReply, ReplyRelease> owned(TovrinNativeCaptureAPI::start(request, cancellation));
    QNetworkReply *reply = owned.get();

    const auto statusKnown = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid(); };
    while (!reply->isFinished() && !statusKnown())
        co_await waitForBytes(reply);
    // No status means no HTTP answer arrived, so the transfer's own error is thrown when there is
    // one.
    if (!statusKnown()) {
        if (auto failure = HTTPSend::transferError(reply))
            throw *failure;
        throw NativeURLError(NativeURLError::badServerResponse);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool accepted = status >= 200 && status <= 299;

    bool sawDone = false;
    QByteArray pending;
    for (;;) {
        if (reply->isOpen())
            pending += reply->readAll();
        qsizetype newline = pending.indexOf('\n');
        // Finished alone is not enough, as the last bytes may still be unread.
        const bool ended = reply->isFinished() && reply->bytesAvailable() == 0;
        if (newline < 0 && !ended) {
            co_await waitForBytes(reply);
            continue;
        }
        // Reached only when no whole line is left, so lines received before a failed transfer are
        // still delivered before the throw.
        if (newline < 0) {
            // The transfer failed (a time-out, a cancel), or the last line came without a break.
            if (auto failure = HTTPSend::transferError(reply))
                throw *failure;
            if (pending.isEmpty())
                break;
            newline = pending.size();
        }
        QByteArray line = pending.left(newline);
        // Removes the line with its break; qMin covers a last line without one. From "ab\ncd"
        // newline is 2 and three bytes go, leaving "cd"; at the end newline is again 2, and only
        // two bytes are there to remove.
        pending.remove(0, qMin(newline + 1, pending.size()));
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Asked again for each line, so lines already buffered are not delivered after a cancel.
        if (cancellation && cancellation->isCancelled())
            throw NativeURLError(NativeURLError::cancelled);

        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw NativeJSONError(parseError.errorString());
        if (!document.isObject())
            continue;
        const QJsonObject object = document.object();
        // With a status outside 200 to 299 the first JSON object is taken as the refusal. An
        // "error" line in an accepted stream ends the call the same way, so a ChatRefusal can
        // carry a status such as 200.
        if (!accepted)
            throw refusal(status, object);
        const QJsonValue typeValue = object.value(QLatin1String("type"));
        // An object without a type counts as the end of the answer, so a reply sent whole as
        // {"answer": "Hi"} passes as one "done" event with that text.
        const QString type = typeValue.isString() ? typeValue.toString() : u"done"_s;
        if (type == u"error"_s)
            throw refusal(status, object);
        const QString text = textOf(object, "text", "answer");
        if (type == u"done"_s)
            sawDone = true;
        if (onEvent)
            onEvent(type, text);
        // The sources come with the "done" line, so this handler runs after onEvent has had the
        // same line.
        if (type == u"done"_s && onSources)
            onSources(NativeChatSource::decode(object.value(QLatin1String("sources"))));
    }
    // The transfer ended without an error but also without "done", so the text delivered so far
    // may be cut short and is reported as a lost connection.
    if (!sawDone)
        throw NativeURLError(NativeURLError::networkConnectionLost);
}

} // namespace TovrinSessionChatAPI

#include "TovrinSessionChatAPI.moc"
