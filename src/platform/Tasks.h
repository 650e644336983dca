#pragma once

#include "TovrinError.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

// Starting coroutines from code that is not a coroutine (slots, timers, QML).
// Every exception is caught here and handed to the reporter, so none crosses the event loop.
namespace Tasks {

using Reporter = std::function<void(const QString &message)>;

// Where uncaught task failures go; by default a warning on the log.
void setReporter(Reporter reporter);
void report(const QString &message);

// The sentence for any exception caught from a task.
QString messageFor(std::exception_ptr error);

// Thrown out of a member coroutine whose object went away while it waited (see Guard). The
// launch helpers end such a task quietly; a catch-all on the way must let it pass.
class ObjectGone : public std::exception
{
public:
    const char *what() const noexcept override { return "The owner of the task is gone."; }
};

// Ends a member coroutine when its object is destroyed during an await, so the code after the
// await never touches a dead `this`:
//
//   Tasks::Guard guard(this);
//   const Reply reply = co_await guard(send(request)); // throws ObjectGone if this is gone
//
// The object is checked after the awaited step ends, whether it succeeded or failed.
class Guard
{
public:
    explicit Guard(QObject *object) : m_object(object) {}

    bool alive() const { return !m_object.isNull(); }
    void check() const
    {
        if (!m_object)
            throw ObjectGone();
    }

    template<typename T>
    QCoro::Task<T> operator()(QCoro::Task<T> task) const
    {
        return watch(m_object, std::move(task));
    }

private:
    template<typename T>
    static QCoro::Task<T> watch(QPointer<QObject> object, QCoro::Task<T> task)
    {
        std::exception_ptr failure;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!object)
                throw ObjectGone();
            if (failure)
                std::rethrow_exception(failure);
        } else {
            std::optional<T> value;
            try {
                value.emplace(co_await std::move(task));
            } catch (...) {
                failure = std::current_exception();
            }
            if (!object)
                throw ObjectGone();
            if (failure)
                std::rethrow_exception(failure);
            co_return std::move(*value);
        }
    }

    QPointer<QObject> m_object;
};

// The end of a step that may fail: its value, or the error it threw.
template<typename T>
struct Attempt
{
    std::optional<T> value;
    std::exception_ptr error;

    explicit operator bool() const { return !error; }
};

// A step without a value ends with its error or nothing.
template<>
struct Attempt<void>
{
    std::exception_ptr error;

    explicit operator bool() const { return !error; }
};

// The error as E when it is one (or derives from it), else nothing.
template<typename E>
std::optional<E> errorAs(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// Runs a step and keeps its error instead of throwing it, for callers that go on either way:
//
//   const auto sent = co_await Tasks::attempt(send(request));
//   if (!sent) return retryLater(sent.error);
//
// ObjectGone is never kept: it still ends the caller.
template<typename T>
QCoro::Task<Attempt<T>> attempt(QCoro::Task<T> task)
{
    Attempt<T> result;
    try {
        result.value.emplace(co_await std::move(task));
    } catch (const ObjectGone &) {
        throw;
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

QCoro::Task<Attempt<void>> attempt(QCoro::Task<> task);

namespace detail {
template<typename T>
QCoro::Task<> guarded(QCoro::Task<T> task, QPointer<QObject> context, bool hasContext,
                      std::function<void(T)> onDone, std::function<void(const QString &)> onError)
{
    try {
        T value = co_await std::move(task);
        if (onDone && (!hasContext || context))
            onDone(std::move(value));
    } catch (const ObjectGone &) {
        // Its object went away: nobody is left to hear of the end.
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
