// Meeting notes that take their time: a meeting whose notes are written about 20 seconds (of
// the backend's clock) after the meeting is first read, and one whose notes job failed and
// that a retry ("/api/jobs/<notesJobId>/retry") completes a few seconds later. A failed lecture
// notes job is started again by the same retry. The notes are stand-in text made from the
// meeting's own transcript.

#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

namespace {

// Takes two demo meetings through the stages of a notes job without any timer. A row in
// tovrin_demo_notes, with the same id as its session, holds the state: waiting or failed at first,
// then running, then done. The read hook advance moves a user's rows on when the sessions table is
// read, and retryNotesJob sets a failed row running; in both cases writeNotes finishes the work at
// a later read. The session's own data is kept in step, so its pending flag, error and job id
// agree with that state.
const QString demoTable = QStringLiteral("tovrin_demo_notes");
const QString sessionsTable = QStringLiteral("tovrin_sessions");
// Both waits are copied into the demo row when they start, so advance compares with the row's own
// seconds and need not know which of the two applies.
constexpr qint64 firstReadSeconds = 20;
constexpr qint64 retrySeconds = 5;

QJsonObject segment(double start, double end, const QString &text)
{
    return QJsonObject{{QStringLiteral("speaker"), QStringLiteral("Speaker 1")}, {QStringLiteral("start"), start},
                       {QStringLiteral("end"), end}, {QStringLiteral("text"), text},
                       {QStringLiteral("words"), QJsonArray{}}};
}

// Notes made from the transcript's sentences.
QJsonObject notesFor(const QJsonObject &session)
{
    // Blank segments are skipped and the other texts become the summary in spoken order. startHere
    // repeats the first of them, or falls back to the session's title when there are none.
    QJsonArray summary;
    for (const QJsonValue &s : session.value(QStringLiteral("transcriptSegments")).toArray()) {
        const QString text = s[QStringLiteral("text")].toString().trimmed();
        if (!text.isEmpty())
            summary.append(text);
    }
    const QString first = summary.isEmpty() ? session.value(QStringLiteral("title")).toString() : summary.first().toString();
    return QJsonObject{{QStringLiteral("startHere"), first},
                       {QStringLiteral("summary"), summary},
                       {QStringLiteral("actions"), QJsonArray{}},
                       {QStringLiteral("decisions"), QJsonArray{}},
                       {QStringLiteral("unresolvedQuestions"), QJsonArray{}},
                       {QStringLiteral("deadlines"), QJsonArray{}},
                       {QStringLiteral("topics"), QJsonArray{session.value(QStringLiteral("title"))}}};
}

// Callers read the row's data, edit that copy and hand the whole object back. This sets the
// updated_at column; the updatedAt inside data is the caller's job.
void saveSession(LocalBackend &b, const QString &id, const QJsonObject &data)
{
    b.state().table(sessionsTable).update({Condition::eq(QStringLiteral("id"), id)},
                                          QJsonObject{{QStringLiteral("data"), data},
                                                      {QStringLiteral("updated_at"), b.nowText()}});
}

// The notes are written: they go on the session and into the insights table.
void writeNotes(LocalBackend &b, const QJsonObject &demo)
{
    const QString id = demo.value(QStringLiteral("id")).toString();
    // If the session is gone, the demo row stays running, so each later read of the sessions comes
    // back here and stops again.
    const auto row = b.state().table(sessionsTable).find(id);
    if (!row)
        return;
    QJsonObject data = row->value(QStringLiteral("data")).toObject();
    const QJsonObject notes = notesFor(data);
    // From here the session drops what the earlier stages left on it: the pending flag, the error
    // text and the job id. The meeting that never failed has no error or job id, and removing a
    // missing key does nothing.
    data.insert(QStringLiteral("insights"), notes);
    data.insert(QStringLiteral("pendingLiveInsights"), false);
    data.insert(QStringLiteral("updatedAt"), b.nowText());
    data.remove(QStringLiteral("insightError"));
    data.remove(QStringLiteral("notesJobId"));
    saveSession(b, id, data);
    // The insights row gets a copy with sessionId added, so the notes on the session itself stay
    // without it. The upsert is keyed on session_id, which keeps one insights row for a session.
    QJsonObject insightData = notes;
    insightData.insert(QStringLiteral("sessionId"), id);
    b.state().table(QStringLiteral("tovrin_insights"))
        .upsert(QJsonObject{{QStringLiteral("session_id"), id},
                            {QStringLiteral("user_id"), row->value(QStringLiteral("user_id"))},
                            {QStringLiteral("updated_at"), b.nowText()},
                            {QStringLiteral("data"), insightData}},
                {QStringLiteral("session_id")});
    // Without this step the state would stay running, and every later read of the sessions would
    // write the notes again.
    b.state().table(demoTable).update({Condition::eq(QStringLiteral("id"), id)},
                                      QJsonObject{{QStringLiteral("state"), QStringLiteral("done")}});
}

// Moves this user's notes on with the backend's clock: the first read starts the wait; a
// wait that has run its time writes the notes.
void advance(LocalBackend &b, const QString &table, const QString &userId)
{
    if (table != sessionsTable)
        return;
    Query mine;
    mine.where = {Condition::eq(QStringLiteral("user_id"), userId)};
    const QList<QJsonObject> rows = b.state().table(demoTable).select(mine);
    for (const QJsonObject &demo : rows) {
        const QString state = demo.value(QStringLiteral("state")).toString();
        // The first read only starts the clock. The continue is needed because demo is still the
        // row as it was selected, without a started_at, so the notes appear at a later read at the
        // earliest.
        if (state == QLatin1String("waiting")) {
            b.state().table(demoTable).update(
                {Condition::eq(QStringLiteral("id"), demo.value(QStringLiteral("id")).toString())},
                QJsonObject{{QStringLiteral("state"), QStringLiteral("running")},
                            {QStringLiteral("started_at"), b.nowText()},
                            {QStringLiteral("seconds"), firstReadSeconds}});
            continue;
        }
        if (state != QLatin1String("running"))
            continue;
        // With a start of 10:00:00 and a wait of 20 seconds, a read at 10:00:19 changes nothing
        // and one at 10:00:20 writes the notes. If nobody reads the sessions, nothing is written
        // however long it takes. A start that cannot be parsed makes secsTo return 0, which does
        // not reach either wait.
        const QDateTime started = QDateTime::fromString(demo.value(QStringLiteral("started_at")).toString(), Qt::ISODate);
        if (started.secsTo(b.now()) >= demo.value(QStringLiteral("seconds")).toInteger())
            writeNotes(b, demo);
    }
}

// Each line becomes a segment of nine seconds: two lines give 0 to 9 and 9 to 18, and a durationMs
// of 18000. The returned id is what ties a demo row to its session.
QString addMeeting(LocalBackend &b, const QJsonObject &account, const QString &title, int hoursAgo,
                   const QStringList &lines, const QJsonObject &extra)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString userId = account.value(QStringLiteral("id")).toString();
    const QString when = b.now().addSecs(-3600LL * hoursAgo).toString(Qt::ISODate);
    QJsonArray segments;
    QStringList transcript;
    double at = 0;
    for (const QString &line : lines) {
        segments.append(segment(at, at + 9, line));
        transcript << QStringLiteral("Speaker 1: ") + line;
        at += 9;
    }
    QJsonObject session{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("type"), QStringLiteral("meeting")},
        {QStringLiteral("capturePurpose"), QStringLiteral("meeting")},
        {QStringLiteral("createdAt"), when},
        {QStringLiteral("occurredAt"), when},
        {QStringLiteral("updatedAt"), when},
        {QStringLiteral("durationMs"), qint64(at * 1000)},
        {QStringLiteral("transcript"), transcript.join(QLatin1Char('\n'))},
        {QStringLiteral("transcriptSegments"), segments},
        {QStringLiteral("ownerUserId"), userId},
        {QStringLiteral("source"), QStringLiteral("demo")},
        {QStringLiteral("audioStored"), false},
    };
    // Runs after the standard fields, so a key in extra replaces one of the same name. It reaches
    // only data; the row's columns come from the parameters.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        session.insert(it.key(), it.value());
    b.state().table(sessionsTable).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("session_type"), QStringLiteral("meeting")},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), when},
        {QStringLiteral("updated_at"), when},
        {QStringLiteral("data"), session},
    });
    return id;
}

// Both are older than the home dashboard's sessions of today, which stay the newest.
void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString userId = account.value(QStringLiteral("id")).toString();
    const QString arriving = addMeeting(
        b, account, QStringLiteral("Client onboarding debrief"), 5,
        {QStringLiteral("The client wants the onboarding guide in their own words by next week."),
         QStringLiteral("We keep the weekly call until the first invoice goes out.")},
        QJsonObject{{QStringLiteral("pendingLiveInsights"), true}});
    // This row has no job_id: the meeting moves on by being read, not by a retry.
    b.state().table(demoTable).insert(QJsonObject{{QStringLiteral("id"), arriving},
                                                  {QStringLiteral("user_id"), userId},
                                                  {QStringLiteral("state"), QStringLiteral("waiting")}});

    // The same id goes into the session's notesJobId, where a reader of the session finds it, and
    // into the demo row's job_id, where retryNotesJob looks it up.
    const QString jobId = QStringLiteral("notes-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString failed = addMeeting(
        b, account, QStringLiteral("Budget check-in"), 7,
        {QStringLiteral("Travel stays within the budget; the new laptops wait until July."),
         QStringLiteral("Finance sends the revised numbers on Thursday.")},
        QJsonObject{{QStringLiteral("pendingLiveInsights"), false},
                    {QStringLiteral("insightError"), QStringLiteral("Notes could not be written. Try again.")},
                    {QStringLiteral("notesJobId"), jobId}});
    b.state().table(demoTable).insert(QJsonObject{{QStringLiteral("id"), failed},
                                                  {QStringLiteral("user_id"), userId},
                                                  {QStringLiteral("job_id"), jobId},
                                                  {QStringLiteral("state"), QStringLiteral("failed")}});
}

} // namespace

// Gives the job's id and status, or nullopt when the id is empty or names no job of this user.
// Meeting jobs are looked up first, then lecture jobs. It stands outside the unnamed namespace so
// that other source files can link to it.
std::optional<QJsonObject> retryNotesJob(LocalBackend &b, const QString &userId, const QString &jobId)
{
    if (jobId.isEmpty())
        return std::nullopt;
    // A meeting's notes.
    if (const auto demo = b.state().table(demoTable).findOne(
            {Condition::eq(QStringLiteral("job_id"), jobId), Condition::eq(QStringLiteral("user_id"), userId)})) {
        const QString id = demo->value(QStringLiteral("id")).toString();
        // Only a failed job is restarted. A retry of one that is running or done changes nothing,
        // so repeated requests cannot push started_at forward; the answer is "queued" all the
        // same.
        if (demo->value(QStringLiteral("state")).toString() == QLatin1String("failed")) {
            b.state().table(demoTable).update({Condition::eq(QStringLiteral("id"), id)},
                                              QJsonObject{{QStringLiteral("state"), QStringLiteral("running")},
                                                          {QStringLiteral("started_at"), b.nowText()},
                                                          {QStringLiteral("seconds"), retrySeconds}});
            if (const auto row = b.state().table(sessionsTable).find(id)) {
                // The session goes back to pending and loses its error, while notesJobId stays
                // until writeNotes removes it.
                QJsonObject data = row->value(QStringLiteral("data")).toObject();
                data.remove(QStringLiteral("insightError"));
                data.insert(QStringLiteral("pendingLiveInsights"), true);
                data.insert(QStringLiteral("updatedAt"), b.nowText());
                saveSession(b, id, data);
            }
        }
        return QJsonObject{{QStringLiteral("id"), jobId}, {QStringLiteral("status"), QStringLiteral("queued")}};
    }
    // A lecture's study material: the job starts over.
    if (b.state().table(QStringLiteral("tovrin_lecture_jobs"))
            .findOne({Condition::eq(QStringLiteral("id"), jobId), Condition::eq(QStringLiteral("user_id"), userId)})) {
        // Restarts the job whatever its status was. The lookup above has already matched the user,
        // so the update goes by id alone.
        b.state().table(QStringLiteral("tovrin_lecture_jobs"))
            .update({Condition::eq(QStringLiteral("id"), jobId)},
                    QJsonObject{{QStringLiteral("status"), QStringLiteral("running")},
                                {QStringLiteral("startedAt"), b.nowText()}});
        return QJsonObject{{QStringLiteral("id"), jobId}, {QStringLiteral("status"), QStringLiteral("running")}};
    }
    return std::nullopt;
}

// The seeder and the hook belong together: without the hook the first meeting would stay pending,
// and a retried one would never get its notes.
static RouteRegistration reg("demo-notes", [](LocalBackend &b) {
    b.addSeeder(QStringLiteral("notes"), seed);
    b.addReadHook(advance);
});
