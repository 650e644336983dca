// Demo data for the home dashboard: two sessions and a project of today for the Recent
// section, and three upcoming meetings, the first within the hour, for the meetings entry.
#include "LocalBackend.h"
#include "State.h"

#include <QUuid>

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

void addSession(LocalBackend &b, const QString &owner, const QString &title, int minutesAgo, const QString &transcript)
{
    const QString id = newId();
    const QString created = b.now().addSecs(-60 * qint64(minutesAgo)).toString(Qt::ISODate);
    const QJsonObject data{{QStringLiteral("id"), id},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("type"), QStringLiteral("meeting")},
                           {QStringLiteral("capturePurpose"), QStringLiteral("meeting")},
                           {QStringLiteral("createdAt"), created},
                           {QStringLiteral("occurredAt"), created},
                           {QStringLiteral("updatedAt"), created},
                           {QStringLiteral("ownerUserId"), owner},
                           {QStringLiteral("source"), QStringLiteral("demo")},
                           {QStringLiteral("audioStored"), false},
                           {QStringLiteral("transcript"), transcript}};
    b.state().table(QStringLiteral("tovrin_sessions")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("session_type"), QStringLiteral("meeting")},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), created},
        {QStringLiteral("data"), data},
    });
}

void addMeeting(LocalBackend &b, const QString &owner, const QString &title, int minutesAhead, int minutes,
                const QString &source, const QString &location, const QString &projectName = {})
{
    const QDateTime start = b.now().addSecs(60 * qint64(minutesAhead));
    b.state().table(QStringLiteral("tovrin_meetings")).insert(QJsonObject{
        {QStringLiteral("id"), newId()},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("title"), title},
        {QStringLiteral("starts_at"), start.toString(Qt::ISODate)},
        {QStringLiteral("ends_at"), start.addSecs(60 * qint64(minutes)).toString(Qt::ISODate)},
        {QStringLiteral("source"), source},
        {QStringLiteral("location"), location},
        {QStringLiteral("project_name"), projectName},
        {QStringLiteral("created_at"), b.nowText()},
    });
}

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    addSession(b, me, QStringLiteral("Customer interview: Nordlicht"), 90,
               QStringLiteral("Speaker 1: What slows your team down on Mondays?"));
    addSession(b, me, QStringLiteral("Roadmap check-in"), 150,
               QStringLiteral("Speaker 1: Two items move to the next sprint."));
    b.state().table(QStringLiteral("tovrin_projects")).insert(QJsonObject{
        {QStringLiteral("id"), newId()},
        {QStringLiteral("user_id"), me},
        {QStringLiteral("name"), QStringLiteral("Onboarding study")},
        {QStringLiteral("created_at"), b.now().addSecs(-45 * 60).toString(Qt::ISODate)},
        {QStringLiteral("updated_at"), b.now().addSecs(-45 * 60).toString(Qt::ISODate)},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("projectType"), QStringLiteral("research")},
                                             {QStringLiteral("currentGoal"), QStringLiteral("Find where new users stall")}}},
    });
    addMeeting(b, me, QStringLiteral("Design review"), 25, 45, QStringLiteral("google-calendar"), QStringLiteral("Room 4"));
    addMeeting(b, me, QStringLiteral("1:1 with Sam"), 60 * 5, 30, QStringLiteral("outlook-calendar"), QString());
    addMeeting(b, me, QStringLiteral("Onboarding study sync"), 60 * 26, 60, QStringLiteral("project"), QString(),
               QStringLiteral("Onboarding study"));
}

} // namespace

static RouteRegistration reg("demo-home", [](LocalBackend &b) { b.addSeeder(QStringLiteral("home"), seed); });
