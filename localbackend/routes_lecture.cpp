// Lecture study material: a notes job that works for about ten seconds of the backend's clock
// (with counts, a preview and a heartbeat) and then saves its material on the session, and the
// owner's check-off of a task in that material.

#include "LocalBackend.h"
#include "State.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Compared with whole elapsed seconds, so a job counts as finished from the tenth second on.
// Nothing runs in between: the status route works out the progress from the start time whenever it
// is asked.
constexpr qint64 jobSeconds = 10;
// The total reported to the client. A running job reports at most 3 parts completed, so a
// completed count of 4 comes only with the "done" status.
constexpr int jobParts = 4;

// Trimming first means that blank space around a transcript does not change its fingerprint, while
// a change inside the text does. The result is 64 lowercase hex digits.
QString fingerprintOf(const QString &transcript)
{
    return QString::fromLatin1(QCryptographicHash::hash(transcript.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Both conditions sit in one lookup, so another user's session looks the same as a missing one and
// the callers answer 404 for either.
std::optional<QJsonObject> ownedSession(LocalBackend &b, const QString &userId, const QString &sessionId)
{
    return b.state().table(QStringLiteral("tovrin_sessions"))
        .findOne({Condition::eq(QStringLiteral("id"), sessionId), Condition::eq(QStringLiteral("user_id"), userId)});
}

// Writes the given object as the session's data field, so callers must pass the full object they
// read with their changes applied, not just the changed keys. The filter is the id alone; both
// callers establish ownership before they get here.
void saveData(LocalBackend &b, const QString &sessionId, const QJsonObject &data)
{
    b.state().table(QStringLiteral("tovrin_sessions"))
        .update({Condition::eq(QStringLiteral("id"), sessionId)},
                QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("updated_at"), b.nowText()}});
}

// Notes made from the transcript's sentences: one section per segment, one task.
QJsonObject materialFor(const QJsonObject &session, const QString &fingerprint, const QString &generatedAt)
{
    QJsonArray sections;
    const QJsonArray segments = session.value(QStringLiteral("transcriptSegments")).toArray();
    for (const QJsonValue &segment : segments) {
        const QString text = segment[QStringLiteral("text")].toString().trimmed();
        // Blank segments are dropped, so a section's index can differ from the index of the
        // segment it came from.
        if (text.isEmpty())
            continue;
        // The title is the first five words: "Today we look at sample means again" becomes "Today
        // we look at sample". A segment with fewer words gives all of them.
        const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        sections.append(QJsonObject{{QStringLiteral("title"), words.mid(0, 5).join(QLatin1Char(' '))},
                                    {QStringLiteral("explanation"), text},
                                    {QStringLiteral("evidence"), text}});
    }
    // Keeps the list from ever being empty: without usable segments, the whole transcript becomes
    // one section. Its explanation is an empty string if the session has no transcript.
    if (sections.isEmpty())
        sections.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("Overview")},
                                    {QStringLiteral("explanation"), session.value(QStringLiteral("transcript")).toString()}});
    // The id is what "/api/lecture-action" looks for when the owner ticks the task.
    const QJsonArray actions{QJsonObject{{QStringLiteral("id"), QStringLiteral("review-notes")},
                                         {QStringLiteral("title"), QStringLiteral("Review these notes before the next lecture")},
                                         {QStringLiteral("kind"), QStringLiteral("reading")},
                                         {QStringLiteral("done"), false}}};
    return QJsonObject{{QStringLiteral("sourceFingerprint"), fingerprint},
                       {QStringLiteral("generatedAt"), generatedAt},
                       {QStringLiteral("sections"), sections},
                       {QStringLiteral("actions"), actions}};
}

} // namespace

static RouteRegistration reg("lecture", [](LocalBackend &b) {
    b.route("POST", QStringLiteral("/api/lecture-material"), b.signedIn([&b](Request &req) {
        // The id and the transcript both come from the request's session object. The status route
        // later builds the sections from the stored session instead.
        const QJsonObject session = req.json().value(QStringLiteral("session")).toObject();
        const QString sessionId = session.value(QStringLiteral("id")).toString();
        if (!ownedSession(b, req.userId, sessionId))
            return Reply::error(404, QStringLiteral("Session not found."));
        const QString transcript = session.value(QStringLiteral("transcript")).toString().trimmed();
        // Counts words separated by any white space: 19 words are refused and 20 are accepted. The
        // check comes before the insert, so a refused recording leaves no job row.
        if (transcript.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size() < 20)
            return Reply::error(422, QStringLiteral("No teaching content was found in this recording."));
        const QString fingerprint = fingerprintOf(transcript);
        // The row keeps no progress, only the start time from which the status route derives it.
        // The job id in the reply is taken from the inserted row.
        const QJsonObject job = b.state().table(QStringLiteral("tovrin_lecture_jobs")).insert(QJsonObject{
            {QStringLiteral("user_id"), req.userId}, {QStringLiteral("session_id"), sessionId},
            {QStringLiteral("status"), QStringLiteral("running")}, {QStringLiteral("sourceFingerprint"), fingerprint},
            {QStringLiteral("startedAt"), b.nowText()}});
        return Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("running")},
                                       {QStringLiteral("jobId"), job.value(QStringLiteral("id"))},
                                       {QStringLiteral("sourceFingerprint"), fingerprint},
                                       {QStringLiteral("completed"), 0}, {QStringLiteral("total"), jobParts},
                                       {QStringLiteral("heartbeatAt"), b.nowText()}});
    }));

    b.route("POST", QStringLiteral("/api/lecture-material-status"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString sessionId = body.value(QStringLiteral("sessionId")).toString();
        // The user id is part of the filter, so somebody else's job id finds nothing and gets the
        // "none" answer.
        QList<Condition> where = {Condition::eq(QStringLiteral("user_id"), req.userId),
                                  Condition::eq(QStringLiteral("session_id"), sessionId)};
        // Without a jobId the filter covers all of the caller's jobs for this session, and the
        // query takes a single one by start time.
        if (body.contains(QStringLiteral("jobId")))
            where.append(Condition::eq(QStringLiteral("id"), body.value(QStringLiteral("jobId")).toString()));
        const QList<QJsonObject> jobs = b.state().table(QStringLiteral("tovrin_lecture_jobs"))
                                            .select({where, {Order{QStringLiteral("startedAt"), true}}, 1});
        if (jobs.isEmpty())
            return Reply::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("none")}});
        const QJsonObject job = jobs.first();
        // A job row does not prove that the session still exists or still belongs to the caller,
        // so this is asked again before its data is read or written.
        const auto row = ownedSession(b, req.userId, sessionId);
        if (!row)
            return Reply::error(404, QStringLiteral("Session not found."));
        QJsonObject data = row->value(QStringLiteral("data")).toObject();
        const QDateTime started = QDateTime::fromString(job.value(QStringLiteral("startedAt")).toString(), Qt::ISODate);
        // The start was written with the backend's nowText() and is compared with its now(), so
        // both ends come from the backend's clock and not directly from the system's.
        const qint64 elapsed = started.secsTo(b.now());
        const QString fingerprint = job.value(QStringLiteral("sourceFingerprint")).toString();
        // Built on each poll, because a running job takes its preview from the same sections. It
        // is saved on the session only once the time is up.
        const QJsonObject material = materialFor(data, fingerprint, b.nowText());
        QJsonObject reply{{QStringLiteral("jobId"), job.value(QStringLiteral("id"))},
                          {QStringLiteral("sourceFingerprint"), fingerprint}};
        if (elapsed < jobSeconds) {
            // Integer division gives the finished parts: after 6 seconds 6 * 4 / 10 is 2, after 9
            // seconds it is 3. The lower bound covers a clock that stands before the start time.
            const int completed = int(std::clamp<qint64>(elapsed * jobParts / jobSeconds, 0, jobParts - 1));
            const QJsonArray sections = material.value(QStringLiteral("sections")).toArray();
            QJsonArray written;
            // The second limit matters for short lectures: with one section and three completed
            // parts, the preview holds that one section.
            for (int i = 0; i < completed && i < sections.size(); ++i)
                written.append(sections.at(i));
            reply.insert(QStringLiteral("status"), QStringLiteral("running"));
            reply.insert(QStringLiteral("completed"), completed);
            // Runs one part ahead of the completed count, so 2 completed parts are reported with 3
            // drafted.
            reply.insert(QStringLiteral("drafted"), qMin(completed + 1, jobParts));
            reply.insert(QStringLiteral("total"), jobParts);
            reply.insert(QStringLiteral("heartbeatAt"), b.nowText());
            reply.insert(QStringLiteral("preview"), QJsonObject{{QStringLiteral("sections"), written}});
            return Reply::json(reply);
        }
        // Added to the data read from the row, so the session's other fields survive the save. The
        // old error fields go, so that finished material does not sit beside an earlier failure.
        data.insert(QStringLiteral("studyMaterial"), material);
        data.remove(QStringLiteral("studyMaterialError"));
        data.remove(QStringLiteral("studyMaterialErrorCode"));
        saveData(b, sessionId, data);
        reply.insert(QStringLiteral("status"), QStringLiteral("done"));
        reply.insert(QStringLiteral("completed"), jobParts);
        reply.insert(QStringLiteral("total"), jobParts);
        reply.insert(QStringLiteral("title"), data.value(QStringLiteral("title")));
        reply.insert(QStringLiteral("material"), material);
        return Reply::json(reply);
    }));

    // Only the owner ticks a task; the answer is the whole new material.
    b.route("POST", QStringLiteral("/api/lecture-action"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString sessionId = body.value(QStringLiteral("sessionId")).toString();
        const QString actionId = body.value(QStringLiteral("actionId")).toString();
        // Looks up by id alone, unlike ownedSession, so that a session of another owner can be
        // answered with 403 and a missing one with 404.
        const auto any = b.state().table(QStringLiteral("tovrin_sessions"))
                             .findOne({Condition::eq(QStringLiteral("id"), sessionId)});
        if (!any)
            return Reply::error(404, QStringLiteral("Session not found."));
        if (any->value(QStringLiteral("user_id")).toString() != req.userId)
            return Reply::error(403, QStringLiteral("Only the lecture owner can change its tasks."));
        // toBool() gives false for anything that is not a boolean, so without this check a request
        // lacking the field would untick the task.
        if (!body.value(QStringLiteral("done")).isBool())
            return Reply::error(400, QStringLiteral("Say whether the task is done."));
        QJsonObject data = any->value(QStringLiteral("data")).toObject();
        QJsonObject material = data.value(QStringLiteral("studyMaterial")).toObject();
        QJsonArray actions = material.value(QStringLiteral("actions")).toArray();
        bool found = false;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            QJsonObject action = actions.at(i).toObject();
            if (action.value(QStringLiteral("id")).toString().trimmed() != actionId)
                continue;
            action.insert(QStringLiteral("done"), body.value(QStringLiteral("done")).toBool());
            // at() and toObject() hand out copies, so the changed action has to be put back here,
            // then the array into the material and the material into the data below, or the save
            // would write the old state.
            actions.replace(i, action);
            found = true;
            break;
        }
        // Also reached when the session has no study material yet: the missing objects read as
        // empty and the loop finds nothing to visit.
        if (!found)
            return Reply::error(404, QStringLiteral("That task is not in this lecture's study material."));
        material.insert(QStringLiteral("actions"), actions);
        data.insert(QStringLiteral("studyMaterial"), material);
        saveData(b, sessionId, data);
        return Reply::json(QJsonObject{{QStringLiteral("material"), material}});
    }));
});
