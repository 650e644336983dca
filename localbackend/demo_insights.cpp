// Demo meetings for the overview and decisions tabs: summary lines marked as changes of each
// kind, decisions and open questions, deadline sentences in the forms the checklist reads (a
// weekday with a time, next week, a month and day, no date), and one sectioned overview.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace {

// Creates two meetings with prepared insights, one marking changes by position in a flat summary
// and the other grouping its points into sections. The small helpers turn literals into the JSON
// pieces, seed assembles them into an insights object, and addMeeting stores that object twice:
// inside the session and in the insights table. Both copies are written in the same call under one
// session id, so they start out equal.
QJsonArray texts(std::initializer_list<const char *> items)
{
    QJsonArray out;
    for (const char *s : items)
        out.append(QString::fromUtf8(s));
    return out;
}

// Mind the order of the arguments: the owner comes before the summary, and all three are plain
// strings, so the compiler won't notice a swap. Priority and status are the same for each action.
QJsonObject action(const char *title, const char *owner, const char *summary)
{
    return QJsonObject{{QStringLiteral("title"), QString::fromUtf8(title)},
                       {QStringLiteral("summary"), QString::fromUtf8(summary)},
                       {QStringLiteral("owner"), QString::fromUtf8(owner)},
                       {QStringLiteral("priority"), QStringLiteral("medium")},
                       {QStringLiteral("status"), QStringLiteral("open")}};
}

// The index is the zero-based position of a line in the meeting's "summary" array, not a number
// counted from one.
QJsonObject change(int index, const char *kind)
{
    return QJsonObject{{QStringLiteral("index"), index}, {QStringLiteral("kind"), QString::fromUtf8(kind)}};
}

// The line is the only thing said in the meeting, passed without a speaker prefix because the
// transcript below adds it. The insights are stored as given and aren't checked against the line.
void addMeeting(LocalBackend &b, const QJsonObject &account, const QString &title, int daysAgo, const char *line,
                const QJsonObject &insights)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString userId = account.value(QStringLiteral("id")).toString();
    // The extra hour keeps even a meeting with daysAgo 0 in the past; a value of 2 means two days
    // and one hour ago.
    const QString created = b.now().addDays(-daysAgo).addSecs(-3600).toString(Qt::ISODate);
    // The single segment lasts 12 seconds, while the session's "durationMs" of 1500000 is 25
    // minutes. The two are set independently.
    const QJsonArray segments{QJsonObject{{QStringLiteral("speaker"), QStringLiteral("Speaker 1")},
                                          {QStringLiteral("start"), 0},
                                          {QStringLiteral("end"), 12},
                                          {QStringLiteral("text"), QString::fromUtf8(line)},
                                          {QStringLiteral("words"), QJsonArray{}}}};
    // The key in "speakerNames" has to equal the segment's speaker text, "Speaker 1", for the name
    // Maya to be matched to it. The insights also write "Speaker 1" rather than the name, so they
    // use the same label.
    const QJsonObject session{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("type"), QStringLiteral("meeting")},
        {QStringLiteral("capturePurpose"), QStringLiteral("meeting")},
        {QStringLiteral("createdAt"), created},
        {QStringLiteral("occurredAt"), created},
        {QStringLiteral("updatedAt"), created},
        {QStringLiteral("durationMs"), 1500000},
        {QStringLiteral("transcript"), QStringLiteral("Speaker 1: ") + QString::fromUtf8(line)},
        {QStringLiteral("transcriptSegments"), segments},
        {QStringLiteral("insights"), insights},
        {QStringLiteral("ownerUserId"), userId},
        {QStringLiteral("speakerNames"), QJsonObject{{QStringLiteral("Speaker 1"), QStringLiteral("Maya")}}},
        {QStringLiteral("source"), QStringLiteral("demo")},
        {QStringLiteral("audioStored"), false},
    };
    b.state().table(QStringLiteral("tovrin_sessions")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("session_type"), QStringLiteral("meeting")},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), created},
        {QStringLiteral("data"), session},
    });
    // The argument is const, so the session id goes into a copy. The insights nested in the
    // session don't carry it, as the session around them has the id already.
    QJsonObject insightData = insights;
    insightData.insert(QStringLiteral("sessionId"), id);
    // This row has no id of its own; "session_id" ties it to the session inserted just before.
    b.state().table(QStringLiteral("tovrin_insights")).insert(QJsonObject{
        {QStringLiteral("session_id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("updated_at"), created},
        {QStringLiteral("data"), insightData},
    });
}

void seed(LocalBackend &b, const QJsonObject &account)
{
    addMeeting(b, account, QStringLiteral("Launch planning"), 2,
               "Speaker 1: the launch moves to May, and we need the slides and the venue sorted first.",
               QJsonObject{
                   {QStringLiteral("startHere"),
                    QStringLiteral("Speaker 1 moved the launch to May; slides, venue and budget come first.")},
                   {QStringLiteral("summary"),
                    texts({"The beta opens to 200 teams in April.", "Launch: moved from April to May",
                           "Speaker 1 owns the launch checklist.", "Budget: a second review before sign-off",
                           "Pricing: consider a yearly plan", "Support hours stay the same."})},
                   {QStringLiteral("summaryChanges"),
                    QJsonArray{change(1, "New direction"), change(3, "Added"), change(4, "To think about")}},
                   {QStringLiteral("actions"),
                    QJsonArray{action("Send the revised slides to Speaker 1", "Speaker 1", "Before the review on Friday"),
                               action("Book the venue", "team", "")}},
                   {QStringLiteral("decisions"),
                    texts({"Launch in May instead of April.", "Speaker 1 owns the launch checklist."})},
                   {QStringLiteral("unresolvedQuestions"),
                    texts({"Who pays for the venue?", "Do we need a second beta round?"})},
                   {QStringLiteral("deadlines"),
                    texts({"Send the revised slides by Friday 5pm", "Book the venue next week",
                           "Budget draft due March 14", "Finish the customer list"})},
                   {QStringLiteral("topics"), texts({"Launch", "Budget"})},
               });

    // This meeting has no "summaryChanges"; its points sit in "overviewSections", where the key of
    // each list tells the kind of change. The summary is down to one line, and there is no
    // "startHere" text either.
    addMeeting(b, account, QStringLiteral("Quarterly roadmap"), 4,
               "Speaker 1: three ideas, one change of plan and two updates for the quarter.",
               QJsonObject{
                   {QStringLiteral("summary"), texts({"The roadmap for the quarter is set."})},
                   {QStringLiteral("overviewSections"),
                    QJsonObject{{QStringLiteral("ideas"),
                                 texts({"Pricing: try a yearly plan", "A shared inbox for follow-ups"})},
                                {QStringLiteral("planChanges"), texts({"Mobile: moved to next quarter"})},
                                {QStringLiteral("updates"),
                                 texts({"Hiring: two offers out", "The office moves in June."})}}},
                   {QStringLiteral("actions"),
                    QJsonArray{action("Draft the pricing page", "Speaker 1", "Share it before Monday")}},
                   {QStringLiteral("decisions"), texts({"Mobile work waits until next quarter."})},
                   {QStringLiteral("unresolvedQuestions"), texts({"Which plan do students get?"})},
                   {QStringLiteral("deadlines"), texts({"Pricing page draft on Monday at 10am"})},
                   {QStringLiteral("topics"), texts({"Roadmap"})},
               });
}

} // namespace

// The lambda only hands seed over under the name "insights"; it inserts no rows itself. Both reg
// and seed are local to their file, which is why the other demo files can use the same names.
static RouteRegistration reg("demo-insights", [](LocalBackend &b) { b.addSeeder(QStringLiteral("insights"), seed); });
