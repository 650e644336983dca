// The network side of the outbox: the "api/recording-chunks" actions, the part uploads, one pass
// at a time, the pause after failures and the seal.
#include "CaptureStreamOutbox.h"

#include "backend/api/HTTPSend.h"
#include "backend/NativeBackendConfiguration.h"
#include "platform/Clock.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <chrono>
#include <cmath>

namespace {

constexpr auto endpointPath = "/api/recording-chunks";

// The same object goes out with both "ticket" and "complete", so the two requests for a part
// describe it identically.
QJsonObject chunkOf(const CaptureStreamOutbox::Part &part)
{
    return QJsonObject{
        {QStringLiteral("sequence"), part.sequence},
        {QStringLiteral("startMs"), part.startMs},
        {QStringLiteral("endMs"), part.endMs},
        {QStringLiteral("sha256"), part.sha256},
        {QStringLiteral("size"), part.size},
        {QStringLiteral("contentType"), part.contentType},
    };
}

// A body that is empty, not JSON or a JSON array becomes an empty object, so callers can look up
// keys without checking first and simply find them missing.
QJsonObject objectOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject{};
}

// Clears a flag on every way out of a coroutine.
struct FlagReset
{
    // This is a reference to the owner's flag, so the owner must outlive the coroutine frame that
    // holds this guard.
    bool &flag;
    ~FlagReset() { flag = false; }
};

double uniform(double low, double high)
{
    // 53 random bits, both ends reachable.
    const quint64 bits = QRandomGenerator::global()->generate64() >> 11;
    return low + (high - low) * (double(bits) / double((quint64(1) << 53) - 1));
}

// Needs at least one part, because last() on an empty list is undefined; finish() checks this
// first. The duration is the end of the last part, not a sum: parts ending at 180000 and 200500
// give chunkCount 2 and durationMs 200500.
QMap<QString, qint64> sealOf(const CaptureStreamOutbox::State &state)
{
    QMap<QString, qint64> seal;
    seal.insert(QStringLiteral("chunkCount"), state.parts.size());
    seal.insert(QStringLiteral("durationMs"), state.parts.last().endMs);
    return seal;
}

QJsonObject sealChunk(const QMap<QString, qint64> &seal)
{
    QJsonObject chunk;
    for (auto it = seal.begin(); it != seal.end(); ++it)
        chunk.insert(it.key(), it.value());
    return chunk;
}

} // namespace

double CaptureStreamOutbox::backoffSeconds(int failures, std::optional<double> retryAfter)
{
    // The random factor never goes below 1, so the pause is not shorter than the server asked, up
    // to the cap: 10 gives 10 to 12.5 seconds, 400 gives 300 to 375. Zero or a negative value
    // falls through to the exponential rule.
    if (retryAfter && *retryAfter > 0)
        return std::min(*retryAfter, 300.0) * uniform(1.0, 1.25);
    // The exponent is held between 1 and 6: one failure gives 2 seconds, three give 8, and six or
    // more give 64, cut to 60. After the spread that is 1.5 to 2.5 seconds at first and 45 to 75
    // at the top.
    const double base = std::min(std::pow(2.0, std::min(6, std::max(failures, 1))), 60.0);
    return base * uniform(0.75, 1.25);
}

// The parameters are taken by value because the coroutine suspends, and references could dangle by
// the time it resumes.
QCoro::Task<bool> CaptureStreamOutbox::isEnabled(QUrl baseURL, AccountGrant grant, QNetworkAccessManager *session)
{
    try {
        HTTPRequest request(NativeBackendConfiguration::join(baseURL, QString::fromLatin1(endpointPath)), "GET");
        AccountCalls::authorize(request, grant);
        request.timeoutMs = 10'000;
        const HTTPReply reply = co_await HTTPSend::send(session, request);
        if (reply.status != 200)
            co_return false;
        const QJsonValue enabled = objectOf(reply.body).value(QStringLiteral("enabled"));
        // Only a JSON true counts; a missing key, 1 or "true" reads as disabled.
        co_return enabled.isBool() && enabled.toBool();
    } catch (...) {
        co_return false;
    }
}

QJsonObject CaptureStreamOutbox::body(const QString &action, const QJsonObject &chunk) const
{
    QJsonObject object{
        {QStringLiteral("captureId"), m_state.captureId},
        {QStringLiteral("client"), m_state.client},
        {QStringLiteral("purpose"), m_state.purpose},
        {QStringLiteral("fileName"), QStringLiteral("recording.m4a")},
        {QStringLiteral("action"), action},
        {QStringLiteral("chunk"), chunk},
    };
    if (m_state.captureMode)
        object.insert(QStringLiteral("captureMode"), *m_state.captureMode);
    return object;
}

// Returns the reply's JSON object on success. Otherwise it records the server's retry hint for
// pump() and throws, after giving the stream up if the reply calls for that.
QCoro::Task<QJsonObject> CaptureStreamOutbox::post(QString action, QJsonObject chunk, AccountGrant grant)
{
    HTTPRequest request(NativeBackendConfiguration::join(m_baseURL, QString::fromLatin1(endpointPath)), "POST");
    AccountCalls::authorize(request, grant);
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body(action, chunk)).toJson(QJsonDocument::Compact);
    request.timeoutMs = 60'000;
    // The QPointer turns null once the network manager is destroyed; this is then reported as a
    // cancelled request.
    if (!m_session)
        throw NativeURLError(NativeURLError::cancelled);
    const HTTPReply reply = co_await HTTPSend::send(m_session, request);
    const QJsonObject object = objectOf(reply.body);
    const int status = reply.status;
    if (reply.isSuccess())
        co_return object;

    QString text = QStringLiteral("Recording chunk upload failed");
    // The error may be a plain string or an object with a "message" string; any other shape keeps
    // the general text.
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (error.isString())
        text = error.toString();
    else if (error.isObject() && error.toObject().value(QStringLiteral("message")).isString())
        text = error.toObject().value(QStringLiteral("message")).toString();

    m_serverRetryAfter.reset();
    const QJsonValue retryAfter = object.value(QStringLiteral("retryAfterSeconds"));
    if (retryAfter.isDouble() && std::isfinite(retryAfter.toDouble())) {
        m_serverRetryAfter = retryAfter.toDouble();
    } else {
        bool ok = false;
        const double header = reply.header("Retry-After").trimmed().toDouble(&ok);
        if (ok && std::isfinite(header))
            m_serverRetryAfter = header;
    }

    // This comes before the fallback test, so a 404 on "cancel" does not give the stream up.
    if (action == QLatin1String("cancel"))
        throw Failure::server(status, text);
    const QJsonValue fallback = object.value(QStringLiteral("fallback"));
    if ((fallback.isBool() && fallback.toBool()) || status == 404 || status == 405 || status == 501) {
        const QString reason = QStringLiteral("HTTP %1: %2").arg(status).arg(text);
        // The flag is set before the throw, so later passes are refused in pump() without another
        // request.
        giveUp(reason);
        throw Failure::fallback(reason);
    }
    throw Failure::server(status, text);
}

QCoro::Task<> CaptureStreamOutbox::send(AccountGrant grant)
{
    if (!m_state.opened) {
        const QJsonObject reply = co_await post(QStringLiteral("begin"), QJsonObject{}, grant);
        const QJsonValue seconds = reply.value(QStringLiteral("chunkSeconds"));
        const double value = seconds.toDouble();
        // Accepts whole seconds from 1 to 86400: 180 passes, while 0, 180.5 or a missing value
        // fails before anything is saved.
        if (!seconds.isDouble() || !std::isfinite(value) || std::floor(value) != value || value <= 0 || value > 86400)
            throw Failure::incomplete();
        // Saved before any part is sent, so later passes skip "begin". If saving fails, opened
        // stays false and the next pass begins again.
        changeState([value](State &state) {
            state.chunkSeconds = qint64(value);
            state.opened = true;
        });
    }

    // The count is fixed here, so parts appended while a request is awaited are left for a later
    // pass.
    const qsizetype count = m_state.parts.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (m_state.parts[i].acknowledged)
            continue;
        if (m_state.isCancelled())
            throw Failure::incomplete();
        // A copy, because append() may run during the awaits below and move the list's storage.
        // The index is used again after them, so parts must not be removed or reordered meanwhile.
        const Part part = m_state.parts[i];
        const QJsonObject chunk = chunkOf(part);
        const QJsonObject ticket = co_await post(QStringLiteral("ticket"), chunk, grant);
        const QJsonValue uploadValue = ticket.value(QStringLiteral("uploadUrl"));
        const QUrl uploadURL(uploadValue.toString(), QUrl::StrictMode);
        const QString scheme = uploadURL.scheme().toLower();
        if (!uploadValue.isString() || !uploadURL.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            throw Failure::incomplete();

        HTTPRequest put(uploadURL, "PUT");
        put.setHeader("Content-Type", part.contentType.toUtf8());
        put.setHeader("x-upsert", "true");
        put.timeoutMs = 180'000;
        // Checked again because the manager may have gone away while the ticket was awaited.
        if (!m_session)
            throw NativeURLError(NativeURLError::cancelled);
        HTTPSend::Options file;
        file.bodyFile = partPath(part.sequence);
        const HTTPReply uploaded = co_await HTTPSend::send(m_session, put, file);
        if (!uploaded.isSuccess())
            throw Failure::incomplete();

        co_await post(QStringLiteral("complete"), chunk, grant);
        // Acknowledged only after both the upload and "complete" succeeded. A pass that breaks off
        // earlier repeats the part from its ticket.
        changeState([i](State &state) { state.parts[i].acknowledged = true; });
    }
}

QCoro::Task<> CaptureStreamOutbox::pump(AccountGrant grant, QString ownerId, bool waitOutPause)
{
    if (ownerId != m_state.ownerId)
        throw Failure::identity();
    // Waiting callers poll. Nothing suspends between leaving this loop and setting the flag, so on
    // the main thread only one of them gets through.
    while (m_pumping)
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    m_pumping = true;
    FlagReset reset{m_pumping};

    // Handled before the fallback and pause checks, so a given-up or paused stream still tells the
    // server about its cancellation.
    if (m_state.isCancelled()) {
        try {
            co_await post(QStringLiteral("cancel"), QJsonObject{}, grant);
        } catch (const Failure &failure) {
            m_serverRetryAfter.reset();
            // Status 410 counts as a finished cancellation; other failures go to the caller
            // without touching the failure count or the pause.
            if (failure.kind() == Failure::Kind::Server && failure.status() == 410)
                co_return;
            throw;
        }
        m_serverRetryAfter.reset();
        co_return;
    }
    if (isFallback())
        throw Failure::fallback(givenUpReason());
    // With waitOutPause set, a call during the pause returns at once without sending or throwing;
    // it does not sleep until the pause ends.
    if (waitOutPause && m_notBefore && now() < *m_notBefore)
        co_return;

    std::exception_ptr failure;
    try {
        co_await send(grant);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        m_failures = 0;
        m_notBefore.reset();
        m_serverRetryAfter.reset();
        co_return;
    }
    // Permanent errors and interruptions neither raise the count nor start or lengthen a pause.
    if (!isPermanent(failure) && !isInterruption(failure)) {
        m_failures += 1;
        const double pause = backoffSeconds(m_failures, m_serverRetryAfter);
        m_notBefore = now().addMSecs(qint64(std::llround(pause * 1000.0)));
    }
    // Cleared only after the pause was computed, so the hint applies to this failure alone.
    m_serverRetryAfter.reset();
    std::rethrow_exception(failure);
}

QCoro::Task<QMap<QString, qint64>> CaptureStreamOutbox::finish(AccountGrant grant, QString ownerId)
{
    if (m_state.isCancelled() || !m_state.stopped)
        throw Failure::incomplete();
    if (isFallback())
        throw Failure::fallback(givenUpReason());
    if (m_state.parts.isEmpty()) {
        const QString reason = QStringLiteral("Nothing was staged");
        giveUp(reason);
        throw Failure::fallback(reason);
    }
    // Passing false makes the final pass ignore a running pause.
    co_await pump(grant, ownerId, false);
    // A normal return from pump() does not prove that everything was sent: parts added during the
    // pass, or a cancellation, can leave some unacknowledged.
    for (const Part &part : m_state.parts) {
        if (!part.acknowledged)
            throw Failure::incomplete();
    }
    const QMap<QString, qint64> seal = sealOf(m_state);
    co_await post(QString::fromLatin1("seal"), sealChunk(seal), grant);
    co_return seal;
}
