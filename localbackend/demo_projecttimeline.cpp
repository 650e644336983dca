// Demo timelines of the Sessions and Files tabs: "Product launch" (the demo account's project)
// lists meetings of the demo account and of Priya, the launch brief PDF, a whiteboard photo,
// a note and a decision; "Field interviews" (Priya's project, where the demo account is a
// member) lists Priya's meeting and file and the demo account's own note, so only that note
// can be removed there.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QUuid>

// These are declared by hand rather than through a header, so the parameter lists must stay
// identical to the definitions; a mismatch shows up only when linking. They stand outside the
// unnamed namespace on purpose: inside it they would name different functions, local to this
// source.
QJsonArray projectTimeline(LocalBackend &b, const QJsonObject &project);
void setProjectTimeline(LocalBackend &b, const QJsonObject &project, const QJsonArray &timeline);
QString storeProjectImage(LocalBackend &b, const QString &projectId, const QString &userId, const QString &name,
                          const QByteArray &bytes);

namespace {

// Returns a different random id on each call, so a row's id has to be kept or read back from the
// row. Calling this twice never gives two references to the same thing.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Positive minutes go into the past, hence the minus sign: 1440 becomes -86400 seconds, one day
// back. Counting from b.now() keeps the demo recent whenever it is seeded, and UTC gives every
// stored time the same form.
QString ago(LocalBackend &b, qint64 minutes)
{
    return b.now().addSecs(-60 * minutes).toUTC().toString(Qt::ISODate);
}

// Takes the same minutes as ago(), so a label and a stored time agree when both get the same
// number. The C locale keeps month names English whatever the machine's language, and the date is
// the UTC one.
QString day(LocalBackend &b, qint64 minutes)
{
    return QLocale::c().toString(b.now().addSecs(-60 * minutes).toUTC(), QStringLiteral("MMM d, yyyy"));
}

// Owner and name must both match, so a project of the same name under another user is not picked.
// An empty result makes seed() skip that project.
std::optional<QJsonObject> projectNamed(LocalBackend &b, const QString &owner, const QString &name)
{
    return b.state().table(QStringLiteral("tovrin_projects"))
        .findOne({Condition::eq(QStringLiteral("user_id"), owner), Condition::eq(QStringLiteral("name"), name)});
}

// A meeting of `owner` in the project, with a transcript and a recap.
QJsonObject addMeeting(LocalBackend &b, const QString &owner, const QString &projectId, const QString &title,
                       qint64 minutesAgo, const QString &recap)
{
    // The id and the time are computed once because each is written twice, as a column and inside
    // "data". Separate calls to newId() would leave the two copies pointing at different meetings.
    const QString id = newId();
    const QString at = ago(b, minutesAgo);
    // Title, project and owner are also held twice, so a change to one copy needs the same change
    // in the other. Lookups such as the one for "Launch review" match the columns, while
    // meetingEntry() takes the title from the column and the recap from "data".
    const QJsonObject row{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("project_id"), projectId},
        {QStringLiteral("session_type"), QStringLiteral("meeting")},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), at},
        {QStringLiteral("updated_at"), at},
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("type"), QStringLiteral("meeting")},
                     {QStringLiteral("capturePurpose"), QStringLiteral("meeting")},
                     {QStringLiteral("projectId"), projectId},
                     {QStringLiteral("createdAt"), at},
                     {QStringLiteral("occurredAt"), at},
                     {QStringLiteral("updatedAt"), at},
                     {QStringLiteral("ownerUserId"), owner},
                     {QStringLiteral("source"), QStringLiteral("demo")},
                     {QStringLiteral("audioStored"), false},
                     {QStringLiteral("transcript"), QStringLiteral("Speaker 1: ") + recap},
                     {QStringLiteral("insights"), QJsonObject{{QStringLiteral("recap"), recap}}}}}};
    // The row is returned as well as stored, so the caller can build its timeline entry without
    // looking the meeting up again.
    b.state().table(QStringLiteral("tovrin_sessions")).insert(row);
    return row;
}

// The entry has an id of its own and points to the meeting through "sessionId". Title and recap
// are copied when the entry is built, not looked up later. A session with no recap gives an
// undefined value, which QJsonObject does not store, so the entry then simply lacks "detail".
QJsonObject meetingEntry(const QJsonObject &session, const QString &contributor, const QString &subtitle)
{
    return QJsonObject{{QStringLiteral("id"), newId()},
                       {QStringLiteral("sourceType"), QStringLiteral("meeting")},
                       {QStringLiteral("badge"), QStringLiteral("M")},
                       {QStringLiteral("title"), session.value(QStringLiteral("title"))},
                       {QStringLiteral("subtitle"), subtitle},
                       {QStringLiteral("detail"), session.value(QStringLiteral("data")).toObject()
                                                      .value(QStringLiteral("insights")).toObject()
                                                      .value(QStringLiteral("recap"))},
                       {QStringLiteral("sessionId"), session.value(QStringLiteral("id"))},
                       {QStringLiteral("contributedByUserId"), contributor}};
}

// Owner and contributor may differ: the owner goes to the "user_id" column, the contributor into
// "data". The whiteboard photo, for example, is owned by the demo account but contributed by
// Priya.
QJsonObject addFile(LocalBackend &b, const QString &projectId, const QString &owner, const QString &contributor,
                    const QString &name, const QString &kind, const QString &summary, const QString &storagePath = {})
{
    QJsonObject data{{QStringLiteral("summary"), summary}, {QStringLiteral("contributedByUserId"), contributor}};
    // The key is left out when there is no path, so a file without stored bytes has no
    // "storagePath" at all rather than an empty one.
    if (!storagePath.isEmpty())
        data.insert(QStringLiteral("storagePath"), storagePath);
    const QJsonObject row{{QStringLiteral("id"), newId()},
                          {QStringLiteral("project_id"), projectId},
                          {QStringLiteral("user_id"), owner},
                          {QStringLiteral("name"), name},
                          {QStringLiteral("file_type"), kind},
                          {QStringLiteral("created_at"), b.nowText()},
                          {QStringLiteral("data"), data}};
    b.state().table(QStringLiteral("tovrin_project_files")).insert(row);
    return row;
}

// Unlike meetingEntry(), this takes the contributor from the file row, so an entry cannot disagree
// with its file about who added it. The caller supplies only the subtitle.
QJsonObject fileEntry(const QJsonObject &file, const QString &subtitle)
{
    return QJsonObject{{QStringLiteral("id"), newId()},
                       {QStringLiteral("sourceType"), QStringLiteral("file")},
                       {QStringLiteral("badge"), QStringLiteral("F")},
                       {QStringLiteral("title"), file.value(QStringLiteral("name"))},
                       {QStringLiteral("subtitle"), subtitle},
                       {QStringLiteral("detail"), file.value(QStringLiteral("data")).toObject().value(QStringLiteral("summary"))},
                       {QStringLiteral("fileId"), file.value(QStringLiteral("id"))},
                       {QStringLiteral("contributedByUserId"),
                        file.value(QStringLiteral("data")).toObject().value(QStringLiteral("contributedByUserId"))}};
}

// Notes and decisions live wholly in the timeline: no row stands behind them, so there is no
// "sessionId" or "fileId". Only the exact kind "decision" gets the badge D; any other kind gets N.
QJsonObject textEntry(const QString &kind, const QString &title, const QString &detail, const QString &contributor,
                      const QString &subtitle)
{
    return QJsonObject{{QStringLiteral("id"), newId()},
                       {QStringLiteral("sourceType"), kind},
                       {QStringLiteral("badge"), kind == QLatin1String("decision") ? QStringLiteral("D") : QStringLiteral("N")},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("subtitle"), subtitle},
                       {QStringLiteral("detail"), detail},
                       {QStringLiteral("contributedByUserId"), contributor}};
}

// A small whiteboard picture: pale paper with three coloured sticky notes.
QByteArray whiteboardPicture()
{
    // A new QImage has undefined pixels, so the fill must come before the notes are drawn. RGB32
    // has no transparency, which suits a full sheet of paper.
    QImage image(480, 320, QImage::Format_RGB32);
    image.fill(QColor(246, 244, 236));
    // The fourth rectangle is a thin dark line below the notes. All four must stay inside 480 by
    // 320, as pixels are set without a bounds check here; the third note, for instance, ends at x
    // = 439.
    const QList<std::pair<QRect, QColor>> notes{{QRect(40, 50, 120, 110), QColor(250, 216, 90)},
                                                {QRect(185, 80, 120, 110), QColor(140, 200, 240)},
                                                {QRect(330, 50, 110, 120), QColor(170, 220, 140)},
                                                {QRect(60, 220, 360, 8), QColor(60, 60, 70)}};
    for (const auto &[rect, colour] : notes) {
        // QRect's bottom and right are the last pixels inside it, so the loops include them: left
        // 40 with width 120 gives right 159, which is 120 columns.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                image.setPixelColor(x, y, colour);
    }
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes must be declared first and outlive
    // it. The format is named in save() because a buffer has no file name to derive it from.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Looks both projects up instead of creating them, so they must be in the state before this runs.
// Each project has its own block, and a missing one does not stop the other.
void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const auto priya = b.accounts().byEmail(QStringLiteral("priya@example.com"));
    // Both timelines contain entries by Priya, so without her account nothing is written, not even
    // the demo account's own entries.
    if (!priya)
        return;
    const QString priyaId = Accounts::publicUser(*priya).value(QStringLiteral("id")).toString();

    if (const auto launch = projectNamed(b, me, QStringLiteral("Product launch"))) {
        const QString id = launch->value(QStringLiteral("id")).toString();
        // Entries keep the order in which they are appended, and the dated ones run from oldest to
        // newest: 14, 9, 6 and 2 days, then 26 hours. A new entry belongs at the place its date
        // gives it.
        QJsonArray timeline;
        const QJsonObject kickoff = addMeeting(b, me, id, QStringLiteral("Launch kick-off"), 60 * 24 * 14,
                                               QStringLiteral("Scope, owners and the June launch window agreed."));
        timeline.append(meetingEntry(kickoff, me, day(b, 60 * 24 * 14)));
        // The brief is expected to exist already. If it does not, its entry is dropped and the
        // rest of the timeline is still built.
        const auto brief = b.state().table(QStringLiteral("tovrin_project_files"))
                               .findOne({Condition::eq(QStringLiteral("project_id"), id),
                                         Condition::eq(QStringLiteral("name"), QStringLiteral("Launch brief.pdf"))});
        if (brief)
            timeline.append(fileEntry(*brief, QStringLiteral("PDF")));
        timeline.append(textEntry(QStringLiteral("note"), QStringLiteral("Customers ask most about moving their data"),
                                  QStringLiteral("Support heard it in 14 of 20 beta calls. The FAQ answers it first."),
                                  priyaId, QStringLiteral("Note · ") + day(b, 60 * 24 * 9)));
        const QJsonObject press = addMeeting(b, priyaId, id, QStringLiteral("Press plan with Priya"), 60 * 24 * 6,
                                             QStringLiteral("Two interviews booked; the embargo lifts on launch day."));
        timeline.append(meetingEntry(press, priyaId, day(b, 60 * 24 * 6)));
        // The picture is stored first because the file row needs the returned path. The name given
        // here and the one in addFile() are the same and should change together.
        const QString path = storeProjectImage(b, id, priyaId, QStringLiteral("Launch whiteboard.jpg"), whiteboardPicture());
        const QJsonObject board = addFile(b, id, me, priyaId, QStringLiteral("Launch whiteboard.jpg"),
                                          QStringLiteral("image/jpeg"),
                                          QStringLiteral("Sticky notes from the planning session: channels, beta, press."),
                                          path);
        timeline.append(fileEntry(board, QStringLiteral("Image")));
        timeline.append(textEntry(QStringLiteral("decision"), QStringLiteral("Launch on a Tuesday, never on a Friday"),
                                  QStringLiteral("Launch on a Tuesday, never on a Friday. Support is fully staffed then."),
                                  me, QStringLiteral("Decision · ") + day(b, 60 * 24 * 2)));
        // This meeting is also only looked up. Its label comes from the fixed 60 * 26 minutes, not
        // from the row's own time, so moving the meeting elsewhere means changing this number too.
        if (const auto review = b.state().table(QStringLiteral("tovrin_sessions"))
                                    .findOne({Condition::eq(QStringLiteral("project_id"), id),
                                              Condition::eq(QStringLiteral("title"), QStringLiteral("Launch review"))}))
            timeline.append(meetingEntry(*review, me, day(b, 60 * 26)));
        // The timeline is handed over once, complete, after all the rows its entries refer to have
        // been inserted.
        setProjectTimeline(b, *launch, timeline);
    }

    // Searched under Priya's id because she owns this project; with the demo account's id the
    // lookup would ask for a different project.
    if (const auto field = projectNamed(b, priyaId, QStringLiteral("Field interviews"))) {
        const QString id = field->value(QStringLiteral("id")).toString();
        QJsonArray timeline;
        const QJsonObject first = addMeeting(b, priyaId, id, QStringLiteral("Interview: Northwind"), 60 * 24 * 5,
                                             QStringLiteral("They export to spreadsheets every Friday."));
        timeline.append(meetingEntry(first, priyaId, day(b, 60 * 24 * 5)));
        // No storage path is passed, so the guide is a row with a summary but no "storagePath".
        const QJsonObject guide = addFile(b, id, priyaId, priyaId, QStringLiteral("Interview guide.pdf"), QStringLiteral("pdf"),
                                          QStringLiteral("Twelve questions in four parts."));
        timeline.append(fileEntry(guide, QStringLiteral("PDF")));
        timeline.append(textEntry(QStringLiteral("note"), QStringLiteral("Ask about Friday exports"),
                                  QStringLiteral("Ask every team how they export at the end of the week."), me,
                                  QStringLiteral("Note · ") + day(b, 60 * 24 * 3)));
        setProjectTimeline(b, *field, timeline);
    }
}

} // namespace

// A static object, so it is constructed at program start without anyone calling into this source.
// The lambda only adds seed() under its name; it does not run it.
static RouteRegistration reg("demo-projecttimeline",
                             [](LocalBackend &b) { b.addSeeder(QStringLiteral("projecttimeline"), seed); });
