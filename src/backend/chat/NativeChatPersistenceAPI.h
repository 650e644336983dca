#pragma once

#include "backend/models/NativeChatMessageRecord.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QJsonArray>
#include <optional>

// The project a chat belongs to, as the project screens hold it: its id and, when it has a
// cloud snapshot, the snapshot's workspace.
struct NativeChatProject
{
    QString id;
    std::optional<QString> workspaceId;
};

// Ask chat histories kept in the database service's REST interface: a session's chat inside its
// row (merged under an optimistic lock on "updated_at"), and project and private chats as one
// row per message and user.
namespace NativeChatPersistenceAPI {

QCoro::Task<QList<NativeChatMessageRecord>> loadSessionMessages(QString sessionId, QString accessToken,
                                                                QString ownerUserId);
// Merges the messages into the stored chat; an empty list clears it (and leaves a clear mark).
QCoro::Task<> saveSessionMessages(QList<NativeChatMessageRecord> messages, QString sessionId, QString accessToken,
                                  QString userId);

QCoro::Task<QList<NativeChatMessageRecord>> loadProjectMessages(QString projectId, QString accessToken, QString userId);
QCoro::Task<> saveProjectMessages(QList<NativeChatMessageRecord> messages, NativeChatProject project,
                                  QString accessToken, QString userId);
QCoro::Task<> clearProjectMessages(QString projectId, QString accessToken, QString userId);
// Removes the user's stored messages of the project with these ids (saving never removes rows).
QCoro::Task<> deleteProjectMessages(QStringList ids, QString projectId, QString accessToken, QString userId);

QCoro::Task<QList<NativeChatMessageRecord>> loadPrivateMessages(QString scopeId, QString accessToken, QString userId);
QCoro::Task<> savePrivateMessages(QList<NativeChatMessageRecord> messages, QString scopeId, QString accessToken,
                                  QString userId);
QCoro::Task<> clearPrivateMessages(QString scopeId, QString accessToken, QString userId);

// The request routine of the namespace: the parsed JSON reply, or NativeAccountError.
QCoro::Task<QJsonValue> supabaseObject(QString path, QString method, std::optional<QJsonValue> body,
                                       QString accessToken, std::optional<QString> prefer);

// The merge a session save makes of the stored chat and the given messages (visible for tests).
QList<NativeChatMessageRecord> mergedSessionChat(const QList<NativeChatMessageRecord> &stored,
                                                 const QList<NativeChatMessageRecord> &given,
                                                 const QString &clearedAt);

} // namespace NativeChatPersistenceAPI
