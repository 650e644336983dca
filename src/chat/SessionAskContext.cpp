/*
 * Builds the JSON body for a question about one session from the session row, its optional record
 * and the chat so far. payload() assembles the whole and calls the other functions for the title,
 * transcript excerpts, memory and insights. Nothing is kept between calls, and the time is passed
 * in, so equal arguments give an equal body. A row without a record still produces the same
 * top-level keys, with empty values or the row's own data.
 */
#include "chat/SessionAskContext.h"

#include "chat/AskChatMessage.h"

#include <QTextBoundaryFinder>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace SessionAskContext {

namespace {

// Both notes are instructions sent as "scopeNote"; payload() picks one by the record's capture
// purpose. Changing the wording changes what the assistant is told.
const QString lectureNote = u"Teach using this selected lecture and its saved study material. Explain intuition, then an "
                            u"example. For practice, give hints and ask one question at a time. Wait for the student\u2019s "
                            u"response before revealing the answer."_s;
const QString meetingNote = u"Native iOS personal session Ask Tovrin chat. Use only this selected session unless the user "
                            u"explicitly asks for broader project context. Answer like a premium Tovrin-style mobile "
                            u"assistant: short answer first, then calm sections with concise bullets. Avoid dumping raw "
                            u"transcript unless asked."_s;

// A row without a record counts as a meeting, so it gets the meeting note and purpose.
bool isLecture(const std::optional<NativeSessionRecord> &record)
{
    return record && record->capturePurpose == NativeCapturePurpose::Lecture;
}

QJsonArray texts(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QJsonObject historyEntry(const AskChatMessage &message)
{
    QJsonArray files;
    for (const ChatAttachment &a : message.attachments)
        files.append(a.historyPayload());
    return QJsonObject{{u"role"_s, AskChatMessage::rawValue(message.role)},
                       {u"content"_s, message.content},
                       {u"createdAt"_s, AskChatMessage::isoText(message.createdAt)},
                       {u"files"_s, files}};
}

} // namespace

QString title(const SessionRowData &session)
{
    // With a record, two empty titles give an empty result; the "Session" fallback applies only to
    // a row without one.
    if (session.nativeSession)
        return session.nativeSession->title.isEmpty() ? session.title : session.nativeSession->title;
    return session.title.isEmpty() ? u"Session"_s : session.title;
}

QJsonArray transcriptChunks(const std::optional<NativeSessionRecord> &record)
{
    QJsonArray chunks;
    if (!record)
        return chunks;
    const QString text = record->transcript.toString().trimmed();
    if (text.isEmpty())
        return chunks;
    // Counts graphemes, so an emoji made of several UTF-16 units counts once and is never cut in
    // two. `start` and `pos` are UTF-16 offsets into the text, whereas `count` is in graphemes;
    // the two must not be mixed.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    int count = 0;
    int number = 0;
    // toNextBoundary() returns -1 past the end, which stops the loop. The limit of 8 excerpts
    // covers at most 11200 characters; later text is left out of the excerpts.
    for (qsizetype pos = finder.toNextBoundary(); pos > 0 && number < 8; pos = finder.toNextBoundary()) {
        // An excerpt closes at 1400 characters or at the end of the text. With 3000 plain letters
        // it closes at 1400, 2800 and 3000, the last holding 200. A text of exactly 1400 gives one
        // excerpt and no empty second one.
        if (++count < 1400 && pos < text.size())
            continue;
        ++number;
        chunks.append(QJsonObject{{u"id"_s, record->id + u"-chunk-"_s + QString::number(number)},
                                  {u"label"_s, u"Transcript excerpt "_s + QString::number(number)},
                                  {u"text"_s, text.mid(start, pos - start)}});
        start = pos;
        count = 0;
    }
    return chunks;
}

// The brief view of the record: actions are reduced to their titles here, while insights() sends
// them with all their details. Without a record the object is empty.
QJsonObject meetingMemory(const std::optional<NativeSessionRecord> &record)
{
    if (!record)
        return {};
    QStringList actions;
    for (const NativeInsightAction &a : record->actions)
        actions.append(a.title);
    return QJsonObject{{u"title"_s, record->title},
                       {u"summary"_s, texts(record->summary)},
                       {u"actions"_s, texts(actions)},
                       {u"decisions"_s, texts(record->decisions)},
                       {u"unresolvedQuestions"_s, texts(record->unresolvedQuestions)},
                       {u"topics"_s, texts(record->topics)},
                       {u"preview"_s, record->preview}};
}

// Actions become objects here, with the reason, evidence and next step beside the title. The key
// names are part of the request format, including the differently spelled "next_step".
QJsonObject insights(const std::optional<NativeSessionRecord> &record)
{
    if (!record)
        return {};
    QJsonArray actions;
    for (const NativeInsightAction &a : record->actions)
        actions.append(QJsonObject{{u"title"_s, a.title},
                                   {u"summary"_s, a.summary},
                                   {u"owner"_s, a.owner},
                                   {u"priority"_s, a.priority},
                                   {u"category"_s, a.category},
                                   {u"status"_s, a.status},
                                   {u"next_step"_s, a.nextStep},
                                   {u"why"_s, a.why},
                                   {u"evidence"_s, a.evidence}});
    return QJsonObject{{u"summary"_s, texts(record->summary)},
                       {u"actions"_s, actions},
                       {u"deadlines"_s, texts(record->deadlines)},
                       {u"topics"_s, texts(record->topics)},
                       {u"decisions"_s, texts(record->decisions)},
                       {u"unresolvedQuestions"_s, texts(record->unresolvedQuestions)},
                       {u"startHere"_s, record->startHere},
                       {u"followUp"_s, record->followUp}};
}

QJsonObject payload(const QString &question, const SessionRowData &session, const QList<AskChatMessage> &history,
                    const QDateTime &now)
{
    // Converted once, so a row without a record gets the same text for both of its dates.
    const QString nowText = AskChatMessage::isoText(now);
    const std::optional<NativeSessionRecord> &record = session.nativeSession;
    const bool lecture = isLecture(record);

    // Greetings are dropped before the last messages are counted, so a greeting never takes one of
    // the ten places. The list holds pointers into `history`, which stays unchanged for the whole
    // call.
    QList<const AskChatMessage *> kept;
    for (const AskChatMessage &m : history)
        if (!m.id.endsWith(u"-chat-greeting"_s))
            kept.append(&m);
    QJsonArray chat;
    // Sends the last ten in their original order. With 13 kept messages it starts at index 3; with
    // 4 the difference is -6, which is raised to 0 so that all four go.
    for (qsizetype i = qMax<qsizetype>(0, kept.size() - 10); i < kept.size(); ++i)
        chat.append(historyEntry(*kept.at(i)));

    // The transcript goes out whole next to its excerpts, which are cut from the trimmed text.
    // "projectFiles" here and "attachedFiles" below are always empty arrays; attachments travel
    // inside the chat entries.
    const QJsonObject block{
        {u"id"_s, session.id},
        {u"selectedSessionId"_s, session.id},
        {u"scope"_s, u"session"_s},
        {u"capturePurpose"_s, lecture ? u"lecture"_s : u"meeting"_s},
        {u"scopeNote"_s, lecture ? lectureNote : meetingNote},
        {u"title"_s, title(session)},
        {u"createdAt"_s, record ? record->createdAt : nowText},
        {u"occurredAt"_s, record ? record->occurredAt : nowText},
        {u"context"_s, record ? record->preview : QString()},
        {u"transcriptAvailable"_s, record && !record->transcript.isEmpty()},
        {u"transcript"_s, record ? record->transcript.toString() : QString()},
        {u"relevantTranscriptChunks"_s, transcriptChunks(record)},
        {u"projectFiles"_s, QJsonArray()},
        {u"meetingMemory"_s, meetingMemory(record)},
        {u"insights"_s, insights(record)},
        {u"answerStyle"_s,
         QJsonObject{{u"format"_s, u"mobile_gpt"_s},
                     {u"rules"_s, QJsonArray{u"Use a short direct answer first."_s,
                                             u"Use clear section headings only when helpful."_s,
                                             u"Use concise bullets with evidence labels."_s,
                                             u"Do not over-explain missing data."_s,
                                             u"Keep wording calm, organized, and native-app friendly."_s}}}},
        {u"chat"_s, chat},
    };
    // The session id is repeated outside the block. The owner is empty when the row has no record,
    // since only the record names one.
    return QJsonObject{{u"question"_s, question},
                       {u"scope"_s, u"session"_s},
                       {u"sessionId"_s, session.id},
                       {u"ownerUserId"_s, record ? record->ownerUserId : QString()},
                       {u"attachedFiles"_s, QJsonArray()},
                       {u"session"_s, block}};
}

} // namespace SessionAskContext
