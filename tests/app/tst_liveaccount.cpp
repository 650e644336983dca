// The account's live channel against a scripted server: request paths and the cursor, back-off
// and its cap, fresh starts and the reload a "ready" brings after a failure, what each event
// does, one event at a time, and reloads with the token of the moment.
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "WaitTask.h"
#include "app/shell/LiveAccountChannel.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Runs LiveAccountChannel::keepSharesLive against scripted streams of JSON lines. The Fixture
// replaces the store loads and the channel's hooks with closures that, like its notification
// handlers, append to one log, so the order of effects across them can be compared as a single
// list. Back-off waits return at once and are noted in sleeps; when stopAfterSleeps of them have
// happened the run is cancelled. A script therefore has to lead to that many waits, or the run
// does not end.
QString token(const QString &subject, int serial = 0)
{
    // The serial makes tokens of one account differ, so token("u1", 1) and token("u1", 2) name the
    // same user but can be told apart in the log.
    const QByteArray payload =
        QJsonDocument(QJsonObject{{"sub", subject}, {"n", serial}}).toJson(QJsonDocument::Compact);
    // A JWT has three parts joined by dots, in URL-safe base64 without padding. The last part here
    // is no real signature.
    return "eyJhbGciOiJIUzI1NiJ9."
        + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + ".sig";
}

// Without a value the "at" key is missing, which is different from a cursor of 0.
QJsonObject liveLine(const QString &type, std::optional<qint64> at = {})
{
    QJsonObject line{{"type", type}};
    if (at)
        line.insert("at", *at);
    return line;
}

} // namespace

class TestLiveAccount : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Stands first because members are initialised in order and the defaults and both stores
        // take their paths from it.
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults{dir.filePath("defaults.json")};
        FakeServer server;
        // The base address has a path of its own, so the expected request targets begin with "/b".
        BundleKeys bundleKeys{server.url("/b")};
        FakeAccount account;
        NativeSessionStore sessions{clock, defaults, dir.filePath("cache")};
        ProjectCloudStore projects{&clock, &defaults, dir.filePath("cache")};
        QStringList log;
        QList<double> sleeps;
        int stopAfterSleeps = 1;
        // Points at the cancellation of the current run, which the server owns as its parent. It
        // is null until a run starts, and sleep checks for that.
        QPointer<NativeCancellation> run;
        std::function<QCoro::Task<>()> beforeSessionsLoad;
        // Declared last and so destroyed first, before the account and stores it was given.
        std::unique_ptr<LiveAccountChannel> channel;

        Fixture()
        {
            account.signIn("u1", token("u1"), "me@example.com");
            sessions.setAccount(&account);
            projects.setAccount(&account);
            // Logs before and after the load, with an optional gate between, so a test can hold a
            // reload halfway and see what else happens meanwhile.
            sessions.services().loadSessions = [this](QString t) -> QCoro::Task<QList<NativeSessionRecord>> {
                log << "sessions:" + t;
                if (beforeSessionsLoad)
                    co_await beforeSessionsLoad();
                log << "sessions-done";
                co_return QList<NativeSessionRecord>{};
            };
            projects.services().backendRows = [this](QString t) -> QCoro::Task<ProjectRowsByTable> {
                log << "projects:" + t;
                co_return ProjectRowsByTable{{"tovrin_projects", {}}};
            };
            NotificationCenter &notices = NotificationCenter::shared();
            // The notification center is shared by the whole process. With the server as context
            // object these connections end with the fixture's server, so notices of a later test
            // do not reach this log.
            QObject::connect(&notices, &NotificationCenter::tovrinAccountChanged, &server, [this] { log << "notice:account"; });
            QObject::connect(&notices, &NotificationCenter::tovrinAsksChanged, &server, [this] { log << "notice:asks"; });
            QObject::connect(&notices, &NotificationCenter::tovrinMeetingsChanged, &server, [this] { log << "notice:meetings"; });

            LiveAccountChannel::Hooks hooks;
            hooks.syncSeen = [this]() -> QCoro::Task<> { log << "seen"; co_return; };
            hooks.syncPins = [this]() -> QCoro::Task<> { log << "pins"; co_return; };
            hooks.loadInbox = [this]() -> QCoro::Task<> { log << "inbox"; co_return; };
            // Logged with the token the account holds as the classes are refreshed.
            hooks.refreshClasses = [this](QList<ProjectRowData>) -> QCoro::Task<> {
                log << "classes:" + account.storedAccessToken();
                co_return;
            };
            // The clock of the waits moves at once; the seen timer's wait lasts until the run ends.
            hooks.sleep = [this](double seconds, QPointer<NativeCancellation> cancellation) -> QCoro::Task<> {
                // Waits are told apart by their length alone: 30 is taken as the seen timer's and
                // not recorded, so the scripts here keep their back-off below it.
                if (seconds == 30) {
                    // If the cancellation had already fired, its signal would not come again and
                    // this wait would never finish.
                    if (cancellation && !cancellation->isCancelled())
                        co_await qCoro(cancellation.data(), &NativeCancellation::cancelled);
                    co_return;
                }
                sleeps << seconds;
                // Cancels from inside the wait, so the channel finds the run cancelled when it
                // resumes and opens no further stream.
                if (sleeps.size() >= stopAfterSleeps && run)
                    run->cancel();
            };
            channel = std::make_unique<LiveAccountChannel>(account, sessions, projects, notices, hooks);
        }

        // Blocks until the run is over. The pointer is set before the channel starts because the
        // sleep hook cancels through it.
        void runUntilStopped()
        {
            auto *cancellation = new NativeCancellation(&server);
            run = cancellation;
            waitTask(channel->keepSharesLive(cancellation));
        }
        bool ended = false;
        // Returns while the run goes on, for tests that act in the middle of it; ended turns true
        // when the run finishes.
        void startRun()
        {
            auto *cancellation = new NativeCancellation(&server);
            run = cancellation;
            Tasks::launch(channel->keepSharesLive(cancellation), &server, [this] { ended = true; });
        }

        QStringList paths() const
        {
            QStringList out;
            for (const RecordedRequest &r : server.requests())
                out << r.target;
            return out;
        }
    };

private slots:
    void cursorBackoffAndFreshStart()
    {
        Fixture f;
        // Four waits: one after each of the 500, the 401 and the empty stream, and one after the
        // stream with "ready" ends.
        f.stopAfterSleeps = 4;
        // The cursor keeps the highest "at": 17 followed by 12 leaves 17, and 30 then raises it. A
        // "reconnect" opens the next stream without a wait. After the 500 the cursor is given up
        // and the requests ask for fresh=1; a stream that ends without a line counts as a failure
        // too.
        f.server.on("GET", "/b/api/account/live")
            .reply(FakeReply::ndjson({liveLine("a", 17), liveLine("b", 12), liveLine("reconnect")}, 0ms))
            .reply(FakeReply::ndjson({liveLine("reconnect", 30)}, 0ms))
            .reply(FakeReply::withStatus(500))
            .reply(FakeReply::withStatus(401))
            .reply(FakeReply::ndjson({}, 0ms))
            .reply(FakeReply::ndjson({liveLine("ready", 50)}, 0ms));
        f.runUntilStopped();

        QCOMPARE(f.paths(), (QStringList{"/b/api/account/live", "/b/api/account/live?since=17",
                                         "/b/api/account/live?since=30", "/b/api/account/live?fresh=1",
                                         "/b/api/account/live?fresh=1", "/b/api/account/live?fresh=1"}));
        // The "ready" after the failures resets the wait and brings one full reload, in order.
        QCOMPARE(f.sleeps, (QList<double>{5, 10, 15, 5}));
        const QString t = token("u1");
        // The first "seen" comes from the start of the run, the second from the "ready" line.
        QCOMPARE(f.log, (QStringList{"seen", "seen", "pins", "inbox", "sessions:" + t, "sessions-done",
                                     "projects:" + t, "notice:account", "classes:" + t}));
        const RecordedRequest first = f.server.requests().first();
        QCOMPARE(first.header("Authorization"), "Bearer " + t.toUtf8());
        QCOMPARE(first.header("Accept"), QByteArray("application/x-ndjson"));
    }

    // Five seconds for each failure in a row, at most 60: 11 gives 55, 12 gives 60, and 40 would
    // give 200 but stays at 60.
    void backoffTable_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<double>("seconds");
        QTest::newRow("first") << 1 << 5.0;
        QTest::newRow("third") << 3 << 15.0;
        QTest::newRow("eleventh") << 11 << 55.0;
        QTest::newRow("twelfth reaches the cap") << 12 << 60.0;
        QTest::newRow("far past the cap") << 40 << 60.0;
    }
    void backoffTable()
    {
        QFETCH(int, failures);
        QFETCH(double, seconds);
        QCOMPARE(LiveAccountChannel::backoffSeconds(failures), seconds);
    }

    void eventsDoWhatTheySay()
    {
        Fixture f;
        // The unknown type has no effect of its own but still moves the cursor to 40. The 90 on
        // the line without a type is ignored, so the next request asks for since=40.
        f.server.on("GET", "/b/api/account/live",
                    FakeReply::ndjson({liveLine("ready"), liveLine("session-seen"), liveLine("pins"), liveLine("handoffs"),
                                       liveLine("meetings"), liveLine("notifications"), liveLine("unknown", 40),
                                       QJsonObject{{"at", 90}}, liveLine("reconnect")},
                                      0ms));
        // Ends the test: the failure brings one wait, and stopAfterSleeps is 1 by default.
        f.server.on("GET", "/b/api/account/live?since=40", FakeReply::withStatus(503));
        f.runUntilStopped();
        // A "ready" with no failure before it reloads nothing; a line without a type leaves the
        // cursor alone.
        QCOMPARE(f.log, (QStringList{"seen", "seen", "pins", "inbox", "seen", "pins", "notice:asks",
                                     "notice:meetings", "inbox"}));
        QCOMPARE(f.paths().last(), QString("/b/api/account/live?since=40"));
    }

    void oneEventAtATimeWithTheTokenOfTheMoment()
    {
        Fixture f;
        // Each token request hands out a newer token of the same account, as renewals do.
        int issued = 0;
        f.account.onCurrent = [&]() -> QCoro::Task<QString> {
            const QString next = token("u1", ++issued);
            f.account.accessToken = next;
            co_return next;
        };
        // A cancellation used as a gate that opens once. The check of isCancelled lets the second
        // reload pass after the first was released.
        NativeCancellation gate;
        f.beforeSessionsLoad = [&]() -> QCoro::Task<> {
            if (!gate.isCancelled())
                co_await qCoro(&gate, &NativeCancellation::cancelled);
        };
        // There is no "reconnect", so the end of this stream counts as a failure and its wait ends
        // the run.
        f.server.on("GET", "/b/api/account/live",
                    FakeReply::ndjson({liveLine("changed"), liveLine("changed")}, 0ms));
        f.startRun();
        // Serial 1 went to the stream request, so the first reload carries serial 2.
        QTRY_COMPARE(f.log.count("sessions:" + token("u1", 2)), 1);
        // The first reload waits: neither the second event nor the end of the stream is taken.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        // The colon matters: "sessions-done" does not match this filter, so just the starts of
        // reloads are counted.
        QCOMPARE(f.log.filter("sessions:").size(), 1);
        // A stream end already handled would have recorded a back-off wait.
        QVERIFY(f.sleeps.isEmpty());
        gate.cancel();
        QTRY_VERIFY(f.ended);
        // The stream opened with token 1; each reload asked for the token of its moment.
        QCOMPARE(f.log.filter("sessions:"), (QStringList{"sessions:" + token("u1", 2), "sessions:" + token("u1", 3)}));
        QCOMPARE(f.server.requests().first().header("Authorization"), "Bearer " + token("u1", 1).toUtf8());
    }

    // Signed out, the run returns by itself, without a cancel. The empty log shows that not even
    // the first "seen" sync took place.
    void noProfileNoRun()
    {
        Fixture f;
        f.account.signOut();
        f.runUntilStopped();
        QVERIFY(f.server.requests().isEmpty());
        QVERIFY(f.log.isEmpty());
    }
};

// An application object without a GUI is enough, as no window is created here.
QTEST_GUILESS_MAIN(TestLiveAccount)
#include "tst_liveaccount.moc"
