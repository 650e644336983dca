// The capture progress card against the real local backend: the demo's meeting that is still
// being processed is listed as processing, followed through its parts and stages on the
// backend's clock (each wait moves that clock on) and ends as a session with its transcript.
#include "FakeAccount.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "support/WaitTask.h"

#include "backend/stores/NativeSessionStore.h"
#include "sessions/CaptureProgressCardModel.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Card = CaptureProgressCardModel;

class TestCaptureProgressEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    FakeAccount account;
    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<NativeSessionStore> store;

    std::optional<NativeSessionRecord> titled(const QString &title) const
    {
        for (const NativeSessionRecord &r : store->sessions()) {
            if (r.title == title)
                return r;
        }
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(account);
        defaults = std::make_unique<Defaults>(dir.filePath(u"defaults.ini"_s));
        store.reset(NativeSessionStore::forApplication(clock, *defaults, dir.filePath(u"cache"_s)));
        store->setAccount(&account);
    }

    void aCaptureIsFollowedToItsSession()
    {
        waitTask(store->reload(account.accessToken, true));
        const auto listed = titled(u"Weekly product review"_s);
        QVERIFY(listed.has_value());
        QVERIFY(listed->serverCaptureId.has_value());
        QVERIFY(listed->transcript.isEmpty());
        const QString sessionId = listed->id;

        QList<int> completedParts;
        QList<NativeCaptureServerStage> stages;
        std::unique_ptr<Card> card;
        Card::Dependencies deps;
        deps.sessions = store.get();
        deps.account = &account;
        deps.clock = &clock;
        deps.record = [this, sessionId]() -> std::optional<NativeSessionRecord> {
            for (const NativeSessionRecord &r : store->sessions()) {
                if (r.id == sessionId)
                    return r;
            }
            return std::nullopt;
        };
        // Each wait moves the backend's clock (and ours) on by its length.
        deps.wait = [this](qint64 ms) -> QCoro::Task<> {
            clock.advance(ms);
            backend.request("POST", u"/__control/clock"_s,
                            QJsonDocument(QJsonObject{{u"advanceSeconds"_s, double(ms) / 1000.0}}).toJson());
            co_return;
        };
        card = std::make_unique<Card>(deps);
        connect(card.get(), &Card::changed, this, [&] {
            stages << card->serverStage();
            if (card->serverLive())
                completedParts << card->serverLive()->completedParts;
        });
        QCOMPARE(card->currentStep(), NativeCaptureStep::transcribe);
        card->appeared();

        // The job ends about a minute after its first poll; the reloaded record has no capture ids.
        QTRY_VERIFY_WITH_TIMEOUT(!deps.record()->serverCaptureId.has_value(), 60000);
        const NativeSessionRecord done = *deps.record();
        QVERIFY(!done.transcript.isEmpty());
        QVERIFY(!done.pendingCaptureId.has_value());
        QVERIFY(!card->serverFailure());
        QVERIFY(stages.contains(NativeCaptureServerStage::transcribing));
        QVERIFY(stages.contains(NativeCaptureServerStage::summarizing));
        QVERIFY(stages.contains(NativeCaptureServerStage::done));
        // A long recording reports its parts as they are transcribed, 5 in all.
        QVERIFY(!completedParts.isEmpty());
        QCOMPARE(completedParts.last(), 5);
        QVERIFY(completedParts.first() < 5);
        QVERIFY(std::is_sorted(completedParts.begin(), completedParts.end()));
        card->disappeared();
    }
};

QTEST_GUILESS_MAIN(TestCaptureProgressEndToEnd)
#include "tst_captureprogress_e2e.moc"
