/*
 * Turns replies about streamed recording chunks into typed answers for the outbox. One helper
 * parses the body and gives an empty object for anything that is not a JSON object, so a broken
 * body reads as missing fields. The readers then check each field's JSON type before using it, and
 * no state is kept between calls.
 */
#include "CaptureStreamReplies.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace CaptureStreamReplies {

namespace {

QJsonObject objectOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject{};
}

} // namespace

std::optional<qint64> chunkSeconds(const HTTPReply &reply)
{
    const QJsonValue seconds = objectOf(reply.body).value(QStringLiteral("chunkSeconds"));
    const double value = seconds.toDouble();
    if (!seconds.isDouble() || !std::isfinite(value) || std::floor(value) != value || value <= 0 || value > 86400)
        return std::nullopt;
    return qint64(value);
}

std::optional<QUrl> uploadURL(const HTTPReply &reply)
{
    const QJsonValue uploadValue = objectOf(reply.body).value(QStringLiteral("uploadUrl"));
    const QUrl url(uploadValue.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!uploadValue.isString() || !url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

bool streamingEnabled(const HTTPReply &reply)
{
    if (reply.status != 200)
        return false;
    const QJsonValue enabled = objectOf(reply.body).value(QStringLiteral("enabled"));
    return enabled.isBool() && enabled.toBool();
}

std::optional<Refusal> refusal(const HTTPReply &reply)
{
    if (reply.isSuccess())
        return std::nullopt;
    const QJsonObject object = objectOf(reply.body);
    Refusal out;
    out.status = reply.status;
    out.text = QStringLiteral("Recording chunk upload failed");
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (error.isString())
        out.text = error.toString();
    else if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
        out.text = error.toObject().value(QStringLiteral("message")).toString();
    // The body's number wins over the header. A Retry-After holding an HTTP date does not parse as
    // a number, so it leaves the wait unset.
    const QJsonValue retryAfter = object.value(QStringLiteral("retryAfterSeconds"));
    if (retryAfter.isDouble() && std::isfinite(retryAfter.toDouble())) {
        out.retryAfter = retryAfter.toDouble();
    } else {
        bool ok = false;
        const double header = reply.header("Retry-After").trimmed().toDouble(&ok);
        if (ok && std::isfinite(header))
            out.retryAfter = header;
    }
    const QJsonValue fallback = object.value(QStringLiteral("fallback"));
    // Either sign is enough: a 500 with "fallback": true gives streaming up, and so does a bare
    // 404.
    out.givesStreamingUp = (fallback.isBool() && fallback.toBool()) || hasNoChunkEndpoint(reply.status);
    return out;
}

bool alreadyWithdrawn(int status)
{
    return status == 410;
}

bool hasNoChunkEndpoint(int status)
{
    return status == 404 || status == 405 || status == 501;
}

} // namespace CaptureStreamReplies
