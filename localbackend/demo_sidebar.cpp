// Demo data that fills the sidebar: sessions of today and this week beside the older ones, one
// still processing, one pinned, one a second account shares with the demo account, a project
// the demo account owns with a teammate and one where it is a plain member.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QUuid>

namespace {

// UUID text with dashes but no braces; used for the ids of sessions, projects and members, and as
// a source of other random text below.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A session row of `owner`, created `minutesAgo` minutes before now.
QString addSession(LocalBackend &b, const QString &owner, const QString &type, const QString &title, int minutesAgo,
                   const QJsonObject &extra = {})
{
    const QString id = newId();
    // The factor is widened to 64 bits before multiplying. The pinned session's 60 * 24 * 12 is
    // 17280 minutes, which puts it exactly twelve days of 24 hours back.
    const QString created = b.now().addSecs(-60 * qint64(minutesAgo)).toString(Qt::ISODate);
    QJsonObject data{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("capturePurpose"), type},
                     {QStringLiteral("createdAt"), created},
                     {QStringLiteral("occurredAt"), created},
                     {QStringLiteral("updatedAt"), created},
                     {QStringLiteral("ownerUserId"), owner},
                     {QStringLiteral("source"), QStringLiteral("demo")},
                     {QStringLiteral("audioStored"), false}};
    // `insert` replaces a key that is already there, so `extra` can override the defaults above as
    // well as add to them. It changes only `data`: a title passed this way would not reach the
    // `title` column of the row.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data.insert(it.key(), it.value());
    b.state().table(QStringLiteral("tovrin_sessions")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("session_type"), type},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), created},
        {QStringLiteral("data"), data},
    });
    return id;
}

// The owner is recorded in the project's `user_id` column and gets no member row here. The
// returned id is what `addMember` needs, so a project has to be added before its members.
QString addProject(LocalBackend &b, const QString &owner, const QString &name, const QString &goal)
{
    const QString id = newId();
    b.state().table(QStringLiteral("tovrin_projects")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("name"), name},
        {QStringLiteral("created_at"), b.nowText()},
        {QStringLiteral("updated_at"), b.nowText()},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("projectType"), QStringLiteral("research")},
                                             {QStringLiteral("currentGoal"), goal}}},
    });
    return id;
}

// Reads just the id and email of `member`, so both the account given to `seed` and the result of
// `publicUser` fit. The member is active at once, with no invitation step.
void addMember(LocalBackend &b, const QString &projectId, const QJsonObject &member, const QString &role)
{
    b.state().table(QStringLiteral("tovrin_project_members")).insert(QJsonObject{
        {QStringLiteral("id"), newId()},
        {QStringLiteral("project_id"), projectId},
        {QStringLiteral("member_user_id"), member.value(QStringLiteral("id"))},
        {QStringLiteral("email"), member.value(QStringLiteral("email"))},
        {QStringLiteral("role"), role},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("created_at"), b.nowText()},
    });
}

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const QString myEmail = account.value(QStringLiteral("email")).toString();

    // A teammate with an account of their own (no password anyone knows).
    const QString teammateEmail = QStringLiteral("sam@example.com");
    // The sharing seeder looks for the same email. Whichever of the two runs first creates the
    // account and the other finds it, so they end up with one teammate.
    auto teammate = b.accounts().byEmail(teammateEmail);
    if (!teammate)
        teammate = b.accounts().create(teammateEmail, newId(), QJsonObject{{QStringLiteral("name"), QStringLiteral("Sam Rivera")}});
    // Most of what follows refers to the teammate, so without the account nothing is inserted, not
    // even the demo account's own sessions.
    if (!teammate)
        return;
    const QJsonObject sam = Accounts::publicUser(*teammate);
    const QString samId = sam.value(QStringLiteral("id")).toString();

    addSession(b, me, QStringLiteral("meeting"), QStringLiteral("Stand-up"), 35,
               QJsonObject{{QStringLiteral("transcript"), QStringLiteral("Speaker 1: Nothing blocks the release today.")}});
    // The id is kept because the pin written further down refers to the session by it.
    const QString pinned = addSession(b, me, QStringLiteral("meeting"), QStringLiteral("Quarterly planning"), 60 * 24 * 12,
                                      QJsonObject{{QStringLiteral("transcript"), QStringLiteral("Speaker 1: The plan for the quarter.")}});
    // Still being processed by the server.
    addSession(b, me, QStringLiteral("meeting"), QStringLiteral("Call with the design agency"), 8,
               QJsonObject{{QStringLiteral("serverCaptureId"), newId()}, {QStringLiteral("captureProcessing"), true}});

    // Shared with the demo account by the teammate.
    const QString shared = addSession(b, samId, QStringLiteral("meeting"), QStringLiteral("Pricing workshop"), 60 * 30,
                                      QJsonObject{{QStringLiteral("transcript"), QStringLiteral("Speaker 1: Three tiers.")}});
    // The share is dated 20 hours ago, after the session's 30 hours, so it does not predate what
    // it shares. `newId` keeps its dashes, so the 12 characters of the code are eight hex digits,
    // a dash and three more digits.
    b.state().table(QStringLiteral("tovrin_session_shares")).insert(QJsonObject{
        {QStringLiteral("owner_user_id"), samId},
        {QStringLiteral("session_id"), shared},
        {QStringLiteral("invited_email"), myEmail.toLower()},
        {QStringLiteral("invite_code"), newId().left(12)},
        {QStringLiteral("created_at"), b.now().addSecs(-60 * 60 * 20).toString(Qt::ISODate)},
        {QStringLiteral("removed_by_recipient"), false},
    });

    // Pins live in one document per user, keyed by session id with the pinning time as value.
    // Reading it first keeps the pins already there; `pins` is a local object, so the new entry
    // takes effect only through `setDocument`.
    QJsonObject pins = b.state().document(QStringLiteral("pins-") + me);
    pins.insert(pinned, b.nowText());
    b.state().setDocument(QStringLiteral("pins-") + me, pins);

    // A project the demo account owns, with the teammate in it, and one of the teammate's.
    const QString owned = addProject(b, me, QStringLiteral("Website relaunch"), QStringLiteral("Ship the new site in May"));
    // The two projects mirror each other: here the demo account owns and the teammate is the
    // member, below it is the other way round. That gives the account one project of each kind.
    addMember(b, owned, sam, QStringLiteral("member"));
    const QString theirs = addProject(b, samId, QStringLiteral("Hiring plan"), QStringLiteral("Two engineers by summer"));
    addMember(b, theirs, account, QStringLiteral("member"));
}

} // namespace

// Makes `seed` available under the name "sidebar". The thread seeder looks for the "Website
// relaunch" project that is inserted here.
static RouteRegistration reg("demo-sidebar", [](LocalBackend &b) { b.addSeeder(QStringLiteral("sidebar"), seed); });
