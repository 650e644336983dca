#pragma once

#include "backend/chat/ChatClient.h"
#include "backend/chat/TovrinSessionChatAPI.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

// The steps of a streamed answer that every Ask chat model takes the same way: the stream call,
// telling a stop from a failure, putting the answer's lines and sources into the conversation,
// and waiting for a running step (a history load, a send) to end. Main thread only.
namespace ChatAnswerStream {

// The stream of one answer, for the account the client speaks for.
using StreamCall = std::function<QCoro::Task<>(const ChatClient &client, QJsonObject payload,
                                               std::function<void(QList<NativeChatSource>)> onSources,
                                               std::function<void(QString type, QString text)> onEvent,
                                               QPointer<NativeCancellation> cancellation)>;

// The backend's streaming chat (ChatClient::streamAnswer).
StreamCall backendStream();

// A stop of the user's, or a transfer that was cancelled.
bool wasCancelled(const std::exception_ptr &error);

// Deletes a cancellation on the next turn of the event loop: a stream it stops may still be
// ending when its owner goes.
struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};
using OwnedCancellation = std::unique_ptr<NativeCancellation, DeleteLater>;

// One content line of the answer with this id: "delta" appends, anything else (the "done" line)
// replaces what the deltas built; a first line adds the answer. Returns the answer's row and
// sets `added` when it was added.
template <class Message>
qsizetype applyContent(QList<Message> &messages, const QString &answerID, bool delta, const QString &text,
                       const QDateTime &now, bool &added)
{
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages.at(i).id != answerID)
            continue;
        if (delta)
            messages[i].content += text;
        else
            messages[i].content = text;
        added = false;
        return i;
    }
    Message answer;
    answer.id = answerID;
    answer.role = Message::Role::assistant;
    answer.content = text;
    answer.createdAt = now;
    messages.append(answer);
    added = true;
    return messages.size() - 1;
}

// The sources that follow "done": false when the answer is not in the conversation.
template <class Message>
bool applySources(QList<Message> &messages, const QString &answerID, QList<NativeChatSource> sources)
{
    for (Message &m : messages) {
        if (m.id == answerID) {
            m.sources = std::move(sources);
            return true;
        }
    }
    return false;
}

} // namespace ChatAnswerStream

// The end of one running step (a history load, a send task) that others wait for.
class ChatStepEnd : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    void finish();
    // Returns once the step has ended (at once when there is none or it has ended).
    static QCoro::Task<> join(std::shared_ptr<ChatStepEnd> step);

signals:
    void finished();
};
