#pragma once

#include "TovrinError.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>

// Starting coroutines from code that is not a coroutine (slots, timers, QML).
// Every exception is caught here and handed to the reporter, so none crosses the event loop.
namespace Tasks {

using Reporter = std::function<void(const QString &message)>;

// Where uncaught task failures go; by default a warning on the log.
void setReporter(Reporter reporter);
void report(const QString &message);

// The sentence for any exception caught from a task.
QString messageFor(std::exception_ptr error);

namespace detail {
template<typename T>
QCoro::Task<> guarded(QCoro::Task<T> task, QPointer<QObject> context, bool hasContext,
                      std::function<void(T)> onDone, std::function<void(const QString &)> onError)
{
    try {
        T value = co_await std::move(task);
        if (onDone && (!hasContext || context))
            onDone(std::move(value));
    } catch (...) {
        const QString message = messageFor(std::current_exception());
        if (onError) {
            if (!hasContext || context)
                onError(message);
        } else {
            report(message);
        }
    }
}

QCoro::Task<> guardedVoid(QCoro::Task<> task, QPointer<QObject> context, bool hasContext,
                          std::function<void()> onDone, std::function<void(const QString &)> onError);
} // namespace detail

// Runs a task to its end; the callbacks run only while context (when given) is alive.
// Without onError a failure goes to the reporter.
inline void launch(QCoro::Task<> task, QObject *context = nullptr, std::function<void()> onDone = {},
                   std::function<void(const QString &)> onError = {})
{
    detail::guardedVoid(std::move(task), QPointer<QObject>(context), context != nullptr,
                        std::move(onDone), std::move(onError));
}

template<typename T>
void launch(QCoro::Task<T> task, QObject *context, std::function<void(T)> onDone,
            std::function<void(const QString &)> onError = {})
{
    detail::guarded<T>(std::move(task), QPointer<QObject>(context), context != nullptr,
                       std::move(onDone), std::move(onError));
}

} // namespace Tasks
