// Demo asks of the demo account's "Product launch" project: a draft, an ask waiting on a
// teammate, one that needs the demo account, and an answered one with a file and links that
// the demo account pinned.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QDir>
#include <QJsonArray>
#include <QUuid>

namespace {

// Used as it stands for the stored file's id, and behind the "handoff-" prefix for an ask's id.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Counts back from the backend's clock, so a larger number is an earlier time: 300 gives five
// hours ago, as ISO text in UTC.
QString ago(LocalBackend &b, qint64 minutes)
{
    return b.now().addSecs(-60 * minutes).toUTC().toString(Qt::ISODate);
}

// Copies the id and email into a small object for embedding in an ask, so a packet names its
// people without an account lookup. Later changes to the account do not reach these copies.
QJsonObject person(const QJsonObject &account, const QString &name)
{
    return {{QStringLiteral("id"), account.value(QStringLiteral("id"))},
            {QStringLiteral("name"), name},
            {QStringLiteral("email"), account.value(QStringLiteral("email"))}};
}

// A one-page PDF with one line of text; offsets need not be exact for readers to open it.
QByteArray checklistPdf()
{
    // The line of text drawn here is repeated as "text" in the answered ask's file entry, and its
    // count in the summary; change them together.
    return QByteArrayLiteral(
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
        "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 144]/Contents 4 0 R"
        "/Resources<</Font<</F1 5 0 R>>>>>>endobj\n"
        "4 0 obj<</Length 58>>stream\nBT /F1 14 Tf 24 72 Td (Launch checklist: 12 of 14 done) Tj ET\nendstream endobj\n"
        "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\n"
        "trailer<</Root 1 0 R>>\n%%EOF\n");
}

// Adds four asks and one stored file. The two teammates' accounts and the project must already
// exist, so this seeder depends on running after those that create them.
void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const auto priya = b.accounts().byEmail(QStringLiteral("priya@example.com"));
    const auto leo = b.accounts().byEmail(QStringLiteral("leo@example.com"));
    // Matches owner and name together, so another account's project with the same name is not
    // picked.
    const auto launch = b.state().table(QStringLiteral("tovrin_projects"))
                            .findOne({Condition::eq(QStringLiteral("user_id"), me),
                                      Condition::eq(QStringLiteral("name"), QStringLiteral("Product launch"))});
    // Checked before the first write: when a teammate or the project is missing, no ask or file is
    // added at all.
    if (!priya || !leo || !launch)
        return;
    const QString project = launch->value(QStringLiteral("id")).toString();
    QString myName;
    // The first key with a non-empty text wins, so "full_name" goes before "display_name", and
    // that before "name".
    for (const char *key : {"full_name", "display_name", "name"}) {
        if (myName.isEmpty())
            myName = account.value(QStringLiteral("user_metadata")).toObject().value(QLatin1String(key)).toString();
    }
    if (myName.isEmpty())
        myName = account.value(QStringLiteral("email")).toString().section(QLatin1Char('@'), 0, 0);
    const QJsonObject mePerson = person(account, myName);
    const QJsonObject priyaPerson = person(*priya, QStringLiteral("Priya Natarajan"));
    const QJsonObject leoPerson = person(*leo, QStringLiteral("Leo Hartmann"));
    // State holds its tables through shared pointers, so this reference stays valid when a later
    // table() call creates another table.
    Table &asks = b.state().table(QStringLiteral("tovrin_project_handoffs"));

    // minutesAgo is the time of the last update, and creation is set 30 minutes before it: 20
    // gives an ask updated 20 and created 50 minutes ago.
    const auto add = [&](const QJsonObject &from, const QJsonObject &to, const QString &question, const QString &request,
                         const QString &deliverable, const QString &status, bool draft, qint64 minutesAgo,
                         const QJsonObject &result = {}, const QJsonArray &pins = {}) {
        // "user_id" is the demo account in every row, even when a teammate asks; who asks and who
        // answers is told by "requester_id" and "recipient_id". The title is the first six words
        // of the request, so "Send the final pricing sheet for the three plans." becomes "Send the
        // final pricing sheet for".
        QJsonObject row{
            {QStringLiteral("id"), QStringLiteral("handoff-") + newId()},
            {QStringLiteral("project_id"), project},
            {QStringLiteral("user_id"), me},
            {QStringLiteral("status"), status},
            {QStringLiteral("requester_id"), from.value(QStringLiteral("id"))},
            {QStringLiteral("recipient_id"), to.value(QStringLiteral("id"))},
            {QStringLiteral("created_at"), ago(b, minutesAgo + 30)},
            {QStringLiteral("updated_at"), ago(b, minutesAgo)},
            {QStringLiteral("draft"), draft},
            {QStringLiteral("limited"), false},
            {QStringLiteral("pinned_by"), pins},
            {QStringLiteral("packet"),
             QJsonObject{{QStringLiteral("from"), from},
                         {QStringLiteral("to"), to},
                         {QStringLiteral("question"), question},
                         {QStringLiteral("ask"), question},
                         {QStringLiteral("title"), request.split(QLatin1Char(' ')).mid(0, 6).join(QLatin1Char(' '))},
                         {QStringLiteral("request"), request},
                         {QStringLiteral("deliverable"), deliverable},
                         {QStringLiteral("sources"), QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Launch review")}},
                                                                QJsonObject{{QStringLiteral("title"), QStringLiteral("Launch brief.pdf")}}}},
                         {QStringLiteral("passedBy"), QJsonArray()}}},
        };
        // Asks without an answer get no "result" key at all, rather than an empty object.
        if (!result.isEmpty())
            row.insert(QStringLiteral("result"), result);
        asks.insert(row);
    };

    // The draft state is held twice, in the status text and in the "draft" flag, so both are set
    // here.
    add(mePerson, priyaPerson, QStringLiteral("@Priya can you send the final pricing sheet?"),
        QStringLiteral("Send the final pricing sheet for the three plans."),
        QStringLiteral("The pricing sheet as a PDF."), QStringLiteral("draft"), true, 20);
    add(mePerson, leoPerson, QStringLiteral("@Leo what did the beta teams say?"),
        QStringLiteral("Sum up what the beta teams said about moving their data."),
        QStringLiteral("A short list of the main points."), QStringLiteral("open"), false, 60 * 5);
    // The only ask with the roles turned round: the teammate is the requester and the demo account
    // has to answer.
    add(priyaPerson, mePerson, QStringLiteral("@Demo please review the launch FAQ"),
        QStringLiteral("Review the launch FAQ draft and mark anything that is wrong."),
        QStringLiteral("Comments on the FAQ."), QStringLiteral("open"), false, 60 * 2);

    // The answered ask: its file is stored like an uploaded one.
    const QString fileId = newId();
    // The path in the records carries the project id in front, while the file on disk is named by
    // fileId alone inside the "handoffs" folder.
    const QString path = project + QLatin1Char('/') + fileId;
    const QByteArray pdf = checklistPdf();
    State::writeFileWhole(QDir(b.state().filesFolder(QStringLiteral("handoffs"))).filePath(fileId), pdf);
    // The row belongs to the teammate who answered, not to the demo account that owns the ask.
    b.state().table(QStringLiteral("tovrin_project_handoff_files"))
        .insert(QJsonObject{{QStringLiteral("id"), fileId},
                            {QStringLiteral("path"), path},
                            {QStringLiteral("project_id"), project},
                            {QStringLiteral("user_id"), priya->value(QStringLiteral("id"))},
                            {QStringLiteral("name"), QStringLiteral("Launch checklist.pdf")},
                            {QStringLiteral("created_at"), ago(b, 60 * 24)}});
    // The file entry repeats the path of the row above, which ties the answer to the stored file,
    // and takes its byte count from the same bytes that were written. The resolution is "partial",
    // so a remaining question, a next move and the demo account as next owner go with it.
    const QJsonObject result{
        {QStringLiteral("summary"), QStringLiteral("The checklist is 12 of 14 done; press and the FAQ remain.")},
        {QStringLiteral("changes"), QJsonArray{QStringLiteral("Shared Launch checklist.pdf"),
                                               QStringLiteral("Linked the press calendar")}},
        {QStringLiteral("notes"), QStringLiteral("Here is the checklist. Should the press call move to Tuesday?")},
        {QStringLiteral("links"), QJsonArray{QStringLiteral("https://example.com/press-calendar")}},
        {QStringLiteral("files"), QJsonArray{QJsonObject{{QStringLiteral("path"), path},
                                                         {QStringLiteral("name"), QStringLiteral("Launch checklist.pdf")},
                                                         {QStringLiteral("kind"), QStringLiteral("pdf")},
                                                         {QStringLiteral("byteCount"), pdf.size()},
                                                         {QStringLiteral("text"), QStringLiteral("Launch checklist: 12 of 14 done")}}}},
        {QStringLiteral("resolution"), QStringLiteral("partial")},
        {QStringLiteral("remainingQuestion"), QStringLiteral("Should the press call move to Tuesday?")},
        {QStringLiteral("nextMove"), QStringLiteral("Decide the press call's day.")},
        {QStringLiteral("nextOwner"), mePerson},
        {QStringLiteral("completedAt"), ago(b, 60 * 24)},
    };
    // 60 * 24 minutes puts the last update a day back, in step with "completedAt" and the file's
    // "created_at"; the ask itself is then 24.5 hours old. The last argument lists the demo
    // account as the one who pinned it.
    add(mePerson, priyaPerson, QStringLiteral("@Priya where is the launch checklist?"),
        QStringLiteral("Share the launch checklist and what is still open."),
        QStringLiteral("The checklist and the open items."), QStringLiteral("completed"), false, 60 * 24, result,
        QJsonArray{me});
}

} // namespace

// Runs after the projects' demo data (registrations install in order of their names).
static RouteRegistration reg("demo-projects-asks", [](LocalBackend &b) { b.addSeeder(QStringLiteral("asks"), seed); });
