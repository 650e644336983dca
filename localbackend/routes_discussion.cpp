// Discussion threads of shared sessions and projects, blocked authors, reports, and the live
// streams of threads and of the account (newline-delimited JSON). Only the owner of a session and
// the people it is shared with may read or post in its thread; a project's thread is open to its
// owner and its members (by account id or e-mail, not removed), and a viewer may only read it.
// Only a message's author or the thread's owner may delete it. A reported message is hidden from
// its reporter; blocked authors are hidden from whoever blocked them. A quiet thread stream gets
// a "ping" well inside the client's 75-second inactivity time-out.
#include "LocalBackend.h"
#include "RowRules.h"
#include "Accounts.h"
#include "State.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

namespace {

// Whether the user may take part in the thread of this session.
bool mayJoinSession(LocalBackend &b, const Request &req, const QString &sessionId, const QString &ownerUserId)
{
    // The session has to exist under the owner the caller names, because that owner id becomes
    // part of the thread key. A real session id paired with another owner finds no row, so it
    // cannot open a second, separate thread.
    const auto row = b.state().table(QStringLiteral("tovrin_sessions"))
                         .findOne({Condition::eq(QStringLiteral("id"), sessionId),
                                   Condition::eq(QStringLiteral("user_id"), ownerUserId)});
    if (!row)
        return false;
    // This comes after the lookup on purpose: naming oneself as owner of somebody else's session
    // has already failed above, so reaching this line means the ownership is confirmed by the
    // stored row.
    if (ownerUserId == req.userId)
        return true;
    // A share names its person by e-mail and not by account id, so the caller's address, in lower
    // case, is what gets compared with the invitation.
    return b.state().table(QStringLiteral("tovrin_session_shares"))
        .findOne({Condition::eq(QStringLiteral("session_id"), sessionId),
                  Condition::eq(QStringLiteral("invited_email"), req.userEmail.toLower())})
        .has_value();
}

// The status is trimmed and lower-cased first, so " Revoked" counts as removed. A member row
// without a status, or with some other one, still counts as a member.
bool memberIsRemoved(const QJsonObject &member)
{
    const QString status = member.value(QStringLiteral("status")).toString().trimmed().toLower();
    return status == QLatin1String("removed") || status == QLatin1String("revoked");
}

// How the user takes part in a project's thread.
enum class ProjectAccess { None, Read, Post };

// Turns the role from RowRules into what the thread routes need. Reading, listening, reporting and
// deleting ask for anything but None, while posting asks for Post.
ProjectAccess projectAccess(LocalBackend &b, const Request &req, const QString &projectId, const QString &ownerUserId)
{
    const auto project = b.state().table(QStringLiteral("tovrin_projects")).find(projectId);
    // Even a real member gets None when the request names the wrong owner, because the owner id
    // goes into the thread key and a wrong one would lead to a different thread.
    if (!project || project->value(QStringLiteral("user_id")).toString() != ownerUserId)
        return ProjectAccess::None;
    const RowRules::ProjectRole role = RowRules::projectRole(b, *project, {req.userId, req.userEmail});
    if (role == RowRules::ProjectRole::Viewer)
        return ProjectAccess::Read;
    // Any role that is neither Viewer nor None may post. A further role added to RowRules would
    // therefore be able to post as well, unless it gets its own case above.
    if (role != RowRules::ProjectRole::None)
        return ProjectAccess::Post;
    return ProjectAccess::None;
}

QString displayName(const QJsonObject &account)
{
    // A name made of blanks counts as missing after the trim, and the part of the e-mail before
    // the @ stands in for it.
    const QString name = account.value(QStringLiteral("name")).toString().trimmed();
    return name.isEmpty() ? account.value(QStringLiteral("email")).toString().section(QLatin1Char('@'), 0, 0) : name;
}

QString sessionTitle(const QJsonObject &row)
{
    // The title inside the row's data object wins over the title column, which is used when the
    // first is missing or empty.
    const QString title = row.value(QStringLiteral("data")).toObject().value(QStringLiteral("title")).toString();
    return title.isEmpty() ? row.value(QStringLiteral("title")).toString() : title;
}

// The people and meetings a body's mention links name, as the message carries them.
void fillMentions(LocalBackend &b, QJsonObject &message)
{
    // Matches links such as @[Weekly sync](meeting:42), with the label in group 1, the kind in
    // group 2 and the id in group 3. Label and id take 1 to 200 characters; the label stops at a
    // bracket or line break, the id at a closing parenthesis or white space. Being static, the
    // pattern is built once.
    static const QRegularExpression link(QStringLiteral(R"(@\[([^\]\n]{1,200})\]\((meeting|user):([^)\s]{1,200})\))"));
    QJsonArray meetings;
    QJsonArray people;
    QSet<QString> seen;
    auto matches = link.globalMatch(message.value(QStringLiteral("body")).toString());
    while (matches.hasNext()) {
        const auto match = matches.next();
        const QString kind = match.captured(2);
        const QString id = match.captured(3);
        // Kind and id are joined so that a meeting and a person with the same id stay separate.
        // The pair is marked before the lookup, so an unknown id that is mentioned twice is looked
        // up once.
        if (seen.contains(kind + id))
            continue;
        seen.insert(kind + id);
        if (kind == QLatin1String("user")) {
            // The name comes from the account and not from the label in the link, so the entry
            // shows the person's present name. Ids without an account are dropped, as are meetings
            // without a row below.
            if (const auto account = b.accounts().byId(id))
                people.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), displayName(*account)}});
        } else if (const auto session = b.state().table(QStringLiteral("tovrin_sessions")).find(id)) {
            meetings.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("title"), sessionTitle(*session)}});
        }
    }
    // Both lists are set even when nothing was mentioned, so a reader finds empty arrays and not
    // missing keys.
    message.insert(QStringLiteral("mentions"), meetings);
    message.insert(QStringLiteral("people"), people);
}

// Session 42 of owner u1 gives "session:u1:42". The string is the stored thread column, the
// channel of the live streams and the key in lastLine. shownMessage reads the owner back from its
// middle part and the pinger tests its prefix, so the order of the parts must stay and the owner
// id must hold no colon.
QString threadKey(const QString &kind, const QString &id, const QString &owner)
{
    return kind + QLatin1Char(':') + owner + QLatin1Char(':') + id;
}

// Holds the people this user has blocked, not those who have blocked the user. Hiding therefore
// works in one direction: the blocked person still sees the messages of the one who blocked them.
QSet<QString> blockedBy(LocalBackend &b, const QString &userId)
{
    QSet<QString> blocked;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_discussion_blocks"))
                                      .select({{Condition::eq(QStringLiteral("user_id"), userId)}}))
        blocked.insert(row.value(QStringLiteral("blocked_user_id")).toString());
    return blocked;
}

// Takes the first letters of the first two words, so "north east team" becomes "NE". One word
// gives one letter and an empty name gives an empty string; skipping empty parts keeps word.at(0)
// valid when there are double blanks.
QString initialsOf(const QString &name)
{
    QString initials;
    for (const QString &word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        initials.append(word.at(0).toUpper());
        if (initials.size() == 2)
            break;
    }
    return initials;
}

// A stored message as one reader sees it: whether it is theirs and whether they may delete it
// (its author or the thread's owner), with the mentions of its body.
QJsonObject shownMessage(LocalBackend &b, const QJsonObject &row, const QString &viewer)
{
    QJsonObject message = row;
    // For "session:u1:42" this picks u1. The key itself is taken out of the copy below, so clients
    // get the message without it while the stored row stays as it is.
    const QString owner = row.value(QStringLiteral("thread")).toString().section(QLatin1Char(':'), 1, 1);
    const bool mine = row.value(QStringLiteral("authorUserId")).toString() == viewer;
    message.remove(QStringLiteral("thread"));
    message.insert(QStringLiteral("mine"), mine);
    // The same rule as the check in deleteMessage. The two have to change together, or clients
    // would offer a deletion that is then refused.
    message.insert(QStringLiteral("canDelete"), mine || owner == viewer);
    message.insert(QStringLiteral("initials"), initialsOf(row.value(QStringLiteral("authorName")).toString()));
    // Mentions are worked out on each read and are not stored with the message, so a renamed
    // meeting or person shows up under the new name in old messages too.
    fillMentions(b, message);
    return message;
}

QJsonArray threadMessages(LocalBackend &b, const QString &key, const QString &after, const QString &viewer)
{
    // Blocked authors and reported messages are gathered once before the loop. Matching messages
    // are left out completely, with no placeholder, so the reader cannot see that something is
    // missing.
    const QSet<QString> blocked = blockedBy(b, viewer);
    QSet<QString> reported;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_discussion_reports"))
                                      .select({{Condition::eq(QStringLiteral("reporter_user_id"), viewer)}}))
        reported.insert(row.value(QStringLiteral("message_id")).toString());
    QList<Condition> where = {Condition::eq(QStringLiteral("thread"), key)};
    // Stamps are stored in one UTC format with milliseconds, so their text order is their time
    // order. The comparison is strict: passing the createdAt of the last message seen does not
    // return that message again. An empty value returns the whole thread.
    if (!after.isEmpty())
        where.append(Condition{QStringLiteral("createdAt"), Condition::Gt, after});
    QJsonArray messages;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_discussion_messages"))
                                      .select({where, {Order{QStringLiteral("createdAt")}}})) {
        if (blocked.contains(row.value(QStringLiteral("authorUserId")).toString())
            || reported.contains(row.value(QStringLiteral("id")).toString()))
            continue;
        messages.append(shownMessage(b, row, viewer));
    }
    return messages;
}

QJsonArray people(LocalBackend &b, const QStringList &userIds)
{
    QJsonArray list;
    for (const QString &id : userIds) {
        // Ids without an account are dropped, so the list can be shorter than the input. The order
        // is kept, which puts the thread's owner first for both callers.
        if (const auto account = b.accounts().byId(id)) {
            list.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), displayName(*account)}});
        }
    }
    return list;
}

// The owner and every person the session is shared with who has an account.
QStringList sessionPeople(LocalBackend &b, const QString &sessionId, const QString &owner)
{
    // Starting with the owner and testing before each append keeps every id in the list once, even
    // when the owner was invited too or a person has two shares.
    QStringList ids{owner};
    for (const QJsonObject &share : b.state().table(QStringLiteral("tovrin_session_shares"))
                                        .select({{Condition::eq(QStringLiteral("session_id"), sessionId)}})) {
        // Invitees who have no account yet are left out of the list. Their share still counts in
        // mayJoinSession, which goes by e-mail, once they sign in with that address.
        const auto account = b.accounts().byEmail(share.value(QStringLiteral("invited_email")).toString().trimmed().toLower());
        if (account && !ids.contains(account->value(QStringLiteral("id")).toString()))
            ids.append(account->value(QStringLiteral("id")).toString());
    }
    return ids;
}

// The owner and every member of the project who has an account, not removed.
QStringList projectPeople(LocalBackend &b, const QString &projectId, const QString &owner)
{
    QStringList ids{owner};
    for (const QJsonObject &member : b.state().table(QStringLiteral("tovrin_project_members"))
                                         .select({{Condition::eq(QStringLiteral("project_id"), projectId)}})) {
        if (memberIsRemoved(member))
            continue;
        QString id = member.value(QStringLiteral("member_user_id")).toString();
        // The stored account id is preferred. When it is empty or no longer belongs to an account,
        // the e-mail is tried, and when that fails too the id becomes empty and the member is left
        // out below.
        if (id.isEmpty() || !b.accounts().byId(id)) {
            const auto account = b.accounts().byEmail(member.value(QStringLiteral("email")).toString().trimmed().toLower());
            id = account ? account->value(QStringLiteral("id")).toString() : QString();
        }
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// The project's sessions, which its thread can mention.
QJsonArray projectMeetings(LocalBackend &b, const QString &projectId)
{
    QJsonArray meetings;
    // The project id sits inside each row's data object, so all sessions are fetched and filtered
    // in the loop.
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_sessions")).select({{}, {Order{QStringLiteral("created_at"), true}}})) {
        const QJsonObject data = row.value(QStringLiteral("data")).toObject();
        // The id may be stored under either spelling. A session is skipped when neither of them
        // matches, so one match is enough.
        if (data.value(QStringLiteral("projectId")).toString() != projectId
            && data.value(QStringLiteral("project_id")).toString() != projectId)
            continue;
        // The day the meeting took place is preferred; the creation time of the row fills in when
        // it is absent.
        const QString date = data.value(QStringLiteral("occurredAt")).toString();
        meetings.append(QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                    {QStringLiteral("title"), sessionTitle(row)},
                                    {QStringLiteral("date"), date.isEmpty() ? row.value(QStringLiteral("created_at")).toString() : date}});
    }
    return meetings;
}

// When each open thread stream last had a line, to ping the quiet ones.
QHash<QString, qint64> &lastLine()
{
    // One map for the whole process: startLive and announce stamp it, the pinger walks and trims
    // it. It has no lock, so everything that touches it has to run on the same thread.
    static QHash<QString, qint64> stamps;
    return stamps;
}

void announce(LocalBackend &b, const QString &key, const QJsonObject &event)
{
    // The stamp moves only when the event had a listener. A fresh event thus puts off the next
    // ping, and a thread without an open stream gets no entry in the map.
    if (b.publish(key, event) > 0)
        lastLine().insert(key, b.now().toMSecsSinceEpoch());
}

QJsonObject postMessage(LocalBackend &b, const Request &req, const QString &key, const QString &text)
{
    // The name is copied into the message, so messages keep the name their author had when
    // writing. Without an account the part of the e-mail before the @ is used.
    const QString name = [&] {
        const auto account = b.accounts().byId(req.userId);
        return account ? displayName(*account) : req.userEmail.section(QLatin1Char('@'), 0, 0);
    }();
    // The createdAt written here is what threadMessages sorts by and compares with "after".
    // Another format or time zone would mix badly with the rows already stored.
    const QJsonObject row = b.state().table(QStringLiteral("tovrin_discussion_messages")).insert(QJsonObject{
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("thread"), key},
        {QStringLiteral("authorUserId"), req.userId},
        {QStringLiteral("authorName"), name},
        {QStringLiteral("body"), text},
        {QStringLiteral("createdAt"), b.now().toUTC().toString(Qt::ISODateWithMs)}});
    // The row is stored before the event goes out, so a listener that reads the thread at once
    // finds it. The event carries the id alone, since what a message looks like, or whether it
    // shows at all, depends on the reader.
    announce(b, key, QJsonObject{{QStringLiteral("type"), QStringLiteral("changed")},
                                 {QStringLiteral("messageId"), row.value(QStringLiteral("id"))}});
    return shownMessage(b, row, req.userId);
}

// Deletes a message of the thread when the user wrote it or owns the thread.
Reply deleteMessage(LocalBackend &b, const Request &req, const QString &key, const QString &owner, const QString &messageId)
{
    Table &messages = b.state().table(QStringLiteral("tovrin_discussion_messages"));
    // Searching by id and thread together ties the message to the thread that was checked. By id
    // alone, the owner of one thread could delete messages from another.
    const auto message = messages.findOne({Condition::eq(QStringLiteral("id"), messageId), Condition::eq(QStringLiteral("thread"), key)});
    if (!message)
        return Reply::error(404, QStringLiteral("Message not found."));
    // The owner comes from the request, so callers must have passed mayJoinSession or
    // projectAccess first; both compare it with the stored row. Without that step anyone could
    // name themselves owner here.
    if (message->value(QStringLiteral("authorUserId")).toString() != req.userId && owner != req.userId)
        return Reply::error(403, QStringLiteral("Only the author or the owner can delete this message."));
    messages.remove({Condition::eq(QStringLiteral("id"), messageId)});
    announce(b, key, QJsonObject{{QStringLiteral("type"), QStringLiteral("deleted")}, {QStringLiteral("messageId"), messageId}});
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
}

void startLive(LocalBackend &b, Stream *stream, const QString &key)
{
    // Subscribing comes before "ready", so a client that has read this line is already on the
    // channel for later changes. The stamp starts the ping clock for thread keys; account keys get
    // one too, but the pinger passes over them.
    b.subscribe(key, stream);
    lastLine().insert(key, b.now().toMSecsSinceEpoch());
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
            {QStringLiteral("people"), people(b, sessionPeople(b, id, owner))}});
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
        return Reply::json(QJsonObject{
            {QStringLiteral("message"), postMessage(b, req, threadKey(QStringLiteral("session"), id, owner), text)}});
    }));

    b.route("DELETE", QStringLiteral("/api/session-discussion"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = body.value(QStringLiteral("sessionId")).toString();
        const QString owner = body.value(QStringLiteral("ownerUserId")).toString();
        // Someone outside the thread gets the same answer as for a message that does not exist, so
        // the reply does not tell the two cases apart.
        if (!mayJoinSession(b, req, id, owner))
            return Reply::error(404, QStringLiteral("Message not found."));
        return deleteMessage(b, req, threadKey(QStringLiteral("session"), id, owner), owner,
                             body.value(QStringLiteral("messageId")).toString());
    }));

    b.route("GET", QStringLiteral("/api/project-discussion"), b.signedIn([&b](Request &req) {
        const QString id = req.queryValue(QStringLiteral("projectId"));
        const QString owner = req.queryValue(QStringLiteral("ownerUserId"));
        // The value is used twice: None refuses the request, while Read and Post both return the
        // thread and differ in the canPost flag.
        const ProjectAccess access = projectAccess(b, req, id, owner);
        if (access == ProjectAccess::None)
            return Reply::error(403, QStringLiteral("This discussion is not shared with you."));
        return Reply::json(QJsonObject{
            {QStringLiteral("messages"), threadMessages(b, threadKey(QStringLiteral("project"), id, owner),
                                                        req.queryValue(QStringLiteral("after")), req.userId)},
            {QStringLiteral("meetings"), projectMeetings(b, id)},
            {QStringLiteral("people"), people(b, projectPeople(b, id, owner))},
            {QStringLiteral("canPost"), access == ProjectAccess::Post}});
    }));

    b.route("POST", QStringLiteral("/api/project-discussion"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = body.value(QStringLiteral("projectId")).toString();
        const QString owner = body.value(QStringLiteral("ownerUserId")).toString();
        const QString text = body.value(QStringLiteral("body")).toString().trimmed();
        if (text.isEmpty())
            return Reply::error(400, QStringLiteral("Write a message first."));
        const ProjectAccess access = projectAccess(b, req, id, owner);
        if (access == ProjectAccess::None)
            return Reply::error(403, QStringLiteral("This discussion is not shared with you."));
        if (access == ProjectAccess::Read)
            return Reply::error(403, QStringLiteral("Your access to this project is view-only."));
        return Reply::json(QJsonObject{
            {QStringLiteral("message"), postMessage(b, req, threadKey(QStringLiteral("project"), id, owner), text)}});
    }));

    b.route("DELETE", QStringLiteral("/api/project-discussion"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = body.value(QStringLiteral("projectId")).toString();
        const QString owner = body.value(QStringLiteral("ownerUserId")).toString();
        // Viewers pass this check. deleteMessage then asks for the author or the owner, so a
        // member who was later made a viewer can still delete their own messages.
        if (projectAccess(b, req, id, owner) == ProjectAccess::None)
            return Reply::error(404, QStringLiteral("Message not found."));
        return deleteMessage(b, req, threadKey(QStringLiteral("project"), id, owner), owner,
                             body.value(QStringLiteral("messageId")).toString());
    }));

    // A report hides the message from its reporter; only people of the thread may report.
    b.route("POST", QStringLiteral("/api/discussion-report"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString surface = body.value(QStringLiteral("surface")).toString();
        const QString owner = body.value(QStringLiteral("ownerUserId")).toString();
        const QString messageId = body.value(QStringLiteral("messageId")).toString();
        const QString reason = body.value(QStringLiteral("reason")).toString();
        static const QStringList reasons{QStringLiteral("harassment"), QStringLiteral("hate"), QStringLiteral("sexual"),
                                         QStringLiteral("violence"), QStringLiteral("spam"), QStringLiteral("other")};
        // The reason must be one of the listed words, spelled exactly so. It is tested before the
        // thread is looked at, so a bad reason gets 400 whoever asks.
        if (!reasons.contains(reason))
            return Reply::error(400, QStringLiteral("Choose a reason."));
        // Filled in by the branch for the surface, after its access check has passed. The lookup
        // below uses it to accept only messages of that very thread.
        QString key;
        if (surface == QLatin1String("project")) {
            const QString id = body.value(QStringLiteral("projectId")).toString();
            if (projectAccess(b, req, id, owner) == ProjectAccess::None)
                return Reply::error(403, QStringLiteral("This discussion is not shared with you."));
            key = threadKey(QStringLiteral("project"), id, owner);
        } else if (surface == QLatin1String("session")) {
            const QString id = body.value(QStringLiteral("sessionId")).toString();
            if (!mayJoinSession(b, req, id, owner))
                return Reply::error(403, QStringLiteral("This discussion is not shared with you."));
            key = threadKey(QStringLiteral("session"), id, owner);
        } else {
            return Reply::error(400, QStringLiteral("Unknown discussion."));
        }
        const auto message = b.state().table(QStringLiteral("tovrin_discussion_messages"))
                                 .findOne({Condition::eq(QStringLiteral("id"), messageId), Condition::eq(QStringLiteral("thread"), key)});
        if (!message)
            return Reply::error(404, QStringLiteral("Message not found."));
        // A report hides the message from its reporter, so reporting one's own would make it
        // vanish from its author's view.
        if (message->value(QStringLiteral("authorUserId")).toString() == req.userId)
            return Reply::error(400, QStringLiteral("You cannot report your own message."));
        // Reporter and message together identify the row, so reporting the same message again
        // updates that row and does not add a second one.
        b.state().table(QStringLiteral("tovrin_discussion_reports"))
            .upsert(QJsonObject{{QStringLiteral("reporter_user_id"), req.userId},
                                {QStringLiteral("message_id"), messageId},
                                {QStringLiteral("thread"), key},
                                {QStringLiteral("reason"), reason},
                                {QStringLiteral("created_at"), b.nowText()}},
                    {QStringLiteral("reporter_user_id"), QStringLiteral("message_id")});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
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
        // Blocking oneself would hide one's own messages, because threadMessages filters by author
        // id without an exception for the viewer.
        if (target.isEmpty() || target == req.userId)
            return Reply::error(400, QStringLiteral("That person cannot be blocked."));
        // The pair of ids identifies the block, so repeating it leaves one row. The name is stored
        // as the client sent it and is what the list above returns.
        b.state().table(QStringLiteral("tovrin_discussion_blocks"))
            .upsert(QJsonObject{{QStringLiteral("user_id"), req.userId}, {QStringLiteral("blocked_user_id"), target},
                                {QStringLiteral("name"), body.value(QStringLiteral("name")).toString()}},
                    {QStringLiteral("user_id"), QStringLiteral("blocked_user_id")});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.route("DELETE", QStringLiteral("/api/discussion-blocks"), b.signedIn([&b](Request &req) {
        // The answer is ok whether or not such a block existed, so the request can be repeated.
        b.state().table(QStringLiteral("tovrin_discussion_blocks"))
            .remove({Condition::eq(QStringLiteral("user_id"), req.userId),
                     Condition::eq(QStringLiteral("blocked_user_id"), req.json().value(QStringLiteral("userId")).toString())});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.streamRoute("GET", QStringLiteral("/api/session-discussion/live"), b.signedInStream([&b](Request &req, Stream *stream) {
        const QString id = req.queryValue(QStringLiteral("sessionId"));
        const QString owner = req.queryValue(QStringLiteral("ownerUserId"));
        // The refusal is sent before startLive has written anything, so it can still go out as an
        // ordinary reply with its own status.
        if (!mayJoinSession(b, req, id, owner)) {
            stream->reply(Reply::error(403, QStringLiteral("This discussion is not shared with you.")));
            return;
        }
        startLive(b, stream, threadKey(QStringLiteral("session"), id, owner));
    }));

    b.streamRoute("GET", QStringLiteral("/api/project-discussion/live"), b.signedInStream([&b](Request &req, Stream *stream) {
        const QString id = req.queryValue(QStringLiteral("projectId"));
        const QString owner = req.queryValue(QStringLiteral("ownerUserId"));
        // Viewers may listen, as they may read; only None is refused.
        if (projectAccess(b, req, id, owner) == ProjectAccess::None) {
            stream->reply(Reply::error(403, QStringLiteral("This discussion is not shared with you.")));
            return;
        }
        startLive(b, stream, threadKey(QStringLiteral("project"), id, owner));
    }));

    // The account channel: "ready" with the current stamp, then change notices as they happen.
    b.streamRoute("GET", QStringLiteral("/api/account/live"), b.signedInStream([&b](Request &req, Stream *stream) {
        // The key is built from the signed-in user's own id and takes nothing from the request, so
        // there is no further access to check.
        startLive(b, stream, QStringLiteral("account:") + req.userId);
    }));

    // A thread stream without a line for the ping interval gets a "ping"; a key nobody listens
    // to any more is forgotten.
    bool ok = false;
    // A variable that is unset or not a number leaves ok false. That case, zero and negative
    // values all give the default of 30000 ms.
    const int pingMs = qEnvironmentVariableIntValue("TOVRIN_LOCALBACKEND_PING_MS", &ok);
    const qint64 interval = ok && pingMs > 0 ? pingMs : 30'000;
    auto *pinger = new QTimer(&b);
    // Checking three times per interval limits how late a ping can be: with 30000 ms the timer
    // fires every 10000 ms, so a quiet stream gets its ping after roughly 30 to 40 seconds. The
    // floor of 10 ms matters for tiny intervals: 12 / 3 would give 4.
    pinger->setInterval(int(std::max<qint64>(interval / 3, 10)));
    QObject::connect(pinger, &QTimer::timeout, &b, [&b, interval] {
        const qint64 now = b.now().toMSecsSinceEpoch();
        // The loop header has no step of its own, because erase already returns the next entry;
        // stepping again would skip one.
        for (auto it = lastLine().begin(); it != lastLine().end();) {
            const bool thread = it.key().startsWith(QLatin1String("session:")) || it.key().startsWith(QLatin1String("project:"));
            if (!thread || now - it.value() < interval) {
                ++it;
                continue;
            }
            // The ping goes through b.publish and not through announce, which would insert into
            // the map while this loop holds an iterator into it. A result of 0 drops the key, and
            // the next startLive puts it back.
            if (b.publish(it.key(), QJsonObject{{QStringLiteral("type"), QStringLiteral("ping")}}) == 0) {
                it = lastLine().erase(it);
                continue;
            }
            it.value() = now;
            ++it;
        }
    });
    pinger->start();
});
