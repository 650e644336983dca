// Demo data for the calendar: upcoming meetings of the demo account (one a few minutes away,
// more today and tomorrow, from Google, Outlook and a project, most with a place) and its
// connected Google calendar, so the home entry and the calendar page show full.
#include "LocalBackend.h"
#include "State.h"

#include <QTimeZone>
#include <QUuid>

namespace {

struct DemoMeeting
{
    QString title;
    QDateTime start;
    int minutes;
    QString source; // "google-calendar", "outlook-calendar" or "project"
    QString location;
    QString projectName;
};

void addMeeting(LocalBackend &b, const QString &owner, const QString &email, const DemoMeeting &m)
{
    QString provider;
    if (m.source == QLatin1String("google-calendar"))
        provider = QStringLiteral("google");
    else if (m.source == QLatin1String("outlook-calendar"))
        provider = QStringLiteral("outlook");
    b.state().table(QStringLiteral("tovrin_meetings")).insert(QJsonObject{
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("title"), m.title},
        {QStringLiteral("starts_at"), m.start.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("ends_at"), m.start.addSecs(60 * qint64(m.minutes)).toUTC().toString(Qt::ISODate)},
        {QStringLiteral("source"), m.source},
        {QStringLiteral("provider"), provider},
        {QStringLiteral("source_email"), provider.isEmpty() ? QString() : email},
        {QStringLiteral("location"), m.location},
        {QStringLiteral("project_name"), m.projectName},
        {QStringLiteral("created_at"), b.nowText()},
    });
}

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const QString email = account.value(QStringLiteral("email")).toString();
    const QDateTime now = b.now();
    // Tomorrow morning in the machine's own zone, where the calendar page draws its days.
    const QDateTime tomorrow(now.toLocalTime().date().addDays(1), QTime(10, 0), QTimeZone::systemTimeZone());
    const QList<DemoMeeting> meetings{
        {QStringLiteral("Team standup"), now.addSecs(7 * 60), 15, QStringLiteral("google-calendar"), QStringLiteral("Google Meet"), {}},
        {QStringLiteral("Design review"), now.addSecs(25 * 60), 45, QStringLiteral("google-calendar"), QStringLiteral("Room 4"), {}},
        {QStringLiteral("1:1 with Sam"), now.addSecs(5 * 3600), 30, QStringLiteral("outlook-calendar"), {}, {}},
        {QStringLiteral("Customer call: Nordlicht"), tomorrow, 45, QStringLiteral("outlook-calendar"), QStringLiteral("Microsoft Teams"), {}},
        {QStringLiteral("Onboarding study sync"), now.addSecs(26 * 3600), 60, QStringLiteral("project"), QStringLiteral("Studio 2"),
         QStringLiteral("Onboarding study")},
        {QStringLiteral("Quarterly planning"), tomorrow.addDays(5).addSecs(4 * 3600), 90, QStringLiteral("google-calendar"),
         QStringLiteral("Room 1"), {}},
    };
    for (const DemoMeeting &m : meetings)
        addMeeting(b, me, email, m);

    // The connected Google calendar: the sync reports it without a problem.
    const QString id = me + QStringLiteral(":google");
    b.state().table(QStringLiteral("_calendar_provider_tokens")).upsert(
        QJsonObject{{QStringLiteral("id"), id},
                    {QStringLiteral("user_id"), me},
                    {QStringLiteral("provider"), QStringLiteral("google")},
                    {QStringLiteral("token"), QStringLiteral("demo-google-token")},
                    {QStringLiteral("source_email"), email},
                    {QStringLiteral("updated_at"), b.nowText()}},
        {QStringLiteral("id")});
    b.state().table(QStringLiteral("tovrin_calendar_connections")).upsert(
        QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("user_id"), me}, {QStringLiteral("provider"), QStringLiteral("google")}},
        {QStringLiteral("id")});
}

} // namespace

static RouteRegistration reg("demo-meetings", [](LocalBackend &b) { b.addSeeder(QStringLiteral("meetings"), seed); });
