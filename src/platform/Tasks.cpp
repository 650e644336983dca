/*
 * Awaits tasks and turns their failures into kept errors, callbacks or reports. attempt() hands
 * the error to its caller, while guardedVoid() sends the text from messageFor() to onError, or to
 * the reporter without one. ObjectGone passes through the first and ends quietly in the second.
 */
#include "Tasks.h"

#include <QDebug>

namespace {
Tasks::Reporter &reporterSlot()
{
    static Tasks::Reporter reporter;
    return reporter;
}
} // namespace

namespace Tasks {

void setReporter(Reporter reporter)
{
    reporterSlot() = std::move(reporter);
}

void report(const QString &message)
{
    if (reporterSlot())
        reporterSlot()(message);
    else
        qWarning().noquote() << "Task failed:" << message;
}

QString messageFor(std::exception_ptr error)
{
    // The error must not be null. TovrinError derives from std::exception, so its handler has to
    // come first.
    try {
        std::rethrow_exception(error);
    } catch (const TovrinError &e) {
        return e.userMessage();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Something went wrong.");
    }
}

QCoro::Task<Attempt<void>> attempt(QCoro::Task<> task)
{
    Attempt<void> result;
    try {
        co_await std::move(task);
    } catch (const ObjectGone &) {
        throw;
    } catch (...) {
        result.error = std::current_exception();
    }
    co_return result;
}

namespace detail {
QCoro::Task<> guardedVoid(QCoro::Task<> task, QPointer<QObject> context, bool hasContext,
                          std::function<void()> onDone, std::function<void(const QString &)> onError)
{
    try {
        co_await std::move(task);
        // A destroyed context reads as null, just like one never given; hasContext tells them
        // apart. An exception from onDone also reaches the handlers below.
        if (onDone && (!hasContext || context))
            onDone();
    } catch (const ObjectGone &) {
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
} // namespace detail

} // namespace Tasks
