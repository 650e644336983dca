/*
 * Adapts the client's streaming call to a StreamCall, tells a cancelled transfer from other
 * errors, and lets coroutines wait for a step's end through a flag and a signal.
 */
#include "chat/ChatAnswerStream.h"

#include "backend/NativeCaptureError.h"
#include "platform/Tasks.h"

#include <QCoroSignal>

namespace ChatAnswerStream {

StreamCall backendStream()
{
    return [](const ChatClient &client, QJsonObject payload, std::function<void(QList<NativeChatSource>)> onSources,
              std::function<void(QString, QString)> onEvent, QPointer<NativeCancellation> cancellation) {
        return client.streamAnswer(std::move(payload), std::move(onSources), std::move(onEvent), cancellation);
    };
}

bool wasCancelled(const std::exception_ptr &error)
{
    const auto urlError = Tasks::errorAs<NativeURLError>(error);
    return urlError && urlError->code() == NativeURLError::cancelled;
}

} // namespace ChatAnswerStream

void ChatStepEnd::finish()
{
    // Set before the signal, so a join() begun while finished() is being delivered returns at
    // once.
    done = true;
    emit finished();
}

QCoro::Task<> ChatStepEnd::join(std::shared_ptr<ChatStepEnd> step)
{
    // A signal already sent does not come again, so waiting on an ended step would hang.
    if (!step || step->done)
        co_return;
    co_await qCoro(step.get(), &ChatStepEnd::finished);
}
