#include "CaptureStreamOutbox.h"

#include "CaptureStreamAudio.h"
#include "backend/api/HTTPSend.h"
#include "backend/api/HTTPTransport.h"
#include "backend/capture/CaptureCalls.h"
#include "backend/capture/CaptureStreamReplies.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"

#include <chrono>
#include <cmath>
#include <map>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <vector>

namespace {

QMutex registryLock;
std::map<QString, CaptureStreamOutbox *> &registry()
{
    static std::map<QString, CaptureStreamOutbox *> outboxes;
    return outboxes;
}

QString standardizedPath(const QString &directory)
{
    return QDir::cleanPath(QDir(directory).absolutePath());
}

void writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw TovrinError(QStringLiteral("The recording's outbox could not be written to disk."));
}

QByteArray readWhole(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw TovrinError(QStringLiteral("The recording's outbox could not be read."));
    return in.readAll();
}

bool isWhole(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15;
}

qint64 requireInteger(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!isWhole(value))
        throw CaptureStreamOutbox::DecodeError();
    return qint64(value.toDouble());
}

QString requireString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        throw CaptureStreamOutbox::DecodeError();
    return value.toString();
}

bool requireBool(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isBool())
        throw CaptureStreamOutbox::DecodeError();
    return value.toBool();
}

} // namespace

// ---- Failure ----

CaptureStreamOutbox::Failure::Failure(Kind kind, int status, QString text, QString sentence)
    : TovrinError(std::move(sentence))
    , m_kind(kind)
    , m_status(status)
    , m_text(std::move(text))
{
}

CaptureStreamOutbox::Failure CaptureStreamOutbox::Failure::server(int status, const QString &text)
{
    return Failure(Kind::Server, status, text, text);
}

CaptureStreamOutbox::Failure CaptureStreamOutbox::Failure::fallback(const QString &reason)
{
    return Failure(Kind::Fallback, 0, reason, reason);
}

CaptureStreamOutbox::Failure CaptureStreamOutbox::Failure::identity()
{
    return Failure(Kind::Identity, 0, {}, QStringLiteral("This recording's stream belongs to another capture or account."));
}

CaptureStreamOutbox::Failure CaptureStreamOutbox::Failure::incomplete()
{
    return Failure(Kind::Incomplete, 0, {}, QStringLiteral("The recording's stream is not ready for this step."));
}

CaptureStreamOutbox::DecodeError::DecodeError()
    : TovrinError(QStringLiteral("The recording's stream manifest could not be read."))
{
}

// ---- State codec ----

QByteArray CaptureStreamOutbox::State::encoded() const
{
    QJsonArray partArray;
    for (const Part &part : parts) {
        partArray.append(QJsonObject{
            {QStringLiteral("sequence"), part.sequence},
            {QStringLiteral("startMs"), part.startMs},
            {QStringLiteral("endMs"), part.endMs},
            {QStringLiteral("sha256"), part.sha256},
            {QStringLiteral("contentType"), part.contentType},
            {QStringLiteral("size"), part.size},
            {QStringLiteral("acknowledged"), part.acknowledged},
        });
    }
    QJsonObject object{
        {QStringLiteral("captureId"), captureId},
        {QStringLiteral("ownerId"), ownerId},
        {QStringLiteral("client"), client},
        {QStringLiteral("purpose"), purpose},
        {QStringLiteral("chunkSeconds"), chunkSeconds},
        {QStringLiteral("opened"), opened},
        {QStringLiteral("stopped"), stopped},
        {QStringLiteral("parts"), partArray},
    };
    if (cancelled)
        object.insert(QStringLiteral("cancelled"), *cancelled);
    if (captureMode)
        object.insert(QStringLiteral("captureMode"), *captureMode);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

CaptureStreamOutbox::State CaptureStreamOutbox::State::decoded(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw DecodeError();
    const QJsonObject object = document.object();
    State state;
    state.captureId = requireString(object, "captureId");
    state.ownerId = requireString(object, "ownerId");
    state.client = requireString(object, "client");
    state.purpose = requireString(object, "purpose");
    state.chunkSeconds = requireInteger(object, "chunkSeconds");
    state.opened = requireBool(object, "opened");
    state.stopped = requireBool(object, "stopped");
    if (object.contains(QStringLiteral("cancelled")) && !object.value(QStringLiteral("cancelled")).isNull())
        state.cancelled = requireBool(object, "cancelled");
    if (object.contains(QStringLiteral("captureMode")) && !object.value(QStringLiteral("captureMode")).isNull())
        state.captureMode = requireString(object, "captureMode");
    const QJsonValue partsValue = object.value(QStringLiteral("parts"));
    if (!partsValue.isArray())
        throw DecodeError();
    for (const QJsonValue &value : partsValue.toArray()) {
        if (!value.isObject())
            throw DecodeError();
        const QJsonObject p = value.toObject();
        Part part;
        part.sequence = requireInteger(p, "sequence");
        part.startMs = requireInteger(p, "startMs");
        part.endMs = requireInteger(p, "endMs");
        part.sha256 = requireString(p, "sha256");
        part.contentType = requireString(p, "contentType");
        part.size = requireInteger(p, "size");
        part.acknowledged = requireBool(p, "acknowledged");
        state.parts.append(part);
    }
    return state;
}

// ---- The object and its registry ----

CaptureStreamOutbox::CaptureStreamOutbox(QString directory, QUrl baseURL, QNetworkAccessManager *session)
    : m_directory(std::move(directory))
    , m_baseURL(std::move(baseURL))
    , m_session(session)
{
}

CaptureStreamOutbox *CaptureStreamOutbox::open(const QString &directory, const QUrl &baseURL, const QString &captureId,
                                               const QString &ownerId, const QString &client, const QString &purpose,
                                               const std::optional<QString> &captureMode, QNetworkAccessManager *session)
{
    const QString key = standardizedPath(directory);
    const auto sameIdentity = [&](const State &state) {
        return state.captureId == captureId && state.ownerId == ownerId && state.client == client
            && state.purpose == purpose;
    };
    QMutexLocker locker(&registryLock);
    if (const auto found = registry().find(key); found != registry().end()) {
        const State onDisk = State::decoded(readWhole(key + QStringLiteral("/manifest.json")));
        if (!sameIdentity(onDisk))
            throw Failure::identity();
        return found->second;
    }

    auto outbox = std::unique_ptr<CaptureStreamOutbox>(new CaptureStreamOutbox(key, baseURL, session));
    if (!QDir().mkpath(key))
        throw TovrinError(QStringLiteral("The recording's outbox folder could not be created."));
    const QString manifest = key + QStringLiteral("/manifest.json");
    if (QFileInfo::exists(manifest)) {
        outbox->m_state = State::decoded(readWhole(manifest));
        if (!sameIdentity(outbox->m_state))
            throw Failure::identity();
    } else {
        State state;
        state.captureId = captureId;
        state.ownerId = ownerId;
        state.client = client;
        state.purpose = purpose;
        state.captureMode = captureMode;
        outbox->m_state = state;
        outbox->persist();
    }
    CaptureStreamOutbox *live = outbox.release();
    registry().emplace(key, live);
    return live;
}

QString CaptureStreamOutbox::partPath(qint64 sequence) const
{
    return m_directory + QStringLiteral("/part-") + QString::number(sequence);
}

QDateTime CaptureStreamOutbox::now() const
{
    return (m_clock ? *m_clock : Clock::shared()).now();
}

void CaptureStreamOutbox::persist()
{
    writeWhole(m_directory + QStringLiteral("/manifest.json"), m_state.encoded());
}

void CaptureStreamOutbox::changeState(const std::function<void(State &)> &change)
{
    const State before = m_state;
    change(m_state);
    try {
        persist();
    } catch (...) {
        m_state = before;
        throw;
    }
}

bool CaptureStreamOutbox::isInFallback(const QString &directory)
{
    return QFileInfo::exists(standardizedPath(directory) + QStringLiteral("/fallback.json"));
}

void CaptureStreamOutbox::markFallback(const QString &directory, const QString &reason)
{
    const QString path = standardizedPath(directory) + QStringLiteral("/fallback.json");
    if (QFileInfo::exists(path))
        return;
    const QString markedAt = Clock::shared().now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    const QJsonObject marker{{QStringLiteral("reason"), reason}, {QStringLiteral("markedAt"), markedAt}};
    writeWhole(path, QJsonDocument(marker).toJson(QJsonDocument::Compact));
}

bool CaptureStreamOutbox::isFallback() const
{
    return m_fallback || isInFallback(m_directory);
}

void CaptureStreamOutbox::markFallback(const QString &reason)
{
    m_fallback = true;
    markFallback(m_directory, reason);
}

void CaptureStreamOutbox::giveUp(const QString &reason)
{
    m_fallback = true;
    try {
        markFallback(m_directory, reason);
    } catch (...) {
        // The in-memory flag already holds for this run.
    }
}

bool CaptureStreamOutbox::isPermanent(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure &failure) {
        return failure.kind() == Failure::Kind::Fallback || failure.kind() == Failure::Kind::Identity;
    } catch (const DecodeError &) {
        return true;
    } catch (...) {
    }
    return false;
}

bool CaptureStreamOutbox::isInterruption(const std::exception_ptr &error)
{
    const auto failure = Tasks::errorAs<NativeURLError>(error);
    return failure && failure->code() == NativeURLError::cancelled;
}

void CaptureStreamOutbox::append(const QByteArray &data, qint64 startMs, qint64 endMs, const QString &contentType)
{
    if (m_state.isCancelled() || m_state.stopped || data.isEmpty())
        throw Failure::incomplete();
    if (m_state.parts.isEmpty()) {
        if (startMs != 0 || endMs < 1)
            throw Failure::incomplete();
    } else if (startMs != m_state.parts.last().endMs || startMs >= endMs) {
        throw Failure::incomplete();
    }
    Part part;
    part.sequence = m_state.parts.size();
    part.startMs = startMs;
    part.endMs = endMs;
    part.sha256 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    part.contentType = contentType;
    part.size = data.size();
    writeWhole(partPath(part.sequence), data);
    changeState([&](State &state) { state.parts.append(part); });
}

void CaptureStreamOutbox::markStopped()
{
    changeState([](State &state) { state.stopped = true; });
}

void CaptureStreamOutbox::markCancelled()
{
    changeState([](State &state) { state.cancelled = true; });
}

// The network side of the outbox: the recording-chunk actions, the part uploads, one pass
// at a time, the pause after failures and the seal.
namespace {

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

// Clears a flag on every way out of a coroutine.
struct FlagReset
{
    bool &flag;
    ~FlagReset() { flag = false; }
};

double uniform(double low, double high)
{
    // 53 random bits, both ends reachable.
    const quint64 bits = QRandomGenerator::global()->generate64() >> 11;
    return low + (high - low) * (double(bits) / double((quint64(1) << 53) - 1));
}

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
    if (retryAfter && *retryAfter > 0)
        return std::min(*retryAfter, 300.0) * uniform(1.0, 1.25);
    const double base = std::min(std::pow(2.0, std::min(6, std::max(failures, 1))), 60.0);
    return base * uniform(0.75, 1.25);
}

QCoro::Task<bool> CaptureStreamOutbox::isEnabled(QUrl baseURL, AccountGrant grant, QNetworkAccessManager *session)
{
    try {
        const HTTPRequest request = CaptureCalls::recordingChunksSwitchRequest(baseURL, grant);
        const HTTPReply reply = co_await HTTPSend::send(session, request);
        co_return CaptureStreamReplies::streamingEnabled(reply);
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

QCoro::Task<HTTPReply> CaptureStreamOutbox::post(QString action, QJsonObject chunk, AccountGrant grant)
{
    const HTTPRequest request = CaptureCalls::recordingChunksRequest(
        m_baseURL, QJsonDocument(body(action, chunk)).toJson(QJsonDocument::Compact), grant);
    if (!m_session)
        throw NativeURLError(NativeURLError::cancelled);
    const HTTPReply reply = co_await HTTPSend::send(m_session, request);
    const auto refused = CaptureStreamReplies::refusal(reply);
    if (!refused)
        co_return reply;

    m_serverRetryAfter = refused->retryAfter;
    if (action == QLatin1String("cancel"))
        throw Failure::server(refused->status, refused->text);
    if (refused->givesStreamingUp) {
        const QString reason = QStringLiteral("HTTP %1: %2").arg(refused->status).arg(refused->text);
        giveUp(reason);
        throw Failure::fallback(reason);
    }
    throw Failure::server(refused->status, refused->text);
}

QCoro::Task<> CaptureStreamOutbox::send(AccountGrant grant)
{
    if (!m_state.opened) {
        const HTTPReply opened = co_await post(QStringLiteral("begin"), QJsonObject{}, grant);
        const auto seconds = CaptureStreamReplies::chunkSeconds(opened);
        if (!seconds)
            throw Failure::incomplete();
        changeState([value = *seconds](State &state) {
            state.chunkSeconds = value;
            state.opened = true;
        });
    }

    const qsizetype count = m_state.parts.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (m_state.parts[i].acknowledged)
            continue;
        if (m_state.isCancelled())
            throw Failure::incomplete();
        const Part part = m_state.parts[i];
        const QJsonObject chunk = chunkOf(part);
        const HTTPReply ticket = co_await post(QStringLiteral("ticket"), chunk, grant);
        const auto uploadURL = CaptureStreamReplies::uploadURL(ticket);
        if (!uploadURL)
            throw Failure::incomplete();

        const HTTPRequest put = CaptureCalls::storagePut(*uploadURL, part.contentType, 180'000);
        if (!m_session)
            throw NativeURLError(NativeURLError::cancelled);
        HTTPSend::Options file;
        file.bodyFile = partPath(part.sequence);
        const HTTPReply uploaded = co_await HTTPSend::send(m_session, put, file);
        if (!uploaded.isSuccess())
            throw Failure::incomplete();

        co_await post(QStringLiteral("complete"), chunk, grant);
        changeState([i](State &state) { state.parts[i].acknowledged = true; });
    }
}

QCoro::Task<> CaptureStreamOutbox::pump(AccountGrant grant, QString ownerId, bool waitOutPause)
{
    if (ownerId != m_state.ownerId)
        throw Failure::identity();
    while (m_pumping)
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    m_pumping = true;
    FlagReset reset{m_pumping};

    if (m_state.isCancelled()) {
        try {
            co_await post(QStringLiteral("cancel"), QJsonObject{}, grant);
        } catch (const Failure &failure) {
            m_serverRetryAfter.reset();
            if (failure.kind() == Failure::Kind::Server && CaptureStreamReplies::alreadyWithdrawn(failure.status()))
                co_return;
            throw;
        }
        m_serverRetryAfter.reset();
        co_return;
    }
    if (isFallback())
        throw Failure::fallback(givenUpReason());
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
    if (!isPermanent(failure) && !isInterruption(failure)) {
        m_failures += 1;
        const double pause = backoffSeconds(m_failures, m_serverRetryAfter);
        m_notBefore = now().addMSecs(qint64(std::llround(pause * 1000.0)));
    }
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
    co_await pump(grant, ownerId, false);
    for (const Part &part : m_state.parts) {
        if (!part.acknowledged)
            throw Failure::incomplete();
    }
    const QMap<QString, qint64> seal = sealOf(m_state);
    co_await post(QString::fromLatin1("seal"), sealChunk(seal), grant);
    co_return seal;
}

// Cutting new audio into parts (CaptureStreamAudio): the reading runs on the thread pool; the
// part is stored on the main thread.
QCoro::Task<> CaptureStreamOutbox::waitForStaging()
{
    // Staging calls of one outbox run one after another, like every other operation.
    while (m_staging)
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
}

QCoro::Task<> CaptureStreamOutbox::stagePCM(QStringList trackPaths, qint64 availableFrames, int sampleRate, bool stopped)
{
    co_await waitForStaging();
    m_staging = true;
    struct Reset { bool &flag; ~Reset() { flag = false; } } reset{m_staging};

    if (m_state.isCancelled())
        throw Failure::incomplete();
    if (isFallback())
        throw Failure::fallback(givenUpReason());
    if (m_state.stopped)
        co_return;
    if (!m_state.opened)
        throw Failure::incomplete();
    bool missing = trackPaths.isEmpty();
    for (const QString &path : trackPaths)
        missing = missing || !QFileInfo::exists(path);
    if (missing) {
        const QString reason = QStringLiteral("A raw track is missing");
        giveUp(reason);
        throw Failure::fallback(reason);
    }

    const qint64 lastEnd = m_state.parts.isEmpty() ? 0 : m_state.parts.last().endMs;
    qint64 start = lastEnd * sampleRate / 1000;
    const qint64 chunk = m_state.chunkSeconds * sampleRate;
    while (start < availableFrames) {
        const qint64 end = std::min(availableFrames, start + chunk);
        const qint64 count = end - start;
        if (!stopped && count < chunk)
            co_return;
        const CaptureStreamAudio::Read mixed = co_await QtConcurrent::run(CaptureStreamAudio::mixTracks, trackPaths, start, count);
        if (mixed.failed)
            throw TovrinError(QStringLiteral("A recording track could not be read."));
        // A cancel or stop that arrived while the tracks were read ends the call as it would have
        // before it began, without giving the stream up.
        if (m_state.isCancelled())
            throw Failure::incomplete();
        if (m_state.stopped)
            co_return;
        const qint64 startMs = m_state.parts.isEmpty() ? 0 : m_state.parts.last().endMs;
        const qint64 endMs = std::llround(double(end) * 1000.0 / double(sampleRate));
        try {
            append(CaptureStreamAudio::wav(mixed.data, sampleRate), startMs, endMs, QStringLiteral("audio/wav"));
        } catch (const Failure &failure) {
            if (failure.kind() != Failure::Kind::Incomplete)
                throw;
            const QString reason = QStringLiteral("A part could not be staged");
            giveUp(reason);
            throw Failure::fallback(reason);
        }
        start = end;
    }
    if (stopped)
        markStopped();
}

QCoro::Task<> CaptureStreamOutbox::stageAAC(QString path, bool stopped)
{
    co_await waitForStaging();
    m_staging = true;
    struct Reset { bool &flag; ~Reset() { flag = false; } } reset{m_staging};

    if (m_state.isCancelled())
        throw Failure::incomplete();
    if (m_state.stopped)
        co_return;
    if (!m_state.opened)
        throw Failure::incomplete();
    if (!QFileInfo::exists(path))
        throw TovrinError(QStringLiteral("The recording file could not be read."));

    for (;;) {
        qint64 offset = 0;
        for (const Part &part : m_state.parts)
            offset += part.size;
        const CaptureStreamAudio::Scan scan = co_await QtConcurrent::run(CaptureStreamAudio::scanAAC, path, offset, m_state.chunkSeconds);
        if (scan.failed)
            throw TovrinError(QStringLiteral("The recording file could not be read."));
        if (m_state.isCancelled())
            throw Failure::incomplete();
        if (m_state.stopped)
            co_return;
        if (scan.data.isEmpty()) {
            if (stopped)
                markStopped();
            co_return;
        }
        if (scan.invalid)
            throw Failure::incomplete();
        const bool shortOfChunk = scan.seconds < double(m_state.chunkSeconds);
        if (shortOfChunk && !stopped)
            co_return;
        if (scan.pos == 0)
            throw Failure::incomplete();
        if (stopped && shortOfChunk && scan.pos != scan.data.size())
            throw Failure::incomplete();
        const qint64 startMs = m_state.parts.isEmpty() ? 0 : m_state.parts.last().endMs;
        const qint64 endMs = startMs + std::llround(scan.seconds * 1000.0);
        append(scan.data.left(scan.pos), startMs, endMs, QStringLiteral("audio/aac"));
    }
}
