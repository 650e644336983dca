// Capture jobs: "/api/jobs/<id>" and its retry, the processing stage, the whole-file completion
// endpoints and a stand-in transcription. A job moves through transcribing, summarizing (or
// notes for a lecture) and saving over three seconds of the backend's clock, then becomes a
// session with a transcript and notes made from the upload.
#include "CaptureJobs.h"
#include "LocalBackend.h"
#include "State.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

namespace {

// A job's id is the capture id itself, so the same string finds the job, names the upload file and
// keys the planned failures.
const QString jobsTable = QStringLiteral("capture_jobs");
// Failures tests plan for a capture's job (control endpoint): capture id -> {error, errorStatus}.
const QString plannedFailures = QStringLiteral("capture_job_failures");
// A job without its own run time ends transcribing at 1000 ms, writing at 2000 ms and saving at
// 3000 ms.
constexpr qint64 stageMs = 1000;

QString nowIso(LocalBackend &b)
{
    return b.nowText();
}

// Builds the finished session from the job's fields, writes it over the placeholder row and adds
// the insights row. The insights insert does not look for an earlier row, so this relies on
// advance calling it only while the job has no session_id.
QJsonObject makeSession(LocalBackend &b, const QJsonObject &job)
{
    // The id the running job was listed under, so an open session screen finds its record.
    QString id = job.value(QStringLiteral("planned_session_id")).toString();
    // A job without a planned id was never listed by processingRow, so a fresh id is enough and
    // the insert branch below is taken.
    if (id.isEmpty())
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString userId = job.value(QStringLiteral("user_id")).toString();
    // Only the exact text "lecture" makes a lecture; a missing or different purpose is treated as
    // a meeting.
    const bool lecture = job.value(QStringLiteral("purpose")).toString() == QLatin1String("lecture");
    const QString purpose = lecture ? QStringLiteral("lecture") : QStringLiteral("meeting");
    QString title = job.value(QStringLiteral("title")).toString().trimmed();
    if (title.isEmpty())
        title = lecture ? QStringLiteral("Untitled lecture") : QStringLiteral("Untitled meeting");
    // JSON numbers are doubles, so the length is converted back to whole milliseconds; a missing
    // value becomes 0.
    const qint64 durationMs = qint64(job.value(QStringLiteral("durationMs")).toDouble());
    const QString created = job.value(QStringLiteral("created_at")).toString();
    const QString line = QStringLiteral("This is the local stand-in transcript of the recording.");
    // One segment covers the whole recording. Its end is in seconds and at least one: 90,000 ms
    // gives 90.0, while an unknown length of 0 gives 1.0 rather than an empty span.
    const QJsonArray segments{QJsonObject{{QStringLiteral("speaker"), QStringLiteral("Speaker 1")},
                                          {QStringLiteral("start"), 0},
                                          {QStringLiteral("end"), double(std::max<qint64>(durationMs, 1000)) / 1000.0},
                                          {QStringLiteral("text"), line},
                                          {QStringLiteral("words"), QJsonArray{}}}};
    // Notes that read like those of a real meeting or lecture of that length.
    const qint64 minutes = std::max<qint64>(1, (durationMs + 30'000) / 60'000);
    // Minutes are rounded to the nearest whole number and never fall below 1: 89,999 ms still
    // reads "a minute", 90,000 ms reads "2 minutes".
    const QString length = minutes == 1 ? QStringLiteral("a minute") : QStringLiteral("%1 minutes").arg(minutes);
    const QJsonArray summary = lecture
        ? QJsonArray{QStringLiteral("The lecture introduced the topic of the week and worked through two examples."),
                     QStringLiteral("Over %1 it ended with the reading to do before the next session.").arg(length)}
        : QJsonArray{QStringLiteral("The group went over where the work stands and agreed on the next steps."),
                     QStringLiteral("In %1 everyone gave a short update and the follow-ups were shared out.").arg(length)};
    // The same object is stored twice, inside the session's data and in its own table, so a change
    // to its shape reaches both places.
    const QJsonObject insights{
        {QStringLiteral("title"), title},
        {QStringLiteral("summary"), summary},
        {QStringLiteral("actions"), QJsonArray{}},
        {QStringLiteral("decisions"), QJsonArray{}},
        {QStringLiteral("unresolvedQuestions"), QJsonArray{}},
        {QStringLiteral("deadlines"), QJsonArray{}},
        {QStringLiteral("topics"), QJsonArray{lecture ? QStringLiteral("Lecture") : QStringLiteral("Status update")}},
        {QStringLiteral("startHere"), lecture ? QStringLiteral("Start with the reading set for the next session.")
                                              : QStringLiteral("Start with the next steps everyone agreed on.")},
        {QStringLiteral("sessionId"), id},
    };
    // captureProcessing and captureJobId, which processingRow puts in the placeholder's data, are
    // not in this object. The link back to the capture is serverCaptureId, which holds the job's
    // id.
    const QJsonObject session{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("type"), purpose},
        {QStringLiteral("capturePurpose"), purpose},
        {QStringLiteral("createdAt"), created},
        {QStringLiteral("occurredAt"), created},
        {QStringLiteral("updatedAt"), nowIso(b)},
        {QStringLiteral("durationMs"), double(durationMs)},
        {QStringLiteral("transcript"), QStringLiteral("Speaker 1: ") + line},
        {QStringLiteral("transcriptSegments"), segments},
        {QStringLiteral("insights"), insights},
        {QStringLiteral("ownerUserId"), userId},
        {QStringLiteral("source"), QStringLiteral("native-macos")},
        {QStringLiteral("serverCaptureId"), job.value(QStringLiteral("id")).toString()},
        {QStringLiteral("audioStored"), true},
    };
    // The outer columns repeat values from the session object, since lookups and conditions work
    // on the row and not on what is inside data. Both must be filled from the same variables to
    // stay in step.
    const QJsonObject row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("session_type"), purpose},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), nowIso(b)},
        {QStringLiteral("data"), session},
    };
    // The row listed while the job ran becomes the session.
    Table &sessions = b.state().table(QStringLiteral("tovrin_sessions"));
    // The placeholder inserted by start normally exists under this id. The insert covers a job
    // that had no planned id or whose placeholder is gone.
    if (sessions.find(id))
        sessions.update({Condition::eq(QStringLiteral("id"), id)}, row);
    else
        sessions.insert(row);
    b.state().table(QStringLiteral("tovrin_insights")).insert(QJsonObject{
        {QStringLiteral("session_id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("updated_at"), nowIso(b)},
        {QStringLiteral("data"), insights},
    });
    return session;
}

// Moves a running job to the stage its age gives; creates the session once at the end.
QJsonObject advance(LocalBackend &b, QJsonObject job)
{
    // Finished jobs come back untouched, so repeated polling cannot make a second session. A
    // failure planned for such a job stays in the document and takes effect only if the job runs
    // again.
    const QString status = job.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("done") || status == QLatin1String("failed"))
        return job;
    const QString jobId = job.value(QStringLiteral("id")).toString();
    // This comes before the age is worked out, so a planned failure wins even when the job is old
    // enough to be done. The plan may also have been stored before the job existed, because it is
    // keyed by capture id alone.
    QJsonObject planned = b.state().document(plannedFailures);
    if (planned.contains(jobId)) {
        // A failure planned by a test: the job ends failed once; a retry runs it normally.
        const QJsonObject failure = planned.take(jobId).toObject();
        // The shortened plan has to be written back, as take only changed the local object.
        // Otherwise each retry would hit the same failure again.
        b.state().setDocument(plannedFailures, planned);
        QJsonObject patch{{QStringLiteral("status"), QStringLiteral("failed")},
                          {QStringLiteral("error"), failure.value(QStringLiteral("error")).toString()}};
        if (failure.contains(QStringLiteral("errorStatus")))
            patch.insert(QStringLiteral("errorStatus"), failure.value(QStringLiteral("errorStatus")));
        // update returns the rows it changed. When none matched, the caller gets the job as it was
        // passed in.
        const auto updated = b.state().table(jobsTable).update({Condition::eq(QStringLiteral("id"), jobId)}, patch);
        return updated.isEmpty() ? job : updated.first();
    }
    QJsonObject patch;
    // An empty or unreadable started_at gives an invalid date, which is how a job that waits for
    // its first poll is recognised.
    QDateTime started = QDateTime::fromString(job.value(QStringLiteral("started_at")).toString(), Qt::ISODateWithMs);
    // The first look starts the clock for such a job. The time goes into the patch that is saved
    // below, so the next look measures from it and does not start over.
    if (!started.isValid() && job.value(QStringLiteral("start_on_first_poll")).toBool()) {
        started = b.now();
        patch.insert(QStringLiteral("started_at"), started.toUTC().toString(Qt::ISODateWithMs));
    }
    // Without a valid start the age stays 0, so time does not move the job on.
    const qint64 age = started.isValid() ? started.msecsTo(b.now()) : 0;
    const bool lecture = job.value(QStringLiteral("purpose")).toString() == QLatin1String("lecture");
    // The stage depends on the age alone, not on the stage before. With the default times 999 ms
    // is transcribing, 1000 ms is summarizing, 2000 ms is saving and 3000 ms is done; a first look
    // at 5000 ms goes straight to done.
    const auto [transcribeEnd, writeEnd, saveEnd] = CaptureJobs::stageEnds(job);
    QString stage;
    if (age < transcribeEnd)
        stage = QStringLiteral("transcribing");
    else if (age < writeEnd)
        stage = lecture ? QStringLiteral("notes") : QStringLiteral("summarizing");
    else if (age < saveEnd)
        stage = QStringLiteral("saving");
    else
        stage = QStringLiteral("done");
    patch.insert(QStringLiteral("stage"), stage);
    patch.insert(QStringLiteral("status"), stage == QLatin1String("done") ? QStringLiteral("done") : QStringLiteral("running"));
    // The session is made before the job row is updated, so its id and the done status are saved
    // in one patch. The check for an existing session_id keeps a job that already has a session
    // from getting another.
    if (stage == QLatin1String("done") && job.value(QStringLiteral("session_id")).toString().isEmpty())
        patch.insert(QStringLiteral("session_id"), makeSession(b, job).value(QStringLiteral("id")).toString());
    const auto updated = b.state().table(jobsTable).update({Condition::eq(QStringLiteral("id"), job.value(QStringLiteral("id")))}, patch);
    return updated.isEmpty() ? job : updated.first();
}

// Picks the fields a client gets to see; the owner, the planned session id and the timing fields
// stay in the table. The error fields are copied only when the row has them, so a normal job
// carries no empty error.
QJsonObject publicJob(const QJsonObject &job)
{
    QJsonObject out{{QStringLiteral("id"), job.value(QStringLiteral("id"))},
                    {QStringLiteral("status"), job.value(QStringLiteral("status"))},
                    {QStringLiteral("stage"), job.value(QStringLiteral("stage"))}};
    if (job.contains(QStringLiteral("error")))
        out.insert(QStringLiteral("error"), job.value(QStringLiteral("error")));
    if (job.contains(QStringLiteral("errorStatus")))
        out.insert(QStringLiteral("errorStatus"), job.value(QStringLiteral("errorStatus")));
    return out;
}

// The whole-file form: the body is the audio, the description travels in headers.
Reply completeWholeFile(LocalBackend &b, Request &req, const QString &purpose)
{
    const QString captureId = QString::fromUtf8(req.header("x-capture-id"));
    // The id becomes a file name further down, so this check has to stay ahead of the file access.
    // The pattern admits no slash and no dot.
    if (!CaptureJobs::isValidCaptureId(captureId))
        return Reply::error(400, QStringLiteral("A capture id is required."));
    if (req.body.isEmpty())
        return Reply::error(400, QStringLiteral("The recording is empty."));
    // Another account's capture is refused before its stored recording is touched.
    for (const QString &table : {jobsTable, QStringLiteral("capture_uploads")}) {
        // Both tables are checked because an upload can be recorded before there is a job. start
        // compares the owner too, but it runs only after the file has been written. An id with no
        // row in either table passes.
        const auto row = b.state().table(table).find(captureId);
        if (row && row->value(QStringLiteral("user_id")).toString() != req.userId)
            return Reply::error(403, QStringLiteral("This capture belongs to another account."));
    }
    QString title = QString::fromUtf8(req.header("x-session-title"));
    // A title can hold characters that do not travel well in a header, so "Caf%C3%A9" is decoded
    // to "Café" when the sender marks it. Without the mark a percent sign in the title is kept
    // literally.
    if (req.header("x-header-encoding") == "percent")
        title = QUrl::fromPercentEncoding(title.toUtf8());
    QFile file(b.state().filesFolder(QStringLiteral("uploads")) + QLatin1Char('/') + captureId + QStringLiteral(".m4a"));
    // WriteOnly empties an existing file, so sending a capture again replaces its audio. A short
    // write counts as a failure, and the job is not started then.
    if (!file.open(QIODevice::WriteOnly) || file.write(req.body) != req.body.size())
        return Reply::error(500, QStringLiteral("The recording could not be stored."));
    file.close();
    // For a capture that already has a job, start ignores this description and the title and
    // duration given first remain. A missing or unreadable duration header becomes 0.
    QJsonObject job = CaptureJobs::start(b, req.userId, captureId,
                                         QJsonObject{{QStringLiteral("title"), title},
                                                     {QStringLiteral("purpose"), purpose},
                                                     {QStringLiteral("durationMs"), QString::fromUtf8(req.header("x-duration-ms")).toDouble()},
                                                     {QStringLiteral("size"), double(req.body.size())}});
    if (job.isEmpty())
        return Reply::error(403, QStringLiteral("This capture belongs to another account."));
    // This older form answers when the work is done.
    const auto finished = b.state().table(jobsTable).update({Condition::eq(QStringLiteral("id"), captureId)},
                                                             QJsonObject{{QStringLiteral("started_at"), QStringLiteral("2000-01-01T00:00:00Z")}});
    // With the start set to the year 2000 the age is past every default stage end, so this one
    // call reaches done and creates the session. A planned failure is still looked at first, so
    // the reply can also be a failed job.
    job = advance(b, finished.isEmpty() ? job : finished.first());
    const auto [status, payload] = CaptureJobs::replyFor(b, job);
    return Reply::json(payload, status);
}

} // namespace

// Accepts 1 to 128 ASCII letters, digits, underscores or hyphens. The pattern ends in \z because $
// would also match before a final line break and let "abc" followed by a newline through.
bool CaptureJobs::isValidCaptureId(const QString &id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,128}\\z"));
    return plain.match(id).hasMatch();
}

// Starting the same capture twice is harmless to its data: the second call only advances the job
// that is there. An empty object means the capture belongs to another user. A new job is returned
// as queued, without being advanced.
QJsonObject CaptureJobs::start(LocalBackend &b, const QString &userId, const QString &captureId, const QJsonObject &info)
{
    Table &jobs = b.state().table(jobsTable);
    if (const auto existing = jobs.find(captureId)) {
        if (existing->value(QStringLiteral("user_id")).toString() != userId)
            return {};
        return advance(b, *existing);
    }
    QJsonObject row{{QStringLiteral("id"), captureId},
                    {QStringLiteral("user_id"), userId},
                    {QStringLiteral("status"), QStringLiteral("queued")},
                    {QStringLiteral("stage"), QStringLiteral("transcribing")},
                    {QStringLiteral("created_at"), b.nowText()},
                    {QStringLiteral("started_at"), b.now().toUTC().toString(Qt::ISODateWithMs)},
                    {QStringLiteral("planned_session_id"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
    // The description is copied after the defaults, so a key that matches one of them replaces it.
    // Keys such as run_ms and start_on_first_poll reach the row this way.
    for (auto it = info.begin(); it != info.end(); ++it)
        row.insert(it.key(), it.value());
    // This must follow the copy, since the flag arrives with the description. The emptied start
    // time makes advance begin the clock at the first look.
    if (row.value(QStringLiteral("start_on_first_poll")).toBool())
        row.insert(QStringLiteral("started_at"), QString());
    const QJsonObject job = jobs.insert(row);
    // Lists the capture among the sessions while it is still running. The row is empty when a
    // session with the planned id is already there, and then nothing is inserted.
    const QJsonObject listed = processingRow(b, job);
    if (!listed.isEmpty())
        b.state().table(QStringLiteral("tovrin_sessions")).insert(listed);
    return job;
}

// Reading a job is also what moves it: the stage is brought up to date on each look. A missing job
// and another user's job both give an empty object, so callers cannot tell them apart.
QJsonObject CaptureJobs::current(LocalBackend &b, const QString &userId, const QString &captureId)
{
    const auto job = b.state().table(jobsTable).find(captureId);
    if (!job || job->value(QStringLiteral("user_id")).toString() != userId)
        return {};
    return advance(b, *job);
}

// Returns ages counted from the start of the job, not the length of each stage. The last value is
// the age at which the job is done.
std::tuple<qint64, qint64, qint64> CaptureJobs::stageEnds(const QJsonObject &job)
{
    // A run_ms of 10,000 gives 7000, 8500 and 10,000. A missing, zero or negative value falls back
    // to the fixed stages.
    const qint64 run = qint64(job.value(QStringLiteral("run_ms")).toDouble());
    if (run <= 0)
        return {stageMs, 2 * stageMs, 3 * stageMs};
    // Most of a long run is transcription.
    return {run * 7 / 10, run * 85 / 100, run};
}

int CaptureJobs::partCount(const QJsonObject &job)
{
    // A recording of 20 minutes or more is transcribed in parts of 10 minutes.
    const qint64 durationMs = qint64(job.value(QStringLiteral("durationMs")).toDouble());
    // 1,199,999 ms is still one piece and returns 0, so the result is either 0 or at least 2.
    if (durationMs < 20 * 60 * 1000)
        return 0;
    // Rounds up so that a last, shorter part counts: 25 minutes gives 3 parts and exactly 20
    // minutes gives 2.
    return int((durationMs + 10 * 60 * 1000 - 1) / (10 * 60 * 1000));
}

// Progress for long recordings, worked out from the clock on each call and not stored. An empty
// object means there is nothing to report, and replyFor then leaves the key out.
QJsonObject CaptureJobs::processing(LocalBackend &b, const QJsonObject &job)
{
    const int total = partCount(job);
    if (total < 2)
        return {};
    const QDateTime started = QDateTime::fromString(job.value(QStringLiteral("started_at")).toString(), Qt::ISODateWithMs);
    // A job still waiting for its first poll has no start to measure from.
    if (!started.isValid())
        return {};
    // A clock that reads earlier than the start counts as age 0, which keeps the part count from
    // going negative.
    const qint64 age = std::max<qint64>(0, started.msecsTo(b.now()));
    const qint64 transcribeEnd = std::get<0>(stageEnds(job));
    // Parts finish evenly over the transcribing time. With 3 parts and an end at 7000 ms, age 5000
    // gives 15,000 / 7000 = 2; the full count appears only once the end is reached.
    const int completed = age >= transcribeEnd ? total : int(qint64(total) * age / std::max<qint64>(1, transcribeEnd));
    // The server reports a sign of life every few seconds.
    const QDateTime heartbeat = started.addMSecs(age - age % 4000);
    // heartbeatAt moves in steps of 4000 ms from the start: at age 9500 it is the start plus 8000,
    // so polls within one step report the same time.
    return QJsonObject{{QStringLiteral("completedChunks"), completed},
                       {QStringLiteral("totalChunks"), total},
                       {QStringLiteral("live"),
                        QJsonObject{{QStringLiteral("wholeFile"), false},
                                    {QStringLiteral("attempt"), 0},
                                    {QStringLiteral("resumeReason"), QString()},
                                    {QStringLiteral("heartbeatAt"), heartbeat.toUTC().toString(Qt::ISODateWithMs)},
                                    {QStringLiteral("transcribingSince"), started.toUTC().toString(Qt::ISODateWithMs)}}}};
}

// Builds the row that stands in for the session while the job runs; inserting it is left to the
// caller. Its id is the planned session id, which lets makeSession later write the finished
// session over it.
QJsonObject CaptureJobs::processingRow(LocalBackend &b, const QJsonObject &job)
{
    const QString sessionId = job.value(QStringLiteral("planned_session_id")).toString();
    const QString userId = job.value(QStringLiteral("user_id")).toString();
    // An existing row with this id may already be the finished session, so no placeholder is
    // offered for it.
    if (sessionId.isEmpty() || b.state().table(QStringLiteral("tovrin_sessions")).find(sessionId))
        return {};
    const bool lecture = job.value(QStringLiteral("purpose")).toString() == QLatin1String("lecture");
    const QString purpose = lecture ? QStringLiteral("lecture") : QStringLiteral("meeting");
    // The fallback titles match those in makeSession, so an untitled capture keeps its name when
    // it finishes.
    QString title = job.value(QStringLiteral("title")).toString().trimmed();
    if (title.isEmpty())
        title = lecture ? QStringLiteral("Untitled lecture") : QStringLiteral("Untitled meeting");
    const QString created = job.value(QStringLiteral("created_at")).toString();
    // updatedAt equals the creation time here and moves only when makeSession writes the finished
    // session.
    const QJsonObject data{{QStringLiteral("id"), sessionId},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("type"), purpose},
                           {QStringLiteral("capturePurpose"), purpose},
                           {QStringLiteral("createdAt"), created},
                           {QStringLiteral("occurredAt"), created},
                           {QStringLiteral("updatedAt"), created},
                           {QStringLiteral("durationMs"), job.value(QStringLiteral("durationMs")).toDouble()},
                           {QStringLiteral("ownerUserId"), userId},
                           {QStringLiteral("source"), QStringLiteral("native-macos")},
                           {QStringLiteral("captureProcessing"), true},
                           {QStringLiteral("captureJobId"), job.value(QStringLiteral("id")).toString()}};
    return QJsonObject{{QStringLiteral("id"), sessionId},
                       {QStringLiteral("user_id"), userId},
                       {QStringLiteral("session_type"), purpose},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("created_at"), created},
                       {QStringLiteral("updated_at"), created},
                       {QStringLiteral("data"), data}};
}

// Reads the stored session instead of rebuilding it, so the reply shows what the table holds now.
// The result is empty before the job is done and also when the session row has been removed.
QJsonObject CaptureJobs::sessionOf(LocalBackend &b, const QJsonObject &job)
{
    const QString id = job.value(QStringLiteral("session_id")).toString();
    if (id.isEmpty())
        return {};
    const auto row = b.state().table(QStringLiteral("tovrin_sessions")).find(id);
    return row ? row->value(QStringLiteral("data")).toObject() : QJsonObject();
}

// Turns a job into a status code and body: 202 while it is queued or running, 200 once it is done
// or failed. A client therefore has to read the job's status to tell a failure from a success. The
// job is not advanced here, so callers pass a fresh one.
QPair<int, QJsonObject> CaptureJobs::replyFor(LocalBackend &b, const QJsonObject &job)
{
    const QString status = job.value(QStringLiteral("status")).toString();
    if (status == QLatin1String("failed")) {
        QJsonObject payload{{QStringLiteral("job"), publicJob(job)}};
        const QString error = job.value(QStringLiteral("error")).toString();
        // A blank error is left out at the top level, though the job object inside still carries
        // it.
        if (!error.trimmed().isEmpty())
            payload.insert(QStringLiteral("error"), error);
        return {200, payload};
    }
    // "queued" is true for running jobs too; the actual state is in the job object.
    if (status != QLatin1String("done")) {
        QJsonObject payload{{QStringLiteral("queued"), true}, {QStringLiteral("job"), publicJob(job)}};
        const QJsonObject processing = CaptureJobs::processing(b, job);
        if (!processing.isEmpty())
            payload.insert(QStringLiteral("processing"), processing);
        return {202, payload};
    }
    return {200, QJsonObject{{QStringLiteral("job"), publicJob(job)},
                             {QStringLiteral("session"), sessionOf(b, job)},
                             {QStringLiteral("audioSaved"), true}}};
}

// Starts a failed notes job of this user again (demo_notes.cpp); none when there is no such job.
std::optional<QJsonObject> retryNotesJob(LocalBackend &b, const QString &userId, const QString &jobId);

// The handlers keep a reference to the backend, so it has to outlive its routes.
static RouteRegistration reg("jobs", [](LocalBackend &b) {
    b.route("GET", QStringLiteral("/api/jobs/{id}"), b.signedIn([&b](Request &req) {
        const QJsonObject job = CaptureJobs::current(b, req.userId, req.param(QStringLiteral("id")));
        if (job.isEmpty())
            return Reply::error(404, QStringLiteral("Job not found."));
        // replyFor gives the status first, while Reply::json takes the body first.
        const auto [status, payload] = CaptureJobs::replyFor(b, job);
        return Reply::json(payload, status);
    }));

    // Control: the next look at this capture's job finds it failed with this error.
    b.route("POST", QStringLiteral("/__control/jobs/fail"), [&b](Request &req) {
        const QJsonObject body = req.json();
        const QString captureId = body.value(QStringLiteral("captureId")).toString();
        if (!CaptureJobs::isValidCaptureId(captureId))
            return Reply::error(400, QStringLiteral("A capture id is required."));
        // No job has to exist yet, so a test can plan the failure before it uploads. Planning
        // again for the same capture replaces the earlier entry, and the entry lasts until advance
        // uses it.
        QJsonObject planned = b.state().document(plannedFailures);
        QJsonObject failure{{QStringLiteral("error"), body.value(QStringLiteral("error")).toString()}};
        if (body.contains(QStringLiteral("errorStatus")))
            failure.insert(QStringLiteral("errorStatus"), body.value(QStringLiteral("errorStatus")));
        planned.insert(captureId, failure);
        b.state().setDocument(plannedFailures, planned);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    });

    b.route("POST", QStringLiteral("/api/jobs/{id}/retry"), b.signedIn([&b](Request &req) {
        const QString id = req.param(QStringLiteral("id"));
        // This look advances the job first. A planned failure that is still waiting is used up
        // here, and the job is then started again within the same request.
        QJsonObject job = CaptureJobs::current(b, req.userId, id);
        if (job.isEmpty()) {
            // A notes job (a meeting's notes or a lecture's study material).
            if (const auto notesJob = retryNotesJob(b, req.userId, id))
                return Reply::json(QJsonObject{{QStringLiteral("job"), *notesJob}});
            return Reply::error(404, QStringLiteral("Job not found."));
        }
        // A job that is queued, running or done is not restarted; the reply just shows its present
        // state.
        if (job.value(QStringLiteral("status")).toString() == QLatin1String("failed")) {
            // The new start time puts the age back to 0, so all stages run again.
            // planned_session_id is kept, so the retried job still finishes into the session row
            // that was listed at the start.
            const auto updated = b.state().table(jobsTable).update(
                {Condition::eq(QStringLiteral("id"), id)},
                QJsonObject{{QStringLiteral("status"), QStringLiteral("queued")},
                            {QStringLiteral("stage"), QStringLiteral("transcribing")},
                            {QStringLiteral("started_at"), b.now().toUTC().toString(Qt::ISODateWithMs)}});
            if (!updated.isEmpty())
                job = updated.first();
        }
        return Reply::json(QJsonObject{{QStringLiteral("job"), publicJob(job)}});
    }));

    // This poll moves the job on just as the jobs route does, but it answers 200 in every stage
    // and gives only the two fields, without the session.
    b.route("GET", QStringLiteral("/api/native/capture-status"), b.signedIn([&b](Request &req) {
        const QJsonObject job = CaptureJobs::current(b, req.userId, req.queryValue(QStringLiteral("captureId")));
        if (job.isEmpty())
            return Reply::error(404, QStringLiteral("Capture not found."));
        return Reply::json(QJsonObject{{QStringLiteral("stage"), job.value(QStringLiteral("stage"))},
                                       {QStringLiteral("status"), job.value(QStringLiteral("status"))}});
    }));

    // The purpose is fixed by the route and not read from the request; it decides the session
    // type, the notes and the fallback title.
    b.route("POST", QStringLiteral("/api/native/complete-recording"),
            b.signedIn([&b](Request &req) { return completeWholeFile(b, req, QStringLiteral("meeting")); }));
    b.route("POST", QStringLiteral("/api/native/complete-lecture"),
            b.signedIn([&b](Request &req) { return completeWholeFile(b, req, QStringLiteral("lecture")); }));

    // A stand-in transcription: a fixed text for any audio.
    b.route("POST", QStringLiteral("/api/transcribe"), b.signedIn([](Request &req) {
        // The audio is only checked for being empty. No job or session is made, and the same text
        // is returned under both keys.
        if (req.body.isEmpty())
            return Reply::error(400, QStringLiteral("No audio was sent."));
        const QString text = QStringLiteral("This is the local stand-in transcript of the recording.");
        return Reply::json(QJsonObject{{QStringLiteral("transcript"), text}, {QStringLiteral("text"), text}});
    }));
});
