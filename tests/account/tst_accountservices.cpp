/*
 * Runs the account store's flows against a scripted HTTP server and checks both ends: the message,
 * flags and records the store shows afterwards, and the requests the server recorded. Each test
 * scripts its replies, builds a fixture on the server's address, signs in where the flow needs an
 * account, then blocks in waitTask until the coroutine has finished. The calendar tests use
 * BrowserFixture, which plays the browser's part and keeps saved settings so that a later read
 * returns them. The `_data` slots feed rows to the test of the same name, which runs once per row.
 */
#include "AccountTestFixture.h"
#include "account/AccountBrowserSignIn.h"
#include "account/AccountCalendarConnections.h"
#include "account/AccountDeletion.h"
#include "account/AccountGates.h"
#include "account/AccountSignIn.h"
#include "support/FakeServer.h"
#include "backend/auth/NativeAgeGate.h"
#include "backend/NativeCaptureError.h"

#include <QTest>
#include <QTimer>
#include <QUrlQuery>

// Calendar connections, age confirmation, tutor memory and the account summary against a
// scripted server.
class TestAccountServices : public QObject
{
    Q_OBJECT

    // A store whose "browser" answers the sign-in page at once with the given callback.
    struct BrowserFixture
    {
        // Declared before `f` because members are destroyed in reverse order: the store goes
        // first, while the server it talks to still exists.
        FakeServer server;
        // The address the store asked to have opened, kept so a test can inspect its query.
        QUrl opened;
        // Stands in for the settings table. It starts empty, and each POST replaces the whole
        // content.
        QJsonArray settingsRows;
        std::unique_ptr<AccountFixture> f;
        explicit BrowserFixture(const QString &callback)
        {
            // The opener reaches the store through `f`, which is still null while this constructor
            // call runs. It therefore works only for pages opened after the assignment, as the
            // connect flow does.
            f = std::make_unique<AccountFixture>(server.baseUrl(), server.baseUrl(), QStringLiteral("anon"), true,
                                                 [this, callback](const QUrl &url) {
                                                     opened = url;
                                                     // The zero timer delivers the callback from the
                                                     // event loop, after the opener has returned, so the
                                                     // flow can start waiting before its answer arrives.
                                                     // With the store as context object, the callback is
                                                     // dropped if the store is destroyed first.
                                                     QTimer::singleShot(0, f->store.get(), [this, callback] {
                                                         f->store->browser().finish(QUrl(callback));
                                                     });
                                                     return true;
                                                 });
            f->signIn(QStringLiteral("a"), QStringLiteral("r"));
            // With the database service configured, settings are written to its table.
            // With the database service configured, settings live in its table (one row here).
            server.on("GET", "/rest/v1/tovrin_user_settings").handle([this](const RecordedRequest &r) {
                // Paged reads end on an empty page.
                return FakeReply::json(r.queryItem("offset").toInt() == 0 ? settingsRows : QJsonArray());
            });
            // The body is taken as an array of rows and stored as it is, so the next read at
            // offset 0 sees exactly what was last written.
            server.on("POST", "/rest/v1/tovrin_user_settings").handle([this](const RecordedRequest &r) {
                settingsRows = r.json().array();
                return FakeReply::json(settingsRows, 201);
            });
        }
    };

private slots:
    // Follows one connection from end to end: the code in the callback is exchanged for a provider
    // token, the token is handed to the backend, a sync runs, and the resulting record is saved
    // with the settings. Disconnecting then starts from that record.
    void connectCalendarRoad()
    {
        BrowserFixture b(QStringLiteral("vantoq.native://auth/callback?code=c1"));
        // The provider token is padded with spaces and a newline on purpose; it has to reach the
        // backend as "pt".
        b.server.on("POST", "/auth/v1/token",
                    FakeReply::json(QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}, {"provider_token", " pt \n"}}));
        b.server.on("POST", "/api/calendar/provider-token", FakeReply::json(QJsonObject{{"sourceEmail", " Ann@Work.COM "}}));
        // The meeting carries a different address, so the checks below prove that the one from the
        // token reply wins. The single array element gives the "1 meeting" in the message, and
        // syncedAt becomes the record's connectedAt.
        b.server.on("POST", "/api/calendar/google/sync",
                    FakeReply::json(QJsonObject{{"meetings", QJsonArray{QJsonObject{{"sourceEmail", "other@x.com"}}}},
                                                {"syncedAt", "2026-12-01T09:00:00Z"}}));
        waitTask(b.f->store->calendars().connectCalendar(NativeCalendarProvider::google));

        QCOMPARE(b.f->store->message(), QStringLiteral("Synced 1 meeting from ann@work.com."));
        QVERIFY(!b.f->store->messageIsError());
        QVERIFY(b.f->store->calendars().busyProvider().isEmpty());
        QVERIFY(!b.f->store->isOAuthSigningIn());
        QCOMPARE(QUrlQuery(b.opened).queryItemValue("provider"), QStringLiteral("google"));
        // Kept until the end of the test, where the disconnected record is compared with it.
        const NativeCalendarConnection c = b.f->store->calendars().calendarConnection(NativeCalendarProvider::google);
        QVERIFY(c.connected);
        QCOMPARE(c.accountEmail, QStringLiteral("ann@work.com"));
        QCOMPARE(c.connectedAt, QStringLiteral("2026-12-01T09:00:00Z"));
        QCOMPARE(c.authMethod, QStringLiteral("oauth"));
        // The token object: stripped token, empty refresh token, no expiry without "expires_in".
        const QJsonObject sent = b.server.requestsTo("POST", "/api/calendar/provider-token").value(0).json().object();
        QCOMPARE(sent.value("providerToken").toString(), QStringLiteral("pt"));
        QCOMPARE(sent.value("providerRefreshToken").toString(), QString());
        QVERIFY(!sent.contains("expiresIn"));
        // The request carries the signed-in account's own address; the calendar's address is known
        // only from the reply.
        QCOMPARE(sent.value("sourceEmail").toString(), QStringLiteral("ann@example.com"));
        const QJsonObject saved = b.server.requestsTo("POST", "/rest/v1/tovrin_user_settings").value(0).json().array().at(0).toObject();
        QVERIFY(saved.value("data")["preferences"]["calendarConnections"]["google"]["connected"].toBool());

        // Disconnecting: a refused deletion leaves the record connected; a good one marks it.
        b.server.on("DELETE", "/api/calendar/provider-token", FakeReply::json(QJsonObject{{"error", "nope"}}, 500));
        // The 500 must end the task normally, with the busy marker cleared, so that the user can
        // try again.
        waitTask(b.f->store->calendars().disconnectCalendar(NativeCalendarProvider::google));
        QVERIFY(b.f->store->calendars().calendarConnection(NativeCalendarProvider::google).connected);
        QVERIFY(b.f->store->calendars().busyProvider().isEmpty());
        // Scripts the same route again; the second attempt depends on this reply taking the place
        // of the 500.
        b.server.on("DELETE", "/api/calendar/provider-token", FakeReply::json(QJsonObject{}));
        waitTask(b.f->store->calendars().disconnectCalendar(NativeCalendarProvider::google));
        QCOMPARE(b.f->store->message(), QStringLiteral("Google Calendar disconnected."));
        const NativeCalendarConnection off = b.f->store->calendars().calendarConnection(NativeCalendarProvider::google);
        QVERIFY(!off.connected);
        QVERIFY(off.accountEmail.isEmpty());
        // A disconnected record is not simply erased: the address goes and a disconnect time is
        // added, but the original connection time stays.
        QVERIFY(!off.disconnectedAt.isEmpty());
        QCOMPARE(off.connectedAt, c.connectedAt);
        // Two deletions were requested by now, so last() picks the successful one. The provider
        // travels in the query, not in a body.
        QCOMPARE(b.server.requestsTo("DELETE", "/api/calendar/provider-token").last().queryItem("provider"), QStringLiteral("google"));
    }

    // Without a provider token nothing is sent to the backend and the record ends disconnected.
    void connectWithoutCalendarAccess()
    {
        BrowserFixture b(QStringLiteral("vantoq.native://auth/callback?code=c1"));
        // A token of three spaces trims to nothing and counts as missing. The camel-case key is
        // there to show that it is not accepted as a substitute.
        b.server.on("POST", "/auth/v1/token",
                    FakeReply::json(QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}, {"provider_token", "   "}, {"providerToken", "ignored"}}));
        waitTask(b.f->store->calendars().connectCalendar(NativeCalendarProvider::outlook));
        QCOMPARE(b.f->store->message(),
                 QStringLiteral("Outlook Calendar did not share calendar access. Reconnect and approve calendar access."));
        QVERIFY(b.server.requestsTo("POST", "/api/calendar/provider-token").isEmpty());
        QVERIFY(!b.f->store->calendars().calendarConnection(NativeCalendarProvider::outlook).connected);
        QVERIFY(b.f->store->calendars().busyProvider().isEmpty());
    }

    // In the text column, "*" stands for any non-empty error message, an empty string skips the
    // message check, and anything else must match exactly.
    void confirmAge_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("text");
        QTest::newRow("accepted") << 200 << true << false << QString();
        // Only a refusal signs the user out and leaves a block behind; the 500 in the next row
        // does neither, since it says nothing about the age.
        QTest::newRow("refused") << 403 << false << true << NativeAgeGate::refusalMessage();
        QTest::newRow("server error") << 500 << true << false << QString("*");
    }

    void confirmAge()
    {
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        QFETCH(bool, blocked);
        QFETCH(QString, text);
        FakeServer server;
        // The delay keeps the first request open long enough for the second call to overlap it.
        server.on("POST", "/api/account/age", FakeReply::json(QJsonObject{{"ok", status == 200}}, status).after(std::chrono::milliseconds(100)));
        AccountFixture f(server.baseUrl());
        f.signIn(QStringLiteral("a"), QStringLiteral("r"));
        // Two quick presses send one request.
        auto both = [&]() -> QCoro::Task<> {
            // A QCoro task starts running when it is called, not when it is awaited, so the first
            // confirmation is already under way when the second begins.
            auto first = f.store->gates().confirmAge(QDate(1990, 2, 3));
            auto second = f.store->gates().confirmAge(QDate(1990, 2, 3));
            co_await second;
            co_await first;
        };
        waitTask(both());
        const auto sent = server.requestsTo("POST", "/api/account/age");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().json().object().value("birthDate").toString(), QStringLiteral("1990-02-03"));
        QCOMPARE(f.store->isSignedIn(), signedIn);
        // Looks 23 hours past the fixture's manual clock, so a refusal has to be remembered at
        // least that long without the test waiting.
        QCOMPARE(NativeAgeGate::isBlocked(*f.defaults, f.manualClock.now().addSecs(23 * 3600)), blocked);
        QVERIFY(!f.store->gates().isConfirmingAge());
        if (text == QStringLiteral("*")) {
            QVERIFY(f.store->messageIsError());
            QVERIFY(!f.store->message().isEmpty());
        } else if (!text.isEmpty()) {
            QCOMPARE(f.store->message(), text);
            QVERIFY(f.store->messageIsError());
        }
        // Signed out, nothing is sent.
        f.store->signOut(false);
        // The count stays at 1 in every row, including the refused one, where the store had
        // already signed itself out.
        waitTask(f.store->gates().confirmAge(QDate(1990, 2, 3)));
        QCOMPARE(server.requestsTo("POST", "/api/account/age").size(), 1);
    }

    void tutorMemory()
    {
        FakeServer server;
        // This reply has no "profile" object, which must read as an empty memory and not as a
        // failure.
        server.on("GET", "/api/tutor/profile", FakeReply::json(QJsonObject{{"ok", true}}));
        server.on("DELETE", "/api/tutor/profile",
                  FakeReply::json(QJsonObject{{"profile", QJsonObject{{"name", "Ann"}, {"level", "beginner"}}}}));
        AccountFixture f(server.baseUrl());
        try {
            // The signed-out error is thrown out of the coroutine and passes through waitTask, so
            // it is caught here like an ordinary exception.
            waitTask(f.store->tutorMemory());
            QFAIL("read while signed out");
        } catch (const NativeAccountError &e) {
            QCOMPARE(TovrinNativeCaptureAPI::sentenceFor(e), QStringLiteral("Sign in to see what the tutor remembers."));
        }
        f.signIn(QStringLiteral("a"), QStringLiteral("r"));
        QCOMPARE(waitTask(f.store->tutorMemory()), NativeTutorMemory());
        const NativeTutorMemory cleared = waitTask(f.store->clearTutorMemory());
        QCOMPARE(cleared.name, QStringLiteral("Ann"));
        // The last request is the deletion, which must carry the access token given to signIn.
        QCOMPARE(server.lastRequest().header("Authorization"), QByteArray("Bearer a"));
    }

    void failedDeletionKeepsEverything()
    {
        FakeServer server;
        server.on("DELETE", "/api/account", FakeReply::json(QJsonObject{{"error", "busy"}}, 500));
        AccountFixture f(server.baseUrl());
        f.signIn(QStringLiteral("a"), QStringLiteral("r"), QStringLiteral("ann@example.com"), QStringLiteral("uid-42"));
        // A cached entry with the user's id in its key, planted to show that a failed deletion
        // leaves local data alone.
        f.defaults->setValue(QStringLiteral("cache.uid-42.list"), 1);
        waitTask(f.store->deletion().deleteAccount());
        QVERIFY(f.store->isSignedIn());
        QVERIFY(!f.store->messageIsError());
        QVERIFY(!f.store->isDeletingAccount());
        QVERIFY(f.defaults->contains(QStringLiteral("cache.uid-42.list")));
        QCOMPARE(f.secrets.itemCount(), 2);
    }

    void passwordReset_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("text");
        // The address is only spaces, so it trims to nothing and the flow stops before any request
        // is made.
        QTest::newRow("no address") << QString("  ") << QJsonObject() << 0 << QString("Enter your email address.");
        QTest::newRow("default text") << QString(" ann@example.com ") << QJsonObject{{"ok", true}} << 1
                                      << QString("If an account uses that email, a link to reset the password is on its way.");
        QTest::newRow("server text") << QString("ann@example.com") << QJsonObject{{"message", "Check your inbox."}} << 1
                                     << QString("Check your inbox.");
        // A missing "message" falls back to the default text, but an empty one is present and is
        // shown as it is, leaving the message empty.
        QTest::newRow("empty server text") << QString("ann@example.com") << QJsonObject{{"message", ""}} << 1 << QString();
    }

    void passwordReset()
    {
        QFETCH(QString, email);
        QFETCH(QJsonObject, reply);
        QFETCH(int, requests);
        QFETCH(QString, text);
        FakeServer server;
        server.on("POST", "/api/auth/recover", FakeReply::json(reply));
        AccountFixture f(server.baseUrl());
        f.store->setEmail(email);
        waitTask(f.store->signInFlow().sendPasswordReset());
        const auto sent = server.requestsTo("POST", "/api/auth/recover");
        QCOMPARE(sent.size(), requests);
        // The row without a request has no first element to read. For the others the address
        // arrives trimmed, and no Authorization header is sent because nobody is signed in.
        if (requests) {
            QCOMPARE(sent.first().json().object().value("email").toString(), QStringLiteral("ann@example.com"));
            QVERIFY(!sent.first().hasHeader("Authorization"));
        }
        QCOMPARE(f.store->message(), text);
        QVERIFY(!f.store->isSendingPasswordReset());
    }

    // The summary is built directly from the store's state, so there is no scripted server and no
    // waitTask. A fresh store gives zero for all four counts.
    void exportSummary()
    {
        AccountFixture f(QUrl(QStringLiteral("http://127.0.0.1:9")));
        f.signIn(QStringLiteral("a"), QStringLiteral("r"));
        const QStringList lines = f.store->accountExportSummary().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.value(1), QStringLiteral("Email: ann@example.com"));
        QCOMPARE(lines.mid(2), (QStringList{"Sessions: 0", "Projects: 0", "Tasks: 0", "Meetings: 0"}));
    }
};

// The guiless main supplies an event loop without a GUI, which the timers and network replies
// need. The moc include below is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAccountServices)
#include "tst_accountservices.moc"
