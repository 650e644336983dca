// Sessions of the product backend: the cloud rows (sessions, insights, settings and the legacy
// snapshot in one reply), rename, speaker names, deletion, sharing and invitation checks.
// Only a session's owner may rename, name speakers, delete or share it; a person it is shared
// with may only take it off their own list.
#include "LocalBackend.h"
#include "Accounts.h"
#include "State.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

namespace {

// Returns a copy, empty when the row has no "data". A change to it takes effect only once it is
// put back through an update.
QJsonObject sessionData(const QJsonObject &row)
{
    return row.value(QStringLiteral("data")).toObject();
}

// Finds the session only if this user owns it, and so serves as the ownership check of the
// handlers below. Missing, empty and foreign ids all give nullopt; a caller that must tell them
// apart has to look the id up itself, as the delete handler does.
std::optional<QJsonObject> ownSession(LocalBackend &b, const QString &userId, const QString &sessionId)
{
    if (sessionId.isEmpty())
        return std::nullopt;
    return b.state().table(QStringLiteral("tovrin_sessions"))
        .findOne({Condition::eq(QStringLiteral("id"), sessionId), Condition::eq(QStringLiteral("user_id"), userId)});
}

// Used by rename and speaker names for a missing session and for someone else's alike, so the
// answer does not tell whether an id exists.
Reply notFound()
{
    return Reply::error(404, QStringLiteral("Session not found."));
}

// Publishes a small event on the channel of one account. It carries only a type and the time in
// milliseconds, no session data, so whoever listens has to fetch the rows again to see what
// changed.
void announce(LocalBackend &b, const QString &userId, const QString &type)
{
    b.publish(QStringLiteral("account:") + userId,
              QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("at"), b.now().toMSecsSinceEpoch()}});
}

// The session rows shared with this address, read as sessions of the recipient's list.
QJsonArray sharedRows(LocalBackend &b, const QString &email)
{
    QJsonArray rows;
    // Without an address there is nothing to match, and the lookup would compare shares with an
    // empty text.
    if (email.isEmpty())
        return rows;
    for (const QJsonObject &share : b.state().table(QStringLiteral("tovrin_session_shares"))
                                        .select({{Condition::eq(QStringLiteral("invited_email"), email)}})) {
        // The recipient took this one off their list. The share row stays and is only skipped
        // here, until the owner shares the session again and clears the mark.
        if (share.value(QStringLiteral("removed_by_recipient")).toBool())
            continue;
        // A share holds only the session's id, so the row is looked up anew and shows its present
        // content. A share whose session no longer exists is left out.
        const auto row = b.state().table(QStringLiteral("tovrin_sessions")).find(share.value(QStringLiteral("session_id")).toString());
        if (!row)
            continue;
        // The marks go into a copy of "data" and a copy of the row. They exist only in this reply;
        // the owner's stored session never carries sharedWithMe.
        QJsonObject data = sessionData(*row);
        data.insert(QStringLiteral("sharedWithMe"), true);
        data.insert(QStringLiteral("sharedAt"), share.value(QStringLiteral("created_at")));
        data.insert(QStringLiteral("ownerUserId"), row->value(QStringLiteral("user_id")));
        QJsonObject shared = *row;
        shared.insert(QStringLiteral("data"), data);
        rows.append(shared);
    }
    return rows;
}

} // namespace

// The project tables of the rows read (routes_projects.cpp).
QJsonObject projectCloudRows(LocalBackend &b, const QString &userId, const QString &userEmail);

static RouteRegistration reg("sessions", [](LocalBackend &b) {
    b.route("GET", QStringLiteral("/api/cloud-rows"), b.signedIn([&b](Request &req) {
        // The one condition that keeps the tables below to the caller's own rows. Sessions of
        // others come in only through sharedRows().
        const QList<Condition> mine = {Condition::eq(QStringLiteral("user_id"), req.userId)};
        // Own sessions are sorted newest first and the shared ones are appended after them. The
        // list as a whole is therefore not in order of time.
        QJsonArray sessions = arrayOf(b.state().table(QStringLiteral("tovrin_sessions"))
                                          .select({mine, {Order{QStringLiteral("updated_at"), true}}}));
        for (const QJsonValue &row : sharedRows(b, req.userEmail))
            sessions.append(row);
        const QJsonObject rowsByTable{
            {QStringLiteral("tovrin_sessions"), sessions},
            {QStringLiteral("tovrin_insights"), arrayOf(b.state().table(QStringLiteral("tovrin_insights")).select({mine}))},
            {QStringLiteral("tovrin_user_settings"),
             arrayOf(b.state().table(QStringLiteral("tovrin_user_settings")).select({mine}))}};
        QJsonObject withProjects = rowsByTable;
        const QJsonObject projectTables = projectCloudRows(b, req.userId, req.userEmail);
        // Project tables are added under their own names. A name used on both sides would be
        // replaced by the project version, so the two sets of names must stay apart.
        for (auto it = projectTables.begin(); it != projectTables.end(); ++it)
            withProjects.insert(it.key(), it.value());
        // The reply has an empty object when there is no snapshot, so "snapshot" is an object in
        // either case and never null.
        const auto snapshot = b.state().table(QStringLiteral("tovrin_user_snapshots")).findOne(mine);
        return Reply::json(QJsonObject{{QStringLiteral("rowsByTable"), withProjects},
                                       {QStringLiteral("snapshot"), snapshot ? QJsonValue(*snapshot) : QJsonValue(QJsonObject())}});
    }));

    b.route("POST", QStringLiteral("/api/session-rename"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = body.value(QStringLiteral("sessionId")).toString().trimmed();
        const QString title = body.value(QStringLiteral("title")).toString().trimmed();
        // Checked after trimming, so a title of spaces is refused too. It comes before the lookup:
        // a blank title gets 400 whatever the session id is.
        if (title.isEmpty())
            return Reply::error(400, QStringLiteral("Session title is required."));
        const auto row = ownSession(b, req.userId, id);
        if (!row)
            return notFound();
        // The title lives in two places, the "title" column and the "data" object, and both are
        // written in one update so that they agree. "data" is sent whole, built from the stored
        // one, so its other keys survive.
        QJsonObject data = sessionData(*row);
        data.insert(QStringLiteral("title"), title);
        data.insert(QStringLiteral("updatedAt"), b.nowText());
        // The id alone is enough as a condition because ownSession() has already tied it to this
        // user. Without that check this update would rename anybody's session.
        const QList<QJsonObject> updated = b.state().table(QStringLiteral("tovrin_sessions")).update(
            {Condition::eq(QStringLiteral("id"), id)},
            QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("data"), data}, {QStringLiteral("updated_at"), b.nowText()}});
        // Sent after the update, so that a client which reloads at once finds the new title.
        announce(b, req.userId, QStringLiteral("changed"));
        return Reply::json(QJsonObject{{QStringLiteral("session"), updated.value(0)}});
    }));

    b.route("POST", QStringLiteral("/api/session-speakers"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = body.value(QStringLiteral("sessionId")).toString();
        const auto row = ownSession(b, req.userId, id);
        if (!row)
            return notFound();
        // The names sent replace the stored set as a whole; nothing is merged with it. {"A":" Ann
        // ","B":""} stores {"A":"Ann"}, and a speaker left out of the request loses the earlier
        // name.
        QJsonObject names;
        const QJsonObject given = body.value(QStringLiteral("speakerNames")).toObject();
        for (auto it = given.begin(); it != given.end(); ++it) {
            if (it.value().isString() && !it.value().toString().trimmed().isEmpty())
                names.insert(it.key(), it.value().toString().trimmed());
        }
        QJsonObject data = sessionData(*row);
        data.insert(QStringLiteral("speakerNames"), names);
        b.state().table(QStringLiteral("tovrin_sessions")).update({Condition::eq(QStringLiteral("id"), id)},
                                                                   QJsonObject{{QStringLiteral("data"), data}});
        // Returns the names as stored, trimmed and without the blank ones, so the client can take
        // them over instead of its own input.
        return Reply::json(QJsonObject{{QStringLiteral("speakerNames"), names}});
    }));

    b.route("DELETE", QStringLiteral("/api/session"), b.signedIn([&b](Request &req) {
        // The three checks below go in order: no id gives 400, an unknown id gives success, a
        // foreign session gives 403. The lookup without an owner must stay before the ownership
        // check, because ownSession() returns nothing in both of the last two cases.
        const QString id = req.json().value(QStringLiteral("sessionId")).toString().trimmed();
        if (id.isEmpty())
            return Reply::error(400, QStringLiteral("Session id is missing."));
        // A row that exists only on the device (a capture that never reached us) is already gone.
        if (!b.state().table(QStringLiteral("tovrin_sessions")).find(id))
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        if (!ownSession(b, req.userId, id))
            return Reply::error(403, QStringLiteral("Only the owner can delete this session."));
        // Insights and shares refer to the session by its id and are removed with it, so no rows
        // are left that point to nothing. The ownership check above covers all three removals, as
        // none of them names the user.
        b.state().table(QStringLiteral("tovrin_sessions")).remove({Condition::eq(QStringLiteral("id"), id)});
        b.state().table(QStringLiteral("tovrin_insights")).remove({Condition::eq(QStringLiteral("session_id"), id)});
        b.state().table(QStringLiteral("tovrin_session_shares")).remove({Condition::eq(QStringLiteral("session_id"), id)});
        announce(b, req.userId, QStringLiteral("changed"));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.route("POST", QStringLiteral("/api/session-share"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = body.value(QStringLiteral("sessionId")).toString();
        // Lower case is the stored form of an invited address. The pair lookup below, the removal
        // by the owner and the removal by the recipient all compare in lower case, so a share
        // written otherwise would not be found again.
        const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
        static const QRegularExpression address(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
        if (!address.match(email).hasMatch())
            return Reply::error(400, QStringLiteral("Use a valid email address."));
        const auto owned = ownSession(b, req.userId, id);
        if (!owned)
            return Reply::error(403, QStringLiteral("Only the owner can share this session."));
        if (email == req.userEmail.toLower())
            return Reply::error(400, QStringLiteral("This session is already yours."));
        Table &shares = b.state().table(QStringLiteral("tovrin_session_shares"));
        // Session and address together identify a share. The same two columns are the conflict key
        // of the upsert below, so the two must be changed together.
        const QList<Condition> key = {Condition::eq(QStringLiteral("session_id"), id),
                                      Condition::eq(QStringLiteral("invited_email"), email)};
        // A lecture, or a meeting outside any project, goes to four people at most.
        const QJsonObject data = sessionData(*owned);
        // A project counts under either spelling, projectId or project_id. A meeting with one of
        // them set may go to 50 people; without both it is limited to 4. A lecture is limited to 4
        // even inside a project.
        const bool limited = data.value(QStringLiteral("capturePurpose")).toString() == QLatin1String("lecture")
                             || (data.value(QStringLiteral("projectId")).toString().isEmpty()
                                 && data.value(QStringLiteral("project_id")).toString().isEmpty());
        const int limit = limited ? 4 : 50;
        // The limit applies only to new addresses. With four shares on a limited session a fifth
        // address is refused, since 4 >= 4, while sharing again with one of the four passes
        // because the number of rows does not grow.
        if (!shares.findOne(key) && shares.count({Condition::eq(QStringLiteral("session_id"), id)}) >= limit)
            return Reply::error(429, limited ? QStringLiteral("A session can be shared with 4 people at most.")
                                             : QStringLiteral("This session is shared with as many people as it can be."));
        // Sharing again with the same address rewrites its row: it gets a new invite code, so
        // invite-link-check finds the new code and not the former one, and the removed mark is
        // cleared, which brings the session back to the recipient's list. The code is the first 12
        // of the 32 hex digits of a random UUID.
        shares.upsert(QJsonObject{{QStringLiteral("owner_user_id"), req.userId},
                                  {QStringLiteral("session_id"), id},
                                  {QStringLiteral("invited_email"), email},
                                  {QStringLiteral("invite_code"), QUuid::createUuid().toString(QUuid::Id128).left(12)},
                                  {QStringLiteral("created_at"), b.nowText()},
                                  {QStringLiteral("removed_by_recipient"), false}},
                      {QStringLiteral("session_id"), QStringLiteral("invited_email")});
        // The address need not belong to an account. The share is stored either way, and
        // sharedRows() finds it by address once someone signs in with it; only a known account is
        // told now.
        if (const auto recipient = b.accounts().byEmail(email))
            announce(b, recipient->value(QStringLiteral("id")).toString(), QStringLiteral("changed"));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.route("GET", QStringLiteral("/api/session-share"), b.signedIn([&b](Request &req) {
        const QString id = req.queryValue(QStringLiteral("sessionId"));
        if (!ownSession(b, req.userId, id))
            return Reply::error(403, QStringLiteral("Only the owner can see who this is shared with."));
        QJsonArray people;
        // Only the addresses go out; the invite codes in the same rows are left behind.
        for (const QJsonObject &share : b.state().table(QStringLiteral("tovrin_session_shares"))
                                            .select({{Condition::eq(QStringLiteral("session_id"), id)}}))
            people.append(QJsonObject{{QStringLiteral("email"), share.value(QStringLiteral("invited_email"))}});
        return Reply::json(QJsonObject{{QStringLiteral("people"), people}});
    }));

    b.route("DELETE", QStringLiteral("/api/session-share"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString id = body.value(QStringLiteral("sessionId")).toString();
        Table &shares = b.state().table(QStringLiteral("tovrin_session_shares"));
        // The presence of "email" decides who is acting: with it the owner removes a person,
        // without it the caller removes themselves. An owner who leaves it out therefore lands in
        // the recipient's branch and gets 404.
        if (body.contains(QStringLiteral("email"))) {
            if (!ownSession(b, req.userId, id))
                return Reply::error(403, QStringLiteral("Only the owner can stop sharing this session."));
            // The row is really deleted here, unlike in the recipient's case. Removing an address
            // that was never invited also answers ok.
            shares.remove({Condition::eq(QStringLiteral("session_id"), id),
                           Condition::eq(QStringLiteral("invited_email"), body.value(QStringLiteral("email")).toString().trimmed().toLower())});
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
        }
        // The recipient takes the session off their own list; the owner's session stays.
        const QList<QJsonObject> updated = shares.update(
            {Condition::eq(QStringLiteral("session_id"), id),
             Condition::eq(QStringLiteral("owner_user_id"), body.value(QStringLiteral("ownerUserId")).toString()),
             Condition::eq(QStringLiteral("invited_email"), req.userEmail.toLower())},
            QJsonObject{{QStringLiteral("removed_by_recipient"), true}});
        // The address in the update comes from the signed-in user, so a caller can mark only their
        // own share. No matching row means the session was not shared with this address by that
        // owner.
        if (updated.isEmpty())
            return Reply::error(404, QStringLiteral("This session is not shared with you."));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.route("GET", QStringLiteral("/api/invite-link-check"), b.signedIn([&b](Request &req) {
        const QString invite = req.queryValue(QStringLiteral("invite"));
        if (invite.isEmpty())
            return Reply::error(400, QStringLiteral("The invite code is missing."));
        std::optional<QJsonObject> found;
        // The "session" parameter tells the two kinds of link apart, and being present is enough.
        // Without it the link is taken as a project invite, which needs the project, its owner and
        // the code to match.
        if (req.hasQueryValue(QStringLiteral("session"))) {
            found = b.state().table(QStringLiteral("tovrin_session_shares"))
                        .findOne({Condition::eq(QStringLiteral("session_id"), req.queryValue(QStringLiteral("session"))),
                                  Condition::eq(QStringLiteral("invite_code"), invite)});
        } else {
            found = b.state().table(QStringLiteral("tovrin_project_invites"))
                        .findOne({Condition::eq(QStringLiteral("project_id"), req.queryValue(QStringLiteral("project"))),
                                  Condition::eq(QStringLiteral("owner_user_id"), req.queryValue(QStringLiteral("owner"))),
                                  Condition::eq(QStringLiteral("invite_code"), invite)});
        }
        if (!found)
            return Reply::error(404, QStringLiteral("This invite is not valid."));
        // A check only: nothing is accepted or changed here. The reply names the invited address,
        // so the client can compare it with the account that is signed in.
        return Reply::json(QJsonObject{{QStringLiteral("invitedEmail"), found->value(QStringLiteral("invited_email"))}});
    }));
});
