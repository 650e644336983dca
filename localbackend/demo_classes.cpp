// The demo class: the demo account's "Cell Biology" with a teammate who may add lectures, and
// its three lectures as the class page shows them: the first with its study notes written (as a
// real backend leaves a lecture once its notes job has ended), the second with full study
// material (parts, explicit and to-review exam hints, stressed topics, dated tasks), the third
// still without any.

#include "LocalBackend.h"
#include "Accounts.h"
#include "State.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QUuid>

namespace {

// Completes an existing class: it adds a teammate as an active member, fills in the class's
// lectures and records their order in the project. seed sorts the lectures by time and picks what
// each gets by its position, so finishFirstLecture serves the earliest and fullMaterial the
// second. Both put a fingerprint of the transcript into the study material, which has to come from
// the very text stored with the lecture. Each row's "data" object is copied, changed and then
// written back whole, so a change that skips the final update is lost.
QJsonObject dataOf(const QJsonObject &row)
{
    return row.value(QStringLiteral("data")).toObject();
}

// Surrounding whitespace is trimmed before hashing, so "abc" and "abc" with a final newline give
// the same fingerprint, while a change inside the text gives another. The result is 64 lowercase
// hex digits.
QString fingerprintOf(const QString &transcript)
{
    return QString::fromLatin1(QCryptographicHash::hash(transcript.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Only the fingerprint depends on the transcript argument; the rest is fixed text and dates
// counted from the backend's clock. A caller must pass the same string it stores as the lecture's
// transcript.
QJsonObject fullMaterial(LocalBackend &b, const QString &transcript)
{
    // The due date is counted in days from now and then taken as a UTC date: 5 days from the 10th,
    // in UTC, gives the 15th. An empty time leaves "dueTime" present but blank, as for the reading
    // task. The texts go through QLatin1String, so they should stay plain ASCII.
    const auto task = [&b](const char *id, const char *title, int days, const char *time, bool done) {
        return QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                           {QStringLiteral("title"), QLatin1String(title)},
                           {QStringLiteral("kind"), QStringLiteral("assignment")},
                           {QStringLiteral("dueDate"), b.now().addDays(days).toUTC().date().toString(Qt::ISODate)},
                           {QStringLiteral("dueTime"), QLatin1String(time)},
                           {QStringLiteral("evidence"), QStringLiteral("Hand it in before the next lecture.")},
                           {QStringLiteral("done"), done}};
    };
    // The explanation doubles as its own evidence. The part number is a zero-based index into the
    // "parts" array below, so 0 files a section under "Transport" and 1 under "Signalling";
    // reordering the parts means renumbering the sections. Ordinary sections carry an empty
    // "kind".
    const auto section = [](const char *title, const char *explanation, int part, const char *kind = "") {
        return QJsonObject{{QStringLiteral("title"), QLatin1String(title)},
                           {QStringLiteral("explanation"), QLatin1String(explanation)},
                           {QStringLiteral("evidence"), QLatin1String(explanation)},
                           {QStringLiteral("kind"), QLatin1String(kind)},
                           {QStringLiteral("part"), part}};
    };
    // The three exam hints differ on purpose in form: the first opens with a bold explicit label,
    // the second has the plain label and is marked "needs_review", the third is labelled as a
    // topic only. The first hint's evidence is a sentence that seed also puts into the transcript,
    // so changing one calls for changing the other. Of the two tasks one is open and one done,
    // which covers both states.
    return QJsonObject{
        {QStringLiteral("parts"), QJsonArray{QStringLiteral("Transport"), QStringLiteral("Signalling")}},
        {QStringLiteral("sections"),
         QJsonArray{section("Lab this week", "Bring your lab coat on Thursday.", 0, "logistics"),
                    section("Passive transport", "Small uncharged molecules diffuse straight through the bilayer.", 0),
                    section("Active transport", "Pumps use ATP to move ions against their gradient.", 0),
                    section("Receptors", "Membrane proteins pass signals into the cell.", 1),
                    section("Reading", "Read chapter 7 before the next lecture.", 1, "afterClass")}},
        {QStringLiteral("actions"), QJsonArray{task("problem-set-3", "Problem set 3", 5, "17:00", false),
                                               task("read-ch7", "Read chapter 7", 2, "", true)}},
        {QStringLiteral("examHints"),
         QJsonArray{QJsonObject{{QStringLiteral("detail"),
                                 QStringLiteral("**Explicit exam hint:** Active transport\nKnow which pumps use ATP.\n\n"
                                                "Possible question: Explain how the sodium-potassium pump works.")},
                                {QStringLiteral("evidence"), QStringLiteral("This pump will be on the exam, I promise.")}},
                    QJsonObject{{QStringLiteral("detail"), QStringLiteral("Explicit exam hint: Diffusion rates\nCompare the rates.")},
                                {QStringLiteral("verification"), QStringLiteral("needs_review")},
                                {QStringLiteral("evidence"), QStringLiteral("Something like this could come up.")}},
                    QJsonObject{{QStringLiteral("detail"), QStringLiteral("Exam topic: Membrane proteins\nReceptors and channels.")},
                                {QStringLiteral("evidence"), QStringLiteral("Membrane proteins matter a lot.")}}}},
        {QStringLiteral("stressedTopics"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("pump")},
                                {QStringLiteral("title"), QStringLiteral("The sodium-potassium pump")},
                                {QStringLiteral("point"), QStringLiteral("Three sodium out, two potassium in.")}},
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("bilayer")},
                                {QStringLiteral("title"), QStringLiteral("The lipid bilayer")},
                                {QStringLiteral("point"), QStringLiteral("Heads out, tails in.")}}}},
        {QStringLiteral("professorQuestions"),
         QJsonArray{QJsonObject{{QStringLiteral("question"), QStringLiteral("Why can't ions cross the bilayer?")},
                                {QStringLiteral("answer"), QStringLiteral("They are charged.")}}}},
        {QStringLiteral("sourceFingerprint"), fingerprintOf(transcript)},
        {QStringLiteral("generatedAt"), b.nowText()},
    };
}

// The first lecture as it reads once its notes job has ended: a timed transcript and the
// notes written from it (no exam hints or stressed topics: those are the second lecture's).
void finishFirstLecture(LocalBackend &b, QJsonObject &data)
{
    // Both the timed segments and the plain transcript are built from these lines, so the two
    // can't drift apart when a line is edited. The notes further down are written by hand and have
    // to be adapted separately.
    const char *const said[] = {
        "Today we start with the cell membrane, the boundary every living cell depends on.",
        "It is a bilayer of phospholipids: the heads face the water on both sides and the tails hide inside.",
        "Cholesterol sits between the tails and keeps the membrane fluid but not too fluid.",
        "Proteins float in the bilayer like boats, which is why we call this the fluid mosaic model.",
        "For next week, read chapter six and sketch the membrane with its proteins labelled.",
    };
    QJsonArray segments;
    QStringList lines;
    // Running position in seconds. Each line takes 40, so the five segments run 0 to 40, 40 to 80
    // and on to 160 to 200, without gaps, and the value left after the loop is the total length.
    double at = 0;
    for (const char *text : said) {
        const QString line = QString::fromUtf8(text);
        segments.append(QJsonObject{{QStringLiteral("speaker"), QStringLiteral("Speaker 1")},
                                    {QStringLiteral("start"), at},
                                    {QStringLiteral("end"), at + 40},
                                    {QStringLiteral("text"), line},
                                    {QStringLiteral("words"), QJsonArray{}}});
        // The speaker goes into the text here, whereas a segment keeps the speaker in a field of
        // its own and its text without the prefix.
        lines.append(QStringLiteral("Speaker 1: ") + line);
        at += 40;
    }
    // Joining puts line breaks between the lines only, so there is none at the end.
    const QString transcript = lines.join(QLatin1Char('\n'));
    // Same idea as the helper in fullMaterial, but these sections have no "kind" key at all.
    const auto section = [](const char *title, const char *explanation, int part) {
        return QJsonObject{{QStringLiteral("title"), QLatin1String(title)},
                           {QStringLiteral("explanation"), QLatin1String(explanation)},
                           {QStringLiteral("evidence"), QLatin1String(explanation)},
                           {QStringLiteral("part"), part}};
    };
    // The sketch task has no "dueDate", so this lecture shows a task with a date next to one
    // without. The section part numbers again index "parts": the first two sections belong to
    // "Structure", the last to "The fluid mosaic".
    const QJsonObject material{
        {QStringLiteral("parts"), QJsonArray{QStringLiteral("Structure"), QStringLiteral("The fluid mosaic")}},
        {QStringLiteral("sections"),
         QJsonArray{section("The phospholipid bilayer",
                            "Two layers of phospholipids: water-loving heads outside, water-fearing tails inside.", 0),
                    section("Cholesterol", "Sits between the tails and keeps the membrane at the right fluidity.", 0),
                    section("Membrane proteins", "Float in the bilayer; together they make the fluid mosaic.", 1)}},
        {QStringLiteral("actions"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("read-ch6")},
                                {QStringLiteral("title"), QStringLiteral("Read chapter 6")},
                                {QStringLiteral("kind"), QStringLiteral("reading")},
                                {QStringLiteral("dueDate"), b.now().addDays(4).toUTC().date().toString(Qt::ISODate)},
                                {QStringLiteral("done"), false}},
                    QJsonObject{{QStringLiteral("id"), QStringLiteral("sketch-membrane")},
                                {QStringLiteral("title"), QStringLiteral("Sketch the membrane with its proteins labelled")},
                                {QStringLiteral("kind"), QStringLiteral("assignment")},
                                {QStringLiteral("done"), true}}}},
        {QStringLiteral("professorQuestions"),
         QJsonArray{QJsonObject{{QStringLiteral("question"), QStringLiteral("Why do the tails face inwards?")},
                                {QStringLiteral("answer"), QStringLiteral("They are hydrophobic and keep away from water.")}}}},
        {QStringLiteral("sourceFingerprint"), fingerprintOf(transcript)},
        {QStringLiteral("generatedAt"), b.nowText()},
    };
    // These inserts replace any earlier values under the same keys and leave the others alone. The
    // object belongs to the caller, which must still write it to the table.
    data.insert(QStringLiteral("transcript"), transcript);
    data.insert(QStringLiteral("transcriptSegments"), segments);
    // Seconds to milliseconds: five lines of 40 seconds leave 200 here, stored as 200000. Adding a
    // line lengthens the lecture by itself.
    data.insert(QStringLiteral("durationMs"), at * 1000);
    data.insert(QStringLiteral("studyMaterial"), material);
}

// Needs both the class and the teammate's account. If either is missing it returns before the
// first write, so the class is never left with lectures filled in but no member.
void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    Table &projects = b.state().table(QStringLiteral("tovrin_projects"));
    const auto biology = projects.findOne({Condition::eq(QStringLiteral("user_id"), me),
                                           Condition::eq(QStringLiteral("name"), QStringLiteral("Cell Biology"))});
    const auto priya = b.accounts().byEmail(QStringLiteral("priya@example.com"));
    if (!biology || !priya)
        return;
    const QString classId = biology->value(QStringLiteral("id")).toString();

    // "user_id" is the owner of the class and "member_user_id" the teammate; swapping them would
    // make the demo account a guest in its own class. The id and e-mail come from the teammate's
    // account, while the name is fixed text.
    b.state().table(QStringLiteral("tovrin_project_members")).insert(QJsonObject{
        {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
        {QStringLiteral("project_id"), classId},
        {QStringLiteral("user_id"), me},
        {QStringLiteral("member_user_id"), priya->value(QStringLiteral("id"))},
        {QStringLiteral("email"), priya->value(QStringLiteral("email"))},
        {QStringLiteral("name"), QStringLiteral("Priya Natarajan")},
        {QStringLiteral("role"), QStringLiteral("member")},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("created_at"), b.nowText()},
    });

    Table &sessions = b.state().table(QStringLiteral("tovrin_sessions"));
    // The result is a list of its own, so sorting it and updating rows in the loop below don't
    // disturb the iteration.
    QList<QJsonObject> lectures = sessions.select({{Condition::eq(QStringLiteral("project_id"), classId)}});
    // Compares the times as text, which gives time order as long as they share one ISO format and
    // zone. A lecture without "occurredAt" yields an empty string and sorts first. Equal times
    // have no guaranteed order, as std::sort isn't stable.
    std::sort(lectures.begin(), lectures.end(), [](const QJsonObject &x, const QJsonObject &y) {
        return dataOf(x).value(QStringLiteral("occurredAt")).toString() < dataOf(y).value(QStringLiteral("occurredAt")).toString();
    });
    QJsonArray order;
    // The position after sorting decides what a lecture gets: 0 the finished notes, 1 the full
    // material, and later ones just the contributor. With fewer lectures the later cases simply
    // don't occur, and with none the order stays an empty array.
    for (qsizetype i = 0; i < lectures.size(); ++i) {
        const QJsonObject &row = lectures.at(i);
        order.append(row.value(QStringLiteral("id")));
        QJsonObject data = dataOf(row);
        data.insert(QStringLiteral("contributedByUserId"), me);
        if (i == 0)
            finishFirstLecture(b, data);
        if (i == 1) {
            // The wording matters: several section explanations and the first exam hint's evidence
            // in fullMaterial repeat sentences from here, so that the notes can be traced back to
            // the transcript.
            const QString transcript = QStringLiteral(
                "Speaker 1: Small uncharged molecules diffuse straight through the bilayer.\n"
                "Speaker 1: Pumps use ATP to move ions against their gradient. This pump will be on the exam, I promise.\n"
                "Speaker 1: Membrane proteins pass signals into the cell.");
            // Renames the lecture inside the data object only; the update below carries the new
            // title over to the "title" column.
            data.insert(QStringLiteral("title"), QStringLiteral("Membrane transport"));
            data.insert(QStringLiteral("transcript"), transcript);
            data.insert(QStringLiteral("studyMaterial"), fullMaterial(b, transcript));
        }
        // Data and title are written together, with the title taken from the data just changed, so
        // the column can't keep the second lecture's former name.
        sessions.update({Condition::eq(QStringLiteral("id"), row.value(QStringLiteral("id")).toString())},
                        QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("title"), data.value(QStringLiteral("title"))}});
    }
    // Starts from the project as it was read at the top. The loop writes to sessions only, so this
    // copy is still current, and its other keys survive the update.
    QJsonObject data = dataOf(*biology);
    // Holds the session ids from earliest to latest, the same order in which the loop handed out
    // the material.
    data.insert(QStringLiteral("lectureOrder"), order);
    data.insert(QStringLiteral("classRevision"), 1);
    projects.update({Condition::eq(QStringLiteral("id"), classId)}, QJsonObject{{QStringLiteral("data"), data}});
}

} // namespace

// After the projects' demo, whose class it completes.
static RouteRegistration reg("demo-projects-classes", [](LocalBackend &b) { b.addSeeder(QStringLiteral("classes"), seed); });
