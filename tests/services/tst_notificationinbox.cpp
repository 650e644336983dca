// The notification inbox against a scripted server: reading items, the load latch, account
// changes during a fetch, optimistic read marks, removals and preferences, the launcher badge,
// where a clicked notification leads, and the push registration.
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "services/MacNotificationInbox.h"
#include "services/MacPushRegistration.h"
#include "services/NotificationListModel.h"
#include "platform/AudioFake.h"
#include "platform/AudioSleepInhibitor.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/LauncherEntry.h"
#include "recorder/RecordingLibrary.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QAbstractItemModelTester>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

QJsonObject item(const QString &id, bool unread = true, const QJsonValue &createdAt = QJsonValue())
{
    QJsonObject o{{"id", id}, {"kind", "share"}, {"title", "Title " + id}, {"body", "Body " + id}, {"link", "tovrin://session/" + id}};
    if (!unread)
        o.insert("readAt", "2024-05-01T09:00:00Z");
    if (!createdAt.isUndefined() && !createdAt.isNull())
        o.insert("createdAt", createdAt);
    return o;
}

FakeReply inboxReply(const QJsonArray &items, qint64 unread)
{
    return FakeReply::json(QJsonObject{{"notifications", items}, {"unread", unread}});
}

QStringList idsOf(const QList<NativeNotification> &items)
{
    QStringList ids;
    for (const auto &n : items)
        ids.append(n.id);
    return ids;
}

} // namespace

// Collects the launcher signals seen on the session bus.
class LauncherSignalReceiver : public QObject
{
    Q_OBJECT
public:
    QList<QDBusMessage> got;
public slots:
    void take(const QDBusMessage &m) { got.append(m); }
};

class TestNotificationInbox : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<FakeLauncherEntry> launcher;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<MacNotificationInbox> inbox;
    FakeAccount account;
    QString &accountId = account.id;
    std::optional<bool> &signedIn = account.signedIn;
    bool tokenFails = false;
    int windowShown = 0;
    QList<QPair<QUrl, QString>> linksOpened;
    std::optional<RecorderController::Owner> owner;
    RecorderController *recorder = nullptr;

    void makeInbox()
    {
        MacNotificationInbox::Environment env;
        account.onCurrent = [this]() -> QCoro::Task<QString> {
            if (tokenFails)
                throw TovrinError(QStringLiteral("Your session ended."));
            co_return QStringLiteral("token-") + accountId;
        };
        env.account = &account;
        env.launcher = launcher.get();
        env.clock = clock.get();
        env.showMainWindow = [this] { ++windowShown; };
        env.openLink = [this](const QUrl &url, const QString &id) { linksOpened.append({url, id}); };
        env.profile = [this] { return owner; };
        env.recorder = [this] { return recorder; };
        inbox = std::make_unique<MacNotificationInbox>(std::move(env));
    }

    // Loads three unread items a, b, c.
    void loadThree()
    {
        server->on("GET", "/api/notifications", inboxReply({item("a"), item("b"), item("c")}, 3));
        waitTask(inbox->load());
        QCOMPARE(inbox->unread(), 3);
        server->clearRequests();
    }

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        bundleKeys.emplace(server->baseUrl());
        launcher = std::make_unique<FakeLauncherEntry>();
        clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()));
        accountId = "user-a";
        signedIn = true;
        tokenFails = false;
        windowShown = 0;
        linksOpened.clear();
        owner.reset();
        recorder = nullptr;
        makeInbox();
    }

    void cleanup()
    {
        inbox.reset();
        server.reset();
    }

    // Items without an id are skipped, the order is kept, both time forms read, a number does not.
    void readsItemsLeniently()
    {
        QJsonObject noId = item("x");
        noId.remove("id");
        QJsonObject emptyId = item("");
        QJsonObject numberTime = item("n", true, 1714557600);
        QJsonObject wrongTypes{{"id", "w"}, {"title", 5}, {"body", QJsonValue::Null}, {"readAt", ""}};
        server->on("GET", "/api/notifications",
                   inboxReply({item("f", true, "2024-05-01T10:00:00.123Z"), noId, emptyId,
                               item("p", false, "2024-05-01T10:00:00Z"), numberTime, wrongTypes, "not an object"},
                              4));
        waitTask(inbox->load());

        QCOMPARE(idsOf(inbox->items()), QStringList({"f", "p", "n", "w"}));
        const auto &items = inbox->items();
        QCOMPARE(items[0].createdAt, std::optional(QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), QTimeZone::utc())));
        QCOMPARE(items[1].createdAt, std::optional(QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc())));
        QVERIFY(!items[1].isUnread());
        QVERIFY(!items[2].createdAt);
        QCOMPARE(items[3].title, QString());
        QVERIFY(items[3].isUnread()); // an empty readAt is no date
        QCOMPARE(inbox->unread(), 4);
        QVERIFY(inbox->loaded());
        const RecordedRequest sent = server->lastRequest();
        QCOMPARE(sent.target, QStringLiteral("/api/notifications?limit=50"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer token-user-a"));
    }

    // Three loads while one fetch runs lead to exactly one further fetch.
    void coalescesLoads()
    {
        server->on("GET", "/api/notifications", inboxReply({item("a")}, 1).after(300ms));
        auto first = inbox->load();
        QVERIFY(inbox->isLoading());
        waitTask(inbox->load());
        waitTask(inbox->load());
        waitTask(inbox->load());
        waitTask(std::move(first));
        QCOMPARE(server->requestsTo("GET", "/api/notifications").size(), 2);
        QVERIFY(!inbox->isLoading());
        QCOMPARE(idsOf(inbox->items()), QStringList({"a"}));
    }

    // An answer that arrives after the account changed is dropped; a load for the new account
    // empties the inbox at once, and the old account's answer is never shown to it.
    void accountChangeDuringFetch()
    {
        server->on("GET", "/api/notifications").handle([](const RecordedRequest &r) {
            const bool a = r.header("Authorization").endsWith("user-a");
            return inboxReply({item(a ? "of-a" : "of-b")}, 1).after(200ms);
        });

        // Dropped, nothing else asked for.
        auto running = inbox->load();
        accountId = "user-b";
        waitTask(std::move(running));
        QVERIFY(inbox->items().isEmpty());
        QVERIFY(!inbox->loaded());
        QVERIFY(!inbox->isLoading());

        // A load for the new account during a fetch for the old one.
        accountId = "user-a";
        waitTask(inbox->load());
        QCOMPARE(idsOf(inbox->items()), QStringList({"of-a"}));
        running = inbox->load();
        QList<QStringList> shown; // what the inbox showed from the switch on
        connect(inbox.get(), &MacNotificationInbox::itemsChanged, this, [&] { shown.append(idsOf(inbox->items())); });
        accountId = "user-b";
        waitTask(inbox->load());
        QVERIFY(inbox->items().isEmpty()); // emptied before the new fetch
        QCOMPARE(inbox->account(), QStringLiteral("user-b"));
        waitTask(std::move(running));
        QCOMPARE(idsOf(inbox->items()), QStringList({"of-b"}));
        QCOMPARE(shown, QList<QStringList>({{}, {"of-b"}}));
        QCOMPARE(server->requestsTo("GET", "/api/notifications").size(), 4);
    }

    // A failed first load shows why; a failed later load keeps the items quietly; signed out
    // or without a profile id the inbox is emptied without a request.
    void loadFailures()
    {
        server->on("GET", "/api/notifications", FakeReply::json(QJsonObject{{"error", "Inbox is resting."}}, 500));
        waitTask(inbox->load());
        QCOMPARE(inbox->message(), QStringLiteral("Inbox is resting."));
        QVERIFY(!inbox->loaded());

        server->on("GET", "/api/notifications", inboxReply({item("a")}, 1));
        waitTask(inbox->load());
        QCOMPARE(inbox->message(), QString());

        server->on("GET", "/api/notifications", FakeReply::withStatus(503));
        waitTask(inbox->load());
        QCOMPARE(inbox->message(), QString());
        QCOMPARE(idsOf(inbox->items()), QStringList({"a"}));

        inbox->clear();
        tokenFails = true;
        waitTask(inbox->load());
        QCOMPARE(inbox->message(), QStringLiteral("Your session ended."));

        tokenFails = false;
        server->on("GET", "/api/notifications", inboxReply({item("a")}, 1));
        waitTask(inbox->load());
        server->clearRequests();
        accountId.clear();
        waitTask(inbox->load());
        QVERIFY(inbox->items().isEmpty());
        QCOMPARE(inbox->unread(), 0);
        accountId = "user-a";
        signedIn = false;
        waitTask(inbox->load());
        QVERIFY(server->requests().isEmpty());
    }

    // Sign-out reaches the inbox through the account: nothing of it is left for the next person;
    // a change that leaves the account signed in keeps it.
    void signOutEmptiesTheInbox()
    {
        loadThree();
        emit account.changed();
        QCOMPARE(inbox->items().size(), 3);
        account.signOut();
        QVERIFY(inbox->items().isEmpty());
        QCOMPARE(inbox->unread(), 0);
    }

    // Read marks show at once, take the server's count on success and are never rolled back.
    void marksReadOptimistically()
    {
        loadThree();
        server->on("POST", "/api/notifications/read", FakeReply::json(QJsonObject{{"unread", 7}}).after(200ms));
        auto marking = inbox->markRead({"b"}, false);
        QCOMPARE(inbox->unread(), 2);
        QVERIFY(!inbox->items()[1].isUnread());
        QCOMPARE(*inbox->items()[1].readAt, clock->now());
        waitTask(std::move(marking));
        QCOMPARE(inbox->unread(), 7);
        QCOMPARE(server->lastRequest().json().object(), QJsonObject({{"ids", QJsonArray{"b"}}}));

        server->on("POST", "/api/notifications/read", FakeReply::withStatus(500));
        waitTask(inbox->markRead({"a"}, false));
        QCOMPARE(inbox->unread(), 1);
        QVERIFY(!inbox->items()[0].isUnread());

        // A read item keeps its first date.
        const QDateTime first = *inbox->items()[0].readAt;
        clock->advance(60'000);
        waitTask(inbox->markRead({"a"}, false));
        QCOMPARE(*inbox->items()[0].readAt, first);

        // A count that comes back after the account changed is not shown.
        server->on("POST", "/api/notifications/read", FakeReply::json(QJsonObject{{"unread", 9}}).after(200ms));
        auto late = inbox->markRead({"c"}, false);
        inbox->clear();
        accountId = "user-b";
        waitTask(std::move(late));
        QCOMPARE(inbox->unread(), 0);
        accountId = "user-a";
        loadThree();
        waitTask(inbox->markRead({"a", "b"}, false));

        // Without a token the local mark stays and nothing is sent.
        server->clearRequests();
        tokenFails = true;
        waitTask(inbox->markRead({"c"}, false));
        QCOMPARE(inbox->unread(), 0);
        QVERIFY(server->requests().isEmpty());
    }

    // Marking all read asks the server to mark everything, also with nothing unread here.
    void marksAllRead()
    {
        loadThree();
        server->on("POST", "/api/notifications/read", FakeReply::json(QJsonObject{{"unread", 0}}));
        waitTask(inbox->markAllRead());
        QCOMPARE(inbox->unread(), 0);
        for (const auto &n : inbox->items())
            QVERIFY(!n.isUnread());
        waitTask(inbox->markAllRead());
        QCOMPARE(server->requestsTo("POST", "/api/notifications/read").size(), 2);
        QCOMPARE(server->lastRequest().json().object(), QJsonObject({{"all", true}}));
    }

    // The list model follows the inbox: a read mark changes its row alone, a removal removes
    // one row, and signing out empties the list without a reset.
    void listModelFollowsTheInbox()
    {
        NotificationListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setInbox(inbox.get());
        loadThree();
        QCOMPARE(model.rowCount(), 3);
        const auto row = [&](int r) { return model.data(model.index(r), Qt::UserRole + 1).toMap(); };
        QCOMPARE(row(1).value("id").toString(), QStringLiteral("b"));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        server->on("POST", "/api/notifications/read", FakeReply::json(QJsonObject{{"unread", 2}}));
        waitTask(inbox->markRead({"b"}, false));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QVERIFY(!row(1).value("unread").toBool());
        QVERIFY(row(0).value("unread").toBool());

        server->on("POST", "/api/notifications/remove", FakeReply::json(QJsonObject{{"unread", 1}}));
        waitTask(inbox->remove("a"));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(row(0).value("id").toString(), QStringLiteral("b"));

        inbox->clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.size(), 0);
    }

    void removesOptimistically()
    {
        loadThree();
        waitTask(inbox->remove(QString()));
        QCOMPARE(inbox->items().size(), 3);
        QVERIFY(server->requests().isEmpty());

        server->on("POST", "/api/notifications/remove", FakeReply::withStatus(500));
        waitTask(inbox->remove("b"));
        QCOMPARE(idsOf(inbox->items()), QStringList({"a", "c"}));
        QCOMPARE(inbox->unread(), 2);
        QCOMPARE(server->lastRequest().json().object(), QJsonObject({{"ids", QJsonArray{"b"}}}));

        server->on("POST", "/api/notifications/remove", FakeReply::json(QJsonObject{{"unread", 5}}));
        waitTask(inbox->remove("a"));
        QCOMPARE(idsOf(inbox->items()), QStringList({"c"}));
        QCOMPARE(inbox->unread(), 5);
    }

    // Preferences: true until known; a change shows at once and sends only itself; a refused
    // change is read back from the server; a failed read keeps the optimistic value.
    void preferences()
    {
        QVERIFY(inbox->pref("calendar", "email"));
        QJsonObject stored{{"calendar", QJsonObject{{"email", false}, {"push", true}}}, {"recordings", "odd"}};
        server->on("GET", "/api/notifications/settings", FakeReply::json(QJsonObject{{"prefs", stored}}));
        waitTask(inbox->loadPrefs());
        QVERIFY(!inbox->pref("calendar", "email"));
        QVERIFY(inbox->pref("recordings", "email")); // kind present, channel missing
        QVERIFY(inbox->pref("collaboration", "push"));

        QJsonObject after = stored;
        after.insert("calendar", QJsonObject{{"email", true}, {"push", true}});
        server->on("POST", "/api/notifications/settings", FakeReply::json(QJsonObject{{"prefs", after}}).after(200ms));
        auto setting = inbox->setPref("calendar", "email", true);
        QVERIFY(inbox->pref("calendar", "email"));
        waitTask(std::move(setting));
        QCOMPARE(server->lastRequest().json().object(),
                 QJsonObject({{"prefs", QJsonObject{{"calendar", QJsonObject{{"email", true}}}}}}));
        QVERIFY(inbox->pref("calendar", "email"));
        QCOMPARE(inbox->prefsMessage(), QString());

        // A read begun before a change, and the answer to an earlier change, land after it
        // without undoing it on screen.
        auto held = std::make_shared<ReplyGate>();
        server->on("GET", "/api/notifications/settings", FakeReply::json(QJsonObject{{"prefs", stored}}).heldBy(held));
        auto stale = inbox->loadPrefs();
        auto firstHeld = std::make_shared<ReplyGate>();
        server->on("POST", "/api/notifications/settings", FakeReply::json(QJsonObject{{"prefs", after}}).heldBy(firstHeld));
        const qsizetype posts = server->requestsTo("POST", "/api/notifications/settings").size();
        auto first = inbox->setPref("collaboration", "email", false);
        QTRY_COMPARE(server->requestsTo("POST", "/api/notifications/settings").size(), posts + 1);
        QJsonObject withBoth = after;
        withBoth.insert("collaboration", QJsonObject{{"email", false}, {"push", false}});
        server->on("POST", "/api/notifications/settings", FakeReply::json(QJsonObject{{"prefs", withBoth}}));
        waitTask(inbox->setPref("collaboration", "push", false));
        held->open();
        firstHeld->open();
        waitTask(std::move(stale));
        waitTask(std::move(first));
        QVERIFY(!inbox->pref("collaboration", "email"));
        QVERIFY(!inbox->pref("collaboration", "push"));
        QVERIFY(inbox->pref("calendar", "email"));
        server->on("GET", "/api/notifications/settings", FakeReply::json(QJsonObject{{"prefs", stored}}));

        server->on("POST", "/api/notifications/settings", FakeReply::json(QJsonObject{{"error", "Not allowed."}}, 403));
        QSignalSpy messages(inbox.get(), &MacNotificationInbox::prefsMessageChanged);
        waitTask(inbox->setPref("calendar", "push", false));
        QCOMPARE(messages.count(), 2); // the refusal, then emptied by the good re-read
        QVERIFY(inbox->pref("calendar", "push")); // the server's value is back
        QCOMPARE(inbox->prefsMessage(), QString());

        server->on("GET", "/api/notifications/settings", FakeReply::withStatus(500));
        waitTask(inbox->setPref("calendar", "push", false));
        QVERIFY(!inbox->pref("calendar", "push"));
        QCOMPARE(inbox->prefsMessage(), QStringLiteral("Notification settings could not load."));

        // Preferences read for one account are not shown to the next.
        server->on("GET", "/api/notifications/settings", FakeReply::json(QJsonObject{{"prefs", stored}}).after(200ms));
        auto late = inbox->loadPrefs();
        inbox->clear();
        accountId = "user-b";
        waitTask(std::move(late));
        QVERIFY(!inbox->prefs());

        inbox->clear();
        QVERIFY(!inbox->prefs());
        QVERIFY(inbox->pref("calendar", "push"));
        QCOMPARE(inbox->prefsMessage(), QStringLiteral("Notification settings could not load."));
    }

    // The launcher gets every count, with no cap; clearing removes the badge.
    void badgeCounts()
    {
        for (qint64 count : {0, 1, 120}) {
            server->on("GET", "/api/notifications", inboxReply({item("a")}, count));
            waitTask(inbox->load());
            QCOMPARE(launcher->counts.last(), count);
        }
        inbox->clear();
        QCOMPARE(launcher->counts.last(), 0);
    }

    // The desktop launcher's signal carries the count and whether it shows.
    void launcherSignal()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            QSKIP("no session bus (run under scripts/with-test-services)");
        LauncherSignalReceiver receiver;
        // Only this process's signals: other tests on the shared bus send their own counts.
        QVERIFY(bus.connect(bus.baseService(), QString(), DBusLauncherEntry::Interface, "Update", &receiver,
                            SLOT(take(QDBusMessage))));
        // A probe count goes out until one comes back: the match rule is then in place, and
        // whatever this process sent before has come in ahead of it (the bus keeps one sender's
        // messages in order) and is set aside. Probes still under way are left out below.
        DBusLauncherEntry entry;
        constexpr qint64 probe = 7;
        const auto countOf = [](const QDBusMessage &m) {
            return qdbus_cast<QVariantMap>(m.arguments().value(1)).value("count").toLongLong();
        };
        QTRY_VERIFY((entry.setCount(probe),
                     std::any_of(receiver.got.cbegin(), receiver.got.cend(),
                                 [&](const QDBusMessage &m) { return countOf(m) == probe; })));
        receiver.got.clear();
        for (qint64 count : {0, 1, 120})
            entry.setCount(count);
        QList<QDBusMessage> got;
        QTRY_COMPARE((got = receiver.got, got.removeIf([&](const QDBusMessage &m) { return countOf(m) == probe; }),
                      got.size()),
                     3);
        for (int i = 0; i < 3; ++i) {
            const QDBusMessage &m = got[i];
            QCOMPARE(m.path(), QStringLiteral("/com/tovrin/LauncherEntry"));
            QCOMPARE(m.arguments().value(0).toString(), QStringLiteral("application://app.tovrin.Tovrin.desktop"));
            const QVariantMap props = qdbus_cast<QVariantMap>(m.arguments().value(1));
            QCOMPARE(props.value("count").typeId(), QMetaType::LongLong);
            QCOMPARE(props.value("count").toLongLong(), QList<qint64>({0, 1, 120})[i]);
            QCOMPARE(props.value("count-visible").toBool(), i > 0);
        }
    }

    // Where a click leads: page=record starts a recording, other links reach the link inbox.
    void opensLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("handed"); // the URL the link inbox gets; empty: none
        QTest::newRow("session link") << "tovrin://session/s1?tab=Transcript" << "tovrin://session/s1?tab=Transcript";
        QTest::newRow("web link") << "https://app.example/projects/p1" << "https://app.example/projects/p1";
        QTest::newRow("another page") << "tovrin://open?page=calendar" << "tovrin://open?page=calendar";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("unreadable") << "tovrin://session/a b" << "";
    }
    void opensLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, handed);
        inbox->openNotification(link, "The body", "n1");
        QCOMPARE(windowShown, 1);
        if (handed.isEmpty()) {
            QVERIFY(linksOpened.isEmpty());
        } else {
            QCOMPARE(linksOpened.size(), 1);
            QCOMPARE(linksOpened[0].first, QUrl(handed));
            QCOMPARE(linksOpened[0].second, QStringLiteral("n1"));
        }
    }

    // page=record starts an online-meeting recording with computer audio, titled with the body;
    // without a signed-in profile it only shows the window.
    void recordLinkStartsRecording()
    {
        QTemporaryDir root;
        RecordingLibrary library(root.path());
        FakeAudioBackend audio;
        AudioSleepInhibitor sleep(QDBusConnection(QStringLiteral("none")));
        ManualClock hostClock;
        hostClock.advance(1'000'000);
        RecorderController::Dependencies deps;
        deps.library = &library;
        deps.audio = &audio;
        deps.clock = &hostClock;
        deps.sleep = &sleep;
        deps.timer = false;
        deps.sleeper = [](double) -> QCoro::Task<> { co_return; };
        RecorderController controller(deps);
        recorder = &controller;

        inbox->openNotification("https://app.example/notifications?page=record&page=x", "Weekly sync", "n1");
        QCOMPARE(windowShown, 2); // brought forward by the click, then for want of a profile
        QCOMPARE(controller.phase(), RecorderController::Phase::Idle);

        owner = RecorderController::Owner{"user-a", "a@example.com"};
        inbox->openNotification("https://app.example/notifications?page=record", "Weekly sync", "n1");
        QTRY_COMPARE(controller.phase(), RecorderController::Phase::Recording);
        QCOMPARE(controller.mode(), RecordingMode::onlineMeeting);
        QVERIFY(controller.capturesSystemAudio());
        QVERIFY(linksOpened.isEmpty());
        const auto manifests = library.all();
        QCOMPARE(manifests.size(), 1);
        QCOMPARE(manifests.first().title, QStringLiteral("Weekly sync"));
        QCOMPARE(manifests.first().ownerUserId, QStringLiteral("user-a"));

        // Refused while one runs: the window comes forward to say why.
        windowShown = 0;
        inbox->startRecording("Another");
        QTRY_COMPARE(windowShown, 1);
        waitTask(controller.stop());
    }

    // The creation time next to now, in narrow units.
    void relativeTimes_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << "0s ago";
        QTest::newRow("seconds") << qint64(59) << "59s ago";
        QTest::newRow("minutes") << qint64(5 * 60 + 30) << "5m ago";
        QTest::newRow("hours") << qint64(2 * 3600) << "2h ago";
        QTest::newRow("days") << qint64(3 * 86400) << "3d ago";
        QTest::newRow("weeks") << qint64(15 * 86400) << "2w ago";
        QTest::newRow("months") << qint64(70 * 86400) << "2mo ago";
        QTest::newRow("years") << qint64(800 * 86400) << "2y ago";
        QTest::newRow("future") << qint64(-3 * 3600) << "in 3h";
    }
    void relativeTimes()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(MacNotificationInbox::relativeTime(now.addSecs(-secondsAgo), now), text);
    }

    // The push token is kept as hexadecimal text and registered while signed in; forgetting
    // needs both a stored token and an access token.
    void pushRegistration()
    {
        QTemporaryDir folder;
        Defaults defaults(folder.filePath("defaults.ini"));
        server->on("*", "/api/notifications/devices", FakeReply::json(QJsonObject{{"ok", true}}));
        MacPushRegistration::Environment env;
        env.defaults = &defaults;
        env.account = &account;
        int asked = 0;
        env.ensureNotificationPermission = []() -> QCoro::Task<bool> { co_return true; };
        env.registerForRemoteNotifications = [&asked] { ++asked; };
        MacPushRegistration push(env);

        // Nothing stored (the desktop never hands over a token): nothing is sent.
        waitTask(push.forgetDevice(AccountCalls::grantOf("tok")));
        QVERIFY(server->requests().isEmpty());

        waitTask(push.didRegister(QByteArray("\x0a\xff", 2)));
        QCOMPARE(defaults.value(push.tokenKey).toString(), QStringLiteral("0aff"));
        QCOMPARE(server->requests().size(), 1);
        const RecordedRequest registered = server->lastRequest();
        QCOMPARE(registered.method, QByteArray("POST"));
        QCOMPARE(registered.json().object().value("token").toString(), QStringLiteral("0aff"));
        QCOMPARE(registered.json().object().value("platform").toString(), QStringLiteral("macos"));
        QCOMPARE(registered.json().object().value("environment").toString(), QStringLiteral("production"));

        signedIn = false;
        waitTask(push.didRegister(QByteArray("\x01", 1)));
        QCOMPARE(server->requests().size(), 1);

        waitTask(push.forgetDevice(AccountGrant()));
        QCOMPARE(server->requests().size(), 1);
        waitTask(push.forgetDevice(AccountCalls::grantOf("tok")));
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(server->lastRequest().method, QByteArray("DELETE"));
        QCOMPARE(server->lastRequest().json().object(), QJsonObject({{"token", "01"}}));
        QCOMPARE(defaults.value(push.tokenKey).toString(), QStringLiteral("01")); // kept

        waitTask(push.prepareForAccount());
        QCOMPARE(asked, 1);
    }
};

QTEST_MAIN(TestNotificationInbox)
#include "tst_notificationinbox.moc"
