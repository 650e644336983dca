#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <functional>

// Live event streams: long-lived replies that carry one JSON object per line.
namespace TovrinNativeCaptureAPI {

using LiveStampHandler = std::function<void(qint64 at)>;
using LiveEventHandler = std::function<QCoro::Task<>(QString type, QString messageId)>;
using AccountEventHandler = std::function<QCoro::Task<>(QString type)>;

// Reads one stream: each event goes to onEvent (awaited before the next line is read); a line's
// "at" stamp reaches onStamp before its type is looked at. True when the server asked for a
// reconnect, false when the stream ended. Cancel through the cancellation.
QCoro::Task<bool> listenToDiscussion(QString path, QString accessToken, LiveStampHandler onStamp,
                                     LiveEventHandler onEvent, QPointer<NativeCancellation> cancellation = {});

QCoro::Task<bool> listenToSessionDiscussion(NativeSessionRecord record, QString accessToken, LiveEventHandler onEvent,
                                            QPointer<NativeCancellation> cancellation = {});
QCoro::Task<bool> listenToProjectDiscussion(QString projectId, QString ownerUserId, QString accessToken,
                                            LiveEventHandler onEvent, QPointer<NativeCancellation> cancellation = {});
QCoro::Task<bool> listenToAccountChanges(QString accessToken, qint64 since, bool fresh, LiveStampHandler onStamp,
                                         AccountEventHandler onEvent, QPointer<NativeCancellation> cancellation = {});

// The stream path of the account channel.
QString accountLivePath(qint64 since, bool fresh);

// Query values of the discussion calls: URL-query characters stay, except "+", "&", "=", "?".
QString discussionQueryValue(const QString &value);
QString discussionQuery(const NativeSessionRecord &record, const QString &after);
QString projectDiscussionQuery(const QString &projectId, const QString &ownerUserId, const QString &after);

} // namespace TovrinNativeCaptureAPI
