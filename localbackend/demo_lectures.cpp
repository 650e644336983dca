// Demo lectures for the study page: one whose study material is still to be written, and one
// with notes and tasks to tick.

#include "LocalBackend.h"
#include "State.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QUuid>

namespace {

// Seeds two lecture sessions for a demo account. For each, seed passes a title, an age and timed
// segments to addLecture, which joins the segments into a transcript, builds the session object
// and inserts it as one row of tovrin_sessions. A callback decides whether the session gets study
// material: when it is set, it receives the transcript's fingerprint and returns the notes and
// tasks. The slides and flashcard seeders look for that studyMaterial object, so this seeder has
// to run before them.
QJsonObject segment(double start, double end, const char *text)
{
    return QJsonObject{{QStringLiteral("speaker"), QStringLiteral("Speaker 1")},
                       {QStringLiteral("start"), start},
                       {QStringLiteral("end"), end},
                       {QStringLiteral("text"), QString::fromUtf8(text)},
                       {QStringLiteral("words"), QJsonArray{}}};
}

// Each segment becomes one line such as "Speaker 1: Every cell is ...". The fingerprint is taken
// from this text, so changing the prefix or the separator changes the fingerprint too.
QString transcriptOf(const QJsonArray &segments)
{
    QStringList lines;
    for (const QJsonValue &s : segments)
        lines.append(s[QStringLiteral("speaker")].toString() + QStringLiteral(": ") + s[QStringLiteral("text")].toString());
    return lines.join(QLatin1Char('\n'));
}

// Needs at least one segment, and the segments in time order, because the end of the last one is
// taken as the length of the lecture. material is called before addLecture returns, so a callback
// may hold references to the caller's locals. The id, title, owner and times stand both in the
// row's columns and inside data; change them together.
void addLecture(LocalBackend &b, const QJsonObject &account, const QString &title, int hoursAgo,
                const QJsonArray &segments, const std::function<QJsonObject(const QString &fingerprint)> &material)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString userId = account.value(QStringLiteral("id")).toString();
    const QString when = b.now().addSecs(-3600LL * hoursAgo).toUTC().toString(Qt::ISODate);
    const QString transcript = transcriptOf(segments);
    // Segment times are seconds and durationMs is milliseconds: a last segment ending at 80 gives
    // 80000.
    QJsonObject session{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("type"), QStringLiteral("lecture")},
        {QStringLiteral("capturePurpose"), QStringLiteral("lecture")},
        {QStringLiteral("createdAt"), when},
        {QStringLiteral("occurredAt"), when},
        {QStringLiteral("updatedAt"), when},
        {QStringLiteral("durationMs"), qint64(segments.last()[QStringLiteral("end")].toDouble() * 1000)},
        {QStringLiteral("transcript"), transcript},
        {QStringLiteral("transcriptSegments"), segments},
        {QStringLiteral("ownerUserId"), userId},
        {QStringLiteral("source"), QStringLiteral("demo")},
        {QStringLiteral("audioStored"), false},
    };
    // An empty std::function tests false, and then the studyMaterial key is left out altogether.
    // The hash covers the trimmed transcript in UTF-8 and is written as 64 hex digits; code that
    // compares fingerprints must trim and encode the same way to get an equal value.
    if (material) {
        const QString fingerprint = QString::fromLatin1(
            QCryptographicHash::hash(transcript.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex());
        session.insert(QStringLiteral("studyMaterial"), material(fingerprint));
    }
    b.state().table(QStringLiteral("tovrin_sessions")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("session_type"), QStringLiteral("lecture")},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), when},
        {QStringLiteral("updated_at"), when},
        {QStringLiteral("data"), session},
    });
}

void seed(LocalBackend &b, const QJsonObject &account)
{
    // The empty braces at the end make an empty callback, so this lecture is stored without study
    // material and the flashcard seeder passes over it.
    addLecture(b, account, QStringLiteral("Cell biology: membranes"), 20,
               QJsonArray{
                   segment(0, 25, "Every cell is wrapped in a membrane made of two layers of phospholipids, heads out and tails in."),
                   segment(25, 55, "Proteins sit in that bilayer: some carry molecules across, others pass signals into the cell."),
                   segment(55, 80, "Small uncharged molecules diffuse straight through; ions need channels or pumps that use energy."),
               },
               {});

    addLecture(b, account, QStringLiteral("Introduction to statistics"), 30,
               QJsonArray{
                   segment(0, 30, "A sample is the part of a population we actually measure, and we use it to say something about the whole."),
                   segment(30, 60, "The mean adds every value and divides by how many there are; the median is the middle value once sorted."),
                   segment(60, 90, "For Monday, work through problem set two and read the chapter on variance; it will be on the midterm."),
               },
               [&b](const QString &fingerprint) {
                   // The explanation doubles as the evidence, which fits because both sections
                   // below quote a sentence of the transcript word for word.
                   auto section = [](const char *title, const char *explanation) {
                       return QJsonObject{{QStringLiteral("title"), QString::fromUtf8(title)},
                                          {QStringLiteral("explanation"), QString::fromUtf8(explanation)},
                                          {QStringLiteral("evidence"), QString::fromUtf8(explanation)}};
                   };
                   auto task = [](const char *id, const char *title, const char *instructions, const char *due, bool done) {
                       return QJsonObject{{QStringLiteral("id"), QString::fromUtf8(id)},
                                          {QStringLiteral("title"), QString::fromUtf8(title)},
                                          {QStringLiteral("instructions"), QString::fromUtf8(instructions)},
                                          {QStringLiteral("dueText"), QString::fromUtf8(due)},
                                          {QStringLiteral("done"), done}};
                   };
                   // Shows both states of a task: two open ones due Monday, drawn from the last
                   // segment, and a ticked one whose instructions and due text are empty.
                   return QJsonObject{
                       {QStringLiteral("sourceFingerprint"), fingerprint},
                       {QStringLiteral("generatedAt"), b.nowText()},
                       {QStringLiteral("sections"),
                        QJsonArray{section("Samples and populations",
                                           "A sample is the part of a population we actually measure, and we use it to say something about the whole."),
                                   section("Mean and median",
                                           "The mean adds every value and divides by how many there are; the median is the middle value once sorted.")}},
                       {QStringLiteral("actions"),
                        QJsonArray{task("problem-set-2", "Work through problem set two", "All questions, with working shown.",
                                        "Monday", false),
                                   task("read-variance", "Read the chapter on variance", "It will be on the midterm.", "Monday",
                                        false),
                                   task("sign-up", "Sign up for a tutorial group", "", "", true)}},
                   };
               });
}

} // namespace

// Registrations run in name order, and "demo-lectures" sorts before "demo-slides" and
// "demo-study", whose seeders read the sessions inserted here. A new name has to keep that order.
static RouteRegistration reg("demo-lectures", [](LocalBackend &b) { b.addSeeder(QStringLiteral("lectures"), seed); });
