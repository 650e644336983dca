/*
 * Carries requests to the backend and turns the replies into JSON, text or typed errors.
 * requestJSON is the full path: it forms the address, sends, and lets readReplyObject return the
 * object or throw what statusError picks from the status and the text found by errorMessage.
 * sendJSON stops earlier and hands back the status with whatever object could be read. Both rely
 * on send, which ties an optional cancellation to the transfer while it runs; start does the same
 * for a reply that is read as it arrives.
 */
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include "backend/NativeBackendConfiguration.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimeZone>
#include <memory>

#include "platform/Clock.h"
#include "platform/Tasks.h"

void NativeCancellation::cancel()
{
    // A cancellation works once and cannot be reset. The flag is set before the signal goes out,
    // so a slot that asks isCancelled() sees true, and a second cancel(), even from inside a slot,
    // emits nothing.
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

QNetworkReply *start(const URLRequest &request, QPointer<NativeCancellation> cancellation)
{
    QNetworkReply *reply = HTTPSend::start(HTTPSend::threadSession(), request);
    // The reply is also the connection's context object, so the link ends when the reply is
    // destroyed and the lambda cannot run on a dangling pointer.
    if (cancellation)
        QObject::connect(cancellation.data(), &NativeCancellation::cancelled, reply, [reply] { HTTPSend::abandon(reply); });
    return reply;
}

QCoro::Task<URLResponse> send(URLRequest request, QPointer<NativeCancellation> cancellation)
{
    if (!request.url.isValid() || request.url.isRelative())
        throw NativeURLError(NativeURLError::badURL);
    // The signal is emitted only once, so a cancellation that fired earlier would not be heard by
    // the connection made below; the flag has to be asked.
    if (cancellation && cancellation->isCancelled())
        throw NativeURLError(NativeURLError::cancelled);
    HTTPSend::Options options;
    // The connection lives as long as the request: it is made in the request's context.
    std::shared_ptr<QMetaObject::Connection> link = std::make_shared<QMetaObject::Connection>();
    if (cancellation) {
        // The pointer is checked again inside the hook because the cancellation object may be gone
        // by the time it runs. The handle is shared so that the hook can fill it in and the code
        // after the wait can disconnect it.
        options.started = [cancellation, link](std::function<void()> abandon) {
            if (cancellation)
                *link = QObject::connect(cancellation.data(), &NativeCancellation::cancelled, std::move(abandon));
        };
    }
    // The failure is held as a value so that the disconnect runs on both outcomes before it is
    // rethrown. Otherwise a later cancel() could still call abandon for a finished request.
    // Without a cancellation the handle is empty and disconnecting it does nothing.
    auto sent = co_await Tasks::attempt(HTTPSend::send(HTTPSend::threadSession(), std::move(request), options));
    QObject::disconnect(*link);
    if (sent.error)
        std::rethrow_exception(sent.error);
    co_return std::move(*sent.value);
}

QUrl endpointURL(const QString &path)
{
    return NativeBackendConfiguration::url(path);
}

QJsonValue parseJSON(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (doc.isObject())
            return doc.object();
        return doc.array();
    }
    // A lone scalar ("42", "\"text\"") is valid JSON that QJsonDocument refuses on its own.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + body + "]", &error);
    // The size check refuses "1,2", which parses only because of the added brackets. An empty body
    // turns into "[]" and is refused too, which is why callers put "{}" in its place first.
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        return wrapped.array().first();
    throw NativeJSONError(error.errorString());
}

QString string(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().trimmed();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 2^53 print as plain digits, so 42.0 gives "42". From that limit on a
        // double no longer holds every integer, and the shortest text that reads back as the same
        // number is used, as for fractions.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.007199254740992e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// Tries "error", "message", "detail.message" and "detail.detail.message" in that order and takes
// the first non-empty text. {"error":null,"detail":{"message":"Too large"}} gives "Too large".
QString errorMessage(const QJsonObject &object, const QString &fallback)
{
    // "error" may be an object with its own "message"; a value that is neither text nor a number
    // (null, a flag, a list) says nothing and falls through to the next key.
    const QJsonValue error = object.value(QLatin1String("error"));
    QString text;
    if (error.isObject())
        text = string(error.toObject().value(QLatin1String("message")));
    else if (error.isString() || error.isDouble())
        text = string(error);
    if (!text.isEmpty())
        return text;
    text = string(object.value(QLatin1String("message")));
    if (!text.isEmpty())
        return text;
    const QJsonValue detail = object.value(QLatin1String("detail"));
    if (detail.isObject()) {
        const QJsonObject detailObject = detail.toObject();
        text = string(detailObject.value(QLatin1String("message")));
        if (!text.isEmpty())
            return text;
        const QJsonValue inner = detailObject.value(QLatin1String("detail"));
        if (inner.isObject()) {
            text = string(inner.toObject().value(QLatin1String("message")));
            if (!text.isEmpty())
                return text;
        }
    }
    return fallback;
}

bool readsLikeExpiredToken(const QString &message)
{
    // "jwt" must stand as a whole word, while the other phrases match anywhere: "Invalid JWT" and
    // "Token is expired" both count, in any case.
    static const QRegularExpression expired(u"\\bjwt\\b|token (is )?expired|invalid claims"_s,
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    return expired.match(message).hasMatch();
}

NativeCaptureError statusError(int status, const QString &message)
{
    if (status == 422)
        return NativeCaptureError::noLectureNotes(message);
    if (status == 401)
        return NativeCaptureError::unauthorized(message);
    // The text splits a 403: "jwt expired" becomes unauthorized, while "Not your project" stays a
    // server error.
    if (status == 403 && readsLikeExpiredToken(message))
        return NativeCaptureError::unauthorized(message);
    return NativeCaptureError::server(message);
}

QJsonObject readReplyObject(const URLResponse &response, const QString &fallbackMessage)
{
    const QByteArray body = response.body.isEmpty() ? QByteArrayLiteral("{}") : response.body;
    // The body is parsed before the status is looked at. A failed reply therefore reaches
    // statusError only with an object as its body; text that does not parse throws NativeJSONError
    // whatever the status.
    const QJsonValue parsed = parseJSON(body);
    if (!parsed.isObject())
        throw NativeCaptureError::invalidResponse();
    const QJsonObject object = parsed.toObject();
    if (response.status >= 200 && response.status <= 299)
        return object;
    throw statusError(response.status, errorMessage(object, fallbackMessage));
}

// The text arguments are references, and fallbackMessage is read after the wait, so they must
// outlive the task. Awaiting the call in the same expression that creates them is enough.
QCoro::Task<QJsonObject> requestJSON(const QString &path, const QString &method, const QJsonObject &body,
                                     const QString &accessToken, double timeout,
                                     const QString &fallbackMessage, QPointer<NativeCancellation> cancellation)
{
    const QUrl url = endpointURL(path);
    if (!url.isValid() || url.isRelative())
        throw NativeCaptureError::invalidBackendURL();
    URLRequest request;
    request.url = url;
    request.method = method.toLatin1();
    request.setTimeout(timeout);
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json; charset=utf-8");
    // A blank token sends no Authorization header at all, which makes the request an anonymous
    // one.
    if (!accessToken.trimmed().isEmpty())
        request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    // A GET carries no body, so the object passed for it is ignored.
    if (method != QLatin1String("GET"))
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const URLResponse response = co_await send(std::move(request), cancellation);
    co_return readReplyObject(response, fallbackMessage);
}

QCoro::Task<StatusPayload> sendJSON(URLRequest request)
{
    const URLResponse response = co_await send(std::move(request));
    StatusPayload result;
    result.status = response.status;
    const QByteArray body = response.body.isEmpty() ? QByteArrayLiteral("{}") : response.body;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // Neither a failed status nor an unreadable body throws here, so callers must look at the
    // status before they rely on the payload.
    if (error.error == QJsonParseError::NoError && doc.isObject())
        result.payload = doc.object();
    co_return result;
}

QList<QPair<QString, QString>> encodedRequestHeaders(const QList<QPair<QString, QString>> &headers)
{
    static const QStringList covered = {u"x-file-name"_s,     u"x-session-title"_s,
                                        u"x-keyterms"_s,      u"x-language-code"_s,
                                        u"x-session-type"_s,  u"x-capture-mode"_s};
    auto isCovered = [](const QString &name) { return covered.contains(name.toLower()); };
    // One value outside printable ASCII switches encoding on for all covered headers, because the
    // marker speaks for the whole request. With the title "Café", a file name "a b.wav" beside it
    // goes out as "a%20b.wav". When no value needs it, the list is returned unchanged and a
    // literal "%" stays as it is.
    bool needsEncoding = false;
    for (const auto &pair : headers) {
        if (!isCovered(pair.first))
            continue;
        for (const char32_t scalar : pair.second.toUcs4()) {
            // Control characters count as well, so a line break or tab in a title also leads to
            // encoding.
            if (scalar < 0x20 || scalar > 0x7E) {
                needsEncoding = true;
                break;
            }
        }
    }
    if (!needsEncoding)
        return headers;
    QList<QPair<QString, QString>> result;
    for (const auto &pair : headers) {
        if (isCovered(pair.first)) {
            // Unreserved characters plus !*'() stay; everything else is %XX per UTF-8 byte.
            const QByteArray encoded = QUrl::toPercentEncoding(pair.second, "!*'()");
            result.append({pair.first, QString::fromLatin1(encoded)});
        } else {
            result.append(pair);
        }
    }
    result.append({u"X-Header-Encoding"_s, u"percent"_s});
    return result;
}

QString nowText()
{
    // Converting to UTC first is what makes the ISO text end in "Z" and not in a local offset.
    return Clock::shared().now().toUTC().toString(Qt::ISODate);
}

} // namespace TovrinNativeCaptureAPI
