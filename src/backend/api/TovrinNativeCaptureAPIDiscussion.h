/*
 * Declares the coroutine calls that read, post and delete discussion messages and that block,
 * unblock and list authors, with the plain structs the reads return. Both discussion results pair
 * a message list with optional extras, so an absent extra stays distinct from an empty one.
 * Arguments, the access token among them, are taken by value, so a suspended call works on its own
 * copies.
 */
#pragma once

#include "backend/models/NativeDiscussionMessage.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <optional>

// Discussion threads of shared sessions and projects, and blocked authors.
namespace TovrinNativeCaptureAPI {

struct SessionDiscussion
{
    QList<NativeDiscussionMessage> messages;
    std::optional<QList<NativeDiscussionPerson>> people;
};

struct ProjectDiscussion
{
    QList<NativeDiscussionMessage> messages;
    std::optional<QList<NativeDiscussionMeeting>> meetings;
    std::optional<QList<NativeDiscussionPerson>> people;
    std::optional<bool> canPost;
};

struct BlockedAuthor
{
    QString userId;
    QString name;
    // Compares both fields, so the same userId under a changed name counts as a different entry.
    bool operator==(const BlockedAuthor &) const = default;
};

QCoro::Task<SessionDiscussion> sessionDiscussion(NativeSessionRecord record, QString after, QString accessToken);
QCoro::Task<ProjectDiscussion> projectDiscussion(QString projectId, QString ownerUserId, QString after,
                                                 QString accessToken);
QCoro::Task<NativeDiscussionMessage> postDiscussionMessage(NativeSessionRecord record, QString body,
                                                           QString accessToken);
QCoro::Task<> deleteDiscussionMessage(NativeSessionRecord record, QString messageId, QString accessToken);
QCoro::Task<> blockDiscussionAuthor(QString userId, QString name, QString accessToken);
QCoro::Task<> unblockDiscussionAuthor(QString userId, QString accessToken);
QCoro::Task<QList<BlockedAuthor>> blockedDiscussionAuthors(QString accessToken);

} // namespace TovrinNativeCaptureAPI
