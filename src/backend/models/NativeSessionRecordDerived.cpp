// Derived values of the session record: status, order, lengths and labels.
#include "backend/models/NativeLenientReaders.h"
#include "platform/LocalizedDateFormat.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"

#include "platform/Clock.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <cmath>

namespace {
// The two constants work as a pair in lectureVerdictIsStale: the code and the exact wording must
// both match before a stored error is disregarded.
const QString lectureEvidenceCode = QStringLiteral("LECTURE_EVIDENCE");
const QString oldLectureVerdict = QStringLiteral(
    "No lecture notes were found. The transcript does not contain teaching content that could be turned into notes.");
// 1,800,000 ms, so half an hour.
constexpr qint64 recentChangeWindowMs = 1800 * 1000;

// The first of the texts that reads as a time, else the distant past.
qint64 firstDateMs(std::initializer_list<const QString *> texts)
{
    for (const QString *t : texts)
        if (const auto ms = NativeSessionRecord::dateMs(*t))
            return *ms;
    return nativeDistantPastMs;
}

// The distant past stands for "no readable time", so it becomes a fixed date in year 1 instead of
// going through the epoch conversion.
QDateTime fromMs(qint64 ms)
{
    if (ms == nativeDistantPastMs)
        return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
} // namespace

bool NativeSessionRecord::hasTranscript() const
{
    return !transcriptSegments.isEmpty() || !transcript.isBlank();
}

// createdAt counts when updatedAt does not read as a time; with neither readable the answer is
// false. A change exactly 30 minutes old is no longer recent, while a time ahead of `now` gives a
// negative difference and is.
bool NativeSessionRecord::changedRecently(const QDateTime &now) const
{
    auto when = dateMs(updatedAt);
    if (!when)
        when = dateMs(createdAt);
    if (!when)
        return false;
    return now.toMSecsSinceEpoch() - *when < recentChangeWindowMs;
}

bool NativeSessionRecord::changedRecently() const
{
    return changedRecently(Clock::shared().now());
}

// A positive stored length wins. Otherwise the length is the latest end found in the transcript,
// in seconds, times 1000; nothing is returned when no end lies above zero.
std::optional<qint64> NativeSessionRecord::displayDurationMs() const
{
    if (durationMs > 0)
        return durationMs;
    double end = 0;
    for (const NativeTranscriptSegment &s : transcriptSegments) {
        end = std::max(end, s.end);
        // The last word may end after its segment: a segment end of 12.0 with a last word ending
        // at 12.4 gives 12400 ms.
        if (!s.words.isEmpty())
            end = std::max(end, s.words.last().end);
    }
    // llround needs a result that fits in qint64, whose maximum is about 9.22e18, so infinite or
    // huge ends are turned away first.
    if (end > 0 && std::isfinite(end) && end * 1000 < 9.2e18)
        return std::llround(end * 1000);
    return std::nullopt;
}

// Fractions are cut, not rounded: 65,900 ms gives "01:05" and 3,725,000 ms gives "1h 2m". Anything
// under a second, negative values included, reads "00:00".
QString NativeSessionRecord::formatDuration(qint64 ms)
{
    if (ms < 1000)
        return QStringLiteral("00:00");
    const qint64 s = ms / 1000;
    if (ms >= 3'600'000)
        return QStringLiteral("%1h %2m").arg(s / 3600).arg((s % 3600) / 60);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString NativeSessionRecord::formatTime(const QString &time, const QDateTime &now, const QLocale &locale,
                                       const QTimeZone &zone)
{
    const auto when = date(time);
    if (!when)
        return QStringLiteral("Recent");
    // Both moments are moved to the same zone before their dates are taken, so calendar days are
    // compared and not spans of 24 hours: at 00:10, a session from 23:50 is already "Yesterday".
    const QDate day = when->toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return LocalizedDateFormat::format(*when, QStringLiteral("jmm"), locale, zone);
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return LocalizedDateFormat::format(*when, QStringLiteral("MMMd"), locale, zone);
}

QString NativeSessionRecord::formatTime(const QString &time)
{
    return formatTime(time, Clock::shared().now());
}

// The creation time leads, so later edits do not move a record in this order while createdAt is
// readable. For a record shared with the user, a later share time takes over; an unreadable one
// counts as the distant past.
qint64 NativeSessionRecord::listDateMs() const
{
    const qint64 base = firstDateMs({&createdAt, &occurredAt, &updatedAt});
    qint64 shared = nativeDistantPastMs;
    if (sharedWithMe && sharedAt)
        shared = dateMs(*sharedAt).value_or(nativeDistantPastMs);
    return std::max(shared, base);
}

QDateTime NativeSessionRecord::listDate() const
{
    return fromMs(listDateMs());
}

// Unlike listDateMs, this begins with updatedAt, so the stamps set by renamed and withChat move
// the record.
qint64 NativeSessionRecord::sortDateMs() const
{
    return firstDateMs({&updatedAt, &occurredAt, &createdAt});
}

QDateTime NativeSessionRecord::sortDate() const
{
    return fromMs(sortDateMs());
}

// The same code with any other message still counts as a valid verdict.
bool NativeSessionRecord::lectureVerdictIsStale() const
{
    return studyMaterialErrorCode == lectureEvidenceCode
           && studyMaterialError.value_or(QString()).trimmed() == oldLectureVerdict;
}

bool NativeSessionRecord::lectureNotesUnavailable() const
{
    return isLecture() && !studyMaterialData && studyMaterialError && !studyMaterialError->isEmpty()
           && studyMaterialErrorCode == lectureEvidenceCode && !lectureVerdictIsStale();
}

// Trimming comes before hashing, so white space around the text does not change the fingerprint,
// but any change inside it does.
QString NativeSessionRecord::lectureTranscriptFingerprint(const QString &text)
{
    return sha256Hex(text.trimmed().toUtf8());
}

// A non-empty sourceFingerprint decides alone and depends on the transcript, so a rename leaves
// the material current. Without it, "fingerprint" is compared, which also covers the session time
// and the title. Missing or unparsable material is not current.
bool NativeSessionRecord::lectureMaterialIsCurrent() const
{
    if (!studyMaterialData)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(*studyMaterialData);
    if (!doc.isObject())
        return false;
    const QJsonObject material = doc.object();
    const QJsonValue source = material.value(QLatin1String("sourceFingerprint"));
    if (source.isString() && !source.toString().isEmpty())
        return source.toString() == lectureTranscriptFingerprint(transcript);
    // The order of the elements, the leading 3 and the compact output all go into the hash;
    // changing one makes stored fingerprints of this kind stop matching.
    const QJsonArray parts{3, transcript.toString(), occurredAt.isEmpty() ? createdAt : occurredAt, title};
    const QString expected = sha256Hex(QJsonDocument(parts).toJson(QJsonDocument::Compact));
    const QJsonValue fingerprint = material.value(QLatin1String("fingerprint"));
    return fingerprint.isString() && fingerprint.toString() == expected;
}

// The first match wins, so the order of the checks is the rule: a capture failure outranks a
// capture in progress, and both outrank whatever content the record already holds.
SessionRowStatus NativeSessionRecord::status(const QDateTime &now) const
{
    using S = SessionRowStatus;
    if (captureFailure)
        return S::NeedsRetry;
    if (pendingCaptureId || serverCaptureId)
        return S::Processing;
    // The live flag counts only inside the recent window, so a record left with
    // pendingLiveInsights set does not stay in Processing for good.
    const bool recent = changedRecently(now);
    const bool live = pendingLiveInsights && recent;
    if (!isLecture()) {
        if (live)
            return S::Processing;
        if (!summary.isEmpty())
            return actions.isEmpty() ? S::SummaryReady : S::ActionItems;
        if (!actions.isEmpty())
            return S::ActionItems;
        if (!decisions.isEmpty() || !unresolvedQuestions.isEmpty())
            return S::SummaryReady;
        if (!hasTranscript())
            return S::Draft;
        if (!insightError.isEmpty())
            return S::NeedsRetry;
        // A transcript without any insights gets half an hour from its last change before the row
        // asks for a retry.
        return recent ? S::Processing : S::NeedsRetry;
    }
    // An error outranks material that is present. A stale verdict is passed over, and the record
    // is judged by its material and transcript.
    if (studyMaterialError && !studyMaterialError->isEmpty() && !lectureVerdictIsStale())
        return S::NeedsRetry;
    if (!studyMaterialData && !hasTranscript())
        return live ? S::Processing : S::Draft;
    if (!studyMaterialData)
        return live || recent ? S::Processing : S::NeedsRetry;
    return lectureMaterialIsCurrent() ? S::SummaryReady : S::NeedsRetry;
}

SessionRowStatus NativeSessionRecord::status() const
{
    return status(Clock::shared().now());
}

// The new updatedAt also restarts the window of changedRecently, so status can go from NeedsRetry
// back to Processing after a rename.
NativeSessionRecord NativeSessionRecord::renamed(const QString &newTitle) const
{
    NativeSessionRecord copy = *this;
    copy.title = newTitle;
    copy.updatedAt = nativeNowText();
    return copy;
}

// The given messages replace the whole chat, so the caller passes the earlier ones too.
NativeSessionRecord NativeSessionRecord::withChat(const QList<NativeChatMessageRecord> &messages) const
{
    NativeSessionRecord copy = *this;
    copy.chat = messages;
    copy.updatedAt = nativeNowText();
    return copy;
}

// One `now` serves both the time label and the status, so the two cannot disagree around midnight
// or at the edge of the recent window.
SessionRowData NativeSessionRecord::rowData(const QDateTime &now) const
{
    SessionRowData row;
    row.id = id;
    row.title = !title.isEmpty() ? title : isLecture() ? QStringLiteral("Untitled lecture") : QStringLiteral("Untitled meeting");
    const auto length = displayDurationMs();
    // An unknown length leaves the text empty, whereas a known one below a second shows "00:00".
    row.duration = length ? formatDuration(*length) : QString();
    // createdAt steps in for an empty occurredAt, not for an unreadable one, which shows as
    // "Recent".
    row.time = formatTime(occurredAt.isEmpty() ? createdAt : occurredAt, now);
    row.status = status(now);
    row.isShared = sharedSession || sharedWithMe || !shareStatus.isEmpty();
    row.nativeSession = *this;
    return row;
}

SessionRowData NativeSessionRecord::rowData() const
{
    return rowData(Clock::shared().now());
}
