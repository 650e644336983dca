// Discussion threads of shared sessions and projects, blocked authors, and the live streams of
// threads and of the account (newline-delimited JSON). Only the owner of a session and the
// people it is shared with may read or post in its thread; only a message's author or the
// session's owner may delete it.
#include "LocalBackend.h"
#include "Accounts.h"
#include "State.h"

#include <QJsonArray>
#include <QUuid>

namespace {

// Whether the user may take part in the thread of this session.
bool mayJoinSession(LocalBackend &b, const Request &req, const QString &sessionId, const QString &ownerUserId)
{
    const auto row = b.state().table(QStringLiteral("tovrin_sessions"))
                         .findOne({Condition::eq(QStringLiteral("id"), sessionId),
                                   Condition::eq(QStringLiteral("user_id"), ownerUserId)});
    if (!row)
        return false;
    if (ownerUserId == req.userId)
        return true;
    return b.state().table(QStringLiteral("tovrin_session_shares"))
        .findOne({Condition::eq(QStringLiteral("session_id"), sessionId),
                  Condition::eq(QStringLiteral("invited_email"), req.userEmail.toLower())})
        .has_value();
}

bool mayJoinProject(const Request &req, const QString &ownerUserId)
{
    // Projects live with their own area; here the owner's thread is open to its owner.
    return ownerUserId == req.userId;
}

QString threadKey(const QString &kind, const QString &id, const QString &owner)
{
    return kind + QLatin1Char(':') + owner + QLatin1Char(':') + id;
}

QSet<QString> blockedBy(LocalBackend &b, const QString &userId)
{
    QSet<QString> blocked;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_discussion_blocks"))
                                      .select({{Condition::eq(QStringLiteral("user_id"), userId)}}))
        blocked.insert(row.value(QStringLiteral("blocked_user_id")).toString());
    return blocked;
}

QJsonArray threadMessages(LocalBackend &b, const QString &key, const QString &after, const QString &viewer)
{
    const QSet<QString> blocked = blockedBy(b, viewer);
    QList<Condition> where = {Condition::eq(QStringLiteral("thread"), key)};
    if (!after.isEmpty())
        where.append(Condition{QStringLiteral("createdAt"), Condition::Gt, after});
    QJsonArray messages;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_discussion_messages"))
                                      .select({where, {Order{QStringLiteral("createdAt")}}})) {
        if (blocked.contains(row.value(QStringLiteral("authorUserId")).toString()))
            continue;
        QJsonObject message = row;
        message.remove(QStringLiteral("thread"));
        messages.append(message);
    }
    return messages;
}

QJsonArray people(LocalBackend &b, const QStringList &userIds)
{
    QJsonArray list;
    for (const QString &id : userIds) {
        if (const auto account = b.accounts().byId(id)) {
            const QString email = account->value(QStringLiteral("email")).toString();
            list.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), email.section(QLatin1Char('@'), 0, 0)}});
        }
    }
    return list;
}

void startLive(LocalBackend &b, Stream *stream, const QString &key)
{
    b.subscribe(key, stream);
    stream->writeJsonLine(QJsonObject{{QStringLiteral("type"), QStringLiteral("ready")}, {QStringLiteral("at"), b.now().toMSecsSinceEpoch()}});
}

} // namespace


static RouteRegistration reg("discussion", [](LocalBackend &b) {
    b.route("GET", QStringLiteral("/api/session-discussion"), b.signedIn([&b](Request &req) {
        const QString id = req.queryValue(QStringLiteral("sessionId"));
        const QString owner = req.queryValue(QStringLiteral("ownerUserId"));
        if (!mayJoinSession(b, req, id, owner))
            return Reply::error(403, QStringLiteral("This discussion is not shared with you."));
        return Reply::json(QJsonObject{
            {QStringLiteral("messages"), threadMessages(b, threadKey(QStringLiteral("session"), id, owner),
                                                        req.queryValue(QStringLiteral("after")), req.userId)},
            {QStringLiteral("people"), people(b, {owner, req.userId})}});
    }));

    b.route("POST", QStringLiteral("/api/session-discussion"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = body.value(QStringLiteral("sessionId")).toString();
        const QString owner = body.value(QStringLiteral("ownerUserId")).toString();
        const QString text = body.value(QStringLiteral("body")).toString().trimmed();
        if (text.isEmpty())
            return Reply::error(400, QStringLiteral("Write a message first."));
        if (!mayJoinSession(b, req, id, owner))
            return Reply::error(403, QStringLiteral("This discussion is not shared with you."));
        const QString key = threadKey(QStringLiteral("session"), id, owner);
        QJsonObject message = b.state().table(QStringLiteral("tovrin_discussion_messages")).insert(QJsonObject{
            {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
            {QStringLiteral("thread"), key},
            {QStringLiteral("authorUserId"), req.userId},
            {QStringLiteral("authorName"), req.userEmail.section(QLatin1Char('@'), 0, 0)},
            {QStringLiteral("body"), text},
            {QStringLiteral("createdAt"), b.now().toUTC().toString(Qt::ISODateWithMs)}});
        b.publish(key, QJsonObject{{QStringLiteral("type"), QStringLiteral("changed")},
                                   {QStringLiteral("messageId"), message.value(QStringLiteral("id"))}});
        message.remove(QStringLiteral("thread"));
        return Reply::json(QJsonObject{{QStringLiteral("message"), message}});
    }));

    b.route("DELETE", QStringLiteral("/api/session-discussion"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = body.value(QStringLiteral("sessionId")).toString();
        const QString owner = body.value(QStringLiteral("ownerUserId")).toString();
        const QString messageId = body.value(QStringLiteral("messageId")).toString();
        const QString key = threadKey(QStringLiteral("session"), id, owner);
        Table &messages = b.state().table(QStringLiteral("tovrin_discussion_messages"));
        const auto message = messages.findOne({Condition::eq(QStringLiteral("id"), messageId), Condition::eq(QStringLiteral("thread"), key)});
        if (!message || !mayJoinSession(b, req, id, owner))
            return Reply::error(404, QStringLiteral("Message not found."));
        if (message->value(QStringLiteral("authorUserId")).toString() != req.userId && owner != req.userId)
            return Reply::error(403, QStringLiteral("Only the author or the owner can delete this message."));
        messages.remove({Condition::eq(QStringLiteral("id"), messageId)});
        b.publish(key, QJsonObject{{QStringLiteral("type"), QStringLiteral("deleted")}, {QStringLiteral("messageId"), messageId}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.route("GET", QStringLiteral("/api/project-discussion"), b.signedIn([&b](Request &req) {
        const QString id = req.queryValue(QStringLiteral("projectId"));
        const QString owner = req.queryValue(QStringLiteral("ownerUserId"));
        if (!mayJoinProject(req, owner))
            return Reply::error(403, QStringLiteral("This discussion is not shared with you."));
        return Reply::json(QJsonObject{
            {QStringLiteral("messages"), threadMessages(b, threadKey(QStringLiteral("project"), id, owner),
                                                        req.queryValue(QStringLiteral("after")), req.userId)},
            {QStringLiteral("meetings"), QJsonArray()},
            {QStringLiteral("people"), people(b, {owner})},
            {QStringLiteral("canPost"), true}});
    }));

    b.route("GET", QStringLiteral("/api/discussion-blocks"), b.signedIn([&b](Request &req) {
        QJsonArray blocked;
        for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_discussion_blocks"))
                                          .select({{Condition::eq(QStringLiteral("user_id"), req.userId)}}))
            blocked.append(QJsonObject{{QStringLiteral("userId"), row.value(QStringLiteral("blocked_user_id"))},
                                       {QStringLiteral("name"), row.value(QStringLiteral("name"))}});
        return Reply::json(QJsonObject{{QStringLiteral("blocked"), blocked}});
    }));

    b.route("POST", QStringLiteral("/api/discussion-blocks"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString target = body.value(QStringLiteral("userId")).toString();
        if (target.isEmpty() || target == req.userId)
            return Reply::error(400, QStringLiteral("That person cannot be blocked."));
        b.state().table(QStringLiteral("tovrin_discussion_blocks"))
            .upsert(QJsonObject{{QStringLiteral("user_id"), req.userId}, {QStringLiteral("blocked_user_id"), target},
                                {QStringLiteral("name"), body.value(QStringLiteral("name")).toString()}},
                    {QStringLiteral("user_id"), QStringLiteral("blocked_user_id")});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.route("DELETE", QStringLiteral("/api/discussion-blocks"), b.signedIn([&b](Request &req) {
        b.state().table(QStringLiteral("tovrin_discussion_blocks"))
            .remove({Condition::eq(QStringLiteral("user_id"), req.userId),
                     Condition::eq(QStringLiteral("blocked_user_id"), req.json().value(QStringLiteral("userId")).toString())});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.streamRoute("GET", QStringLiteral("/api/session-discussion/live"), b.signedInStream([&b](Request &req, Stream *stream) {
        const QString id = req.queryValue(QStringLiteral("sessionId"));
        const QString owner = req.queryValue(QStringLiteral("ownerUserId"));
        if (!mayJoinSession(b, req, id, owner)) {
            stream->reply(Reply::error(403, QStringLiteral("This discussion is not shared with you.")));
            return;
        }
        startLive(b, stream, threadKey(QStringLiteral("session"), id, owner));
    }));

    b.streamRoute("GET", QStringLiteral("/api/project-discussion/live"), b.signedInStream([&b](Request &req, Stream *stream) {
        const QString owner = req.queryValue(QStringLiteral("ownerUserId"));
        if (!mayJoinProject(req, owner)) {
            stream->reply(Reply::error(403, QStringLiteral("This discussion is not shared with you.")));
            return;
        }
        startLive(b, stream, threadKey(QStringLiteral("project"), req.queryValue(QStringLiteral("projectId")), owner));
    }));

    // The account channel: "ready" with the current stamp, then change notices as they happen.
    b.streamRoute("GET", QStringLiteral("/api/account/live"), b.signedInStream([&b](Request &req, Stream *stream) {
        startLive(b, stream, QStringLiteral("account:") + req.userId);
    }));
});
