/*
 * Converts an upload job to a compact JSON object and back. Writing leaves out optional fields
 * that hold nothing. Reading fills a local job field by field through small checked readers, and
 * the first bad value throws a private marker that is caught at the end of the read, so callers
 * get either a complete job or nothing. Both directions share the date and phase texts; a new
 * field has to be added to the writer and the reader, or it is lost on the next save and load.
 */
#include "NativeCaptureUploadJobCodec.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>
#include <QTimeZone>

namespace NativeCaptureUploadJobCodec {

namespace {

// The reader compares against these same two texts, so changing one here makes job files already
// on disk unreadable.
QString locationText(NativeCaptureUploadJob::Location location)
{
    return location == NativeCaptureUploadJob::Location::recordingInbox ? QStringLiteral("recordingInbox")
                                                                         : QStringLiteral("staged");
}

// Used for writing and, by comparison, for reading. A new phase needs a case here and an entry in
// the reader's list; without the case it would be written as an empty text.
QString phaseText(NativeCaptureUploadJob::Phase phase)
{
    switch (phase) {
    case NativeCaptureUploadJob::Phase::uploading:
        return QStringLiteral("uploading");
    case NativeCaptureUploadJob::Phase::completing:
        return QStringLiteral("completing");
    case NativeCaptureUploadJob::Phase::processing:
        return QStringLiteral("processing");
    }
    return {};
}

// Thrown inside the reader only; turned into "no job" at its edge.
struct Unreadable
{
};

// A JSON null counts as missing here. An empty string passes, since only presence is checked.
QJsonValue required(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        throw Unreadable{};
    return value;
}

QString requiredString(const QJsonObject &object, const char *key)
{
    const QJsonValue value = required(object, key);
    if (!value.isString())
        throw Unreadable{};
    return value.toString();
}

// A JSON number that is a whole number within 64 bits.
qint64 wholeNumber(const QJsonValue &value)
{
    // Numbers inside quotes are refused: 5 is read, "5" is not.
    if (!value.isDouble())
        throw Unreadable{};
    const double number = value.toDouble();
    // The bound lies just below 2^53 (about 9.007e15), up to which a double holds every whole
    // number exactly, so the cast loses nothing. 1500 and 1500.0 pass; 12.5 and 1e16 are refused.
    if (number != std::floor(number) || std::abs(number) > 9.0e15)
        throw Unreadable{};
    return qint64(number);
}

QDateTime date(const QJsonValue &value)
{
    if (!value.isString())
        throw Unreadable{};
    const auto parsed = parseDate(value.toString());
    if (!parsed)
        throw Unreadable{};
    return *parsed;
}

// An absent or null key gives an empty optional, but a value that is present goes through the
// strict reader. So "busyRetries": null reads as no value, while "busyRetries": "2" throws and the
// whole job is rejected.
template<typename T, typename Read>
std::optional<T> optionalField(const QJsonObject &object, const char *key, Read read)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return read(value);
}

QString stringValue(const QJsonValue &value)
{
    if (!value.isString())
        throw Unreadable{};
    return value.toString();
}

} // namespace

// Converts to UTC before formatting, so the appended Z is true for a date in any zone.
// Milliseconds are cut, not rounded: 10:00:00.900 is stored as 10:00:00, and a job read back can
// hold slightly earlier times than the one saved.
QString dateText(const QDateTime &date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

std::optional<QDateTime> parseDate(const QString &text)
{
    // Ends in \z rather than $, because $ would also accept a newline after the date. Being
    // static, the pattern is built once.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(Z|[+-]\\d{2}:\\d{2})\\z"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern checks digits only; the calendar is checked here. 2023-02-30 and 23:59:60 fit
    // the pattern but give nothing.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offset = 0;
    const QString zone = match.captured(7);
    if (zone != QLatin1String("Z")) {
        // The sign applies to hours and minutes together: -05:30 gives -(5 * 3600 + 30 * 60) =
        // -19800 seconds. Thus 2024-01-01T01:00:00+05:30 comes back as 2023-12-31T19:30:00 UTC.
        offset = (zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60) * (zone.startsWith('-') ? -1 : 1);
    }
    return QDateTime(day, time, QTimeZone(offset)).toUTC();
}

QJsonObject toJson(const NativeCaptureUploadJob &job)
{
    QJsonObject o;
    o.insert(QStringLiteral("captureId"), job.captureId);
    o.insert(QStringLiteral("uploadFileName"), job.uploadFileName);
    o.insert(QStringLiteral("location"), locationText(job.location));
    o.insert(QStringLiteral("fileName"), job.fileName);
    o.insert(QStringLiteral("mimeType"), job.mimeType);
    o.insert(QStringLiteral("title"), job.title);
    o.insert(QStringLiteral("durationMs"), double(job.durationMs));
    o.insert(QStringLiteral("purpose"), nativeCapturePurposeText(job.purpose));
    o.insert(QStringLiteral("authenticated"), job.authenticated);
    o.insert(QStringLiteral("createdAt"), dateText(job.createdAt));
    o.insert(QStringLiteral("authRetries"), job.authRetries);
    // Writes a key only when the optional holds a value, which the reader turns back into an empty
    // optional. A stored zero is still written, so "no value" and 0 stay distinct.
    auto put = [&o](const char *key, const auto &value, auto convert) {
        if (value)
            o.insert(QLatin1String(key), convert(*value));
    };
    // JSON numbers are doubles, so offsets and sizes go through double, exact up to 2^53.
    auto number = [](auto v) { return QJsonValue(double(v)); };
    auto text = [](const QString &v) { return QJsonValue(v); };
    auto when = [](const QDateTime &v) { return QJsonValue(dateText(v)); };
    put("busyRetries", job.busyRetries, number);
    put("retryAfter", job.retryAfter, when);
    put("ownerUserId", job.ownerUserId, text);
    put("resendAttempts", job.resendAttempts, number);
    put("phase", job.phase, [](NativeCaptureUploadJob::Phase p) { return QJsonValue(phaseText(p)); });
    put("uploadURL", job.uploadURL, text);
    put("storagePath", job.storagePath, text);
    put("signedAt", job.signedAt, when);
    put("directRetries", job.directRetries, number);
    put("tusEndpoint", job.tusEndpoint, text);
    put("tusToken", job.tusToken, text);
    put("tusBucket", job.tusBucket, text);
    put("tusURL", job.tusURL, text);
    put("tusOffset", job.tusOffset, number);
    put("tusChunkLength", job.tusChunkLength, number);
    put("tusTotal", job.tusTotal, number);
    put("tusChunkPath", job.tusChunkPath, text);
    put("tusExpires", job.tusExpires, when);
    put("tusUploads", job.tusUploads, number);
    put("tusBrokenAt", job.tusBrokenAt, number);
    put("origin", job.origin, [](NativeAudioOrigin origin) { return QJsonValue(nativeAudioOriginText(origin)); });
    return o;
}

QByteArray encode(const NativeCaptureUploadJob &job)
{
    return QJsonDocument(toJson(job)).toJson(QJsonDocument::Compact);
}

// Keys it doesn't know are ignored. Only the Unreadable marker is caught; another exception would
// pass through to the caller.
std::optional<NativeCaptureUploadJob> fromJson(const QJsonObject &o)
{
    try {
        NativeCaptureUploadJob job;
        job.captureId = requiredString(o, "captureId");
        job.uploadFileName = requiredString(o, "uploadFileName");
        const QString location = requiredString(o, "location");
        if (location == QLatin1String("staged"))
            job.location = NativeCaptureUploadJob::Location::staged;
        else if (location == QLatin1String("recordingInbox"))
            job.location = NativeCaptureUploadJob::Location::recordingInbox;
        else
            throw Unreadable{};
        job.fileName = requiredString(o, "fileName");
        job.mimeType = requiredString(o, "mimeType");
        job.title = requiredString(o, "title");
        job.durationMs = wholeNumber(required(o, "durationMs"));
        // The writer takes its text from nativeCapturePurposeText, which has to yield exactly
        // these two words for a saved job to load again.
        const QString purpose = requiredString(o, "purpose");
        if (purpose == QLatin1String("meeting"))
            job.purpose = NativeCapturePurpose::Meeting;
        else if (purpose == QLatin1String("lecture"))
            job.purpose = NativeCapturePurpose::Lecture;
        else
            throw Unreadable{};
        const QJsonValue authenticated = required(o, "authenticated");
        if (!authenticated.isBool())
            throw Unreadable{};
        job.authenticated = authenticated.toBool();
        job.createdAt = date(required(o, "createdAt"));
        job.authRetries = int(wholeNumber(required(o, "authRetries")));

        // Counters kept as int pass the same whole-number check before they are narrowed; byte
        // offsets and sizes use wholeNumber directly and stay 64-bit.
        auto integer = [](const QJsonValue &v) { return int(wholeNumber(v)); };
        job.busyRetries = optionalField<int>(o, "busyRetries", integer);
        job.retryAfter = optionalField<QDateTime>(o, "retryAfter", date);
        job.ownerUserId = optionalField<QString>(o, "ownerUserId", stringValue);
        job.resendAttempts = optionalField<int>(o, "resendAttempts", integer);
        job.phase = optionalField<NativeCaptureUploadJob::Phase>(o, "phase", [](const QJsonValue &v) {
            const QString text = stringValue(v);
            // Looks the text up by running each phase through phaseText, so the spelling lives in
            // one place. The match is case-sensitive.
            for (auto phase : {NativeCaptureUploadJob::Phase::uploading, NativeCaptureUploadJob::Phase::completing,
                               NativeCaptureUploadJob::Phase::processing}) {
                if (phaseText(phase) == text)
                    return phase;
            }
            throw Unreadable{};
        });
        job.uploadURL = optionalField<QString>(o, "uploadURL", stringValue);
        job.storagePath = optionalField<QString>(o, "storagePath", stringValue);
        job.signedAt = optionalField<QDateTime>(o, "signedAt", date);
        job.directRetries = optionalField<int>(o, "directRetries", integer);
        job.tusEndpoint = optionalField<QString>(o, "tusEndpoint", stringValue);
        job.tusToken = optionalField<QString>(o, "tusToken", stringValue);
        job.tusBucket = optionalField<QString>(o, "tusBucket", stringValue);
        job.tusURL = optionalField<QString>(o, "tusURL", stringValue);
        job.tusOffset = optionalField<qint64>(o, "tusOffset", wholeNumber);
        job.tusChunkLength = optionalField<qint64>(o, "tusChunkLength", wholeNumber);
        job.tusTotal = optionalField<qint64>(o, "tusTotal", wholeNumber);
        job.tusChunkPath = optionalField<QString>(o, "tusChunkPath", stringValue);
        job.tusExpires = optionalField<QDateTime>(o, "tusExpires", date);
        job.tusUploads = optionalField<int>(o, "tusUploads", integer);
        job.tusBrokenAt = optionalField<qint64>(o, "tusBrokenAt", wholeNumber);
        // Lenient: anything but the text "upload" is a recording.
        const QJsonValue origin = o.value(QLatin1String("origin"));
        // An absent or null origin leaves the field as the new job had it. Otherwise nothing
        // throws: "upload" gives upload, while "Upload" or 7 gives recording.
        if (!origin.isUndefined() && !origin.isNull())
            job.origin = origin == QJsonValue(QStringLiteral("upload")) ? NativeAudioOrigin::upload
                                                                          : NativeAudioOrigin::recording;
        return job;
    } catch (const Unreadable &) {
        return std::nullopt;
    }
}

std::optional<NativeCaptureUploadJob> decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Empty bytes are a parse error and a top-level array is no object; both give no job, just
    // like a bad field.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

} // namespace NativeCaptureUploadJobCodec
