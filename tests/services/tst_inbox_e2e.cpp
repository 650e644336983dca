// The notification inbox against the real local backend: the demo account's inbox, read marks,
// removal and preferences as the server keeps them, and the device registration calls.
#include "FakeAccount.h"
#include "services/MacNotificationInbox.h"
#include "services/MacPushRegistration.h"
#include "LocalBackendFixture.h"
#include "platform/Defaults.h"
#include "platform/LauncherEntry.h"
#include "support/WaitTask.h"

#include <QJsonArray>
#include <QTest>

// Runs the inbox and push registration code against one local backend that is started and signed
// in once, before the tests. Each test builds its own client objects over the shared account,
// while the server keeps what earlier steps changed. A change is therefore proved by reading it
// back through a second, newly built inbox, or from the backend's own request log.
class TestInboxEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    FakeAccount account;
    // A reference, so it shows the token that signIn writes into the account later; it must be
    // declared after the account it binds to.
    QString &accessToken = account.accessToken;
    QString &accountId = account.id;
    FakeLauncherEntry launcher;

    // The inbox gets plain pointers to the fixture's account and launcher, so it must not outlive
    // this object.
    std::unique_ptr<MacNotificationInbox> makeInbox()
    {
        MacNotificationInbox::Environment env;
        env.account = &account;
        env.launcher = &launcher;
        return std::make_unique<MacNotificationInbox>(std::move(env));
    }

    QStringList ids(const MacNotificationInbox &inbox) const
    {
        QStringList list;
        for (const auto &n : inbox.items())
            list.append(n.id);
        return list;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        QVERIFY(backend.signIn(account).isValid());
    }

    void inboxRoundTrip()
    {
        auto inbox = makeInbox();
        waitTask(inbox->load());
        QCOMPARE(ids(*inbox), QStringList({"demo-note-soon", "demo-note-notes", "demo-note-welcome"}));
        QCOMPARE(inbox->unread(), 2);
        QCOMPARE(launcher.counts.last(), 2);
        QVERIFY(inbox->items()[0].createdAt);

        // Of the two unread notes one is marked, leaving 1. The welcome note removed next was
        // already read, so the count stays at 1.
        waitTask(inbox->markRead({"demo-note-notes"}, false));
        QCOMPARE(inbox->unread(), 1);
        waitTask(inbox->remove("demo-note-welcome"));
        QCOMPARE(inbox->unread(), 1);

        // A server that refuses: the local mark stays until the next load brings the truth.
        QVERIFY(backend.fail({{"path", "/api/notifications/read"}, {"status", 500}, {"count", 1}}));
        waitTask(inbox->markAllRead());
        QCOMPARE(inbox->unread(), 0);

        // A second inbox has none of the first one's local marks. It shows the server's state: the
        // refused call changed nothing, so "demo-note-soon" is still unread, while the earlier
        // read mark and the removal were kept.
        auto fresh = makeInbox();
        waitTask(fresh->load());
        QCOMPARE(fresh->message(), QString());
        QCOMPARE(ids(*fresh), QStringList({"demo-note-soon", "demo-note-notes"}));
        QCOMPARE(fresh->unread(), 1);
        QVERIFY(!fresh->items()[1].isUnread());
        waitTask(fresh->markAllRead());
        QCOMPARE(fresh->unread(), 0);
    }

    void preferencesRoundTrip()
    {
        auto inbox = makeInbox();
        waitTask(inbox->loadPrefs());
        QVERIFY(inbox->prefs());
        // The switch has to start on, or finding it off later would prove nothing.
        QVERIFY(inbox->pref("calendar", "email"));
        waitTask(inbox->setPref("calendar", "email", false));
        waitTask(inbox->setPref("recordings", "push", false));
        QCOMPARE(inbox->prefsMessage(), QString());

        auto again = makeInbox();
        waitTask(again->loadPrefs());
        QVERIFY(!again->pref("calendar", "email"));
        QVERIFY(!again->pref("recordings", "push"));
        // Turning off email for the calendar must leave its push switch alone.
        QVERIFY(again->pref("calendar", "push"));
    }

    // A stored token is registered and withdrawn; the server takes both calls.
    void deviceRegistration()
    {
        QTemporaryDir folder;
        Defaults defaults(folder.filePath("defaults.ini"));
        MacPushRegistration::Environment env;
        env.defaults = &defaults;
        env.account = &account;
        MacPushRegistration push(env);
        waitTask(push.didRegister(QByteArray::fromHex("0aff10")));
        // The token is not passed here, yet the DELETE below must carry it, so it comes from what
        // didRegister kept.
        waitTask(push.forgetDevice(AccountCalls::grantOf(accessToken)));

        // The log is read before the direct calls at the end, which would otherwise add to the two
        // expected entries.
        const QJsonArray log = backend.request("GET", "/__control/requests").json().value("requests").toArray();
        QStringList calls;
        for (const QJsonValue &entry : log) {
            const QJsonObject r = entry.toObject();
            if (r.value("path").toString() == QLatin1String("/api/notifications/devices"))
                calls.append(r.value("method").toString() + " " + r.value("body").toString());
        }
        QCOMPARE(calls.size(), 2);
        // The three bytes 0a ff 10 travel as lowercase hex text. The POST body is matched in
        // parts, so other fields may stand beside these.
        QVERIFY2(calls[0].startsWith("POST ") && calls[0].contains("\"token\":\"0aff10\"")
                     && calls[0].contains("\"environment\":\"production\""),
                 qPrintable(calls[0]));
        QCOMPARE(calls[1], QStringLiteral("DELETE {\"token\":\"0aff10\"}"));
        // The same calls made directly are answered without an error (a DELETE with a body).
        waitTask(TovrinNativeCaptureAPI::registerPushDevice("0aff10", "production", accessToken));
        waitTask(TovrinNativeCaptureAPI::removePushDevice("0aff10", accessToken));
    }
};

QTEST_MAIN(TestInboxEndToEnd)
#include "tst_inbox_e2e.moc"
