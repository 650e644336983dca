#pragma once

// What the Ask chat model tests script their backend with: answers as lines of a stream, the
// support gate that holds a call until the test opens it, and conversations as "role:content" texts.

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/chat/TovrinSessionChatAPI.h"
#include "backend/models/NativeChatMessageRecord.h"
#include "chat/ChatAnswerStream.h"
#include "support/Gate.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

struct Event
{
    QString type;
    QString text;
    QList<NativeChatSource> sources = {};
};

// One scripted answer: its lines, then how it ends. `holdAfter` lines in, it waits until the
// answer is stopped.
struct Script
{
    QList<Event> events;
    std::exception_ptr failure = {};
    int holdAfter = -1;
};

// Plays a script as the chat stream does: each line to onEvent, the sources right after "done";
// a stop ends it with the cancellation error. onStopped hears a stop that came while it held.
inline QCoro::Task<> playScript(Script script, std::function<void(QList<NativeChatSource>)> onSources,
                                std::function<void(QString, QString)> onEvent,
                                QPointer<NativeCancellation> cancellation, std::function<void()> onStopped = {})
{
    for (qsizetype i = 0; i < script.events.size(); ++i) {
        if (i == script.holdAfter && cancellation && !cancellation->isCancelled()) {
            co_await qCoro(cancellation.data(), &NativeCancellation::cancelled);
            if (onStopped)
                onStopped();
        }
        if (cancellation && cancellation->isCancelled())
            throw NativeURLError(NativeURLError::cancelled);
        const Event &e = script.events.at(i);
        onEvent(e.type, e.text);
        if (e.type == QLatin1StringView("done"))
            onSources(e.sources);
    }
    if (script.holdAfter == script.events.size() && cancellation && !cancellation->isCancelled())
        co_await qCoro(cancellation.data(), &NativeCancellation::cancelled);
    if (cancellation && cancellation->isCancelled())
        throw NativeURLError(NativeURLError::cancelled);
    if (script.failure)
        std::rethrow_exception(script.failure);
}

// The chat stream of a test: plays the scripts in turn (`fallback` once none is left), noting
// each payload and "stream:<the token the client's stream goes with>" in `calls`.
inline ChatAnswerStream::StreamCall scriptedStream(QList<Script> &scripts, QList<QJsonObject> &payloads,
                                                   QStringList &calls, Script fallback,
                                                   std::function<void()> onStopped = {})
{
    return [&scripts, &payloads, &calls, fallback, onStopped](
               const ChatClient &client, QJsonObject payload, std::function<void(QList<NativeChatSource>)> onSources,
               std::function<void(QString, QString)> onEvent, QPointer<NativeCancellation> cancellation) {
        payloads << payload;
        // The token the client's stream goes with: the one the account holds now.
        AccountSession *account = client.account();
        calls << QStringLiteral("stream:") + (account ? account->storedAccessToken() : QString());
        const Script script = scripts.isEmpty() ? fallback : scripts.takeFirst();
        return playScript(script, std::move(onSources), std::move(onEvent), cancellation, onStopped);
    };
}

// A conversation as "role:content" lines.
template <class Message>
QStringList contents(const QList<Message> &messages)
{
    QStringList out;
    for (const Message &m : messages)
        out << Message::rawValue(m.role) + QChar(u':') + m.content;
    return out;
}

inline QStringList contents(const QList<NativeChatMessageRecord> &records)
{
    QStringList out;
    for (const NativeChatMessageRecord &r : records)
        out << r.role + QChar(u':') + r.content;
    return out;
}
