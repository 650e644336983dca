/*
 * Drives an asynchronous task to a plain struct, so that a test can check its value or its
 * exception with ordinary comparisons. A task without a result is wrapped to take the same road
 * through runTask. The stored exception then goes to errorAs, which recovers its type, or to
 * describe, which turns it into text; EXPECT_CAPTURE_ERROR joins the two.
 */
#pragma once

// Helpers for the backend client's tests: run a task to its end in a nested event loop,
// point the client at a fake server, and check typed errors.

#include "support/FakeServer.h"
#include "backend/NativeCaptureError.h"
#include "BundleKeys.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <exception>
#include <optional>

template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
    // Still false when the time limit ran out first; value and error are then both empty.
    bool finished = false;
};

template<typename T>
Outcome<T> runTask(QCoro::Task<T> task, int timeoutMs = 15000)
{
    Outcome<T> outcome;
    QEventLoop loop;
    // The task is a parameter, so the coroutine's frame owns it while suspended; the captures stay
    // valid because body outlives loop.exec().
    auto body = [&outcome, &loop](QCoro::Task<T> inner) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(inner);
            else
                outcome.value = co_await std::move(inner);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        outcome.finished = true;
        loop.quit();
    };
    auto runner = body(std::move(task));
    // A task that never suspended has already called quit(), which does nothing before exec(), so
    // entering the loop would only wait out the limit.
    if (!outcome.finished) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return outcome;
}

struct VoidValue
{
};

inline Outcome<VoidValue> runVoid(QCoro::Task<> task, int timeoutMs = 15000)
{
    // std::optional<void> cannot exist, so success gets an empty value; an exception passes
    // through the co_await.
    auto wrapped = [](QCoro::Task<> inner) -> QCoro::Task<VoidValue> {
        co_await std::move(inner);
        co_return VoidValue{};
    };
    return runTask<VoidValue>(wrapped(std::move(task)), timeoutMs);
}

// The error a finished task threw, as E; nothing when it threw something else or succeeded.
template<typename E>
std::optional<E> errorAs(std::exception_ptr error)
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

inline QString describe(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("(no error)");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("(unknown)");
}

// Points the backend and database service at the given servers while the keys live.
inline BundleKeys configureServices(const QUrl &backend, const QUrl &supabase = {}, const QString &anonKey = QStringLiteral("anon-key"))
{
    BundleKeys keys(backend);
    if (!supabase.isEmpty())
        keys.database(supabase, anonKey);
    return keys;
}

inline QJsonObject jsonObject(const QByteArray &text)
{
    // Malformed text and a JSON array both come back as an empty object.
    return QJsonDocument::fromJson(text).object();
}

// Binds the outcome once, since the argument is often a whole runTask call. A failed check returns
// from the enclosing function, so use it directly in a void test function.
#define EXPECT_CAPTURE_ERROR(outcome, expectedKind, expectedText)                                         \
    do {                                                                                                   \
        const auto &outcomeOnce = (outcome);                                                               \
        const auto typed = errorAs<NativeCaptureError>(outcomeOnce.error);                                 \
        QVERIFY2(typed.has_value(), qPrintable(describe(outcomeOnce.error)));                              \
        QCOMPARE(int(typed->kind()), int(expectedKind));                                                   \
        QCOMPARE(typed->userMessage(), QString(expectedText));                                             \
    } while (false)
