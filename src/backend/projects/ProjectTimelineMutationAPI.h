#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class AccountSession;

// What a text or file insert adds; the raw value is the body's "itemType".
enum class ProjectTimelineInsertKind { File, Note, Decision };
QString projectTimelineInsertKindRaw(ProjectTimelineInsertKind kind);
// Exact, case-sensitive; any other text gives no kind.
std::optional<ProjectTimelineInsertKind> projectTimelineInsertKindFromRaw(const QString &raw);

// The writes that change a project's timeline, members or existence: one POST of a JSON object
// to the product backend, signed with the access token. Success returns; a refusal throws
// NativeAccountError with the sentence to show. No state, no retry (a 401 is not renewed).
namespace ProjectTimelineMutationAPI {

// The general writer: `path` relative to the backend base URL.
QCoro::Task<> postProject(QString path, QJsonObject payload, QString accessToken);
// The insert writer: always "api/project-timeline-insert", with its own sentences.
QCoro::Task<> postInsert(QJsonObject payload, QString accessToken);

// "api/project-delete" with the project's id and its owner ("" without a snapshot).
QCoro::Task<> deleteProject(ProjectRowData project, QString accessToken);
// Meetings in the caller's order: "sessionIds" and "sessions" built in one pass.
QCoro::Task<> insertMeetings(ProjectRowData project, QList<NativeSessionRecord> sessions, int insertIndex,
                             QString accessToken);
// Files already turned into payloads (see filePayload), in list order.
QCoro::Task<> insertFilePayloads(ProjectRowData project, QJsonArray files, int insertIndex, QString accessToken);
// Takes the session out of the project; a blank id fails before the token is looked at.
QCoro::Task<> removeMeeting(ProjectRowData project, QString sessionId, QString accessToken);
// An admin removes a member by id, with the address as stored.
QCoro::Task<> removeMember(ProjectRowData project, ProjectCloudMember member, QString accessToken);
// The signed-in user leaves: its id and its address lower-cased, read from the account now.
QCoro::Task<> leaveProject(ProjectRowData project, const AccountSession &account, QString accessToken);
// "api/project-member-role" with "admin" or "member".
QCoro::Task<> changeMemberRole(ProjectRowData project, ProjectCloudMember member, QString role, QString accessToken);

// The two keys that open every body.
QJsonObject projectKeys(const ProjectRowData &project);
QJsonObject sessionPayload(const NativeSessionRecord &session);
QJsonObject actionPayload(const NativeInsightAction &action);
// One file of an insert. Absent storage path: no key; present but empty: sent empty. An empty
// summary is left out. The excerpt's length counts user-perceived characters.
QJsonObject filePayload(const QString &name, const QString &kind, const QString &textExcerpt, qint64 byteCount,
                        const std::optional<QString> &storagePath, const std::optional<QString> &summary);

// Any attachment record with name, kind, textExcerpt, byteCount, storagePath and summary (the
// chat area's ChatAttachment); a template so this area need not know the chat area.
template<typename Attachment>
QJsonObject filePayload(const Attachment &file)
{
    return filePayload(file.name, file.kind, file.textExcerpt, file.byteCount, file.storagePath, file.summary);
}

template<typename Attachment>
QCoro::Task<> insertFiles(ProjectRowData project, const QList<Attachment> &files, int insertIndex, QString accessToken)
{
    QJsonArray payloads;
    for (const Attachment &file : files)
        payloads.append(filePayload(file));
    return insertFilePayloads(std::move(project), std::move(payloads), insertIndex, std::move(accessToken));
}

} // namespace ProjectTimelineMutationAPI
