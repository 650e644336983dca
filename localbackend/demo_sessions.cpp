// Demo data for a newcomer: a few meetings and a lecture of the demo account, with transcripts
// and notes, as rows of tovrin_sessions (the session object under "data") and tovrin_insights.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace {

// Reads the literals as UTF-8, which matters for text such as "ΔU = Q − W." in the lecture: read
// as Latin-1 it would come out garbled. Order is kept.
QJsonArray texts(std::initializer_list<const char *> items)
{
    QJsonArray out;
    for (const char *s : items)
        out.append(QString::fromUtf8(s));
    return out;
}

// Start and end are positions within the recording, and in the samples each segment starts where
// the one before it ends, for example 0 to 9.5 and then 9.5 to 24. "words" is present but empty,
// as the samples carry no timing for single words.
QJsonObject segment(const char *speaker, double start, double end, const char *text)
{
    return QJsonObject{{QStringLiteral("speaker"), QString::fromUtf8(speaker)},
                       {QStringLiteral("start"), start},
                       {QStringLiteral("end"), end},
                       {QStringLiteral("text"), QString::fromUtf8(text)},
                       {QStringLiteral("words"), QJsonArray{}}};
}

// Fields the samples do not fill are stored as empty strings, so every action has the same nine
// keys. An empty owner means that nobody was named, as with the onboarding copy.
QJsonObject action(const char *title, const char *owner, const char *priority, const char *nextStep)
{
    return QJsonObject{{QStringLiteral("title"), QString::fromUtf8(title)},
                       {QStringLiteral("summary"), QString()},
                       {QStringLiteral("owner"), QString::fromUtf8(owner)},
                       {QStringLiteral("priority"), QString::fromUtf8(priority)},
                       {QStringLiteral("category"), QString()},
                       {QStringLiteral("status"), QStringLiteral("open")},
                       {QStringLiteral("nextStep"), QString::fromUtf8(nextStep)},
                       {QStringLiteral("why"), QString()},
                       {QStringLiteral("evidence"), QString()}};
}

// Derives the plain transcript from the segments, so the two cannot drift apart when a sample is
// edited. Each segment becomes one line such as "Speaker 1: Agreed.", with no newline after the
// last; no segments give an empty string. The labels are used as they stand, so a name from
// "speakerNames" does not appear here.
QString transcriptOf(const QJsonArray &segments)
{
    QStringList lines;
    for (const QJsonValue &s : segments)
        lines.append(s[QStringLiteral("speaker")].toString() + QStringLiteral(": ") + s[QStringLiteral("text")].toString());
    return lines.join(QLatin1Char('\n'));
}

// Writes one session as two rows that share its id: the full session in tovrin_sessions and its
// notes in tovrin_insights. The notes are therefore stored twice, once inside the session and once
// on their own, and both come from the same argument.
void addSession(LocalBackend &b, const QJsonObject &account, const QString &type, const QString &title,
                int daysAgo, qint64 durationMs, const QJsonArray &segments, const QJsonObject &insights,
                const QJsonObject &extra = {})
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString userId = account.value(QStringLiteral("id")).toString();
    // The session is created one hour before it is updated, so the two times are in a sensible
    // order. The hour is fixed and does not follow durationMs: the 31-minute sync also gets a full
    // hour.
    const QString created = b.now().addDays(-daysAgo).addSecs(-3600).toString(Qt::ISODate);
    const QString updated = b.now().addDays(-daysAgo).toString(Qt::ISODate);
    // The type fills both "type" and "capturePurpose" here and the "session_type" column below, so
    // a sample cannot be a meeting in one place and a lecture in another.
    QJsonObject session{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("type"), type},
        {QStringLiteral("capturePurpose"), type},
        {QStringLiteral("createdAt"), created},
        {QStringLiteral("occurredAt"), created},
        {QStringLiteral("updatedAt"), updated},
        {QStringLiteral("durationMs"), durationMs},
        {QStringLiteral("transcript"), transcriptOf(segments)},
        {QStringLiteral("transcriptSegments"), segments},
        {QStringLiteral("insights"), insights},
        {QStringLiteral("ownerUserId"), userId},
        {QStringLiteral("source"), QStringLiteral("demo")},
        {QStringLiteral("audioStored"), false},
    };
    // Runs after the base fields are set, and insert() replaces an existing key, so an extra wins
    // over a default. It changes only the session object: an extra "title", for instance, would
    // not reach the title column or the insights row.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        session.insert(it.key(), it.value());
    // Unlike the project samples, this row has no "project_id", so these sessions belong to no
    // project.
    b.state().table(QStringLiteral("tovrin_sessions")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("session_type"), type},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), updated},
        {QStringLiteral("data"), session},
    });
    // Works on a copy, so "sessionId" goes into the stand-alone notes only. The session inserted
    // above keeps its notes without it.
    QJsonObject insightData = insights;
    insightData.insert(QStringLiteral("sessionId"), id);
    // The row is tied to its session by "session_id", which must be the id used above. It takes
    // the session's updated time and has no creation time of its own.
    b.state().table(QStringLiteral("tovrin_insights")).insert(QJsonObject{
        {QStringLiteral("session_id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("updated_at"), updated},
        {QStringLiteral("data"), insightData},
    });
}

// Needs nothing but the account's id and looks nothing up, so it does not depend on projects or
// other users being present. The four samples go from newest to oldest: 1, 3, 5 and 8 days ago.
void seed(LocalBackend &b, const QJsonObject &account)
{
    // The length is given in milliseconds, 1860000 being 31 minutes, and is not derived from the
    // segments, which cover only the opening. This is the one sample with "title" and "startHere"
    // in its notes, so a reader must manage without them elsewhere. The key in "speakerNames" must
    // equal the segment label "Speaker 3" exactly, or the name is attached to nobody.
    addSession(b, account, QStringLiteral("meeting"), QStringLiteral("Weekly product sync"), 1, 1860000,
               QJsonArray{
                   segment("Speaker 1", 0, 9.5, "Morning everyone. Let's start with the release: where are we on the beta?"),
                   segment("Speaker 2", 9.5, 24, "The beta build is ready. Two crash reports came in on Friday, both in the export screen."),
                   segment("Speaker 1", 24, 36, "Then we hold the release until those are fixed. Can you take them, Priya?"),
                   segment("Speaker 3", 36, 47, "Yes. I'll have a fix by Thursday and send the build to QA the same day."),
                   segment("Speaker 2", 47, 60, "We also still need the onboarding copy from marketing before we ship."),
               },
               QJsonObject{
                   {QStringLiteral("title"), QStringLiteral("Weekly product sync")},
                   {QStringLiteral("summary"), texts({"The beta build is ready but two crashes in the export screen block the release.",
                                                      "The release waits for the crash fixes and the onboarding copy."})},
                   {QStringLiteral("actions"), QJsonArray{action("Fix the two export crashes", "Priya", "high", "Send the build to QA"),
                                                          action("Ask marketing for the onboarding copy", "", "medium", "Email the marketing lead")}},
                   {QStringLiteral("decisions"), texts({"Hold the release until the export crashes are fixed."})},
                   {QStringLiteral("unresolvedQuestions"), texts({"When will the onboarding copy be ready?"})},
                   {QStringLiteral("deadlines"), texts({"Crash fix by Thursday"})},
                   {QStringLiteral("topics"), texts({"Release", "Beta", "Onboarding"})},
                   {QStringLiteral("startHere"), QStringLiteral("The release is on hold until two export crashes are fixed.")},
               },
               QJsonObject{{QStringLiteral("speakerNames"), QJsonObject{{QStringLiteral("Speaker 3"), QStringLiteral("Priya")}}}});

    // A 22-minute meeting in which nothing was decided: "decisions" is an empty array rather than
    // a missing key, so a list can be read without a special case. No extras are passed, so the
    // loop over them in addSession() does nothing.
    addSession(b, account, QStringLiteral("meeting"), QStringLiteral("Customer interview: Northwind"), 3, 1320000,
               QJsonArray{
                   segment("Speaker 1", 0, 12, "Thanks for taking the time. How do you take notes in meetings today?"),
                   segment("Speaker 2", 12, 30, "Mostly by hand, and half of it gets lost. Follow-ups are the real problem."),
                   segment("Speaker 1", 30, 41, "What would make follow-ups easier for your team?"),
                   segment("Speaker 2", 41, 58, "A list of who owes what, sent right after the call, before people forget."),
               },
               QJsonObject{
                   {QStringLiteral("summary"), texts({"Northwind loses notes taken by hand; follow-ups are their main pain.",
                                                      "They want a list of owners and tasks right after each call."})},
                   {QStringLiteral("actions"), QJsonArray{action("Share the follow-up summary prototype with Northwind", "", "medium", "Book a demo next week")}},
                   {QStringLiteral("decisions"), QJsonArray{}},
                   {QStringLiteral("unresolvedQuestions"), texts({"Which tools does their team use for tasks?"})},
                   {QStringLiteral("deadlines"), texts({"Demo next week"})},
                   {QStringLiteral("topics"), texts({"Research", "Follow-ups"})},
               });

    // The only sample of type "lecture", 50 minutes long and with a single speaker. Its study
    // material is passed as an extra, so it ends up in the session object but not in the insights
    // row; code that reads tovrin_insights alone will not find it.
    addSession(b, account, QStringLiteral("lecture"), QStringLiteral("Introduction to thermodynamics"), 5, 3000000,
               QJsonArray{
                   segment("Speaker 1", 0, 20, "Today we start with the first law: energy is neither created nor destroyed, only converted."),
                   segment("Speaker 1", 20, 45, "For a closed system, the change in internal energy equals the heat added minus the work done by the system."),
                   segment("Speaker 1", 45, 70, "Next week we look at entropy and the second law, so read chapter three before then."),
               },
               QJsonObject{
                   {QStringLiteral("summary"), texts({"The first law of thermodynamics: energy is conserved.",
                                                      "For a closed system, ΔU = Q − W."})},
                   {QStringLiteral("actions"), QJsonArray{}},
                   {QStringLiteral("decisions"), QJsonArray{}},
                   {QStringLiteral("unresolvedQuestions"), QJsonArray{}},
                   {QStringLiteral("deadlines"), texts({"Read chapter three before next week"})},
                   {QStringLiteral("topics"), texts({"First law", "Internal energy", "Heat and work"})},
               },
               QJsonObject{{QStringLiteral("studyMaterial"),
                            QJsonObject{{QStringLiteral("recap"), QStringLiteral("Energy is conserved: for a closed system the change in internal energy is the heat added minus the work done.")},
                                        {QStringLiteral("keyTerms"), texts({"Internal energy", "Heat", "Work"})}}}});

    // The shortest sample, 16 minutes, and at eight days the only one more than a week old. Its
    // open questions and deadlines are empty, and its one action has no owner, so it shows notes
    // that are only partly filled.
    addSession(b, account, QStringLiteral("meeting"), QStringLiteral("Design review: onboarding"), 8, 960000,
               QJsonArray{
                   segment("Speaker 1", 0, 14, "The new onboarding has three screens instead of six. Any concerns?"),
                   segment("Speaker 2", 14, 29, "The permissions step should come last, after people see what the app does."),
                   segment("Speaker 1", 29, 38, "Agreed. Let's move it and test with five users."),
               },
               QJsonObject{
                   {QStringLiteral("summary"), texts({"Onboarding goes from six screens to three.",
                                                      "The permissions step moves to the end."})},
                   {QStringLiteral("actions"), QJsonArray{action("Run a test with five users", "", "medium", "Recruit testers")}},
                   {QStringLiteral("decisions"), texts({"Move the permissions step to the end of onboarding."})},
                   {QStringLiteral("unresolvedQuestions"), QJsonArray{}},
                   {QStringLiteral("deadlines"), QJsonArray{}},
                   {QStringLiteral("topics"), texts({"Onboarding", "Design"})},
               });
}

} // namespace

// Created at program start, which is how this seeder gets known without a call from elsewhere. The
// lambda adds seed() under the name "sessions"; the rows are written only when the seeder itself
// is run with an account.
static RouteRegistration reg("demo-sessions", [](LocalBackend &b) { b.addSeeder(QStringLiteral("sessions"), seed); });
