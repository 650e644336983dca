// Demo data for the home dashboard: two sessions and a project of today for the Recent
// section (the meetings entry's meetings are the calendar's, in demo_meetings.cpp).
#include "LocalBackend.h"
#include "State.h"

#include <QUuid>

namespace {

// Inserts two short meeting sessions and one research project, all owned by the account passed in
// and dated minutes to hours before the backend's current time. seed supplies titles, ages and
// transcripts, and addSession builds the table row along with the data object nested in it.
// Nothing is looked up first, so these rows depend on no other demo data.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One id and one time are made up front and used for both the row's columns and the nested data,
// so the two descriptions of a session agree. Creation, occurrence and last update all share that
// time.
void addSession(LocalBackend &b, const QString &owner, const QString &title, int minutesAgo, const QString &transcript)
{
    const QString id = newId();
    // Minutes become negative seconds: 90 gives -5400, an hour and a half ago. The cast makes the
    // multiplication 64-bit.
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

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    // With the project at 45 minutes, the ages are 45, 90 and 150, so sorting by time gives one
    // clear order: project, interview, check-in.
    addSession(b, me, QStringLiteral("Customer interview: Nordlicht"), 90,
               QStringLiteral("Speaker 1: What slows your team down on Mondays?"));
    addSession(b, me, QStringLiteral("Roadmap check-in"), 150,
               QStringLiteral("Speaker 1: Two items move to the next sprint."));
    // The project row has no id inside its data, unlike the sessions; only the column holds it.
    b.state().table(QStringLiteral("tovrin_projects")).insert(QJsonObject{
        {QStringLiteral("id"), newId()},
        {QStringLiteral("user_id"), me},
        {QStringLiteral("name"), QStringLiteral("Onboarding study")},
        {QStringLiteral("created_at"), b.now().addSecs(-45 * 60).toString(Qt::ISODate)},
        {QStringLiteral("updated_at"), b.now().addSecs(-45 * 60).toString(Qt::ISODate)},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("projectType"), QStringLiteral("research")},
                                             {QStringLiteral("currentGoal"), QStringLiteral("Find where new users stall")}}},
    });
}

} // namespace

static RouteRegistration reg("demo-home", [](LocalBackend &b) { b.addSeeder(QStringLiteral("home"), seed); });
