#include "backend/models/NativeSessionRecord.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeStoredForm.h"

#include <QHash>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSet>
#include <atomic>

// ---- Date reader ------------------------------------------------------------------------

namespace {
struct DateCache
{
    QReadWriteLock lock;
    QHash<QString, qint64> parsed;
    std::atomic<quint64> parses{0};
};

DateCache &dateCache()
{
    static DateCache cache;
    return cache;
}

// Stands in for eviction under memory pressure: a cache this large is emptied and refilled.
constexpr qsizetype dateCacheLimit = 1 << 18;
} // namespace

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
    cache.parses.fetch_add(1, std::memory_order_relaxed);
    const QDateTime parsed = nativeParseInternetDate(text);
    if (!parsed.isValid())
        return std::nullopt;
    const qint64 ms = parsed.toMSecsSinceEpoch();
    QWriteLocker write(&cache.lock);
    if (cache.parsed.size() >= dateCacheLimit)
        cache.parsed.clear();
    cache.parsed.insert(text, ms);
    return ms;
}

std::optional<QDateTime> NativeSessionRecord::date(const QString &text)
{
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
    if (occurred.isEmpty())
        return recordedAt;
    const auto o = dateMs(occurred);
    if (o) {
        const auto r = dateMs(recordedAt);
        if (r && *o - *r > 86'400'000)
            return recordedAt;
    }
    return occurred;
}

bool NativeSessionRecord::nativeHasExplicitDeadlineCue(const QString &raw)
{
    constexpr auto opts = QRegularExpression::UseUnicodePropertiesOption;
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
    const QString text = nativeCollapseWhitespace(raw).trimmed().toLower();
    if (text.isEmpty() || negative.match(text).hasMatch())
        return false;
    for (const QRegularExpression &cue : cues)
        if (cue.match(text).hasMatch())
            return true;
    return false;
}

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

NativeSessionRecord NativeSessionRecord::fromBackendSession(const QJsonObject &session, const QString &fallbackId,
                                                            const QString &fallbackTitle,
                                                            const QString &fallbackCreatedAt,
                                                            const QString &fallbackUpdatedAt)
{
    auto text = [&session](const char *key) { return nativeString(session.value(QLatin1String(key))); };
    auto flag = [&session](const char *key) { return nativeBool(session.value(QLatin1String(key))); };

    const QJsonValue rawInsights = session.value(QLatin1String("insights"));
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
    r.deadlines = nativeDeadlineRows(nativeStringArray(insights.value(QLatin1String("deadlines"))));
    // 3, 4. Transcript and preview.
    const QString transcript = text("transcript");
    r.transcript = transcript;
    QString preview = lecture && hasStudy ? nativeString(study.value(QLatin1String("recap"))) : QString();
    if (preview.isEmpty())
        preview = text("preview");
    if (preview.isEmpty() && !r.summary.isEmpty())
        preview = r.summary.first();
    r.preview = preview.isEmpty() ? transcriptPreview(transcript, 240) : nativeGraphemePrefix(preview, 240);
    // 5, 6. Times.
    r.createdAt = nativeFirstNonEmpty(text("createdAt"), fallbackCreatedAt);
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
    if (r.id.isEmpty())
        r.id = nativeUuidText();
    // 9, 10.
    r.occurredAt = happenedAt(text("occurredAt"), r.createdAt);
    r.durationMs = nativeInt(session.value(QLatin1String("durationMs")));
    r.transcriptSegments = nativeTranscriptSegments(session.value(QLatin1String("transcriptSegments")));
    // 11.
    r.startHere = nativeString(insights.value(QLatin1String("startHere")));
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
    r.audioRetired = !text("audioRetiredAt").isEmpty() && text("audioRetiredSourceId") == text("audioSourceId");
    r.summaryChangesPending = flag("summaryChangesPending");
    r.sharedAt = text("sharedAt");
    // 20, 23. Capture state, read only while there is no transcript.
    const bool noTranscript = r.transcript.isEmpty(); // already trimmed
    const QString captureError = text("captureError");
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
