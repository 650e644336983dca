// Demo data of the projects page: a project the demo account owns with an admin and an invited
// teammate, files, member tasks, a deadline from a session's insights, memory, decisions, a
// stored timeline and chat; a class with three lectures; a teammate's project the demo account
// is a member of.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QUuid>

namespace {

// Fills the projects page for the demo account with a project and a class it owns and a teammate's
// project it belongs to. seed first gets the two teammate accounts and stops if either is missing.
// It then adds each project before the rows that hang on it, because members, files, tasks,
// sessions and chat messages carry the id that addProject returns. The helpers insert straight
// into the state's tables, with some values repeated in a nested data object. Project rows get
// fresh ids, so a second run would add a second set, while teammates are looked up by e-mail and
// used again.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// An account that already has this e-mail is used as it is, and name then has no effect; it counts
// only when the account is created. The caller gets the account in the form publicUser makes of
// it, or nullopt when creating it failed.
std::optional<QJsonObject> teammate(LocalBackend &b, const QString &email, const QString &name)
{
    auto row = b.accounts().byEmail(email);
    if (!row)
        row = b.accounts().create(email, newId(), QJsonObject{{QStringLiteral("name"), name}});
    if (!row)
        return std::nullopt;
    return Accounts::publicUser(*row);
}

// Turns an age in minutes into UTC text: 60 * 24 * 14 is 20,160 minutes, or 14 days back. Zero
// gives the present moment, and a negative age would lie in the future.
QString ago(LocalBackend &b, qint64 minutes)
{
    return b.now().addSecs(-60 * minutes).toUTC().toString(Qt::ISODate);
}

// Returns the new id, which the caller needs for all rows of the project. Name and goal are stored
// twice, as columns and inside data as name and currentGoal, so a change has to reach both. Every
// project gets the same age: created 20 days ago and updated 3 hours ago. The owner is recorded on
// the project itself and gets no member row here.
QString addProject(LocalBackend &b, const QString &owner, const QString &ownerEmail, const QString &name,
                   const QString &goal, const QString &type, const QJsonObject &extra = {})
{
    const QString id = QStringLiteral("project-") + newId();
    QJsonObject data{{QStringLiteral("id"), id},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("currentGoal"), goal},
                     {QStringLiteral("projectType"), type},
                     {QStringLiteral("workspaceId"), QStringLiteral("workspace-personal")},
                     {QStringLiteral("ownerUserId"), owner},
                     {QStringLiteral("ownerEmail"), ownerEmail}};
    // Entries of extra are laid over the standard ones and win on an equal key. They change data
    // only: a "name" passed here would leave the name column as it was.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data.insert(it.key(), it.value());
    b.state().table(QStringLiteral("tovrin_projects")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("workspace_id"), QStringLiteral("workspace-personal")},
        {QStringLiteral("name"), name},
        {QStringLiteral("current_goal"), goal},
        {QStringLiteral("created_at"), ago(b, 60 * 24 * 20)},
        {QStringLiteral("updated_at"), ago(b, 60 * 3)},
        {QStringLiteral("data"), data},
    });
    return id;
}

// user_id is the project's owner and member_user_id the person who belongs to it; swapping them
// would turn the relation round. A person without an account may be given with just an e-mail: the
// missing id is then an undefined JSON value, which QJsonObject does not store, so the row has no
// member_user_id at all.
void addMember(LocalBackend &b, const QString &projectId, const QString &owner, const QJsonObject &person,
               const QString &name, const QString &role, const QString &status)
{
    b.state().table(QStringLiteral("tovrin_project_members")).insert(QJsonObject{
        {QStringLiteral("id"), newId()},
        {QStringLiteral("project_id"), projectId},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("member_user_id"), person.value(QStringLiteral("id"))},
        {QStringLiteral("email"), person.value(QStringLiteral("email"))},
        {QStringLiteral("name"), name},
        {QStringLiteral("role"), role},
        {QStringLiteral("status"), status},
        {QStringLiteral("created_at"), b.nowText()},
    });
}

// A session of `owner` in a project, `minutesAgo` before now.
QString addSession(LocalBackend &b, const QString &owner, const QString &projectId, const QString &type,
                   const QString &title, qint64 minutesAgo, const QJsonObject &extra = {})
{
    // The id, the project and the type are each written as a column and again inside data, where
    // the project is called projectId and the type fills both type and capturePurpose. One time
    // text serves for created, occurred and updated.
    const QString id = newId();
    const QString at = ago(b, minutesAgo);
    QJsonObject data{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("capturePurpose"), type},
                     {QStringLiteral("projectId"), projectId},
                     {QStringLiteral("createdAt"), at},
                     {QStringLiteral("occurredAt"), at},
                     {QStringLiteral("updatedAt"), at},
                     {QStringLiteral("ownerUserId"), owner},
                     {QStringLiteral("source"), QStringLiteral("demo")},
                     {QStringLiteral("audioStored"), false}};
    // As in addProject, extra is laid over data last and does not touch the columns. This is how a
    // session gets its transcript and insights.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        data.insert(it.key(), it.value());
    b.state().table(QStringLiteral("tovrin_sessions")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("project_id"), projectId},
        {QStringLiteral("session_type"), type},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), at},
        {QStringLiteral("updated_at"), at},
        {QStringLiteral("data"), data},
    });
    return id;
}

// Takes the row by value because it fills in defaults before inserting. The table name is read as
// Latin-1, so it should be plain ASCII.
void addRow(LocalBackend &b, const char *table, QJsonObject row)
{
    // A default is added only when the key is absent. Member tasks use this to bring their own
    // prefixed id, and chat messages to bring a created_at in the past.
    if (!row.contains(QStringLiteral("id")))
        row.insert(QStringLiteral("id"), newId());
    if (!row.contains(QStringLiteral("created_at")))
        row.insert(QStringLiteral("created_at"), b.nowText());
    b.state().table(QLatin1String(table)).insert(row);
}

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    // Lower-cased once here, so that the project's ownerEmail and the e-mails on the tasks agree
    // with each other however the account spells its address.
    const QString myEmail = account.value(QStringLiteral("email")).toString().toLower();
    const auto priya = teammate(b, QStringLiteral("priya@example.com"), QStringLiteral("Priya Natarajan"));
    const auto leo = teammate(b, QStringLiteral("leo@example.com"), QStringLiteral("Leo Hartmann"));
    // Both accounts are dereferenced further down. Stopping here, before the first project is
    // inserted, also avoids leaving a project without its members.
    if (!priya || !leo)
        return;
    const QString priyaId = priya->value(QStringLiteral("id")).toString();

    // The demo account's project, with an admin and an invited member.
    const QJsonArray timeline{
        QJsonObject{{QStringLiteral("itemType"), QStringLiteral("session")},
                    {QStringLiteral("title"), QStringLiteral("Kick-off")},
                    {QStringLiteral("date"), ago(b, 60 * 24 * 14)},
                    {QStringLiteral("summary"), QStringLiteral("Scope and owners agreed.")}},
        QJsonObject{{QStringLiteral("itemType"), QStringLiteral("file_upload")},
                    {QStringLiteral("fileName"), QStringLiteral("Launch brief.pdf")},
                    {QStringLiteral("date"), ago(b, 60 * 24 * 10)},
                    {QStringLiteral("summary"), QStringLiteral("Positioning and channels.")}},
    };
    const QJsonArray evolution{QJsonObject{{QStringLiteral("timelineLabel"), QStringLiteral("Week 2")},
                                           {QStringLiteral("status"), QStringLiteral("Launch moved to the first week of June")},
                                           {QStringLiteral("changes"), QJsonArray{QStringLiteral("Press date"),
                                                                                  QStringLiteral("Beta length")}}}};
    const QString launch = addProject(b, me, myEmail, QStringLiteral("Product launch"),
                                      QStringLiteral("Launch the new plan to every customer in June"),
                                      QStringLiteral("research"),
                                      QJsonObject{{QStringLiteral("timeline"), timeline},
                                                  {QStringLiteral("evolution"), evolution},
                                                  {QStringLiteral("recentNextSteps"),
                                                   QJsonArray{QStringLiteral("Draft the announcement e-mail")}},
                                                  // Extra members kept in the project's data: one guest
                                                  // shows; a repeat of a row and a removed person do not.
                                                  {QStringLiteral("members"),
                                                   QJsonArray{QJsonObject{{QStringLiteral("email"), QStringLiteral("sam@example.com")},
                                                                          {QStringLiteral("name"), QStringLiteral("Sam Okafor")},
                                                                          {QStringLiteral("role"), QStringLiteral("viewer")}},
                                                              QJsonObject{{QStringLiteral("email"), QStringLiteral("PRIYA@example.com")},
                                                                          {QStringLiteral("name"), QStringLiteral("Priya (old invite)")}},
                                                              QJsonObject{{QStringLiteral("email"), QStringLiteral("ines@example.com")},
                                                                          {QStringLiteral("name"), QStringLiteral("Ines Duarte")}}}}});
    // The three rows cover the three statuses used here: active, invited and removed.
    addMember(b, launch, me, *priya, QStringLiteral("Priya Natarajan"), QStringLiteral("admin"), QStringLiteral("active"));
    addMember(b, launch, me, *leo, QStringLiteral("Leo Hartmann"), QStringLiteral("member"), QStringLiteral("invited"));
    // Ines has no account, so only an e-mail is passed and the row is stored without a
    // member_user_id.
    addMember(b, launch, me, QJsonObject{{QStringLiteral("email"), QStringLiteral("Ines@example.com")}},
              QStringLiteral("Ines Duarte"), QStringLiteral("member"), QStringLiteral("removed"));

    // The loop runs over a braced list, so all its tuples must have the same type; here each is
    // three C strings. The texts are read through QLatin1String, so a letter outside ASCII would
    // come out garbled from a UTF-8 source; such text needs QString::fromUtf8.
    for (const auto &[name, kind, summary] :
         {std::tuple{"Launch brief.pdf", "pdf", "Positioning, channels and the launch calendar."},
          std::tuple{"Pricing sheet.xlsx", "spreadsheet", "The three plans and their prices."}})
        addRow(b, "tovrin_project_files",
               QJsonObject{{QStringLiteral("project_id"), launch},
                           {QStringLiteral("user_id"), me},
                           {QStringLiteral("name"), QLatin1String(name)},
                           {QStringLiteral("file_type"), QLatin1String(kind)},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("summary"), QLatin1String(summary)},
                                                                {QStringLiteral("contributedByUserId"), me}}}});

    // Memory, decisions and open questions share one table and are told apart by kind alone.
    for (const auto &[kind, line] :
         {std::pair{"memory", "Customers ask most about moving their data."},
          std::pair{"memory", "The beta group is 40 teams."},
          std::pair{"decision", "Launch on a Tuesday, never on a Friday."},
          std::pair{"decision", "Keep the free plan."},
          std::pair{"open_question", "Do we translate the site before launch?"}})
        addRow(b, "tovrin_project_memory_items",
               QJsonObject{{QStringLiteral("project_id"), launch},
                           {QStringLiteral("user_id"), me},
                           {QStringLiteral("kind"), QLatin1String(kind)},
                           {QStringLiteral("text"), QLatin1String(line)}});

    // Captures by reference, which is fine because it is called only within seed. Every task it
    // makes belongs to the launch project and is created by the demo account; the assignee is kept
    // in data by name and e-mail, without an account id.
    const auto memberTask = [&](const QString &title, const QString &assignee, const QString &assigneeEmail,
                                const QString &status, const QString &source) {
        // The id is set here with its "member-task-" prefix, so addRow keeps it and does not make
        // a plain one.
        addRow(b, "tovrin_tasks",
               QJsonObject{{QStringLiteral("id"), QStringLiteral("member-task-") + newId()},
                           {QStringLiteral("project_id"), launch},
                           {QStringLiteral("user_id"), me},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("source"), source},
                           {QStringLiteral("updated_at"), b.nowText()},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("assignedMember"), assignee},
                                                                {QStringLiteral("assignedEmail"), assigneeEmail},
                                                                {QStringLiteral("createdByUserId"), me},
                                                                {QStringLiteral("projectId"), launch}}}});
    };
    // One open task for the teammate and one finished task for the demo account, with different
    // sources, so both states and both assignees appear.
    memberTask(QStringLiteral("Write the launch FAQ"), QStringLiteral("Priya Natarajan"), QStringLiteral("priya@example.com"),
               QStringLiteral("open"), QStringLiteral("member-manual"));
    memberTask(QStringLiteral("Book the press call"), QStringLiteral("You"), myEmail, QStringLiteral("done"),
               QStringLiteral("member-voice"));

    // A session of the project whose insights saved a deadline, and the task made from it.
    const QString review = addSession(
        b, me, launch, QStringLiteral("meeting"), QStringLiteral("Launch review"), 60 * 26,
        QJsonObject{{QStringLiteral("transcript"), QStringLiteral("Speaker 1: The budget has to be with finance by Friday.")},
                    {QStringLiteral("insights"),
                     QJsonObject{{QStringLiteral("recap"), QStringLiteral("Budget, press and beta dates.")},
                                 {QStringLiteral("deadlines"), QJsonArray{QStringLiteral("Send the budget to finance by Friday")}}}}});
    // setTime works in the date's own zone, so the change to local time has to come first to get
    // eleven o'clock on the user's clock. At UTC+2 this is stored as 09:00 UTC, three local days
    // from now.
    QDateTime due = b.now().toLocalTime().addDays(3);
    due.setTime(QTime(11, 0));
    // Points back to the review session through sourceSessionId, which is why that session is
    // added first and its id kept. No id is given, so addRow makes one without the member-task
    // prefix.
    addRow(b, "tovrin_tasks",
           QJsonObject{{QStringLiteral("project_id"), launch},
                       {QStringLiteral("user_id"), me},
                       {QStringLiteral("title"), QStringLiteral("Send the budget to finance")},
                       {QStringLiteral("status"), QStringLiteral("open")},
                       {QStringLiteral("source"), QStringLiteral("insight")},
                       {QStringLiteral("due_at"), due.toUTC().toString(Qt::ISODate)},
                       {QStringLiteral("updated_at"), b.nowText()},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("sourceSessionId"), review},
                                                            {QStringLiteral("sourceSessionTitle"), QStringLiteral("Launch review")},
                                                            {QStringLiteral("dueText"), QStringLiteral("by Friday 11:00")},
                                                            {QStringLiteral("assignedEmail"), myEmail},
                                                            {QStringLiteral("createdByEmail"), myEmail}}}});

    // The third value is an age in minutes: 300 for the question and 299 for the answer, which
    // puts the answer one minute later. Both must stay int, or the two tuples would differ in type
    // and the list would not compile.
    for (const auto &[role, content, minutes] :
         {std::tuple{"user", "What is still open before the launch?", 60 * 5},
          std::tuple{"assistant", "The budget for finance (due Friday) and the launch FAQ, which Priya is writing.", 60 * 5 - 1}})
        addRow(b, "tovrin_project_chat_messages",
               QJsonObject{{QStringLiteral("project_id"), launch},
                           {QStringLiteral("user_id"), me},
                           {QStringLiteral("role"), QLatin1String(role)},
                           {QStringLiteral("content"), QLatin1String(content)},
                           {QStringLiteral("created_at"), ago(b, minutes)}});

    // A class with three lectures.
    const QString biology = addProject(b, me, myEmail, QStringLiteral("Cell Biology"), QStringLiteral("Pass the spring exam"),
                                       QStringLiteral("class_series"));
    // The lectures come a week apart, oldest first: i = 1 gives 14 days ago, 2 gives 7 days and 3
    // gives 0, which is now. A fourth turn of the loop would give -7 and date a lecture a week
    // ahead, so the 21 has to grow along with the count.
    for (int i = 1; i <= 3; ++i)
        addSession(b, me, biology, QStringLiteral("lecture"), QStringLiteral("Lecture %1").arg(i), 60 * 24 * (21 - 7 * i),
                   QJsonObject{{QStringLiteral("transcript"), QStringLiteral("Speaker 1: Today: the cell membrane.")}});

    // A teammate's project the demo account is a member of.
    const QString field = addProject(b, priyaId, QStringLiteral("priya@example.com"), QStringLiteral("Field interviews"),
                                     QStringLiteral("Talk to twelve customers before the roadmap review"),
                                     QStringLiteral("research"));
    // Here the roles are turned round: Priya is the owner in user_id, and the demo account is the
    // member, with its id and e-mail taken from account.
    addMember(b, field, priyaId, account, QStringLiteral("You"), QStringLiteral("member"), QStringLiteral("active"));
}

} // namespace

// The name sorts before "demo-slides" and "demo-study", so the class's lectures are already in the
// sessions table when those seeders go through the account's sessions.
static RouteRegistration reg("demo-projects", [](LocalBackend &b) { b.addSeeder(QStringLiteral("projects"), seed); });
