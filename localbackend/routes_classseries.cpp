// Classes: "/api/class-series" (the class read and the actions "generate", "complete" and
// "reorder") and "/api/class-lecture-attach". A class is a project of type "class_series"; its
// lectures are the sessions filed under it, in the order kept in the project's data
// ("lectureOrder", then by date), and its revision counts the changes of its lecture list.
// Removing a lecture is the project route "/api/project-session-remove".

#include "LocalBackend.h"
#include "RowRules.h"
#include "State.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>


namespace {

// How long "generate" takes to write a lecture's study material.
constexpr int generateDelayMs = 2000;

// Gives an empty string for a missing key or a value that is not a string. Ids are read through it
// too, so they are compared without surrounding spaces.
QString text(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString().trimmed();
}

// Returns a copy. A change to it reaches the table only when the whole object is put back under
// "data" and saved, as bumpClass and saveMaterial do.
QJsonObject dataOf(const QJsonObject &row)
{
    return row.value(QStringLiteral("data")).toObject();
}

// The outcome of accessOf. Callers must look at refusal first: the project can be set together
// with a refusal, and only without one is it certain to be a class the caller belongs to.
struct ClassAccess
{
    std::optional<QJsonObject> project;
    bool isMember = false;
    bool canEdit = false;
    bool canManage = false;
    std::optional<Reply> refusal;
};

ClassAccess accessOf(LocalBackend &b, const Request &req, const QString &projectId)
{
    ClassAccess access;
    access.project = projectId.isEmpty() ? std::nullopt : b.state().table(QStringLiteral("tovrin_projects")).find(projectId);
    // A project of another type gets the same 404 as an id that does not exist, so the class
    // routes work on classes only.
    if (!access.project || text(dataOf(*access.project), "projectType") != QLatin1String("class_series")) {
        access.refusal = Reply::error(404, QStringLiteral("This class was not found."));
        return access;
    }
    const RowRules::ProjectRole role = RowRules::projectRole(b, *access.project, {req.userId, req.userEmail});
    access.isMember = role != RowRules::ProjectRole::None;
    // The comparisons rely on the order of the ProjectRole values: a role added to that enum must
    // stand at the place that fits its rights, or it gains or loses editing here.
    access.canEdit = role >= RowRules::ProjectRole::Editor;
    access.canManage = role >= RowRules::ProjectRole::Admin;
    if (!access.isMember)
        access.refusal = Reply::error(403, QStringLiteral("Only the class's members can open it."));
    return access;
}

// JSON numbers are doubles, so the revision is read as one and turned into a whole number. A class
// that has never been changed has no such value and counts as 0.
qint64 revisionOf(const QJsonObject &project)
{
    return qint64(dataOf(project).value(QStringLiteral("classRevision")).toDouble());
}

// The transcript is trimmed before hashing, so added blank lines at either end do not make
// material stale. materialFor stores this value and classReply compares with it, so a change here
// marks all stored material stale.
QString fingerprint(const QString &transcript)
{
    return QString::fromLatin1(QCryptographicHash::hash(transcript.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The class's lecture rows in class order.
QList<QJsonObject> lectureRows(LocalBackend &b, const QJsonObject &project)
{
    QList<QJsonObject> rows = b.state().table(QStringLiteral("tovrin_sessions"))
                                  .select({{Condition::eq(QStringLiteral("project_id"), text(project, "id"))}});
    // Rows named in "lectureOrder" come first. With the order [A, B] and the further lectures C
    // and D, where D has the earlier date, the result is A, B, D, C.
    const QJsonArray order = dataOf(project).value(QStringLiteral("lectureOrder")).toArray();
    const auto place = [&order](const QJsonObject &row) {
        const qsizetype at = order.toVariantList().indexOf(row.value(QStringLiteral("id")).toString());
        // A lecture that is not listed gets the place after the last listed one. All such lectures
        // share that place, and so the date decides among them.
        return at < 0 ? order.size() : at;
    };
    const auto date = [](const QJsonObject &row) {
        const QJsonObject data = dataOf(row);
        const QString occurred = text(data, "occurredAt");
        return occurred.isEmpty() ? text(row, "created_at") : occurred;
    };
    // Dates are compared as text, which follows time only as long as they are written in the same
    // sortable form. The stable sort keeps the table's order for rows equal in both place and
    // date.
    std::stable_sort(rows.begin(), rows.end(), [&](const QJsonObject &x, const QJsonObject &y) {
        const qsizetype px = place(x), py = place(y);
        return px != py ? px < py : date(x) < date(y);
    });
    return rows;
}

// Builds the full class view that the read and the actions answer with. The project is passed
// apart from the access because after a reorder it is newer than the one held in access, and its
// order and revision must be the ones shown.
QJsonObject classReply(LocalBackend &b, const QJsonObject &project, const ClassAccess &access)
{
    QJsonArray sessions;
    QJsonObject materials;
    QJsonArray guideSections;
    for (const QJsonObject &row : lectureRows(b, project)) {
        QJsonObject session = dataOf(row);
        const QString id = text(row, "id");
        // take() removes the material from this copy of the session, so it is sent once, under the
        // workspace by lecture id, and the stored row keeps it.
        const QJsonValue material = session.take(QStringLiteral("studyMaterial"));
        if (material.isObject())
            materials.insert(id, material);
        const QString source = material.toObject().value(QStringLiteral("sourceFingerprint")).toString();
        session.insert(QStringLiteral("id"), id);
        session.insert(QStringLiteral("date"), session.value(QStringLiteral("occurredAt")));
        session.insert(QStringLiteral("createdAt"), session.value(QStringLiteral("createdAt")).toString(text(row, "created_at")));
        // A lecture is stale when it has no material or when its transcript has changed since the
        // material was written. Material without a stored fingerprint is stale too, as an empty
        // string never equals a SHA-256 hex text.
        session.insert(QStringLiteral("stale"), !material.isObject() || source != fingerprint(session.value(QStringLiteral("transcript")).toString()));
        const QString contributor = text(session, "contributedByUserId");
        // Sessions with no recorded contributor are credited to the row's owner.
        session.insert(QStringLiteral("contributedByUserId"), contributor.isEmpty() ? text(row, "user_id") : contributor);
        sessions.append(session);
        // The exam guide: one section per lecture with exam hints, naming each hint by its
        // place in that lecture's list; the app keeps the explicit, reviewed ones.
        const QJsonArray examHints = material.toObject().value(QStringLiteral("examHints")).toArray();
        // Lectures without hints get no section, so the guide can be shorter than the list of
        // sessions.
        if (!examHints.isEmpty()) {
            QJsonArray hints;
            for (qsizetype i = 0; i < examHints.size(); ++i)
                hints.append(QJsonObject{{QStringLiteral("lectureId"), id}, {QStringLiteral("index"), qint64(i)}});
            const QString title = text(session, "title");
            guideSections.append(QJsonObject{{QStringLiteral("key"), id},
                                             {QStringLiteral("label"), title.isEmpty() ? QStringLiteral("Untitled lecture") : title},
                                             {QStringLiteral("hints"), hints}});
        }
    }
    return QJsonObject{
        {QStringLiteral("workspace"), QJsonObject{{QStringLiteral("projectId"), text(project, "id")},
                                                  {QStringLiteral("revision"), revisionOf(project)},
                                                  {QStringLiteral("lectures"), materials}}},
        {QStringLiteral("sessions"), sessions},
        {QStringLiteral("permissions"), QJsonObject{{QStringLiteral("canEdit"), access.canEdit},
                                                    {QStringLiteral("canManage"), access.canManage}}},
        {QStringLiteral("examGuide"), QJsonObject{{QStringLiteral("sections"), guideSections}}},
    };
}

// Saves a change of the class's lecture list: the order given (or the one held) and a new revision.
QJsonObject bumpClass(LocalBackend &b, QJsonObject project, const std::optional<QJsonArray> &order = std::nullopt)
{
    // The project comes in by value, so the caller's own copy keeps the old order and revision.
    // Whoever needs the new state has to use the returned one, as the reorder action does for its
    // reply.
    QJsonObject data = dataOf(project);
    // Counts up from the revision in the row passed in, not from a fresh read: 4 becomes 5, and a
    // class without a revision gets 1. Each call therefore needs a current row.
    data.insert(QStringLiteral("classRevision"), revisionOf(project) + 1);
    if (order)
        data.insert(QStringLiteral("lectureOrder"), *order);
    project.insert(QStringLiteral("data"), data);
    b.state().table(QStringLiteral("tovrin_projects"))
        .update({Condition::eq(QStringLiteral("id"), text(project, "id"))},
                QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("updated_at"), b.nowText()}});
    return project;
}

// Asks for the id and the class together, so a session that exists but is filed elsewhere counts
// as not found. This keeps the lecture actions to the class whose rights were checked.
std::optional<QJsonObject> lectureOf(LocalBackend &b, const QJsonObject &project, const QString &sessionId)
{
    if (sessionId.isEmpty())
        return std::nullopt;
    return b.state().table(QStringLiteral("tovrin_sessions"))
        .findOne({Condition::eq(QStringLiteral("id"), sessionId), Condition::eq(QStringLiteral("project_id"), text(project, "id"))});
}

void saveMaterial(LocalBackend &b, const QJsonObject &row, const QJsonObject &material)
{
    // Writes back the whole data object taken from the row, so the row must have been read just
    // before; an old one would undo changes made to the session since. The class's revision stays
    // as it is, because the lecture list has not changed.
    QJsonObject data = dataOf(row);
    data.insert(QStringLiteral("studyMaterial"), material);
    data.insert(QStringLiteral("updatedAt"), b.nowText());
    b.state().table(QStringLiteral("tovrin_sessions"))
        .update({Condition::eq(QStringLiteral("id"), text(row, "id"))},
                QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("updated_at"), b.nowText()}});
}

// Study material written from the lecture's transcript: one section per segment in two parts,
// a task, an explicit exam hint, a stressed topic and a question from class.
QJsonObject materialFor(LocalBackend &b, const QJsonObject &session)
{
    const QString transcript = session.value(QStringLiteral("transcript")).toString();
    QJsonArray segments = session.value(QStringLiteral("transcriptSegments")).toArray();
    // A transcript without segments is treated as one long segment, so it still gives one section.
    // With neither, the list of sections stays empty.
    if (segments.isEmpty() && !transcript.trimmed().isEmpty())
        segments.append(QJsonObject{{QStringLiteral("text"), transcript.trimmed()}});
    QJsonArray sections;
    // The first half of the segments goes to part 0 and the rest to part 1, with the middle one in
    // the first part. Of five segments, 0, 1 and 2 pass the test (4 < 5) and 3 and 4 do not (6 and
    // 8); a single segment is in part 0.
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString said = segments.at(i).toObject().value(QStringLiteral("text")).toString();
        sections.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("Point %1").arg(i + 1)},
                                    {QStringLiteral("explanation"), said},
                                    {QStringLiteral("evidence"), said},
                                    {QStringLiteral("part"), i * 2 < segments.size() ? 0 : 1}});
    }
    // The hint, the stressed topic and the class question all quote the first segment. The empty
    // string avoids calling first() on an empty array, which is not allowed.
    const QString first = segments.isEmpty() ? QString() : segments.first().toObject().value(QStringLiteral("text")).toString();
    // The task falls due seven days after the backend's own clock, taken as a UTC date, so the
    // result does not depend on the machine's time zone.
    const QString due = b.now().addDays(7).toUTC().date().toString(Qt::ISODate);
    return QJsonObject{
        {QStringLiteral("parts"), QJsonArray{QStringLiteral("Foundations"), QStringLiteral("Going further")}},
        {QStringLiteral("sections"), sections},
        {QStringLiteral("actions"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("review-notes")},
                                                           {QStringLiteral("title"), QStringLiteral("Review these notes")},
                                                           {QStringLiteral("kind"), QStringLiteral("study")},
                                                           {QStringLiteral("dueDate"), due},
                                                           {QStringLiteral("dueTime"), QStringLiteral("09:00")},
                                                           {QStringLiteral("done"), false}}}},
        {QStringLiteral("examHints"), QJsonArray{QJsonObject{{QStringLiteral("detail"), QStringLiteral("Explicit exam hint: ") + first},
                                                             {QStringLiteral("evidence"), first}}}},
        {QStringLiteral("stressedTopics"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("topic-1")},
                                                                  {QStringLiteral("title"), session.value(QStringLiteral("title")).toString()},
                                                                  {QStringLiteral("point"), first}}}},
        {QStringLiteral("professorQuestions"), QJsonArray{QJsonObject{{QStringLiteral("question"), QStringLiteral("What was the main point?")},
                                                                      {QStringLiteral("answer"), first}}}},
        {QStringLiteral("sourceFingerprint"), fingerprint(transcript)},
        {QStringLiteral("generatedAt"), b.nowText()},
    };
}

// Shared by the class actions and the attach route, so both refuse with the same status and words.
Reply refuseEdit()
{
    return Reply::error(403, QStringLiteral("Only the class's editors can change its lectures."));
}

// One class action; none when the answer comes later (generate).
std::optional<Reply> runAction(LocalBackend &b, Request &req, Stream *stream)
{
    // The checks run from general to particular: membership, then the action's name, then the
    // right to edit, then the lecture. An empty result means that the stream is still open and
    // will be answered by the timer, so the caller must not reply.
    const QJsonObject body = req.json();
    const QString projectId = body.value(QStringLiteral("projectId")).toString().trimmed();
    const ClassAccess access = accessOf(b, req, projectId);
    if (access.refusal)
        return *access.refusal;
    const QString action = body.value(QStringLiteral("action")).toString();
    const QString sessionId = body.value(QStringLiteral("sessionId")).toString().trimmed();

    if (action == QLatin1String("reorder")) {
        if (!access.canManage)
            return Reply::error(403, QStringLiteral("Only the class's managers can reorder its lectures."));
        QStringList held;
        for (const QJsonObject &row : lectureRows(b, *access.project))
            held.append(text(row, "id"));
        const QJsonArray order = body.value(QStringLiteral("sessionIds")).toArray();
        QStringList given;
        for (const QJsonValue &id : order)
            given.append(id.toString());
        // Sorted copies are compared so that only the order may differ. Held [A, B, C] accepts [C,
        // A, B], but a missing, doubled or foreign id gives 409, as does a lecture added since the
        // client loaded its list.
        QStringList sortedHeld = held, sortedGiven = given;
        sortedHeld.sort();
        sortedGiven.sort();
        if (sortedHeld != sortedGiven)
            return Reply::error(409, QStringLiteral("The class changed. Refresh it and drag again."));
        // The order is saved as the client sent it, and the reply is built from the returned
        // project so that it shows the new order and revision.
        const QJsonObject project = bumpClass(b, *access.project, order);
        return Reply::json(classReply(b, project, access));
    }
    if (action != QLatin1String("generate") && action != QLatin1String("complete"))
        return Reply::error(400, QStringLiteral("Unknown class action."));
    // Reordering needs the right to manage and has been dealt with above; these two actions need
    // only the right to edit.
    if (!access.canEdit)
        return refuseEdit();
    const auto lecture = lectureOf(b, *access.project, sessionId);
    if (!lecture)
        return Reply::error(404, QStringLiteral("This lecture is not in the class."));

    if (action == QLatin1String("complete")) {
        // The material, its task list and each task are copies. A changed task therefore has to go
        // back into the list, the list into the material and the material into the row.
        QJsonObject material = dataOf(*lecture).value(QStringLiteral("studyMaterial")).toObject();
        QJsonArray actions = material.value(QStringLiteral("actions")).toArray();
        const QString actionId = body.value(QStringLiteral("actionId")).toString().trimmed();
        bool found = false;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            QJsonObject task = actions.at(i).toObject();
            if (task.value(QStringLiteral("id")).toString().trimmed() != actionId)
                continue;
            // A missing "done" reads as false, so the same action also reopens a task.
            task.insert(QStringLiteral("done"), body.value(QStringLiteral("done")).toBool());
            actions.replace(i, task);
            found = true;
            break;
        }
        if (!found)
            return Reply::error(404, QStringLiteral("This task is not in the lecture."));
        material.insert(QStringLiteral("actions"), actions);
        saveMaterial(b, *lecture, material);
        // The project row has not changed, so the copy from the access check still serves.
        // classReply reads the lectures again and so shows the saved task.
        return Reply::json(classReply(b, *access.project, access));
    }

    // generate: the material is written while the request waits, as the real service does.
    QPointer<Stream> waiting(stream);
    // The timer's function runs after this call has returned, when the request can no longer be
    // relied on, so it takes copies of the ids and the access and only a guarded pointer to the
    // stream.
    const QString lectureId = text(*lecture, "id");
    const QString classId = projectId;
    const ClassAccess asked = access;
    // The backend, not the stream, is the timer's context: the material is still written when the
    // client has gone, but nothing runs once the backend is destroyed.
    QTimer::singleShot(generateDelayMs, &b, [&b, waiting, lectureId, classId, asked] {
        // Both rows are read again because the class or the lecture may have been removed during
        // the wait, and because saving the earlier row would overwrite edits made meanwhile.
        const auto project = b.state().table(QStringLiteral("tovrin_projects")).find(classId);
        const auto row = project ? lectureOf(b, *project, lectureId) : std::nullopt;
        // Saved before the stream is looked at, so a client that disconnects and comes back later
        // finds the finished material.
        if (row)
            saveMaterial(b, *row, materialFor(b, dataOf(*row)));
        if (!waiting)
            return;
        // A row is found only when the project was, so the other branch can use the project
        // without a further test. Its permissions are the ones held when the request was made.
        if (!row)
            waiting->reply(Reply::error(404, QStringLiteral("This lecture is not in the class.")));
        else
            waiting->reply(Reply::json(classReply(b, *project, asked)));
    });
    return std::nullopt;
}

} // namespace

static RouteRegistration reg("classseries", [](LocalBackend &b) {
    b.route("GET", QStringLiteral("/api/class-series"), b.signedIn([&b](Request &req) {
        const ClassAccess access = accessOf(b, req, req.queryValue(QStringLiteral("projectId")).trimmed());
        if (access.refusal)
            return *access.refusal;
        return Reply::json(classReply(b, *access.project, access));
    }));

    b.streamRoute("POST", QStringLiteral("/api/class-series"), b.signedInStream([&b](Request &req, Stream *stream) {
        // With no answer from runAction the timer replies later; a reply here as well would answer
        // the same request twice.
        if (const std::optional<Reply> answer = runAction(b, req, stream))
            stream->reply(*answer);
    }));

    // Files the caller's own sessions under the class, at its end.
    b.route("POST", QStringLiteral("/api/class-lecture-attach"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const ClassAccess access = accessOf(b, req, body.value(QStringLiteral("projectId")).toString().trimmed());
        if (access.refusal)
            return *access.refusal;
        if (!access.canEdit)
            return refuseEdit();
        const QJsonArray ids = body.value(QStringLiteral("sessionIds")).toArray();
        if (ids.isEmpty())
            return Reply::error(400, QStringLiteral("Choose a lecture to add."));
        Table &sessions = b.state().table(QStringLiteral("tovrin_sessions"));
        QList<QJsonObject> rows;
        // All ids are checked before any row is changed, so one foreign or unknown id refuses the
        // whole request and leaves no lecture half attached. Being an editor of the class is not
        // enough; each session must belong to the caller.
        for (const QJsonValue &id : ids) {
            const auto row = sessions.find(id.toString().trimmed());
            if (!row || text(*row, "user_id") != req.userId)
                return Reply::error(403, QStringLiteral("You can add only your own recordings to a class."));
            rows.append(*row);
        }
        const QString classId = text(*access.project, "id");
        QJsonArray order = dataOf(*access.project).value(QStringLiteral("lectureOrder")).toArray();
        // A class without a saved order is sorted by date, so its present order is written down
        // first. With A and B held and C added, the list becomes [A, B, C]; [C] alone would put C
        // in front, since listed lectures come first. This must happen before the rows are
        // updated, or the new ones would already be among the class's lectures.
        if (order.isEmpty()) {
            for (const QJsonObject &row : lectureRows(b, *access.project))
                order.append(text(row, "id"));
        }
        QJsonArray attached;
        for (const QJsonObject &row : std::as_const(rows)) {
            QJsonObject data = dataOf(row);
            // The class id is kept twice: in the "project_id" column, by which lectureRows
            // selects, and in the session's data. Both are written in the same update so that they
            // agree.
            data.insert(QStringLiteral("projectId"), classId);
            data.insert(QStringLiteral("contributedByUserId"), req.userId);
            sessions.update({Condition::eq(QStringLiteral("id"), text(row, "id"))},
                            QJsonObject{{QStringLiteral("project_id"), classId}, {QStringLiteral("data"), data},
                                        {QStringLiteral("updated_at"), b.nowText()}});
            // A session already in the order keeps its place, so attaching it again, or naming it
            // twice in a request, does not list it twice.
            if (!order.contains(text(row, "id")))
                order.append(text(row, "id"));
            attached.append(text(row, "id"));
        }
        // Called once after the loop, so a request raises the revision by one however many
        // lectures it adds.
        bumpClass(b, *access.project, order);
        return Reply::json(QJsonObject{{QStringLiteral("saved"), true}, {QStringLiteral("sessionIds"), attached}});
    }));
});
