// Demo work of "Product launch" for the contributions tab: tasks the demo user and Priya
// finished over the last four weeks, a recurring task with its history, and open work
// assigned to the demo user that they can complete.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QUuid>

namespace {

// Fills one project with finished, open and recurring tasks whose times are all counted back from
// the backend's clock, so the demo looks recent whenever it is seeded. seed looks up the project
// and the two people, then its add helper writes one row per task, with stamp turning an age in
// days into a UTC time. An age below zero marks a task as not finished, and this convention links
// the calls at the end with the fields add writes.
QString stamp(LocalBackend &b, double daysAgo)
{
    // Fractions of a day work: 0.2 days is 17280 seconds, or 4 hours 48 minutes ago. The product
    // is cut to whole seconds.
    return b.now().addSecs(qint64(-daysAgo * 86400)).toUTC().toString(Qt::ISODate);
}

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const QString myEmail = account.value(QStringLiteral("email")).toString();
    const QString myName = account.value(QStringLiteral("name")).toString();
    const auto launch = b.state().table(QStringLiteral("tovrin_projects"))
                            .findOne({Condition::eq(QStringLiteral("user_id"), me),
                                      Condition::eq(QStringLiteral("name"), QStringLiteral("Product launch"))});
    // Without the project there is nothing to attach tasks to, so nothing is written.
    if (!launch)
        return;
    const QString projectId = launch->value(QStringLiteral("id")).toString();
    const auto priya = b.accounts().byEmail(QStringLiteral("priya@example.com"));
    // Unlike the project, a missing teammate account doesn't stop the seeding: the tasks are still
    // written with the name and e-mail, and the assigned user id is empty.
    const QString priyaId = priya ? priya->value(QStringLiteral("id")).toString() : QString();

    struct Person
    {
        QString id, email, name;
    };
    const Person you{me, myEmail, myName};
    const Person teammate{priyaId, QStringLiteral("priya@example.com"), QStringLiteral("Priya Natarajan")};

    // Status and age are passed separately and must agree: "done" goes with an age of zero or
    // more, "open" with a negative one. The lambda captures by reference, so it must not outlive
    // this call of seed.
    const auto add = [&](const QString &title, const Person &who, const QString &status, double doneDaysAgo,
                         const QJsonArray &history = {}) {
        const QString id = QStringLiteral("member-task-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        // A finished task was last touched when it was completed; an open one gets a fixed age of
        // one day, since -1 passed on to stamp would give a time in the future.
        const QString updated = stamp(b, doneDaysAgo < 0 ? 1 : doneDaysAgo);
        QJsonObject data{{QStringLiteral("id"), id},
                         {QStringLiteral("title"), title},
                         {QStringLiteral("status"), status},
                         {QStringLiteral("source"), QStringLiteral("member-manual")},
                         {QStringLiteral("projectId"), projectId},
                         {QStringLiteral("assignedMember"), who.name},
                         {QStringLiteral("assignedEmail"), who.email},
                         {QStringLiteral("assignedUserId"), who.id},
                         {QStringLiteral("createdByUserId"), me},
                         {QStringLiteral("createdByEmail"), myEmail},
                         {QStringLiteral("dueText"), QStringLiteral("No deadline")},
                         {QStringLiteral("updatedAt"), updated}};
        // An open task has no "completedAt" key at all, rather than an empty one. An age of 0
        // counts as finished just now.
        if (doneDaysAgo >= 0)
            data.insert(QStringLiteral("completedAt"), stamp(b, doneDaysAgo));
        if (!history.isEmpty())
            data.insert(QStringLiteral("contributionHistory"), history);
        // Every row hangs on the demo account through "user_id", the teammate's too; who does the
        // work is recorded only inside the data. Creation is set 30 days back, before the oldest
        // completion at 24 days, so a task with a greater age would need an earlier creation time.
        b.state().table(QStringLiteral("tovrin_tasks"))
            .insert(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("project_id"), projectId},
                                {QStringLiteral("user_id"), me},
                                {QStringLiteral("title"), title},
                                {QStringLiteral("status"), status},
                                {QStringLiteral("source"), QStringLiteral("member-manual")},
                                {QStringLiteral("created_at"), stamp(b, 30)},
                                {QStringLiteral("updated_at"), updated},
                                {QStringLiteral("data"), data}});
    };

    add(QStringLiteral("Draft the launch e-mail"), you, QStringLiteral("open"), -1);
    add(QStringLiteral("Collect beta quotes"), teammate, QStringLiteral("open"), -1);
    add(QStringLiteral("Set up the launch checklist"), you, QStringLiteral("done"), 0.2);
    add(QStringLiteral("Review the pricing page"), teammate, QStringLiteral("done"), 1.5);
    add(QStringLiteral("Brief the support team"), you, QStringLiteral("done"), 3);
    add(QStringLiteral("Write the release notes"), teammate, QStringLiteral("done"), 9);
    add(QStringLiteral("Pick the launch date"), you, QStringLiteral("done"), 10);
    add(QStringLiteral("Interview five beta teams"), teammate, QStringLiteral("done"), 16);
    add(QStringLiteral("Sketch the landing page"), you, QStringLiteral("done"), 24);

    // A weekly chore: each finished round is one entry of its history.
    QJsonArray rounds;
    // Runs from the newest round to the oldest. The entry id is built from the time, so two rounds
    // must not share the same second.
    for (const double daysAgo : {2.0, 8.0, 15.0}) {
        const QString when = stamp(b, daysAgo);
        rounds.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("metrics-") + when},
                                  {QStringLiteral("title"), QStringLiteral("Weekly metrics check")},
                                  {QStringLiteral("member"), teammate.name},
                                  {QStringLiteral("memberId"), teammate.id},
                                  {QStringLiteral("completedAt"), when}});
    }
    // The chore stays open and has no completion time of its own; its three finished rounds are
    // found only in the history.
    add(QStringLiteral("Weekly metrics check"), teammate, QStringLiteral("open"), -1, rounds);
}

} // namespace

// After "demo-projects" (registrations install in order of name), whose project this fills.
static RouteRegistration reg("demo-projects-contributions",
                             [](LocalBackend &b) { b.addSeeder(QStringLiteral("contributions"), seed); });
