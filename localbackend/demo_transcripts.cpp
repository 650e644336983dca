// Demo transcript for the transcript tab: a meeting recorded in two sections, so its labels read
// "Section 1, Speaker 2", with a time for every word and one speaker already named.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace {

// A segment whose words share its time evenly.
QJsonObject timedSegment(const QString &speaker, double start, double end, const QString &text)
{
    // Runs of spaces yield no empty words, and punctuation stays attached to its word.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QJsonArray timed;
    // The check avoids a division by zero for text without words, which gives an empty `words`
    // list. Otherwise each word gets an equal share: the last line below has 10 words from 106 to
    // 114, so 0.8 each, and its third word runs from 107.6 to 108.4.
    const double step = words.isEmpty() ? 0 : (end - start) / double(words.size());
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Both ends are computed from the segment's start instead of adding up steps, so rounding
        // does not build up and each word ends exactly where the next one starts.
        timed.append(QJsonObject{{QStringLiteral("text"), words.at(i)},
                                 {QStringLiteral("start"), start + step * double(i)},
                                 {QStringLiteral("end"), start + step * double(i + 1)}});
    }
    return QJsonObject{{QStringLiteral("speaker"), speaker},
                       {QStringLiteral("start"), start},
                       {QStringLiteral("end"), end},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("words"), timed}};
}

// Goes from the table of lines to the segments and the plain text, then to one session row and one
// insights row, both under the same new id. Each run adds another session.
void seed(LocalBackend &b, const QJsonObject &account)
{
    struct Line
    {
        const char *speaker;
        double start;
        double end;
        const char *text;
    };
    // Times are in seconds from the start of the recording and run on across the sections: section
    // 1 ends at 55 and section 2 begins at 60. The last end, 114, matches the `durationMs` of
    // 114000 set by hand below, so change them together. Some lines hold accented letters, hence
    // the UTF-8 conversions in the loop.
    static const Line lines[] = {
        {"Section 1, Speaker 1", 0, 8.5, "Welcome back. Today we go through the research findings on the new search."},
        {"Section 1, Speaker 2", 8.5, 21, "We talked to nine people. Seven of them searched for a person's name before anything else."},
        {"Section 1, Speaker 1", 21, 29.5, "So names matter more than topics. Did anyone search by date?"},
        {"Section 1, Speaker 3", 29.5, 41, "Two did, and both wanted last week's meetings. Nobody typed a full date."},
        {"Section 1, Speaker 2", 41, 55, "And the café interviews showed the same thing: people remember who said it, not when."},
        {"Section 2, Speaker 1", 60, 71, "After the break: the résumé of decisions. First, speaker names go into search results."},
        {"Section 2, Speaker 3", 71, 83.5, "I can have a first version by Friday, with the highlight on every match."},
        {"Section 2, Speaker 2", 83.5, 97, "Let's also keep the filter by speaker. It was the second most asked-for feature."},
        {"Section 2, Speaker 1", 97, 106, "Agreed. Budget stays as planned; we review again in two weeks."},
        {"Section 2, Speaker 3", 106, 114, "I'll send the notes and the recordings to everyone today."},
    };
    QJsonArray segments;
    QStringList plain;
    // Both forms of the transcript come from the same line in the same pass, so their order and
    // wording agree.
    for (const Line &line : lines) {
        segments.append(timedSegment(QString::fromUtf8(line.speaker), line.start, line.end, QString::fromUtf8(line.text)));
        plain.append(QString::fromUtf8(line.speaker) + QStringLiteral(": ") + QString::fromUtf8(line.text));
    }

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString userId = account.value(QStringLiteral("id")).toString();
    // Created a day and two hours ago, updated a day ago. If now is 15:00 on the 10th, that is
    // 13:00 and 15:00 on the 9th; shortly after midnight the creation falls on the date before.
    const QString created = b.now().addDays(-1).addSecs(-7200).toString(Qt::ISODate);
    const QString updated = b.now().addDays(-1).toString(Qt::ISODate);
    const QString title = QStringLiteral("Search research readout");
    const QJsonObject insights{
        {QStringLiteral("summary"), QJsonArray{QStringLiteral("People search for names first, then for recent weeks."),
                                               QStringLiteral("Speaker names go into search results.")}},
        {QStringLiteral("actions"), QJsonArray{}},
        {QStringLiteral("decisions"), QJsonArray{QStringLiteral("Show speaker names in search results.")}},
        {QStringLiteral("unresolvedQuestions"), QJsonArray{}},
        {QStringLiteral("deadlines"), QJsonArray{QStringLiteral("First version of name search by Friday")}},
        {QStringLiteral("topics"), QJsonArray{QStringLiteral("Research"), QStringLiteral("Search")}},
    };
    const QJsonObject session{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("type"), QStringLiteral("meeting")},
        {QStringLiteral("capturePurpose"), QStringLiteral("meeting")},
        {QStringLiteral("createdAt"), created},
        {QStringLiteral("occurredAt"), created},
        {QStringLiteral("updatedAt"), updated},
        {QStringLiteral("durationMs"), 114000},
        {QStringLiteral("transcript"), plain.join(QLatin1Char('\n'))},
        {QStringLiteral("transcriptSegments"), segments},
        {QStringLiteral("insights"), insights},
        {QStringLiteral("ownerUserId"), userId},
        {QStringLiteral("source"), QStringLiteral("demo")},
        {QStringLiteral("audioStored"), false},
        // One voice is named already; the others keep their generic labels.
        {QStringLiteral("speakerNames"), QJsonObject{{QStringLiteral("Speaker 2"), QStringLiteral("Maya")}}},
    };
    // The columns repeat values from `session` by using the same variables, which keeps the row
    // and its `data` in agreement.
    b.state().table(QStringLiteral("tovrin_sessions")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("session_type"), QStringLiteral("meeting")},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), created},
        {QStringLiteral("updated_at"), updated},
        {QStringLiteral("data"), session},
    });
    // The insights are stored twice: inside the session as they are, and here as a copy with
    // `sessionId` added. An edit to the demo insights belongs in `insights` above, so that it
    // reaches both.
    QJsonObject insightData = insights;
    insightData.insert(QStringLiteral("sessionId"), id);
    b.state().table(QStringLiteral("tovrin_insights")).insert(QJsonObject{
        {QStringLiteral("session_id"), id},
        {QStringLiteral("user_id"), userId},
        {QStringLiteral("updated_at"), updated},
        {QStringLiteral("data"), insightData},
    });
}

} // namespace

// Makes `seed` available under the name "transcripts". It needs only the account passed in and no
// data from the other seeders.
static RouteRegistration reg("demo-transcripts", [](LocalBackend &b) { b.addSeeder(QStringLiteral("transcripts"), seed); });
