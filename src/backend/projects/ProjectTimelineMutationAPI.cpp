/*
 * Sends changes of a project to the backend as JSON POST requests and builds their bodies. A call
 * starts from `projectKeys`, adds its own fields and goes through `postProject` or `postInsert`,
 * which choose the error sentences and both end in `post`. There the token and the address are
 * checked before anything is sent, and the reply becomes either a plain finish or a thrown error.
 * Callers get no reply content, only the fact that the request succeeded.
 */
#include "backend/projects/ProjectTimelineMutationAPI.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/models/NativeLenientReaders.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {

// A reply's "error" (an object's "message", per the project's rule on object errors) or
// "message" as text: trimmed text, numbers as digits, anything else empty.
QString replyText(const QJsonValue &value)
{
    // Calls itself, so a message wrapped in further objects is still found: {"message":
    // {"message": "Full"}} gives "Full".
    if (value.isObject())
        return replyText(value.toObject().value(QStringLiteral("message")));
    if (value.isString())
        return value.toString().trimmed();
    if (value.isDouble())
        return TovrinNativeCaptureAPI::string(value);
    return {};
}

// The error texts in which the callers of `post` differ.
struct Sentences
{
    QString signIn;
    QString failedWith; // %1: the status code
};

// The one place that talks to the server. It is a coroutine, so its parameters are taken by value:
// they live in its frame across the wait, where references to a caller's locals could dangle. What
// it throws is kept in the task and reaches whoever awaits it.
QCoro::Task<> post(QString path, QJsonObject payload, QString accessToken, Sentences sentences)
{
    const QString token = accessToken.trimmed();
    // A token of blanks counts as signed out, and no request is made.
    if (token.isEmpty())
        throw NativeAccountError::server(sentences.signIn);
    const QUrl url = TovrinNativeCaptureAPI::endpointURL(path);
    if (url.isEmpty())
        throw NativeAccountError::invalidBackendURL();

    HTTPRequest request(url, "POST");
    request.setTimeout(60);
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    const HTTPReply reply = co_await TovrinNativeCaptureAPI::send(request);

    // An empty body reads as "{}"; anything else must be JSON, whatever the status.
    const QJsonValue body = TovrinNativeCaptureAPI::parseJSON(reply.body.isEmpty() ? QByteArray("{}") : reply.body);
    // A reply that is a bare string, number or null is refused here, before the status is looked
    // at, so even a success status then ends in an error. An empty body has become an empty object
    // and passes.
    if (!body.isObject() && !body.isArray())
        throw NativeJSONError();
    if (reply.isSuccess())
        co_return;
    // The server's own words come first, "error" before "message". {"error": {"message":
    // "Locked"}} gives "Locked"; a list has no such keys and goes straight to the sentence below.
    QString text;
    if (body.isObject()) {
        const QJsonObject object = body.toObject();
        text = replyText(object.value(QStringLiteral("error")));
        if (text.isEmpty())
            text = replyText(object.value(QStringLiteral("message")));
    }
    // With status 500 and an empty body `postProject` reports "Project update failed with 500."
    if (text.isEmpty())
        text = sentences.failedWith.arg(reply.status);
    throw NativeAccountError::server(text);
}

QJsonArray textArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

// The text sent to the server as "itemType". There is no default branch, so a compiler that warns
// about unhandled enumerators points here when a kind is added; the last return serves values
// outside the enumeration.
QString projectTimelineInsertKindRaw(ProjectTimelineInsertKind kind)
{
    switch (kind) {
    case ProjectTimelineInsertKind::File:
        return QStringLiteral("file");
    case ProjectTimelineInsertKind::Note:
        return QStringLiteral("note");
    case ProjectTimelineInsertKind::Decision:
        return QStringLiteral("decision");
    }
    return {};
}

// Finds the kind by running each one through `projectTimelineInsertKindRaw`, so the texts stand in
// one place. A new kind must also join this list, or its text reads as unknown. The match is
// exact: "File" gives nothing.
std::optional<ProjectTimelineInsertKind> projectTimelineInsertKindFromRaw(const QString &raw)
{
    for (auto kind : {ProjectTimelineInsertKind::File, ProjectTimelineInsertKind::Note, ProjectTimelineInsertKind::Decision}) {
        if (projectTimelineInsertKindRaw(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

namespace ProjectTimelineMutationAPI {

// The two keys that open the project request bodies here. A project without cloud content still
// sends "ownerUserId", as an empty text.
QJsonObject projectKeys(const ProjectRowData &project)
{
    return QJsonObject{{QStringLiteral("projectId"), project.id},
                       {QStringLiteral("ownerUserId"), project.cloud ? project.cloud->ownerUserId : QString()}};
}

// Not a coroutine itself: it moves its arguments into `post` and hands back that task.
QCoro::Task<> postProject(QString path, QJsonObject payload, QString accessToken)
{
    return post(std::move(path), std::move(payload), std::move(accessToken),
                {QStringLiteral("Sign in before changing the project."), QStringLiteral("Project update failed with %1.")});
}

QCoro::Task<> postInsert(QJsonObject payload, QString accessToken)
{
    return post(QStringLiteral("api/project-timeline-insert"), std::move(payload), std::move(accessToken),
                {QStringLiteral("Sign in before changing the project timeline."),
                 QStringLiteral("Project timeline insert failed with %1.")});
}

QCoro::Task<> deleteProject(ProjectRowData project, QString accessToken)
{
    return postProject(QStringLiteral("api/project-delete"), projectKeys(project), std::move(accessToken));
}

QCoro::Task<> insertMeetings(ProjectRowData project, QList<NativeSessionRecord> sessions, int insertIndex,
                             QString accessToken)
{
    QJsonObject body = projectKeys(project);
    // Written out because `ProjectTimelineInsertKind` has no value for meetings.
    body.insert(QStringLiteral("itemType"), QStringLiteral("meeting"));
    body.insert(QStringLiteral("insertIndex"), insertIndex);
    QJsonArray ids;
    QJsonArray payloads;
    // One id and one payload per session, in the same order, so both lists have the same length.
    // An empty list is posted as two empty arrays.
    for (const NativeSessionRecord &session : sessions) {
        ids.append(session.id);
        payloads.append(sessionPayload(session));
    }
    body.insert(QStringLiteral("sessionIds"), ids);
    body.insert(QStringLiteral("sessions"), payloads);
    return postInsert(std::move(body), std::move(accessToken));
}

QCoro::Task<> insertFilePayloads(ProjectRowData project, QJsonArray files, int insertIndex, QString accessToken)
{
    QJsonObject body = projectKeys(project);
    body.insert(QStringLiteral("itemType"), projectTimelineInsertKindRaw(ProjectTimelineInsertKind::File));
    body.insert(QStringLiteral("insertIndex"), insertIndex);
    // The entries go out as given, and neither an empty list nor the index is checked here.
    body.insert(QStringLiteral("files"), files);
    return postInsert(std::move(body), std::move(accessToken));
}

QCoro::Task<> removeMeeting(ProjectRowData project, QString sessionId, QString accessToken)
{
    const QString id = sessionId.trimmed();
    // Stops before any request. As the `co_await` below makes this function a coroutine, the error
    // arrives through the task, like those of `post`, and not from the call itself.
    if (id.isEmpty())
        throw NativeAccountError::server(QStringLiteral("Meeting id is missing."));
    QJsonObject body = projectKeys(project);
    body.insert(QStringLiteral("sessionId"), id);
    co_await postProject(QStringLiteral("api/project-session-remove"), std::move(body), std::move(accessToken));
}

QCoro::Task<> removeMember(ProjectRowData project, ProjectCloudMember member, QString accessToken)
{
    QJsonObject body = projectKeys(project);
    // The member is named by id and e-mail together; either may be an empty text and is sent all
    // the same.
    body.insert(QStringLiteral("memberId"), member.id);
    body.insert(QStringLiteral("email"), member.email);
    return postProject(QStringLiteral("api/project-member-remove"), std::move(body), std::move(accessToken));
}

// Uses the same address as `removeMember` but names the user by "memberUserId" instead of
// "memberId". The account may be a reference because this is no coroutine: it is read while the
// body is built and not kept afterwards.
QCoro::Task<> leaveProject(ProjectRowData project, const AccountSession &account, QString accessToken)
{
    QJsonObject body = projectKeys(project);
    body.insert(QStringLiteral("memberUserId"), account.userId());
    body.insert(QStringLiteral("email"), account.userEmail().toLower());
    return postProject(QStringLiteral("api/project-member-remove"), std::move(body), std::move(accessToken));
}

QCoro::Task<> changeMemberRole(ProjectRowData project, ProjectCloudMember member, QString role, QString accessToken)
{
    QJsonObject body = projectKeys(project);
    body.insert(QStringLiteral("memberId"), member.id);
    body.insert(QStringLiteral("email"), member.email);
    body.insert(QStringLiteral("role"), role);
    return postProject(QStringLiteral("api/project-member-role"), std::move(body), std::move(accessToken));
}

QJsonObject actionPayload(const NativeInsightAction &action)
{
    return QJsonObject{{QStringLiteral("title"), action.title},       {QStringLiteral("summary"), action.summary},
                       {QStringLiteral("owner"), action.owner},       {QStringLiteral("priority"), action.priority},
                       {QStringLiteral("category"), action.category}, {QStringLiteral("status"), action.status},
                       {QStringLiteral("nextStep"), action.nextStep}, {QStringLiteral("why"), action.why},
                       {QStringLiteral("evidence"), action.evidence}};
}

// Writes a whole session as JSON, with the lists drawn from it gathered under "insights".
QJsonObject sessionPayload(const NativeSessionRecord &session)
{
    QJsonArray actions;
    for (const NativeInsightAction &action : session.actions)
        actions.append(actionPayload(action));
    // "startHere" and "followUp" appear here and again at the top level, from the same fields, so
    // a change to one copy belongs in the other too.
    const QJsonObject insights{{QStringLiteral("summary"), textArray(session.summary)},
                               {QStringLiteral("actions"), actions},
                               {QStringLiteral("deadlines"), textArray(session.deadlines)},
                               {QStringLiteral("decisions"), textArray(session.decisions)},
                               {QStringLiteral("unresolvedQuestions"), textArray(session.unresolvedQuestions)},
                               {QStringLiteral("topics"), textArray(session.topics)},
                               {QStringLiteral("startHere"), session.startHere},
                               {QStringLiteral("followUp"), session.followUp}};
    return QJsonObject{{QStringLiteral("id"), session.id},
                       {QStringLiteral("title"), session.title},
                       {QStringLiteral("createdAt"), session.createdAt},
                       {QStringLiteral("occurredAt"), session.occurredAt},
                       {QStringLiteral("updatedAt"), session.updatedAt},
                       {QStringLiteral("durationMs"), session.durationMs},
                       {QStringLiteral("transcript"), session.transcript.toString()},
                       {QStringLiteral("preview"), session.preview},
                       {QStringLiteral("startHere"), session.startHere},
                       {QStringLiteral("followUp"), session.followUp},
                       {QStringLiteral("audioName"), session.audioName},
                       {QStringLiteral("audioCloudPath"), session.audioCloudPath},
                       {QStringLiteral("audioStored"), session.audioStored},
                       {QStringLiteral("source"), session.source},
                       {QStringLiteral("pendingLiveInsights"), session.pendingLiveInsights},
                       {QStringLiteral("insightError"), session.insightError},
                       {QStringLiteral("insights"), insights}};
}

// Builds one file entry. The kind goes out under both "kind" and "type", and the excerpt under
// both "text" and "textExcerpt". `byteCount` is the caller's figure and is not derived from the
// excerpt.
QJsonObject filePayload(const QString &name, const QString &kind, const QString &textExcerpt, qint64 byteCount,
                        const std::optional<QString> &storagePath, const std::optional<QString> &summary)
{
    // The length comes from `nativeGraphemeCount` and not from `QString::size()`, which counts
    // UTF-16 units and gives 2 for a single emoji such as U+1F600.
    QJsonObject payload{{QStringLiteral("name"), name},
                        {QStringLiteral("kind"), kind},
                        {QStringLiteral("type"), kind},
                        {QStringLiteral("text"), textExcerpt},
                        {QStringLiteral("textExcerpt"), textExcerpt},
                        {QStringLiteral("extractedCharacters"), nativeGraphemeCount(textExcerpt)},
                        {QStringLiteral("byteCount"), byteCount}};
    // The optional keys follow different rules: a storage path is sent whenever one is given, even
    // an empty one, while an empty summary is left out like a missing one.
    if (storagePath)
        payload.insert(QStringLiteral("storagePath"), *storagePath);
    if (summary && !summary->isEmpty())
        payload.insert(QStringLiteral("summary"), *summary);
    return payload;
}

} // namespace ProjectTimelineMutationAPI
