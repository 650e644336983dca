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
        delete context;
        QTest::qWait(50);
        QVERIFY(!called);
        QVERIFY(reported.isEmpty());
    }

private:
    QStringList reported;
};

QTEST_GUILESS_MAIN(TestTasks)
#include "tst_tasks.moc"
