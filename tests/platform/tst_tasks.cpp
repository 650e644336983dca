/*
 * Starts coroutines through Tasks::launch, Tasks::Guard and Tasks::attempt and checks where the
 * value or the error ends up. The sample coroutines suspend on a short timer before they return or
 * throw, so an outcome arrives from the event loop after launch has returned, and the tests poll
 * for it. Errors that no callback takes go to one shared reporter, which init points at the
 * `reported` list and cleanup replaces with an empty one. An empty list at the end of a test
 * therefore means that nothing leaked out as unhandled.
 */
#include "platform/Tasks.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {
class SampleError : public TovrinError
{
public:
    SampleError() : TovrinError(QStringLiteral("The recording could not be saved.")) {}
};

QCoro::Task<int> answerLater(bool fail)
{
    // Without this wait the coroutine would finish inside the launch call, and no test could
    // delete an object while the task is pending.
    co_await QCoro::sleepFor(10ms);
    if (fail)
        throw SampleError();
    co_return 42;
}

QCoro::Task<> throwPlain()
{
    co_await QCoro::sleepFor(5ms);
    throw std::runtime_error("plain failure");
}
// A member coroutine that records whether it went on after its wait.
class Worker : public QObject
{
public:
    explicit Worker(QStringList *trace) : m_trace(trace) {}

    QCoro::Task<> run(bool fail)
    {
        // Built before the first wait, while `this` is sure to be alive.
        Tasks::Guard guard(this);
        *m_trace << QStringLiteral("before");
        // The next line reads members, so it must not run if the worker was deleted during this
        // wait. The guard ends the coroutine here in that case.
        const int value = co_await guard(answerLater(fail));
        *m_trace << QStringLiteral("after %1 %2").arg(value).arg(objectName());
    }

private:
    // Not owned. The list belongs to the test, so it can still be read after the worker is
    // deleted.
    QStringList *m_trace;
};
} // namespace

class TestTasks : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        reported.clear();
        Tasks::setReporter([this](const QString &m) { reported << m; });
    }
    void cleanup() { Tasks::setReporter({}); }

    void deliversValue()
    {
        int value = 0;
        QObject context;
        Tasks::launch<int>(answerLater(false), &context, [&](int v) { value = v; });
        QTRY_COMPARE(value, 42);
        QVERIFY(reported.isEmpty());
    }

    void typedErrorReachesTheReporterWithItsSentence()
    {
        bool done = false;
        // A null context is allowed: the callbacks are then tied to no object's life.
        Tasks::launch<int>(answerLater(true), nullptr, [&](int) { done = true; });
        QTRY_COMPARE(reported.size(), 1);
        QCOMPARE(reported.first(), QStringLiteral("The recording could not be saved."));
        QVERIFY(!done);
    }

    void plainExceptionIsCaughtToo()
    {
        Tasks::launch(throwPlain());
        QTRY_COMPARE(reported.size(), 1);
        QCOMPARE(reported.first(), QStringLiteral("plain failure"));
    }

    void errorHandlerTakesPrecedenceOverReporter()
    {
        QString handled;
        QObject context;
        // The empty value callback only fills its place, so that the error handler can follow it.
        Tasks::launch<int>(answerLater(true), &context, [](int) {}, [&](const QString &m) { handled = m; });
        QTRY_VERIFY(!handled.isEmpty());
        QCOMPARE(handled, QStringLiteral("The recording could not be saved."));
        QVERIFY(reported.isEmpty());
    }

    void callbacksSkippedWhenContextIsGone()
    {
        bool called = false;
        auto *context = new QObject;
        Tasks::launch<int>(answerLater(false), context, [&](int) { called = true; });
        // No event loop has run since launch, so the task is still in its 10 ms wait when the
        // context goes.
        delete context;
        // A callback that must not come cannot be polled for, so this waits five times the task's
        // own delay.
        QTest::qWait(50);
        QVERIFY(!called);
        QVERIFY(reported.isEmpty());
    }

    void guardEndsTheCoroutineOnceItsObjectIsGone()
    {
        QStringList trace;
        auto *worker = new Worker(&trace);
        Tasks::launch(worker->run(false));
        // The body has already run up to its first wait, inside the launch call.
        QCOMPARE(trace, QStringList{QStringLiteral("before")});
        delete worker;
        // A second task awaiting the same kind of step shows when the first one's wait is over.
        bool later = false;
        Tasks::launch<int>(answerLater(false), nullptr, [&](int) { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(trace, QStringList{QStringLiteral("before")});
        QVERIFY2(reported.isEmpty(), qPrintable(reported.join('\n')));
    }

    void guardPassesValuesAndErrorsWhileItsObjectLives()
    {
        QStringList trace;
        Worker worker(&trace);
        worker.setObjectName(QStringLiteral("alive"));
        bool done = false;
        Tasks::launch(worker.run(false), nullptr, [&] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(trace, (QStringList{QStringLiteral("before"), QStringLiteral("after 42 alive")}));

        trace.clear();
        Tasks::launch(worker.run(true));
        QTRY_COMPARE(reported, QStringList{QStringLiteral("The recording could not be saved.")});
        QCOMPARE(trace, QStringList{QStringLiteral("before")});
    }

    void attemptKeepsTheValueOrTheError()
    {
        std::optional<Tasks::Attempt<int>> good;
        std::optional<Tasks::Attempt<int>> bad;
        std::optional<Tasks::Attempt<void>> plain;
        // The lambda needs a name: a coroutine reaches its captures through the lambda object,
        // which must live until the last wait is over.
        auto run = [&]() -> QCoro::Task<> {
            good = co_await Tasks::attempt(answerLater(false));
            bad = co_await Tasks::attempt(answerLater(true));
            plain = co_await Tasks::attempt(throwPlain());
        };
        Tasks::launch(run());
        // `plain` is assigned last, so once it has a value the other two have theirs.
        QTRY_VERIFY(plain.has_value());
        QVERIFY(bool(*good));
        QCOMPARE(good->value, std::optional<int>(42));
        QVERIFY(!bool(*bad));
        QVERIFY(!bad->value);
        QVERIFY(Tasks::errorAs<SampleError>(bad->error));
        QVERIFY(Tasks::errorAs<TovrinError>(bad->error)); // a base type finds it too
        QVERIFY(!Tasks::errorAs<std::runtime_error>(bad->error));
        QCOMPARE(QString::fromUtf8(Tasks::errorAs<std::runtime_error>(plain->error)->what()), QStringLiteral("plain failure"));
        // A null exception pointer matches no type and is not rethrown.
        QVERIFY(!Tasks::errorAs<SampleError>(std::exception_ptr()));
        QVERIFY(reported.isEmpty());
    }

    void attemptLetsObjectGonePass()
    {
        bool kept = false;
        bool passed = false;
        auto gone = []() -> QCoro::Task<> {
            co_await QCoro::sleepFor(1ms);
            throw Tasks::ObjectGone();
        };
        auto run = [&]() -> QCoro::Task<> {
            const Tasks::Attempt<void> done = co_await Tasks::attempt(gone());
            // Not reached when attempt lets ObjectGone through. If attempt stored it as an
            // ordinary error, `kept` would turn true.
            kept = bool(done.error);
        };
        auto outer = [&]() -> QCoro::Task<> {
            try {
                // The exception is caught here, so launch sees a normal end and nothing is
                // reported.
                co_await run();
            } catch (const Tasks::ObjectGone &) {
                passed = true;
            }
        };
        Tasks::launch(outer());
        QTRY_VERIFY(passed);
        QVERIFY(!kept);
        QVERIFY(reported.isEmpty());
    }

private:
    QStringList reported;
};

QTEST_GUILESS_MAIN(TestTasks)
#include "tst_tasks.moc"
