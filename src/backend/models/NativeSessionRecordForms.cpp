// Stored form, share payload and placeholder of the session record.
#include "backend/models/JsonArrayRuns.h"
#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/models/NativeStoredForm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

namespace {
// Works for any record type with a toStored method; an empty list gives an empty array, not a
// missing key.
template<typename T>
QJsonArray storedArray(const QList<T> &list)
{
    QJsonArray out;
    for (const T &item : list)
        out.append(item.toStored());
    return out;
}

// An unset value leaves its key out, while a set but empty text is written, so the two stay
// distinct when read back.
void putOptional(QJsonObject &o, const char *key, const std::optional<QString> &value)
{
    if (value)
        o.insert(QLatin1String(key), *value);
}

// A stored false is written as false; only an unset value drops the key.
void putOptional(QJsonObject &o, const char *key, const std::optional<bool> &value)
{
    if (value)
        o.insert(QLatin1String(key), *value);
}
} // namespace

// The keys in this first block are written even when empty, because fromStored demands them and
// rejects the record if one is missing. A field added later should be written and read as
// optional, or lists saved without it can no longer be loaded.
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
    // JSON has no type for raw bytes, so the material travels as Base64 text and fromStored
    // decodes it again.
    if (studyMaterialData)
        o.insert(QStringLiteral("studyMaterialData"), QString::fromLatin1(studyMaterialData->toBase64()));
    putOptional(o, "studyMaterialError", studyMaterialError);
    putOptional(o, "studyMaterialErrorCode", studyMaterialErrorCode);
    putOptional(o, "pendingCaptureId", pendingCaptureId);
    putOptional(o, "captureFailure", captureFailure);
    putOptional(o, "projectId", projectId);
    // A set but empty map is written as an empty object and comes back as an empty map, not as
    // unset.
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

// Fields are read in one sweep without a check after each. Once a read has failed, the reader's
// string, number, flag, array and object calls return empty values without looking at their keys,
// and the single check at the end decides whether the record is handed out.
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

    // A text that names no known purpose rejects the record instead of leaving the purpose unset,
    // which would hide the loss.
    if (const auto purpose = optStr("capturePurpose")) {
        s.capturePurpose = nativeCapturePurposeFromText(*purpose);
        if (!s.capturePurpose)
            r.fail(QStringLiteral("capturePurpose: not a purpose"));
    }
    if (const auto data = optStr("studyMaterialData")) {
        // With this option a character outside the Base64 alphabet is an error; the default
        // decoding would skip it and yield altered bytes.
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
    // A missing or null key leaves the names unset. Inside the object each value must be a string,
    // so even a null name fails the record.
    if (const auto names = r.optionalObject(QLatin1String("speakerNames"))) {
        QMap<QString, QString> map;
        for (auto it = names->constBegin(); it != names->constEnd(); ++it) {
            if (!it.value().isString()) {
                r.fail(QStringLiteral("speakerNames.%1: type mismatch, expected a string").arg(it.key()));
                break;
            }
            map.insert(it.key(), it.value().toString());
        }
        s.speakerNames = map;
    }
    if (const auto changes = r.optionalArray(QLatin1String("summaryChanges")))
        s.summaryChanges = r.records<NativeSummaryChange>(*changes, QLatin1String("summaryChanges"),
                                                          &NativeSummaryChange::fromStored);
    // The sections report their own error into `nested`, which is passed on together with the key
    // so the message tells where in the record it arose.
    if (const auto sections = r.optionalObject(QLatin1String("overviewSections"))) {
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

    // The partly filled record is dropped here. Callers that don't need the reason may pass a null
    // `error`.
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return s;
}

// The counterpart of decodeList: one compact array with the records in list order. An empty list
// gives "[]", which reads back as an empty list.
QByteArray NativeSessionRecord::encodeList(const QList<NativeSessionRecord> &records)
{
    QJsonArray array;
    for (const NativeSessionRecord &r : records)
        array.append(r.toStored());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

namespace {

// The whole text on the calling thread; `error` says what is wrong.
std::optional<QList<NativeSessionRecord>> decodeWhole(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // Valid JSON of another kind, such as an object at the top, has no parse error to report,
    // hence the separate message.
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not an array");
        return std::nullopt;
    }
    const QJsonArray array = doc.array();
    QList<NativeSessionRecord> out;
    out.reserve(array.size());
    // One bad record rejects the whole list, so a caller never gets a list with records silently
    // left out.
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString nested;
        std::optional<NativeSessionRecord> record;
        if (array.at(i).isObject())
            record = NativeSessionRecord::fromStored(array.at(i).toObject(), &nested);
        else
            nested = QStringLiteral("not an object");
        if (!record) {
            // The index counts from zero: a second record without a title is reported as "[1]:
            // title: key not found".
            if (error)
                *error = QStringLiteral("[%1]: %2").arg(i).arg(nested);
            return std::nullopt;
        }
        out.append(std::move(*record));
    }
    return out;
}

// Below this size a list is read on the calling thread alone.
constexpr qsizetype parallelFrom = 1024 * 1024;

// The runs of a list's text, each read as an array of its own, on the pool's threads and the
// calling one; nothing when a run is unreadable or empty.
std::optional<QList<NativeSessionRecord>> decodeRuns(const QByteArray &bytes,
                                                    const QList<std::pair<qsizetype, qsizetype>> &runs)
{
    // State common to the calling thread and the pool tasks. It is held by shared_ptr because a
    // queued task may first run after decodeRuns has returned; it then finds no run left but still
    // reads `next` and `runs`.
    struct Shared
    {
        QByteArray bytes;
        QList<std::pair<qsizetype, qsizetype>> runs;
        // One slot per run, sized before a task starts and not resized later, so threads write to
        // different slots without a lock.
        std::vector<std::optional<QList<NativeSessionRecord>>> results;
        // The number of the next free run. It may grow past the number of runs, since each thread
        // adds one more before it stops.
        std::atomic<qsizetype> next{0};
        // Gets one permit per finished run, whichever thread read it.
        QSemaphore done;
    };
    auto shared = std::make_shared<Shared>();
    shared->bytes = bytes;
    shared->runs = runs;
    shared->results.resize(size_t(runs.size()));
    // Each thread takes the next run no one has taken. The calling thread takes runs too, so
    // it waits only for runs already being read: a pool with no thread free cannot hold it up.
    const auto work = [shared] {
        // fetch_add returns the value before the addition, so no two threads get the same run.
        // With two runs the takers get 0 and 1, and whoever comes next gets 2 and leaves the loop.
        for (qsizetype k; (k = shared->next.fetch_add(1)) < shared->runs.size();) {
            // The run spans the bytes from `first` up to but not including `last`. It holds bare
            // elements, so brackets are put around it to make an array: a run from 1 to 40 has 39
            // bytes and becomes a text of 41.
            const auto [first, last] = shared->runs.at(k);
            QByteArray text;
            text.reserve(last - first + 2);
            text.append('[').append(QByteArrayView(shared->bytes).sliced(first, last - first)).append(']');
            // No error text is asked for, as an index in it would count from the start of the run
            // and not of the list.
            shared->results[size_t(k)] = decodeWhole(text, nullptr);
            // Released after the result is stored, so a permit means that the slot is ready to
            // read.
            shared->done.release();
        }
    };
    // Starts at 1 because the calling thread is a reader too: two runs queue a single task.
    for (qsizetype t = 1; t < runs.size(); ++t)
        QThreadPool::globalInstance()->start(work);
    work();
    // Waits for finished runs, not finished tasks. Once all permits are in, every slot is filled
    // and no thread writes to the results any more, so the code below may read and move them.
    shared->done.acquire(int(runs.size()));

    QList<NativeSessionRecord> out;
    qsizetype count = 0;
    // All results are checked before any record is moved, so a failure leaves nothing half built
    // and decodeList can fall back to the whole text.
    for (const auto &result : shared->results) {
        if (!result || result->isEmpty())
            return std::nullopt;
        count += result->size();
    }
    out.reserve(count);
    // Slots follow the order of the runs, not the order in which they finished, so the records
    // keep their order from the text.
    for (auto &result : shared->results) {
        for (NativeSessionRecord &record : *result)
            out.append(std::move(record));
    }
    return out;
}

} // namespace

std::optional<QList<NativeSessionRecord>> NativeSessionRecord::decodeList(const QByteArray &bytes, QString *error)
{
    // A long list is read in runs side by side. Whatever a run finds wrong, the whole text is
    // read again on this thread, which says where. Two runs halve the wait for the saved list
    // at start; each further thread's heap would keep some more of the parse's freed memory.
    const int parts = qMin(QThread::idealThreadCount(), 2);
    // Shorter texts, and machines that report a single thread, go straight to decodeWhole.
    if (bytes.size() >= parallelFrom && parts > 1) {
        const QList<std::pair<qsizetype, qsizetype>> runs = JsonArrayRuns::cut(bytes, parts);
        // With fewer than two runs there is nothing to share out, so the whole text is read below.
        if (runs.size() > 1) {
            if (std::optional<QList<NativeSessionRecord>> decoded = decodeRuns(bytes, runs))
                return decoded;
        }
    }
    // Writing `error` is left to this call, so it stays untouched when the runs were read
    // successfully.
    return decodeWhole(bytes, error);
}

// Not a form that fromStored can read: the insights sit in an object of their own, and the study
// material is plain JSON instead of Base64. State such as pendingLiveInsights, insightError,
// projectId and speakerNames is left out.
QJsonObject NativeSessionRecord::sharePayload() const
{
    QJsonArray changes;
    // Just the index and kind of each change are shared. An unset list gives an empty array, where
    // toStored would omit the key.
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

    // Stays an empty object when there is no material, or when it does not parse as a JSON object,
    // so the key is present either way.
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
    // Unset optional texts go out as empty strings. The length is the displayed one: with a stored
    // durationMs of 0 and a transcript ending at 12.4 seconds, 12400 is sent.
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

// Stands in for a capture whose session does not exist yet. The id is built from the capture id,
// so the same job yields the same record id each time.
NativeSessionRecord NativeSessionRecord::placeholder(const NativePlaceholderSource &job, const QString &ownerUserId)
{
    NativeSessionRecord r;
    r.id = QStringLiteral("native-session-") + job.captureId;
    r.title = !job.title.isEmpty() ? job.title
              : job.purpose == NativeCapturePurpose::Lecture ? QStringLiteral("New lecture")
                                                              : QStringLiteral("New meeting");
    r.createdAt = nativeTimestamp(job.createdAt);
    // All three times start equal, so the list and sort orders agree until something updates the
    // record.
    r.occurredAt = r.createdAt;
    r.updatedAt = r.createdAt;
    r.durationMs = job.durationMs;
    r.audioName = job.fileName;
    r.source = QStringLiteral("native-macos");
    // Keeps the status at Processing while the record is recent, even after pendingCaptureId has
    // been cleared, as long as no content or failure decides otherwise.
    r.pendingLiveInsights = true;
    // The owner passed in wins; the job's own is used when that is empty, and the field stays
    // empty when neither is known.
    r.ownerUserId = !ownerUserId.isEmpty() ? ownerUserId : job.ownerUserId.value_or(QString());
    r.capturePurpose = job.purpose;
    // With this set and no capture failure, status returns Processing however old the record is.
    r.pendingCaptureId = job.captureId;
    return r;
}
