/*
 * Builds session records from backend JSON, from stored JSON or from a capture job, and derives
 * from them what lists and rows show. Backend reading is lenient and fills gaps from fallbacks;
 * stored reading is strict and fails the whole record on a bad field. Times are kept as text, and
 * comparing, ordering or labelling them goes through dateMs() and its process-wide cache, which
 * any thread may use under its lock. Status, dates and durations are computed on each call from
 * the record's fields, with the current time passed in or taken from Clock::shared().
 */
#include "backend/models/NativeSessionRecord.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeSessionListCodec.h"
#include "backend/models/NativeStoredForm.h"
#include "backend/stores/SessionRowData.h"
#include "platform/Clock.h"
#include "platform/LocalizedDateFormat.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <QCryptographicHash>
#include <QHash>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSet>

// ---- Date reader ------------------------------------------------------------------------

namespace {
// Parsed times shared by all threads. The lock guards the table alone; the counter is atomic, so
// it can be raised and read without the lock.
struct DateCache
{
    QReadWriteLock lock;
    QHash<QString, qint64> parsed;
    std::atomic<quint64> parses{0};
};

DateCache &dateCache()
{
    // A local static is built once, on first use, even when several threads arrive together.
    static DateCache cache;
    return cache;
}

// Stands in for eviction under memory pressure: a cache this large is emptied and refilled.
constexpr qsizetype dateCacheLimit = 1 << 18;
} // namespace

// Milliseconds since the epoch for an internet date-time text, from the cache when it is there.
// Empty and unreadable texts give nothing and are not stored, so an unreadable text is parsed
// again at each call.
std::optional<qint64> NativeSessionRecord::dateMs(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    DateCache &cache = dateCache();
    {
        QReadLocker read(&cache.lock);
        const auto it = cache.parsed.constFind(text);
        if (it != cache.parsed.constEnd())
            return *it;
    }
    // Parsing happens with no lock held, so readers are not kept waiting. Two threads may miss the
    // same text and both parse it; they store the same number, and the counter then rises by two.
    cache.parses.fetch_add(1, std::memory_order_relaxed);
    const QDateTime parsed = nativeParseInternetDate(text);
    if (!parsed.isValid())
        return std::nullopt;
    const qint64 ms = parsed.toMSecsSinceEpoch();
    QWriteLocker write(&cache.lock);
    // The size is checked before inserting, under the write lock, so the table holds at most
    // 262,144 texts. Clearing costs later calls a new parse but does not change their results.
    if (cache.parsed.size() >= dateCacheLimit)
        cache.parsed.clear();
    cache.parsed.insert(text, ms);
    return ms;
}

std::optional<QDateTime> NativeSessionRecord::date(const QString &text)
{
    // The result is in UTC whatever offset the text had: "2025-03-04T10:15:30+01:00" gives
    // 09:15:30 UTC.
    const auto ms = dateMs(text);
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
}

quint64 NativeSessionRecord::dateParseCount()
{
    return dateCache().parses.load(std::memory_order_relaxed);
}

// ---- Reading from the backend --------------------------------------------------------------

QString NativeSessionRecord::happenedAt(const QString &occurred, const QString &recordedAt)
{
    // The stated time of the event stands unless it lies more than a day after the recording was
    // made. With no stated time, the recording time is used.
    if (occurred.isEmpty())
        return recordedAt;
    const auto o = dateMs(occurred);
    if (o) {
        const auto r = dateMs(recordedAt);
        // 86,400,000 ms is 24 hours. Exactly one day later still keeps the stated time, and so
        // does a recording time that cannot be read, as there is nothing to compare with.
        if (r && *o - *r > 86'400'000)
            return recordedAt;
    }
    return occurred;
}

// Decides whether a row names a time at all, by word patterns and not by parsing a date. "Send it
// by Friday" passes; "Send it soon" does not.
bool NativeSessionRecord::nativeHasExplicitDeadlineCue(const QString &raw)
{
    constexpr auto opts = QRegularExpression::UseUnicodePropertiesOption;
    // Compiling patterns is costly, so each thread builds its own set at its first call and reuses
    // it for later rows.
    thread_local const QRegularExpression negative(
        QStringLiteral("\\b(no deadline|none mentioned|not mentioned|no due date)\\b"), opts);
    thread_local const QRegularExpression cues[] = {
        QRegularExpression(QStringLiteral("\\b(today|tomorrow|tonight|this week|next week)\\b"), opts),
        QRegularExpression(QStringLiteral("\\b(after|in|within)\\s+(one|two|three|four|five|six|seven|\\d+)\\s+days?\\b"),
                           opts),
        QRegularExpression(
            QStringLiteral("\\b(jan(uary)?|feb(ruary)?|mar(ch)?|apr(il)?|may|jun(e)?|jul(y)?|aug(ust)?|sep(t(ember)?)?|"
                           "oct(ober)?|nov(ember)?|dec(ember)?)\\s+\\d{1,2}(\\s*,?\\s*\\d{4})?\\b"),
            opts),
        QRegularExpression(QStringLiteral("\\b\\d{1,2}[/-]\\d{1,2}([/-]\\d{2,4})?\\b"), opts),
        QRegularExpression(QStringLiteral("\\b\\d{4}-\\d{2}-\\d{2}\\b"), opts),
        QRegularExpression(
            QStringLiteral("\\b(jan(uary)?|feb(ruary)?|mar(ch)?|apr(il)?|may|jun(e)?|jul(y)?|aug(ust)?|sep(t(ember)?)?|"
                           "oct(ober)?|nov(ember)?|dec(ember)?)\\s+\\d{4}\\b"),
            opts),
        QRegularExpression(
            QStringLiteral("\\b(by|before|on|next)\\s+(sunday|monday|tuesday|wednesday|thursday|friday|saturday)\\b"),
            opts),
        QRegularExpression(QStringLiteral("\\b(due|deadline)\\b.*\\b(sunday|monday|tuesday|wednesday|thursday|friday|"
                                          "saturday|\\d{1,2}(:\\d{2})?\\s*(am|pm)?)\\b"),
                           opts),
    };
    // The patterns are written in lower case and set no case option, so the text must be lowered
    // first. Collapsing also turns line breaks into blanks, which the ".*" in the last pattern
    // would otherwise not cross.
    const QString text = nativeCollapseWhitespace(raw).trimmed().toLower();
    // The denials are tested before the cues: "No deadline, maybe next week" is refused although
    // "next week" is a cue.
    if (text.isEmpty() || negative.match(text).hasMatch())
        return false;
    for (const QRegularExpression &cue : cues)
        if (cue.match(text).hasMatch())
            return true;
    return false;
}

// Keeps rows with a deadline cue, cleaned of extra white space and in their first order. Rows that
// differ only in case or spacing count as one, and the first spelling is kept.
QStringList NativeSessionRecord::nativeDeadlineRows(const QStringList &rows)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString &row : rows) {
        const QString clean = nativeCollapseWhitespace(row).trimmed();
        if (!nativeHasExplicitDeadlineCue(clean))
            continue;
        const QString key = clean.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(clean);
        // The limit counts kept rows, so refused and repeated rows before them do not use it up.
        if (kept.size() == 5)
            break;
    }
    return kept;
}

namespace {
// The whitespace-collapsed transcript cut to `count` characters, without collapsing all of a
// long transcript: a prefix holding more than `count` characters after collapsing is enough.
QString transcriptPreview(const QString &transcript, int count)
{
    // Starts with four UTF-16 units for each wanted character, 960 for a preview of 240, and grows
    // fourfold to 3,840 and on while the collapsed prefix is too short. A transcript full of white
    // space or of long characters needs the further rounds; the loop ends at the latest when the
    // whole text is taken.
    qsizetype take = 4 * count;
    while (true) {
        const bool whole = take >= transcript.size();
        const QString collapsed = nativeCollapseWhitespace(whole ? transcript : transcript.left(take));
        const QString cut = nativeGraphemePrefix(collapsed, count);
        // A margin past the cut keeps a character split by the prefix away from its boundary.
        if (whole || cut.size() + 8 < collapsed.size())
            return cut;
        take *= 4;
    }
}
} // namespace

// Builds a record from whatever the backend sent, with no failure result. The order of steps
// matters: the summary feeds the preview, startHere and summaryChanges; createdAt feeds updatedAt
// and occurredAt; and the transcript decides whether capture state is read.
NativeSessionRecord NativeSessionRecord::fromBackendSession(const QJsonObject &session, const QString &fallbackId,
                                                            const QString &fallbackTitle,
                                                            const QString &fallbackCreatedAt,
                                                            const QString &fallbackUpdatedAt)
{
    auto text = [&session](const char *key) { return nativeString(session.value(QLatin1String(key))); };
    auto flag = [&session](const char *key) { return nativeBool(session.value(QLatin1String(key))); };

    const QJsonValue rawInsights = session.value(QLatin1String("insights"));
    // Insights of another type become an empty object, so the reads below give empty lists and
    // texts without a separate case.
    const QJsonObject insights = rawInsights.isObject() ? rawInsights.toObject() : QJsonObject();
    const QJsonValue rawStudy = session.value(QLatin1String("studyMaterial"));
    const bool hasStudy = rawStudy.isObject();
    const QJsonObject study = rawStudy.toObject();

    NativeSessionRecord r;
    // 1. Lecture or meeting.
    const bool lecture = text("capturePurpose") == QLatin1String("lecture")
                         || text("type").toLower() == QLatin1String("lecture");
    r.capturePurpose = lecture ? NativeCapturePurpose::Lecture : NativeCapturePurpose::Meeting;
    // 2. Insight lists.
    r.summary = nativeStringArray(insights.value(QLatin1String("summary")));
    r.actions = nativeActionArray(insights.value(QLatin1String("actions")));
    r.decisions = nativeStringArray(insights.value(QLatin1String("decisions")));
    r.unresolvedQuestions = nativeStringArray(insights.value(QLatin1String("unresolvedQuestions")));
    r.topics = nativeStringArray(insights.value(QLatin1String("topics")));
    // The backend's rows are filtered here, so a deadline that names no time does not reach the
    // record.
    r.deadlines = nativeDeadlineRows(nativeStringArray(insights.value(QLatin1String("deadlines"))));
    // 3, 4. Transcript and preview.
    const QString transcript = text("transcript");
    r.transcript = transcript;
    // The preview comes from the first text found: a lecture's recap, the session's own preview,
    // the first summary line, then the transcript. Whichever is used, at most 240 characters are
    // kept.
    QString preview = lecture && hasStudy ? nativeString(study.value(QLatin1String("recap"))) : QString();
    if (preview.isEmpty())
        preview = text("preview");
    if (preview.isEmpty() && !r.summary.isEmpty())
        preview = r.summary.first();
    r.preview = preview.isEmpty() ? transcriptPreview(transcript, 240) : nativeGraphemePrefix(preview, 240);
    // 5, 6. Times.
    r.createdAt = nativeFirstNonEmpty(text("createdAt"), fallbackCreatedAt);
    // Settled before updatedAt and occurredAt, which both fall back to it. With no time from
    // either source, the session counts as created now.
    if (r.createdAt.isEmpty())
        r.createdAt = nativeNowText();
    r.updatedAt = nativeFirstNonEmpty(text("updatedAt"), fallbackUpdatedAt);
    if (r.updatedAt.isEmpty())
        r.updatedAt = r.createdAt;
    // 7. Title: the first candidate that is not a generic default.
    for (const QString &candidate :
         {text("title"), nativeString(insights.value(QLatin1String("title"))), fallbackTitle.trimmed()}) {
        if (!nativeGenericSessionTitle(candidate)) {
            r.title = candidate;
            break;
        }
    }
    if (r.title.isEmpty())
        r.title = lecture ? QStringLiteral("Untitled lecture") : QStringLiteral("Untitled meeting");
    // 8. Id.
    r.id = nativeFirstNonEmpty(text("id"), fallbackId);
    // A random id differs at each read, so a session without an id keeps its identity between
    // reads only when the caller gives fallbackId.
    if (r.id.isEmpty())
        r.id = nativeUuidText();
    // 9, 10.
    r.occurredAt = happenedAt(text("occurredAt"), r.createdAt);
    r.durationMs = nativeInt(session.value(QLatin1String("durationMs")));
    r.transcriptSegments = nativeTranscriptSegments(session.value(QLatin1String("transcriptSegments")));
    // 11.
    r.startHere = nativeString(insights.value(QLatin1String("startHere")));
    // Falls back to the first summary line, so r.summary has to be filled by now.
    if (r.startHere.isEmpty() && !r.summary.isEmpty())
        r.startHere = r.summary.first();
    r.followUp = nativeString(insights.value(QLatin1String("followUp")));
    // 12. Plain members.
    r.audioName = text("audioName");
    r.audioCloudPath = text("audioCloudPath");
    r.source = text("source");
    r.insightError = text("insightError");
    r.shareStatus = text("shareStatus");
    r.sharedByEmail = text("sharedByEmail");
    r.audioStored = flag("audioStored");
    r.pendingLiveInsights = flag("pendingLiveInsights");
    r.sharedSession = flag("sharedSession");
    r.sharedWithMe = flag("sharedWithMe");
    r.ownerUserId = nativeFirstNonEmpty(text("ownerUserId"), text("userId"));
    r.chat = nativeChatMessages(session.value(QLatin1String("chat")));
    // 13, 14.
    if (hasStudy)
        r.studyMaterialData = QJsonDocument(study).toJson(QJsonDocument::Compact);
    r.studyMaterialError = text("studyMaterialError");
    r.studyMaterialErrorCode = text("studyMaterialErrorCode");
    // 15, 16.
    r.projectId = nativeFirstNonEmpty(text("projectId"), text("project_id"));
    const QJsonValue rawNames = session.value(QLatin1String("speakerNames"));
    // Names that are not text are skipped here, whereas fromStored() fails on them. An empty
    // object still sets speakerNames, which keeps "no names" apart from "not sent".
    if (rawNames.isObject()) {
        QMap<QString, QString> names;
        const QJsonObject o = rawNames.toObject();
        for (auto it = o.constBegin(); it != o.constEnd(); ++it)
            if (it.value().isString())
                names.insert(it.key(), it.value().toString());
        r.speakerNames = names;
    }
    // 17 - 19.
    r.summaryChanges = nativeSummaryChanges(insights.value(QLatin1String("summaryChanges")), r.summary.size());
    // The audio counts as retired when the retirement was recorded for the source the session has
    // now; a mark left for another source id gives false.
    r.audioRetired = !text("audioRetiredAt").isEmpty() && text("audioRetiredSourceId") == text("audioSourceId");
    r.summaryChangesPending = flag("summaryChangesPending");
    r.sharedAt = text("sharedAt");
    // 20, 23. Capture state, read only while there is no transcript.
    const bool noTranscript = r.transcript.isEmpty(); // already trimmed
    const QString captureError = text("captureError");
    // Either sign of a capture is enough, running or failed, as long as no transcript has come.
    // The member is then set even if both ids are empty, and status() looks only at whether it is
    // set.
    if ((flag("captureProcessing") || !captureError.isEmpty()) && noTranscript)
        r.serverCaptureId = nativeFirstNonEmpty(text("captureJobId"), text("progressiveCaptureId"));
    if (noTranscript && !captureError.isEmpty())
        r.captureFailure = captureError;
    // 21, 22.
    r.overviewSections = NativeOverviewSections::fromBackend(insights.value(QLatin1String("overviewSections")));
    const QString notesJob = text("notesJobId");
    if (!notesJob.isEmpty())
        r.notesJobId = notesJob;
    return r;
}

size_t qHash(const NativeSessionRecord &r, size_t seed)
{
    // Equal records agree on these; a subset keeps the hash cheap.
    return qHashMulti(seed, r.id, r.title, r.createdAt, r.updatedAt, r.durationMs, r.transcript, r.chat.size(),
                      r.pendingCaptureId.value_or(QString()), r.captureFailure.value_or(QString()));
}

// Derived values of the session record: status, order, lengths and labels.
namespace {
const QString lectureEvidenceCode = QStringLiteral("LECTURE_EVIDENCE");
// Compared word for word with stored errors in lectureVerdictIsStale(), so any edit to this text
// stops it from matching them.
const QString oldLectureVerdict = QStringLiteral(
    "No lecture notes were found. The transcript does not contain teaching content that could be turned into notes.");
// 1,800,000 ms, which is half an hour.
constexpr qint64 recentChangeWindowMs = 1800 * 1000;

// The first of the texts that reads as a time, else the distant past.
qint64 firstDateMs(std::initializer_list<const QString *> texts)
{
    // The order of the arguments is the order of preference: the first readable time wins, not the
    // earliest or latest.
    for (const QString *t : texts)
        if (const auto ms = NativeSessionRecord::dateMs(*t))
            return *ms;
    return nativeDistantPastMs;
}

QDateTime fromMs(qint64 ms)
{
    // The distant past is a marker for "no time" and is given a fixed date, the first day of year
    // 1, which sorts before real sessions.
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
    // Either form is enough: segments without joined text count, and so does text without
    // segments.
    return !transcriptSegments.isEmpty() || !transcript.isBlank();
}

bool NativeSessionRecord::changedRecently(const QDateTime &now) const
{
    // createdAt is used when updatedAt cannot be read; if neither can, the session does not count
    // as recent.
    auto when = dateMs(updatedAt);
    if (!when)
        when = dateMs(createdAt);
    if (!when)
        return false;
    // A change exactly 30 minutes ago is no longer recent. A time ahead of `now` gives a negative
    // difference and counts as recent.
    return now.toMSecsSinceEpoch() - *when < recentChangeWindowMs;
}

bool NativeSessionRecord::changedRecently() const
{
    return changedRecently(Clock::shared().now());
}

// The stored duration when it is positive, else the latest end found in the transcript, else
// nothing.
std::optional<qint64> NativeSessionRecord::displayDurationMs() const
{
    if (durationMs > 0)
        return durationMs;
    double end = 0;
    for (const NativeTranscriptSegment &s : transcriptSegments) {
        // The latest end is sought over all segments, so their order does not matter. The last
        // word is looked at too, as it may end after its segment.
        end = std::max(end, s.end);
        if (!s.words.isEmpty())
            end = std::max(end, s.words.last().end);
    }
    // Ends are in seconds, so 12.3456 gives 12,346 ms. The upper bound sits just under the largest
    // qint64, since rounding a larger number would not give a usable result.
    if (end > 0 && std::isfinite(end) && end * 1000 < 9.2e18)
        return std::llround(end * 1000);
    return std::nullopt;
}

QString NativeSessionRecord::formatDuration(qint64 ms)
{
    // Anything under a second, negative values included, shows as zero.
    if (ms < 1000)
        return QStringLiteral("00:00");
    const qint64 s = ms / 1000;
    // From one hour on, seconds are dropped: 3,725,000 ms gives "1h 2m". Below that minutes and
    // seconds are padded, so 754,000 ms gives "12:34" and 3,599,999 ms "59:59".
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
    // Days are compared as calendar days in the given zone, not as spans of 24 hours. 23:30 UTC
    // already belongs to the next day at +01:00, and something from 23:50 is "Yesterday" twenty
    // minutes later.
    const QDate day = when->toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return LocalizedDateFormat::format(*when, QStringLiteral("jmm"), locale, zone);
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    // Days before yesterday and days still ahead both end here, as month and day without a year.
    return LocalizedDateFormat::format(*when, QStringLiteral("MMMd"), locale, zone);
}

QString NativeSessionRecord::formatTime(const QString &time)
{
    return formatTime(time, Clock::shared().now());
}

qint64 NativeSessionRecord::listDateMs() const
{
    // Creation comes first here, so editing a session with a readable createdAt does not move its
    // list date; sortDateMs() prefers the last change instead.
    const qint64 base = firstDateMs({&createdAt, &occurredAt, &updatedAt});
    qint64 shared = nativeDistantPastMs;
    // For a session shared with the user the later of sharing and creation counts, so an old
    // recording shared today gets today's date. An unreadable share time becomes the distant past
    // and loses to the base.
    if (sharedWithMe && sharedAt)
        shared = dateMs(*sharedAt).value_or(nativeDistantPastMs);
    return std::max(shared, base);
}

QDateTime NativeSessionRecord::listDate() const
{
    return fromMs(listDateMs());
}

qint64 NativeSessionRecord::sortDateMs() const
{
    return firstDateMs({&updatedAt, &occurredAt, &createdAt});
}

QDateTime NativeSessionRecord::sortDate() const
{
    return fromMs(sortDateMs());
}

bool NativeSessionRecord::lectureVerdictIsStale() const
{
    // Both the code and the old wording must match. The same code with another message is a
    // verdict that still stands.
    return studyMaterialErrorCode == lectureEvidenceCode
           && studyMaterialError.value_or(QString()).trimmed() == oldLectureVerdict;
}

bool NativeSessionRecord::lectureNotesUnavailable() const
{
    // True for a lecture whose transcript was judged to hold nothing to turn into notes: an error
    // with that code, no material, and not the stale wording.
    return isLecture() && !studyMaterialData && studyMaterialError && !studyMaterialError->isEmpty()
           && studyMaterialErrorCode == lectureEvidenceCode && !lectureVerdictIsStale();
}

QString NativeSessionRecord::lectureTranscriptFingerprint(const QString &text)
{
    // Trimmed first, so white space at either end does not change the fingerprint. The result is
    // lower-case hex, and the comparison in lectureMaterialIsCurrent() is exact.
    return sha256Hex(text.trimmed().toUtf8());
}

// Tells whether the study material was made from the transcript the record holds now. Missing or
// unreadable material is not current.
bool NativeSessionRecord::lectureMaterialIsCurrent() const
{
    if (!studyMaterialData)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(*studyMaterialData);
    if (!doc.isObject())
        return false;
    const QJsonObject material = doc.object();
    const QJsonValue source = material.value(QLatin1String("sourceFingerprint"));
    // When present, this fingerprint decides alone: it depends on the transcript only, so a new
    // title or time leaves the material current, and a mismatch does not go on to the other check.
    if (source.isString() && !source.toString().isEmpty())
        return source.toString() == lectureTranscriptFingerprint(transcript);
    // The other fingerprint covers the time and title as well. The order of the parts, the leading
    // number and the compact JSON form all enter the hash, so changing any of them makes existing
    // material look outdated.
    const QJsonArray parts{3, transcript.toString(), occurredAt.isEmpty() ? createdAt : occurredAt, title};
    const QString expected = sha256Hex(QJsonDocument(parts).toJson(QJsonDocument::Compact));
    const QJsonValue fingerprint = material.value(QLatin1String("fingerprint"));
    return fingerprint.isString() && fingerprint.toString() == expected;
}

// Picks the row's status by the first rule that applies, so the order of the tests is part of the
// result. Capture state comes first, then meetings and lectures go separate ways.
SessionRowStatus NativeSessionRecord::status(const QDateTime &now) const
{
    using S = SessionRowStatus;
    // Tested before the ids because fromBackendSession() can set both a failure and
    // serverCaptureId, and the failure has to show.
    if (captureFailure)
        return S::NeedsRetry;
    if (pendingCaptureId || serverCaptureId)
        return S::Processing;
    const bool recent = changedRecently(now);
    // The pending flag counts for half an hour after the last change; after that the row is judged
    // by what the record holds.
    const bool live = pendingLiveInsights && recent;
    if (!isLecture()) {
        if (live)
            return S::Processing;
        // Results already present win over an insightError, which is tested further down: a
        // meeting with a summary and an error still shows its summary as ready.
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
        // A transcript with no results and no error is taken to be in work for half an hour after
        // the last change, then offered for retry.
        return recent ? S::Processing : S::NeedsRetry;
    }
    // An error is shown even when material exists. The stale verdict is passed over, so such a
    // lecture is judged by its material and transcript below.
    if (studyMaterialError && !studyMaterialError->isEmpty() && !lectureVerdictIsStale())
        return S::NeedsRetry;
    if (!studyMaterialData && !hasTranscript())
        return live ? S::Processing : S::Draft;
    if (!studyMaterialData)
        return live || recent ? S::Processing : S::NeedsRetry;
    // Material made from another transcript asks for a retry instead of showing as ready.
    return lectureMaterialIsCurrent() ? S::SummaryReady : S::NeedsRetry;
}

SessionRowStatus NativeSessionRecord::status() const
{
    return status(Clock::shared().now());
}

NativeSessionRecord NativeSessionRecord::renamed(const QString &newTitle) const
{
    NativeSessionRecord copy = *this;
    copy.title = newTitle;
    // The new change time moves the session in sortDate() order and makes changedRecently() true
    // for the next half hour.
    copy.updatedAt = nativeNowText();
    return copy;
}

NativeSessionRecord NativeSessionRecord::withChat(const QList<NativeChatMessageRecord> &messages) const
{
    NativeSessionRecord copy = *this;
    // Replaces the whole conversation; messages to be kept must be in the list passed in.
    copy.chat = messages;
    copy.updatedAt = nativeNowText();
    return copy;
}

SessionRowData NativeSessionRecord::rowData(const QDateTime &now) const
{
    SessionRowData row;
    row.id = id;
    row.title = !title.isEmpty() ? title : isLecture() ? QStringLiteral("Untitled lecture") : QStringLiteral("Untitled meeting");
    const auto length = displayDurationMs();
    // An unknown length leaves the text empty, which differs from the "00:00" of a very short
    // recording.
    row.duration = length ? formatDuration(*length) : QString();
    row.time = formatTime(occurredAt.isEmpty() ? createdAt : occurredAt, now);
    row.status = status(now);
    row.isShared = sharedSession || sharedWithMe || !shareStatus.isEmpty();
    // The row carries a full copy of the record, so later changes to this one do not reach it.
    row.nativeSession = *this;
    return row;
}

SessionRowData NativeSessionRecord::rowData() const
{
    return rowData(Clock::shared().now());
}

// Stored form, share payload and placeholder of the session record.
namespace {
template<typename T>
QJsonArray storedArray(const QList<T> &list)
{
    QJsonArray out;
    for (const T &item : list)
        out.append(item.toStored());
    return out;
}

// An unset value leaves its key out, while a set but empty text is written as "", so the two stay
// apart in the stored form.
void putOptional(QJsonObject &o, const char *key, const std::optional<QString> &value)
{
    if (value)
        o.insert(QLatin1String(key), *value);
}

void putOptional(QJsonObject &o, const char *key, const std::optional<bool> &value)
{
    if (value)
        o.insert(QLatin1String(key), *value);
}
} // namespace

// Writes the form that fromStored() reads back. Plain members are written even when empty and
// optional ones only when set; a new member needs a line in both methods, or it is lost on saving.
QJsonObject NativeSessionRecord::toStored() const
{
    QJsonObject o{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("occurredAt"), occurredAt},
        {QStringLiteral("updatedAt"), updatedAt},
        {QStringLiteral("durationMs"), durationMs},
        {QStringLiteral("transcript"), transcript.toString()},
        {QStringLiteral("transcriptSegments"), storedArray(transcriptSegments)},
        {QStringLiteral("summary"), nativeStringsToJson(summary)},
        {QStringLiteral("actions"), storedArray(actions)},
        {QStringLiteral("deadlines"), nativeStringsToJson(deadlines)},
        {QStringLiteral("decisions"), nativeStringsToJson(decisions)},
        {QStringLiteral("unresolvedQuestions"), nativeStringsToJson(unresolvedQuestions)},
        {QStringLiteral("topics"), nativeStringsToJson(topics)},
        {QStringLiteral("preview"), preview},
        {QStringLiteral("startHere"), startHere},
        {QStringLiteral("followUp"), followUp},
        {QStringLiteral("audioName"), audioName},
        {QStringLiteral("audioCloudPath"), audioCloudPath},
        {QStringLiteral("audioStored"), audioStored},
        {QStringLiteral("source"), source},
        {QStringLiteral("pendingLiveInsights"), pendingLiveInsights},
        {QStringLiteral("insightError"), insightError},
        {QStringLiteral("ownerUserId"), ownerUserId},
        {QStringLiteral("sharedSession"), sharedSession},
        {QStringLiteral("sharedWithMe"), sharedWithMe},
        {QStringLiteral("shareStatus"), shareStatus},
        {QStringLiteral("sharedByEmail"), sharedByEmail},
        {QStringLiteral("chat"), storedArray(chat)},
    };
    if (capturePurpose)
        o.insert(QStringLiteral("capturePurpose"), nativeCapturePurposeText(*capturePurpose));
    // The material is kept as bytes, which JSON cannot hold directly. Base64 brings back the same
    // bytes.
    if (studyMaterialData)
        o.insert(QStringLiteral("studyMaterialData"), QString::fromLatin1(studyMaterialData->toBase64()));
    putOptional(o, "studyMaterialError", studyMaterialError);
    putOptional(o, "studyMaterialErrorCode", studyMaterialErrorCode);
    putOptional(o, "pendingCaptureId", pendingCaptureId);
    putOptional(o, "captureFailure", captureFailure);
    putOptional(o, "projectId", projectId);
    if (speakerNames) {
        QJsonObject names;
        for (auto it = speakerNames->constBegin(); it != speakerNames->constEnd(); ++it)
            names.insert(it.key(), it.value());
        o.insert(QStringLiteral("speakerNames"), names);
    }
    if (summaryChanges)
        o.insert(QStringLiteral("summaryChanges"), storedArray(*summaryChanges));
    if (overviewSections)
        o.insert(QStringLiteral("overviewSections"), overviewSections->toStored());
    putOptional(o, "audioRetired", audioRetired);
    putOptional(o, "summaryChangesPending", summaryChangesPending);
    putOptional(o, "sharedAt", sharedAt);
    putOptional(o, "notesJobId", notesJobId);
    putOptional(o, "serverCaptureId", serverCaptureId);
    return o;
}

// Reads everything first and asks the reader once at the end whether anything failed. Members
// already filled are then thrown away, and in decodeList() one such record fails the whole list.
std::optional<NativeSessionRecord> NativeSessionRecord::fromStored(const QJsonObject &object, QString *error)
{
    NativeStoredReader r(object);
    NativeSessionRecord s;
    auto str = [&r](const char *key) { return r.string(QLatin1String(key)); };
    auto strs = [&r](const char *key) { return r.strings(QLatin1String(key)); };
    auto flag = [&r](const char *key) { return r.boolean(QLatin1String(key)); };
    auto optStr = [&r](const char *key) { return r.optionalString(QLatin1String(key)); };

    s.id = str("id");
    s.title = str("title");
    s.createdAt = str("createdAt");
    s.occurredAt = str("occurredAt");
    s.updatedAt = str("updatedAt");
    s.durationMs = r.integer(QLatin1String("durationMs"));
    s.transcript = str("transcript");
    s.transcriptSegments = r.records<NativeTranscriptSegment>(r.array(QLatin1String("transcriptSegments")),
                                                              QLatin1String("transcriptSegments"),
                                                              &NativeTranscriptSegment::fromStored);
    s.summary = strs("summary");
    s.actions = r.records<NativeInsightAction>(r.array(QLatin1String("actions")), QLatin1String("actions"),
                                               &NativeInsightAction::fromStored);
    s.deadlines = strs("deadlines");
    s.decisions = strs("decisions");
    s.unresolvedQuestions = strs("unresolvedQuestions");
    s.topics = strs("topics");
    s.preview = str("preview");
    s.startHere = str("startHere");
    s.followUp = str("followUp");
    s.audioName = str("audioName");
    s.audioCloudPath = str("audioCloudPath");
    s.audioStored = flag("audioStored");
    s.source = str("source");
    s.pendingLiveInsights = flag("pendingLiveInsights");
    s.insightError = str("insightError");
    s.ownerUserId = str("ownerUserId");
    s.sharedSession = flag("sharedSession");
    s.sharedWithMe = flag("sharedWithMe");
    s.shareStatus = str("shareStatus");
    s.sharedByEmail = str("sharedByEmail");
    s.chat = r.records<NativeChatMessageRecord>(r.array(QLatin1String("chat")), QLatin1String("chat"),
                                                &NativeChatMessageRecord::fromStored);

    // A missing purpose is allowed and stays unset, but a text that names no known purpose fails
    // the record.
    if (const auto purpose = optStr("capturePurpose")) {
        s.capturePurpose = nativeCapturePurposeFromText(*purpose);
        if (!s.capturePurpose)
            r.fail(QStringLiteral("capturePurpose: not a purpose"));
    }
    if (const auto data = optStr("studyMaterialData")) {
        // Strict decoding: by default Qt skips characters that are not Base64 and would return
        // damaged material as if it were whole.
        auto decoded = QByteArray::fromBase64Encoding(data->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            r.fail(QStringLiteral("studyMaterialData: not Base64"));
        else
            s.studyMaterialData = *decoded;
    }
    s.studyMaterialError = optStr("studyMaterialError");
    s.studyMaterialErrorCode = optStr("studyMaterialErrorCode");
    s.pendingCaptureId = optStr("pendingCaptureId");
    s.captureFailure = optStr("captureFailure");
    s.projectId = optStr("projectId");
    if (const auto names = r.optionalObject(QLatin1String("speakerNames"))) {
        QMap<QString, QString> map;
        for (auto it = names->constBegin(); it != names->constEnd(); ++it) {
            if (!it.value().isString()) {
                r.fail(QStringLiteral("speakerNames.%1: type mismatch, expected a string").arg(it.key()));
                // One bad name already fails the record, so the rest need not be read.
                break;
            }
            map.insert(it.key(), it.value().toString());
        }
        s.speakerNames = map;
    }
    if (const auto changes = r.optionalArray(QLatin1String("summaryChanges")))
        s.summaryChanges = r.records<NativeSummaryChange>(*changes, QLatin1String("summaryChanges"),
                                                          &NativeSummaryChange::fromStored);
    if (const auto sections = r.optionalObject(QLatin1String("overviewSections"))) {
        // The inner reader reports into its own text, which is then passed on together with the
        // key, so the final message can say where the fault lies.
        QString nested;
        s.overviewSections = NativeOverviewSections::fromStored(*sections, &nested);
        if (!s.overviewSections)
            r.failNested(QStringLiteral("overviewSections"), nested);
    }
    s.audioRetired = r.optionalBoolean(QLatin1String("audioRetired"));
    s.summaryChangesPending = r.optionalBoolean(QLatin1String("summaryChangesPending"));
    s.sharedAt = optStr("sharedAt");
    s.notesJobId = optStr("notesJobId");
    s.serverCaptureId = optStr("serverCaptureId");

    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return s;
}

QByteArray NativeSessionRecord::encodeList(const QList<NativeSessionRecord> &records)
{
    return NativeSessionListCodec::encode(records);
}

std::optional<QList<NativeSessionRecord>> NativeSessionRecord::decodeList(const QByteArray &bytes, QString *error)
{
    return NativeSessionListCodec::decode(bytes, error);
}

// The session in the shape fromBackendSession() reads: results nested under "insights" and study
// material as an object, not Base64. Capture ids, capture failure and the notes job are left out.
QJsonObject NativeSessionRecord::sharePayload() const
{
    QJsonArray changes;
    for (const NativeSummaryChange &c : summaryChanges.value_or(QList<NativeSummaryChange>()))
        changes.append(QJsonObject{{QStringLiteral("index"), c.index}, {QStringLiteral("kind"), c.kind}});
    QJsonArray actionList;
    for (const NativeInsightAction &a : actions)
        actionList.append(a.dictionary());
    QJsonObject insights{
        {QStringLiteral("summary"), nativeStringsToJson(summary)},
        {QStringLiteral("summaryChanges"), changes},
        {QStringLiteral("actions"), actionList},
        {QStringLiteral("deadlines"), nativeStringsToJson(deadlines)},
        {QStringLiteral("decisions"), nativeStringsToJson(decisions)},
        {QStringLiteral("unresolvedQuestions"), nativeStringsToJson(unresolvedQuestions)},
        {QStringLiteral("topics"), nativeStringsToJson(topics)},
        {QStringLiteral("startHere"), startHere},
        {QStringLiteral("followUp"), followUp},
    };
    if (overviewSections)
        insights.insert(QStringLiteral("overviewSections"), overviewSections->dictionary());

    // Stays an empty object when there is no material or its bytes do not parse, so the key is
    // present either way.
    QJsonObject study;
    if (studyMaterialData) {
        const QJsonDocument doc = QJsonDocument::fromJson(*studyMaterialData);
        if (doc.isObject())
            study = doc.object();
    }
    QJsonArray segments;
    for (const NativeTranscriptSegment &s : transcriptSegments)
        segments.append(s.dictionary());
    QJsonArray chatList;
    for (const NativeChatMessageRecord &m : chat)
        chatList.append(m.dictionary());
    const bool lecture = isLecture();
    // Unset errors are sent as empty texts. The duration is the displayed one, so a recording with
    // no stored length sends the length found in its transcript.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("capturePurpose"), lecture ? QStringLiteral("lecture") : QStringLiteral("meeting")},
        {QStringLiteral("type"), lecture ? QStringLiteral("Lecture") : QStringLiteral("Meeting")},
        {QStringLiteral("studyMaterial"), study},
        {QStringLiteral("studyMaterialError"), studyMaterialError.value_or(QString())},
        {QStringLiteral("studyMaterialErrorCode"), studyMaterialErrorCode.value_or(QString())},
        {QStringLiteral("createdAt"), createdAt},
        {QStringLiteral("occurredAt"), occurredAt},
        {QStringLiteral("updatedAt"), updatedAt},
        {QStringLiteral("durationMs"), displayDurationMs().value_or(durationMs)},
        {QStringLiteral("transcript"), transcript.toString()},
        {QStringLiteral("transcriptSegments"), segments},
        {QStringLiteral("insights"), insights},
        {QStringLiteral("preview"), preview},
        {QStringLiteral("audioName"), audioName},
        {QStringLiteral("audioCloudPath"), audioCloudPath},
        {QStringLiteral("audioStored"), audioStored},
        {QStringLiteral("source"), source},
        {QStringLiteral("ownerUserId"), ownerUserId},
        {QStringLiteral("chat"), chatList},
    };
}

// Makes the record that stands in the list while a capture job has no session yet. It has no
// transcript or results, and pendingCaptureId alone keeps status() at Processing unless a
// captureFailure is set.
NativeSessionRecord NativeSessionRecord::placeholder(const NativePlaceholderSource &job, const QString &ownerUserId)
{
    NativeSessionRecord r;
    // Derived from the capture id, so building the placeholder again for the same job gives the
    // same session id.
    r.id = QStringLiteral("native-session-") + job.captureId;
    r.title = !job.title.isEmpty() ? job.title
              : job.purpose == NativeCapturePurpose::Lecture ? QStringLiteral("New lecture")
                                                              : QStringLiteral("New meeting");
    r.createdAt = nativeTimestamp(job.createdAt);
    // One text serves all three times, so the placeholder has the same date whichever of them a
    // list prefers.
    r.occurredAt = r.createdAt;
    r.updatedAt = r.createdAt;
    r.durationMs = job.durationMs;
    r.audioName = job.fileName;
    r.source = QStringLiteral("native-macos");
    r.pendingLiveInsights = true;
    // The owner passed in wins; the job's own is used when that is empty, and with neither the
    // member stays empty.
    r.ownerUserId = !ownerUserId.isEmpty() ? ownerUserId : job.ownerUserId.value_or(QString());
    r.capturePurpose = job.purpose;
    r.pendingCaptureId = job.captureId;
    return r;
}
