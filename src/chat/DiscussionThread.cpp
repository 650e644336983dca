/*
 * Recomputes a thread's message list and read cursor from plain values, keeping no state between
 * calls, and builds report bodies and temporary ids. merging and cursor are two halves of one
 * read: the first folds the read's messages into the list, the second picks the createdAt from
 * which the next read goes on. Both compare times as milliseconds, so two texts for the same
 * instant count as equal there.
 */
#include "chat/DiscussionThread.h"

#include "backend/models/NativeSessionRecord.h"

#include <QHash>
#include <QUuid>
#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace DiscussionThread {

namespace {

std::optional<qint64> dateMs(const QString &createdAt)
{
    return NativeSessionRecord::dateMs(createdAt);
}

} // namespace

std::optional<QDateTime> messageDate(const QString &createdAt)
{
    return NativeSessionRecord::date(createdAt);
}

QList<NativeDiscussionMessage> merging(const QList<NativeDiscussionMessage> &current,
                                       const QList<NativeDiscussionMessage> &incoming, bool replacing)
{
    // Stays unset when the read is empty or holds no readable date; a replacing merge then drops
    // every confirmed message of current, leaving the incoming and the pending ones.
    std::optional<qint64> newestIncoming;
    for (const NativeDiscussionMessage &message : incoming) {
        const auto date = dateMs(message.createdAt);
        if (date && (!newestIncoming || *date > *newestIncoming))
            newestIncoming = date;
    }

    QList<NativeDiscussionMessage> merged;
    // Maps an id to its place in merged. The places hold only while merged grows at its end; the
    // sort below makes them stale.
    QHash<QString, qsizetype> byId;
    QList<NativeDiscussionMessage> pending;
    for (const NativeDiscussionMessage &message : current) {
        if (message.pending) {
            pending.append(message);
            continue;
        }
        if (replacing) {
            const auto date = dateMs(message.createdAt);
            // With a newest incoming date of 10:05, a kept message of 10:05 goes unless the read
            // brings it again, and one of 10:06 stays.
            if (!newestIncoming || !date || *date <= *newestIncoming)
                continue;
        }
        const auto found = byId.constFind(message.id);
        if (found != byId.cend()) {
            merged[found.value()] = message;
            continue;
        }
        byId.insert(message.id, merged.size());
        merged.append(message);
    }
    for (const NativeDiscussionMessage &message : incoming) {
        const auto found = byId.constFind(message.id);
        if (found != byId.cend()) {
            merged[found.value()] = message;
            continue;
        }
        byId.insert(message.id, merged.size());
        merged.append(message);
    }

    // A date that does not read counts as the distant past.
    std::stable_sort(merged.begin(), merged.end(), [](const NativeDiscussionMessage &a, const NativeDiscussionMessage &b) {
        const qint64 left = dateMs(a.createdAt).value_or(std::numeric_limits<qint64>::min());
        const qint64 right = dateMs(b.createdAt).value_or(std::numeric_limits<qint64>::min());
        if (left != right)
            return left < right;
        // One instant can be written two ways: "10:00:00.000Z" comes before "10:00:00Z" because
        // "." sorts below "Z". Identical texts keep the order they were added in.
        return a.createdAt < b.createdAt;
    });
    // Appended after the sort, so a pending message stands last whatever its createdAt says.
    merged.append(pending);
    return merged;
}

QString cursor(const QList<NativeDiscussionMessage> &read, const QString &cursor)
{
    if (read.isEmpty())
        return cursor;
    // The first of equal dates; a message without a date counts as the distant past.
    const NativeDiscussionMessage *newest = &read.first();
    std::optional<qint64> newestDate = dateMs(newest->createdAt);
    for (const NativeDiscussionMessage &message : read) {
        const auto date = dateMs(message.createdAt);
        if (date && (!newestDate || *date > *newestDate)) {
            newest = &message;
            newestDate = date;
        }
    }
    if (!newestDate)
        return cursor;
    const auto cursorDate = dateMs(cursor);
    if (cursorDate && *newestDate <= *cursorDate)
        return cursor;
    return newest->createdAt;
}

const QList<ReportReason> &reportReasons()
{
    static const QList<ReportReason> reasons{
        {u"harassment"_s, u"Harassment or bullying"_s},
        {u"hate"_s, u"Hate speech"_s},
        {u"sexual"_s, u"Sexual content"_s},
        {u"violence"_s, u"Violence or threats"_s},
        {u"spam"_s, u"Spam"_s},
        {u"other"_s, u"Something else"_s},
    };
    return reasons;
}

QJsonObject reportBody(const QString &surface, const QString &threadId, const QString &ownerUserId,
                       const QString &messageId, const QString &reason)
{
    QJsonObject body;
    body.insert(u"surface"_s, surface);
    // Any surface other than "project" sends its thread under sessionId.
    body.insert(surface == u"project"_s ? u"projectId"_s : u"sessionId"_s, threadId);
    body.insert(u"ownerUserId"_s, ownerUserId);
    body.insert(u"messageId"_s, messageId);
    body.insert(u"reason"_s, reason);
    return body;
}

QString pendingId()
{
    return u"pending-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace DiscussionThread
