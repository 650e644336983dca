// Seen sessions and sidebar pins against a scripted server with an injected clock: the seen
// merge and its batches, runs that collapse, an account switch mid-run; pins shown at once,
// written in order, rolled back with the alert on a refusal, another account's reply dropped.
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "sessions/MacSeenSessions.h"
#include "app/shell/MacSidebarPins.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
QJsonArray array(const QStringList &ids)
{
    return QJsonArray::fromStringList(ids);
}
QStringList sentIds(const RecordedRequest &r)
{
    QStringList out;
    for (const QJsonValue &v : r.json().object().value("ids").toArray())
        out.append(v.toString());
    return out;
}
} // namespace

class TestShellSeenPins : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock{QDateTime(QDate(2027, 3, 10), QTime(12, 0), QTimeZone::utc())};
    FakeAccount account;

private slots:
    void init()
    {
        server = std::make_unique<FakeServer>();
        bundleKeys.emplace(server->baseUrl());
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("defaults.ini"));
        clock.setNow(QDateTime(QDate(2027, 3, 10), QTime(12, 0), QTimeZone::utc()));
        account.signIn("user-a", "token-a");
    }

    // ---- Seen sessions

    // Only what arrives after the first tracking can be new, and only until it is opened.
    void newOnlyAfterFirstTracking()
    {
        MacSeenSessions seen(account, *defaults, clock);
        server->on("*", "/api/account/session-seen", FakeReply::json(QJsonObject{{"ids", QJsonArray{}}}));
        seen.track("user-a");
        const QDateTime since = clock.now();
        QCOMPARE(seen.since(), std::optional(since));
        QVERIFY(!seen.isNew("old", since.addSecs(-3600)));
        QVERIFY(!seen.isNew("same", since));
        QVERIFY(!seen.isNew("undated", std::nullopt));
        QVERIFY(seen.isNew("later", since.addSecs(1)));
        seen.markSeen("later");
        QVERIFY(!seen.isNew("later", since.addSecs(1)));

        // The since-moment is written once: a later tracking on this computer keeps it.
        clock.advance(86'400'000);
        MacSeenSessions again(account, *defaults, clock);
        again.track("user-a");
        QCOMPARE(again.since(), std::optional(since));
        QVERIFY(again.seenIDs().contains("later"));

        // Nothing happens for an empty id or while signed out.
        QSignalSpy changed(&again, &MacSeenSessions::seenChanged);
        again.markSeen("");
        account.signOut();
        again.markSeen("x");
        QCOMPARE(again.seenIDs().contains("x"), false);
        QVERIFY(!defaults->value(MacSeenSessions::seenKeyPrefix).isValid());
    }

    // Local-only ids are taken before the merge and sent 200 at a time; the backend's list is
    // merged in and stored.
    void mergesAndSendsInBatches()
    {
        QStringList local;
        for (int i = 0; i < 450; ++i)
            local.append(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')));
        defaults->setValue(MacSeenSessions::seenKeyPrefix + "user-a", local + QStringList{"both"});
        server->on("GET", "/api/account/session-seen", FakeReply::json(QJsonObject{{"ids", array({"both", "elsewhere"})}}));
        server->on("POST", "/api/account/session-seen", FakeReply::json(QJsonObject{{"ids", QJsonArray{}}}));

        MacSeenSessions seen(account, *defaults, clock);
        waitTask(seen.sync());

        QVERIFY(seen.seenIDs().contains("elsewhere"));
        QVERIFY(defaults->value(MacSeenSessions::seenKeyPrefix + "user-a").toStringList().contains("elsewhere"));
        const auto posts = server->requestsTo("POST", "/api/account/session-seen");
        QCOMPARE(posts.size(), 3);
        QList<qsizetype> sizes;
        QSet<QString> sent;
        for (const auto &p : posts) {
            sizes.append(sentIds(p).size());
            for (const QString &id : sentIds(p))
                sent.insert(id);
            QCOMPARE(p.header("Authorization"), QByteArray("Bearer token-a"));
        }
        QCOMPARE(sizes, (QList<qsizetype>{200, 200, 50}));
        QCOMPARE(sent, QSet<QString>(local.cbegin(), local.cend())); // neither "both" nor "elsewhere"
        QVERIFY(!seen.syncing());
    }

    // Calls during a run collapse into one more pass; a failed read ends the run quietly.
    void overlappingRunsCollapse()
    {
        auto gate = std::make_shared<ReplyGate>();
        server->on("GET", "/api/account/session-seen")
            .reply(FakeReply::json(QJsonObject{{"ids", QJsonArray{}}}).heldBy(gate))
            .reply(FakeReply::json(QJsonObject{{"ids", QJsonArray{}}}));
        MacSeenSessions seen(account, *defaults, clock);
        QSignalSpy ended(&seen, &MacSeenSessions::syncEnded);
        Tasks::launch(seen.sync(), &seen);
        QVERIFY(server->waitForRequests(1));
        waitTask(seen.sync());
        waitTask(seen.sync());
        gate->open();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(server->requestsTo("GET", "/api/account/session-seen").size(), 2);

        server->on("GET", "/api/account/session-seen", FakeReply::withStatus(500));
        waitTask(seen.sync());
        QCOMPARE(ended.size(), 2);
        QVERIFY(!seen.syncing());
    }

    // Signing in as another account mid-run: the run stops at its next check, stores nothing
    // for the old account, and a run for the new account follows.
    void accountSwitchMidRun()
    {
        defaults->setValue(MacSeenSessions::seenKeyPrefix + "user-a", QStringList{"mine"});
        auto gate = std::make_shared<ReplyGate>();
        server->on("GET", "/api/account/session-seen").handle([gate](const RecordedRequest &r) {
            const bool first = r.header("Authorization") == "Bearer token-a";
            FakeReply reply = FakeReply::json(QJsonObject{{"ids", array(first ? QStringList{"remote-a"} : QStringList{})}});
            return first ? reply.heldBy(gate) : reply;
        });
        server->on("POST", "/api/account/session-seen", FakeReply::json(QJsonObject{{"ids", QJsonArray{}}}));
        MacSeenSessions seen(account, *defaults, clock);
        Tasks::launch(seen.sync(), &seen);
        QVERIFY(server->waitForRequests(1));

        account.signIn("user-b", "token-b");
        gate->open();
        QTRY_COMPARE(server->requestsTo("GET", "/api/account/session-seen").size(), 2);
        QTRY_VERIFY(!seen.syncing());
        QCOMPARE(server->requestsTo("GET", "/api/account/session-seen").last().header("Authorization"),
                 QByteArray("Bearer token-b"));
        QCOMPARE(server->requestsTo("POST", "/api/account/session-seen").size(), 0);
        QCOMPARE(defaults->value(MacSeenSessions::seenKeyPrefix + "user-a").toStringList(), QStringList{"mine"});
        QCOMPARE(seen.account(), QStringLiteral("user-b"));
        QVERIFY(!seen.seenIDs().contains("remote-a"));
    }

    // ---- Pins

    // Changes show at once and reach the backend one after the other, in the order made.
    void pinsShowAtOnceAndWriteInOrder()
    {
        MacSidebarPins pins(account, *defaults, clock);
        int alerts = 0;
        pins.alert = [&alerts] { ++alerts; };
        auto gate = std::make_shared<ReplyGate>();
        QList<QJsonObject> bodies;
        QMap<QString, QString> serverPins;
        server->on("POST", "/api/account/pins").handle([&](const RecordedRequest &r) {
            const QJsonObject body = r.json().object();
            bodies.append(body);
            // A write arrives only after the one before it has been answered.
            if (bodies.size() == 1)
                QTest::qVerify(!gate->isOpen(), "gate", "", __FILE__, __LINE__);
            else
                QTest::qVerify(gate->isOpen(), "gate", "", __FILE__, __LINE__);
            if (body.value("pinned").toBool())
                serverPins.insert(body.value("id").toString(), "2027-03-10T11:00:00Z");
            else
                serverPins.remove(body.value("id").toString());
            QJsonObject out;
            for (auto it = serverPins.cbegin(); it != serverPins.cend(); ++it)
                out.insert(it.key(), it.value());
            FakeReply reply = FakeReply::json(QJsonObject{{"pins", out}});
            return bodies.size() == 1 ? reply.heldBy(gate) : reply;
        });

        QSignalSpy settled(&pins, &MacSidebarPins::writesSettled);
        pins.setPinned("a", true);
        QCOMPARE(pins.pins().value("a"), QStringLiteral("2027-03-10T12:00:00Z"));
        clock.advance(5000);
        pins.setPinned("a", true); // already pinned: keeps its first time
        QCOMPARE(pins.pins().value("a"), QStringLiteral("2027-03-10T12:00:00Z"));
        pins.setPinned("b", true);
        pins.setPinned("c", false); // not pinned: still sent
        QCOMPARE(pins.writesInFlight(), 4);
        QVERIFY(server->waitForRequests(1));
        gate->open();
        QTRY_COMPARE(settled.size(), 1);

        QCOMPARE(bodies.size(), 4);
        QStringList order;
        for (const auto &b : bodies)
            order.append(b.value("id").toString() + (b.value("pinned").toBool() ? "+" : "-"));
        QCOMPARE(order, (QStringList{"a+", "a+", "b+", "c-"}));
        // The backend's map replaces the local one.
        QCOMPARE(pins.pins().value("b"), QStringLiteral("2027-03-10T11:00:00Z"));
        QCOMPARE(defaults->value(MacSidebarPins::keyPrefix + "user-a").toMap().value("a").toString(),
                 QStringLiteral("2027-03-10T11:00:00Z"));
        QCOMPARE(alerts, 0);
    }

    // A refused pin goes away again and a refused unpin brings the old time back, with the alert.
    void refusedWritesRollBack()
    {
        defaults->setValue(MacSidebarPins::keyPrefix + "user-a", QVariantMap{{"old", "2027-01-01T00:00:00Z"}});
        MacSidebarPins pins(account, *defaults, clock);
        int alerts = 0;
        pins.alert = [&alerts] { ++alerts; };
        server->on("POST", "/api/account/pins", FakeReply::json(QJsonObject{{"error", "No."}}, 500));
        QSignalSpy settled(&pins, &MacSidebarPins::writesSettled);
        pins.setPinned("new", true);
        pins.setPinned("old", false);
        QVERIFY(pins.isPinned("new"));
        QVERIFY(!pins.isPinned("old"));
        QTRY_COMPARE(settled.size(), 1);
        QVERIFY(!pins.isPinned("new"));
        QCOMPARE(pins.pins().value("old"), QStringLiteral("2027-01-01T00:00:00Z"));
        QCOMPARE(alerts, 2);
    }

    // A reply that comes back after the account changed is dropped.
    void otherAccountsReplyDropped()
    {
        MacSidebarPins pins(account, *defaults, clock);
        pins.alert = [] {};
        auto gate = std::make_shared<ReplyGate>();
        server->on("POST", "/api/account/pins", FakeReply::json(QJsonObject{{"pins", QJsonObject{{"a", "t"}}}}).heldBy(gate));
        QSignalSpy settled(&pins, &MacSidebarPins::writesSettled);
        pins.setPinned("a", true);
        QVERIFY(server->waitForRequests(1));
        account.signIn("user-b", "token-b");
        pins.track("user-b");
        QVERIFY(pins.pins().isEmpty());
        gate->open();
        QTRY_COMPARE(settled.size(), 1);
        QVERIFY(pins.pins().isEmpty());
        QVERIFY(!defaults->contains(MacSidebarPins::keyPrefix + "user-b"));
    }

    // Reading: entries that are not text are dropped; a failed read keeps the local pins; a
    // stored value that is not a map of texts reads as no pins; pinned items come first.
    void readsAndOrders()
    {
        defaults->setValue(MacSidebarPins::keyPrefix + "user-a", QVariantMap{{"x", 5}});
        MacSidebarPins pins(account, *defaults, clock);
        pins.track("user-a");
        QVERIFY(pins.pins().isEmpty());

        server->on("GET", "/api/account/pins", FakeReply::json(QJsonObject{{"pins", QJsonObject{{"b", "t1"}, {"d", "t2"}, {"n", 3}}}}));
        waitTask(pins.sync());
        QCOMPARE(pins.pins().keys(), (QStringList{"b", "d"}));
        server->on("GET", "/api/account/pins", FakeReply::withStatus(503));
        waitTask(pins.sync());
        QCOMPARE(pins.pins().keys(), (QStringList{"b", "d"}));

        struct Item { QString id; };
        const QList<Item> items{{"a"}, {"b"}, {"c"}, {"d"}, {"e"}};
        QStringList order;
        for (const Item &i : pins.pinnedFirst(items))
            order.append(i.id);
        QCOMPARE(order, (QStringList{"b", "d", "a", "c", "e"}));
    }
};

QTEST_GUILESS_MAIN(TestShellSeenPins)
#include "tst_shellseenpins.moc"
