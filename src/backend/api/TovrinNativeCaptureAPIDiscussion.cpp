/*
 * Reads and writes the discussions of sessions and projects, and keeps the list of blocked
 * authors. The calls go through requestJSON with a fallback text of their own, so a failed status
 * reaches the caller as the exception thrown there. Lists in a reply pass through objectArray and
 * then the record type's fromPayload, which may refuse an item. Unreadable messages become an
 * empty list, while people and meetings stay unset, so a caller can tell "not sent" from "sent and
 * empty".
 */
#include "backend/api/TovrinNativeCaptureAPIDiscussion.h"

#include "backend/api/TovrinNativeCaptureAPILive.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

namespace {

const QString loadFallback = u"The discussion could not load."_s;

// The objects of an array, or nothing when the value is not an array of objects.
std::optional<QJsonArray> objectArray(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array) {
        // A single item of another kind voids the whole list: [{"id":"a"}, 3] gives nothing, not a
        // list of one.
        if (!item.isObject())
            return std::nullopt;
    }
    return array;
}

// An object that the record type refuses is left out and the others keep their order, so the
// result can be shorter than the array.
template<typename Record>
QList<Record> readAll(const QJsonArray &array)
{
    QList<Record> records;
    for (const QJsonValue &item : array) {
        if (auto record = Record::fromPayload(item.toObject()))
            records.append(*record);
    }
    return records;
}

template<typename Record>
std::optional<QList<Record>> readOptional(const QJsonValue &value)
{
    const auto array = objectArray(value);
    // A missing or mixed array stays unset, while [] goes on and gives an empty list.
    if (!array)
        return std::nullopt;
    return readAll<Record>(*array);
}

} // namespace

// The arguments are taken by value because the coroutine may outlive the caller's own variables
// while it waits for the reply.
QCoro::Task<SessionDiscussion> sessionDiscussion(NativeSessionRecord record, QString after, QString accessToken)
{
    const QJsonObject reply = co_await requestJSON(u"/api/session-discussion?"_s + discussionQuery(record, after),
                                                   u"GET"_s, QJsonObject(), accessToken, 20, loadFallback);
    SessionDiscussion result;
    result.messages = readAll<NativeDiscussionMessage>(objectArray(reply.value(QLatin1String("messages"))).value_or(QJsonArray()));
    result.people = readOptional<NativeDiscussionPerson>(reply.value(QLatin1String("people")));
    co_return result;
}

QCoro::Task<ProjectDiscussion> projectDiscussion(QString projectId, QString ownerUserId, QString after,
                                                 QString accessToken)
{
    const QJsonObject reply =
        co_await requestJSON(u"/api/project-discussion?"_s + projectDiscussionQuery(projectId, ownerUserId, after),
                             u"GET"_s, QJsonObject(), accessToken, 20, loadFallback);
    ProjectDiscussion result;
    result.messages = readAll<NativeDiscussionMessage>(objectArray(reply.value(QLatin1String("messages"))).value_or(QJsonArray()));
    result.meetings = readOptional<NativeDiscussionMeeting>(reply.value(QLatin1String("meetings")));
    result.people = readOptional<NativeDiscussionPerson>(reply.value(QLatin1String("people")));
    const QJsonValue canPost = reply.value(QLatin1String("canPost"));
    // Only a JSON boolean is taken over; with anything else canPost keeps the value that
    // ProjectDiscussion starts with.
    if (canPost.isBool())
        result.canPost = canPost.toBool();
    co_return result;
}

QCoro::Task<NativeDiscussionMessage> postDiscussionMessage(NativeSessionRecord record, QString body, QString accessToken)
{
    QJsonObject payload;
    payload.insert(u"sessionId"_s, record.id);
    payload.insert(u"ownerUserId"_s, record.ownerUserId);
    payload.insert(u"body"_s, body);
    const QJsonObject reply = co_await requestJSON(u"/api/session-discussion"_s, u"POST"_s, payload, accessToken, 20,
                                                   u"Your message was not sent."_s);
    // A 2xx reply counts as posted only when it holds a message that can be read. The
    // invalidResponse below therefore does not prove that nothing was stored, and sending again
    // may post the text twice.
    const QJsonValue message = reply.value(QLatin1String("message"));
    if (message.isObject()) {
        if (auto stored = NativeDiscussionMessage::fromPayload(message.toObject()))
            co_return *stored;
    }
    throw NativeCaptureError::invalidResponse();
}

QCoro::Task<> deleteDiscussionMessage(NativeSessionRecord record, QString messageId, QString accessToken)
{
    QJsonObject payload;
    payload.insert(u"sessionId"_s, record.id);
    payload.insert(u"ownerUserId"_s, record.ownerUserId);
    payload.insert(u"messageId"_s, messageId);
    // The reply's object is not used: returning without an exception is the confirmation. An empty
    // body passes as well, since the core reads it as an empty object.
    co_await requestJSON(u"/api/session-discussion"_s, u"DELETE"_s, payload, accessToken, 20,
                         u"The message was not deleted."_s);
}

QCoro::Task<> blockDiscussionAuthor(QString userId, QString name, QString accessToken)
{
    QJsonObject payload;
    payload.insert(u"userId"_s, userId);
    payload.insert(u"name"_s, name);
    co_await requestJSON(u"/api/discussion-blocks"_s, u"POST"_s, payload, accessToken, 20,
                         u"That person was not blocked."_s);
}

// Blocking and unblocking share one address and differ by method; only the id is needed to lift a
// block.
QCoro::Task<> unblockDiscussionAuthor(QString userId, QString accessToken)
{
    QJsonObject payload;
    payload.insert(u"userId"_s, userId);
    co_await requestJSON(u"/api/discussion-blocks"_s, u"DELETE"_s, payload, accessToken, 20,
                         u"That person was not unblocked."_s);
}

QCoro::Task<QList<BlockedAuthor>> blockedDiscussionAuthors(QString accessToken)
{
    const QJsonObject reply = co_await requestJSON(u"/api/discussion-blocks"_s, u"GET"_s, QJsonObject(), accessToken, 20,
                                                   u"Blocked people could not load."_s);
    QList<BlockedAuthor> blocked;
    const QJsonValue list = reply.value(QLatin1String("blocked"));
    // Unlike objectArray, this loop skips a bad entry and keeps the rest, so one odd item does not
    // hide the other blocked people. A missing list reads as nobody blocked.
    for (const QJsonValue &item : list.isArray() ? list.toArray() : QJsonArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject entry = item.toObject();
        const QJsonValue userId = entry.value(QLatin1String("userId"));
        // The id is what unblockDiscussionAuthor needs, so an entry without one is dropped. It has
        // to be text; a number is not converted.
        if (!userId.isString() || userId.toString().isEmpty())
            continue;
        const QJsonValue name = entry.value(QLatin1String("name"));
        // A missing or empty name does not drop the entry: {"userId":"u7"} is listed as "Member"
        // under the id "u7".
        blocked.append({userId.toString(), name.isString() && !name.toString().isEmpty() ? name.toString() : u"Member"_s});
    }
    co_return blocked;
}

} // namespace TovrinNativeCaptureAPI
