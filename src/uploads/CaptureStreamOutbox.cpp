#include "CaptureStreamOutbox.h"

#include "backend/api/HTTPTransport.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSaveFile>

#include <cmath>
#include <map>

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

QByteArray CaptureStreamOutbox::wav(const QByteArray &pcm, int sampleRate)
{
    QByteArray out;
    out.reserve(44 + pcm.size());
    const auto u32 = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [&out](quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    out.append("RIFF", 4);
    u32(quint32(pcm.size() + 36));
    out.append("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(sampleRate));
    u32(quint32(sampleRate) * 2);
    u16(2);
    u16(16);
    out.append("data", 4);
    u32(quint32(pcm.size()));
    out.append(pcm);
    return out;
}
