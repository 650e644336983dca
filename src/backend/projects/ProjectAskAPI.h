#pragma once

#include "backend/projects/ProjectAskMention.h"
#include "backend/projects/ProjectAsk.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The backend's ask endpoints ("api/project-handoffs", "api/project-handoff-file"): listing a
// project's asks, every ask action, the rewrite of a draft, and the files of a reply. No state;
// the caller hands in the access token. Refusals throw NativeAccountError with the sentence to
// show; transport and file errors pass through.
namespace ProjectAskAPI {

inline constexpr qint64 largestUpload = 5'242'880;
inline constexpr int listTimeoutSeconds = 60;
inline constexpr int actionTimeoutSeconds = 150;
inline constexpr int fileTimeoutSeconds = 120;

struct Rewrite
{
    QString request;
    QString deliverable;
    bool operator==(const Rewrite &) const = default;
};

// The project's asks in the reply's order, without those that have no id.
QCoro::Task<QList<ProjectAsk>> list(ProjectRowData project, QString token);
// One action ("create", "edit", "send", "withdraw", "reply", "pass", "pin", "unpin"); the ask
// as the backend returned it. "projectId" and "ownerUserId" always come from the project.
QCoro::Task<ProjectAsk> act(ProjectRowData project, QString token, QJsonObject body);
// The backend's rewrite of a draft's texts; the ask itself is not changed.
QCoro::Task<Rewrite> rewrite(ProjectRowData project, QString token, QJsonObject body);
// Uploads one local file (at most largestUpload bytes, checked before it is read) for a reply.
QCoro::Task<ProjectAskFile> upload(ProjectRowData project, QString token, QString askId, QString filePath);
// Downloads a reply file into a new private folder under "TovrinAskFiles" in the private
// temporary folder; the local path of the copy (written 0600, never executable).
QCoro::Task<QString> download(ProjectAskFile file, QString token);

// The MIME types a reply file may have: PDF, PNG, JPEG, WebP, then Word and PowerPoint documents.
const QStringList &fileTypes();
// The same types as file-dialog name filters ("Documents and images (*.pdf *.png ...)").
QStringList fileNameFilters();
// The MIME type an upload is sent as: the one registered for its extension, else
// "application/octet-stream".
QString contentType(const QString &filePath);
// The name a downloaded file is saved under: "/" becomes "-", control characters go, and an
// empty name, "." or ".." becomes "file"; a name over 255 bytes is shortened before its extension.
QString downloadName(const QString &name);
// Whether a received file must not be opened by the desktop (a launcher, script or
// executable, by its type or its execute bit); the views show it in its folder instead.
bool isLaunchable(const QString &localPath);

// The bodies of the actions, as the views send them.
// "create": the question trimmed, the member's e-mail (else name), a new request id, a draft.
QJsonObject createBody(const QString &question, const ProjectAskMember &recipient);
// "edit" and "rewrite": the texts trimmed; the recipient only when given.
QJsonObject editBody(const QString &action, const QString &askId, const QString &request,
                     const QString &deliverable, const std::optional<ProjectAskMember> &recipient = std::nullopt);
// "send", "withdraw", "pin", "unpin".
QJsonObject simpleBody(const QString &action, const QString &askId);
// "reply": the notes trimmed, the links split at white space, the uploaded files.
QJsonObject replyBody(const QString &askId, const QString &notes, const QString &links,
                      const QList<ProjectAskFile> &files);
// "pass": to another member (e-mail, else name).
QJsonObject passBody(const QString &askId, const ProjectAskMember &to);

} // namespace ProjectAskAPI
