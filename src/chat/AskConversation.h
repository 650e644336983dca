#pragma once

#include "backend/chat/ChatClient.h"
#include "chat/AskChatMessage.h"
#include "chat/AskMessageListModel.h"
#include "chat/ChatAnswerStream.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <memory>

// The conversation under every Ask chat, whatever its scope (a session, a class, a project): its
// messages, the list the screen shows them through, the one path a question's answer streams
// into them, and the one history load that questions and clears wait for. A scope says how a
// message becomes a row, what a stream's status and first content line change on its screen,
// and where its history is kept; the rest is here. Main thread only.
class AskConversation : public QObject
{
    Q_OBJECT
public:
    using RowOf = std::function<AskMessageRow(const AskChatMessage &message)>;

    AskConversation(RowOf rowOf, AskMessageListModel::SourcesShown sourcesShown = {}, QObject *parent = nullptr);

    AskMessageListModel *model() { return &m_model; }
    const QList<AskChatMessage> &messages() const { return m_messages; }
    // For changing one message in place; publish() or publishAt() shows the change.
    AskChatMessage &message(qsizetype index) { return m_messages[index]; }
    // The row of the message with this id, -1 when none.
    qsizetype indexOf(const QString &id) const;

    // Replaces the conversation and shows it.
    void setMessages(QList<AskChatMessage> messages);
    void append(const AskChatMessage &message);
    // Removes the messages with this id and shows the rest; false when there was none.
    bool remove(const QString &id);
    // Shows every row again (rows made anew: cut-off marks, time links).
    void publish();
    // Shows the new text of one row; the rest of its row stays.
    void publishAt(qsizetype index);

    // What one answer's stream told: its failure (none when it ended or was stopped cleanly)
    // and whether its last line came.
    struct Streamed
    {
        std::exception_ptr failure;
        bool sawDone = false;
    };
    // What a scope shows of a stream's progress: a status line, and a content line arriving.
    struct Progress
    {
        std::function<void(const QString &status)> status;
        std::function<void()> content;
    };
    // Streams the answer to `payload` into the message `answerID` (added with its first line):
    // "delta" lines append, the "done" line replaces them, and the sources that follow land on
    // the answer. Never throws: a failure, a stop among them, is in the result.
    QCoro::Task<Streamed> streamAnswer(ChatAnswerStream::StreamCall stream, ChatClient client, QJsonObject payload,
                                       QString answerID, std::function<QDateTime()> now, Progress progress,
                                       QPointer<NativeCancellation> cancellation);

    // The history load: one at a time, and whoever must not race it (a question, a clear) waits
    // for its end.
    bool isLoading() const { return m_load && !m_load->done; }
    // Returns once the running load has ended (at once when none runs).
    QCoro::Task<> joinLoad() const;
    // Runs `load` as the history load until it ends, however it ends (its failure is rethrown).
    QCoro::Task<> runLoad(QCoro::Task<> load);

signals:
    // The rows were made anew.
    void rowsChanged();
    // One row's text changed in place.
    void textChanged();
    // A streamed answer got its first line.
    void answerAdded();

private:
    void contentLine(const QString &answerID, const QString &type, const QString &text, const QDateTime &now,
                     bool &sawDone, const Progress &progress);

    RowOf m_rowOf;
    QList<AskChatMessage> m_messages;
    AskMessageListModel m_model;
    std::shared_ptr<ChatStepEnd> m_load;
};
