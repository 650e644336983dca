#pragma once

#include "backend/models/NativeDiscussionMessage.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The rules both discussion threads share: how a read merges into the thread, how the cursor of
// incremental reads moves, which messages offer report and block, and what a report sends. Pure.
namespace DiscussionThread {

// A message's time: its createdAt read as an RFC 3339 date-time, with or without a fraction.
std::optional<QDateTime> messageDate(const QString &createdAt);

// The thread after a read: confirmed messages unique by id in date order (no date first, equal
// dates by their createdAt text), the incoming one winning over a kept one with its id, then the
// pending messages in their order. Replacing keeps a confirmed message only when it is strictly
// later than the newest incoming date, so messages deleted on the server disappear.
QList<NativeDiscussionMessage> merging(const QList<NativeDiscussionMessage> &current,
                                       const QList<NativeDiscussionMessage> &incoming, bool replacing);

// The "after" value for the next incremental read: the createdAt of the read's newest message
// when it is strictly later than the cursor (an empty or unreadable cursor is the distant past),
// else the cursor. It never moves back.
QString cursor(const QList<NativeDiscussionMessage> &read, const QString &cursor);

// The report reasons in the order they are offered: the id sent and the title shown.
struct ReportReason
{
    QString id;
    QString title;
};
const QList<ReportReason> &reportReasons();

// The body of POST "/api/discussion-report". surface: "session" or "project".
QJsonObject reportBody(const QString &surface, const QString &threadId, const QString &ownerUserId,
                       const QString &messageId, const QString &reason);

// "pending-" and a new upper-case UUID: the id of a message shown before the server has it.
QString pendingId();

} // namespace DiscussionThread
