/*
 * Turns one JSON reply into a NativeLectureNotesJob and derives two answers from it. The
 * constructor fetches texts and numbers through the local helpers, which give an empty string or 0
 * for a missing or mistyped value, so a malformed reply still yields an object. failedForNow and
 * progressText then work only from the stored fields.
 */
#include "backend/models/NativeLectureNotesJob.h"

#include "backend/models/NativeLenientReaders.h"

#include <QJsonValue>
#include <cmath>

namespace {
QString text(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Numbers cut toward zero (booleans 1/0); texts only as a bare signed decimal integer.
qint64 integer(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isBool() || v.isDouble())
        return nativeInt(v);
    if (!v.isString())
        return 0;
    const QString s = v.toString();
    // nativeInt trims text before parsing, so " 12 " would come back as 12. Comparing with the
    // trimmed copy first keeps such text at 0.
    if (s.isEmpty() || s != s.trimmed())
        return 0;
    return nativeInt(v); // the same whole-integer rule once no blank surrounds it
}
} // namespace

NativeLectureNotesJob::NativeLectureNotesJob(const QJsonObject &payload, const QString &fallbackFingerprint)
{
    status = text(payload, "status");
    jobId = text(payload, "jobId");
    sourceFingerprint = text(payload, "sourceFingerprint");
    if (sourceFingerprint.isEmpty())
        sourceFingerprint = fallbackFingerprint;
    completed = integer(payload, "completed");
    drafted = integer(payload, "drafted");
    total = integer(payload, "total");
    const QString heartbeat = text(payload, "heartbeatAt");
    // A time without a fraction, such as one ending in 10:00:00Z, does not parse here and leaves
    // heartbeatAt empty.
    const QDateTime parsed = nativeParseInternetDate(heartbeat, NativeFraction::Required);
    if (parsed.isValid())
        heartbeatAt = parsed;
    error = text(payload, "error");
    errorCode = text(payload, "errorCode");
    errorStatus = integer(payload, "errorStatus");
    if (payload.value(QLatin1String("preview")).isObject())
        preview = payload.value(QLatin1String("preview")).toObject();
    if (payload.value(QLatin1String("material")).isObject())
        material = payload.value(QLatin1String("material")).toObject();
    title = text(payload, "title");
}

bool NativeLectureNotesJob::failedForNow() const
{
    static const QList<qint64> passing{408, 429, 500, 502, 503, 504};
    // Both conditions must hold: a failed job without an errorStatus carries 0 and gives false.
    return status == QLatin1String("failed") && passing.contains(errorStatus);
}

QString NativeLectureNotesJob::progressText() const
{
    if (total < 1)
        return {};
    return QStringLiteral("%1 of %2 parts ready").arg(completed).arg(total);
}
