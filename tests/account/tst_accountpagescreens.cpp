// The account page and its sub-pages, shown offscreen through the screen harness against a
// store over a scripted server; each state saved as a PNG.

#include "AccountTestFixture.h"
#include "account/AccountCalendarConnections.h"
#include "account/AccountProfileSync.h"
#include "ScreenHarness.h"
#include "support/FakeServer.h"

#include "account/AccountBlockedPeopleViewModel.h"
#include "account/AccountNameEditViewModel.h"
#include "account/AccountPageViewModel.h"

#include <QQuickStyle>
#include <QTest>

// Each test builds a signed-in store with makeSigned(), loads one page over it and reaches the
// page's items by object name. cleanup() then takes the screen, the models and the store down in
// that order. Qt Test runs cleanup() after each data row too, so rows share nothing.
class TestAccountPageScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("account")};

    // A signed-in store with a name, a Google calendar under another address and the site keys.
    struct Signed
    {
        // Declared before the fixture because members are destroyed in reverse order: the store
        // goes first, while the server it talks to is still alive.
        FakeServer server;
        std::unique_ptr<AccountFixture> f;
        Signed()
        {
            f = std::make_unique<AccountFixture>(server.baseUrl());
            QProcessEnvironment env;
            // The two version keys end up in the page's version line: "0.1.0" and "124" give
            // "Tovrin 0.1.0 (124)".
            env.insert("TovrinBackendURL", server.baseUrl().toString());
            env.insert("TovrinPublicSiteURL", server.url("/site").toString());
            env.insert("TovrinSupportEmail", "support@example.com");
            env.insert("CFBundleShortVersionString", "0.1.0");
            env.insert("CFBundleVersion", "124");
            f->bundle = BundleInfo("/nonexistent/bundle.ini", env);
            // The expiry is counted from the fixture's own clock, so the token has 3600 seconds
            // left by that clock whatever the wall clock says.
            f->signIn(jwtExpiringAt(double(f->manualClock.now().toSecsSinceEpoch() + 3600)), "r", "ann.lee@example.com");
            const QJsonObject profile{{"profile", QJsonObject{{"id", "user-1"}, {"email", "ann.lee@example.com"},
                                                              {"displayName", "Ann Lee"}}}};
            // The same object is served and applied below, so fetching the settings during
            // start-up brings back the same Google connection instead of wiping it.
            const QJsonObject settings{{"settings", QJsonObject{{"preferences", QJsonObject{{"notifications", true},
                {"calendarConnections", QJsonObject{{"google", QJsonObject{
                    {"provider", "google"}, {"connected", true}, {"accountEmail", "ann@calendar.example"},
                    {"lastSyncedAt", "2026-12-01T09:00:00Z"}}}}}}}}}};
            server.on("GET", "/api/user-settings", FakeReply::json(settings));
            server.on("GET", "/api/account/terms", FakeReply::json(QJsonObject{{"needsAcceptance", false}}));
            server.on("GET", "/api/cloud-rows", FakeReply::json(QJsonObject{}));
            // Applied straight to the store, without a request, so a test that skips loadPage()
            // still has a name and a calendar. namePage() depends on this.
            f->store->profileSync().applyProfilePayload(profile);
            f->store->profileSync().applySettingsPayload(settings);
            // The shared copy is process-wide state; cleanup() puts a default one back.
            BundleInfo::setShared(f->bundle);
        }
    };

    // Both outlive the screen: it is closed in cleanup(), after the test function.
    std::unique_ptr<Signed> signedIn;
    // Parent of the view models made with new, so one reset deletes them. They hold a raw pointer
    // to the store and have to go before signedIn does.
    std::unique_ptr<QObject> models;

    // The returned reference is good until cleanup() or another call, which replaces the store and
    // the server.
    Signed &makeSigned()
    {
        signedIn = std::make_unique<Signed>();
        models = std::make_unique<QObject>();
        return *signedIn;
    }

    // The profile answer given last, after the page's start-up ran, so the page opens idle.
    bool loadPage(Signed &s, const FakeReply &profile)
    {
        // This first answer serves the start-up. With a held reply here instead, the wait below
        // would stall on a gate that the test opens only later.
        s.server.on("GET", "/api/user-profile", FakeReply::json(QJsonObject{{"profile", QJsonObject{
            {"id", "user-1"}, {"email", "ann.lee@example.com"}, {"displayName", "Ann Lee"}}}}));
        waitTask(s.f->store->bootstrapIfNeeded());
        s.server.on("GET", "/api/user-profile", profile);
        auto *model = new AccountPageViewModel(s.f->store.get(), &s.f->bundle, models.get());
        return screens.load("Tovrin.Account", "AccountSignedInPage", {{"model", QVariant::fromValue<QObject *>(model)}},
                            {640, 1560});
    }

private slots:
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
    void cleanup()
    {
        // The screen closes first because its bindings still read the model, and the model reads
        // the store. A QML warning seen while the page was up fails the test here.
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        models.reset();
        signedIn.reset();
        BundleInfo::setShared(BundleInfo());
    }

    // The gate holds back the profile answer that the refresh asks for, so the loading state lasts
    // until the test has checked it and taken its picture.
    void accountPageIdleAndRefreshing()
    {
        Signed &s = makeSigned();
        auto gate = std::make_shared<ReplyGate>();
        QVERIFY(loadPage(s, FakeReply::json(QJsonObject{}).heldBy(gate)));
        QCOMPARE(screens.find("accountNameLine")->property("text").toString(), QStringLiteral("Ann Lee"));
        QCOMPARE(screens.find("accountVersion")->property("text").toString(), QStringLiteral("Tovrin 0.1.0 (124)"));
        // This text is left over from the start-up load in loadPage(); the refresh replaces it
        // while it runs.
        QCOMPARE(screens.find("accountMessage")->property("text").toString(), QStringLiteral("Account synced."));
        QVERIFY(screens.find("legalRow-terms")->isEnabled());
        QVERIFY(screens.screenshot("page-idle"));

        QVERIFY(screens.click(screens.find("refreshRow")));
        QTRY_VERIFY(s.f->store->isLoading());
        QVERIFY(!screens.find("refreshRow")->isEnabled());
        QCOMPARE(screens.find("accountMessage")->property("text").toString(), QStringLiteral("Refreshing account..."));
        QVERIFY(screens.screenshot("page-refreshing"));
        // The held request is let through and waited for, so no load is still running when
        // cleanup() destroys the store.
        gate->open();
        QTRY_VERIFY(!s.f->store->isLoading());
    }

    // Disconnecting Google is stopped halfway by holding the answer to the token DELETE. The
    // settings PATCH is answered at once, so the gate alone decides how long the row stays at
    // "Working".
    void accountPageCalendarWorking()
    {
        Signed &s = makeSigned();
        auto gate = std::make_shared<ReplyGate>();
        s.server.on("DELETE", "/api/calendar/provider-token", FakeReply::json(QJsonObject{{"ok", true}}).heldBy(gate));
        s.server.on("PATCH", "/api/user-settings", FakeReply::json(QJsonObject{}));
        QVERIFY(loadPage(s, FakeReply::json(QJsonObject{})));
        QQuickItem *google = screens.find("calendarRow-google");
        QVERIFY(google);
        // Each calendar row has its own "calendarButton", so the search is limited to the row
        // passed as second argument.
        QCOMPARE(screens.find("calendarButton", google)->property("text").toString(), QStringLiteral("Disconnect"));
        QVERIFY(screens.click(screens.find("calendarButton", google)));
        QTRY_COMPARE(s.f->store->calendars().busyProvider(), QStringLiteral("google"));
        QTRY_COMPARE(screens.find("calendarButton", google)->property("text").toString(), QStringLiteral("Working"));
        // One busy provider blocks the others as well: the Outlook button is disabled although
        // only Google was clicked.
        QVERIFY(!screens.find("calendarButton", screens.find("calendarRow-outlook"))->isEnabled());
        QVERIFY(screens.screenshot("page-calendar-working"));
        gate->open();
        QTRY_COMPARE(s.f->store->message(), QStringLiteral("Google Calendar disconnected."));
        QTRY_COMPARE(screens.find("calendarButton", google)->property("text").toString(), QStringLiteral("Connect"));
    }

    // Sign-out asks first; Cancel changes nothing, "Sign out" ends the session.
    void signOutAsksFirst()
    {
        Signed &s = makeSigned();
        QVERIFY(loadPage(s, FakeReply::json(QJsonObject{})));
        QVERIFY(screens.click(screens.find("signOutRow")));
        QTRY_VERIFY(screens.isShown("signOutConfirmButton"));
        QVERIFY(screens.screenshot("page-signout-confirm"));
        QVERIFY(screens.click(screens.find("signOutConfirmButton")));
        // The session ends some time after the click, so this polls with the event loop running.
        QTRY_VERIFY(!s.f->store->isSignedIn());
        QCOMPARE(s.f->store->message(), QStringLiteral("Signed out on this device."));
    }

    // Save is enabled only once the name differs from the stored one. No start-up runs here: "Ann
    // Lee" comes from the payload that Signed applied.
    void namePage()
    {
        Signed &s = makeSigned();
        auto *model = new AccountNameEditViewModel(s.f->store.get(), models.get());
        QVERIFY(screens.load("Tovrin.Account", "AccountNameEditView", {{"model", QVariant::fromValue<QObject *>(model)}},
                             {640, 420}));
        QCOMPARE(model->name(), QStringLiteral("Ann Lee"));
        QVERIFY(!screens.find("nameSave")->isEnabled());
        QVERIFY(screens.screenshot("name-page"));
        model->setName("Ann Marie Lee");
        QTRY_VERIFY(screens.find("nameSave")->isEnabled());
        // The button fades in: the picture shows it once it is there.
        QTRY_COMPARE(screens.find("nameSave")->opacity(), 1.0);
        QVERIFY(screens.screenshot("name-page-edited"));
    }

    // "line" is the expected message, empty when none should show, and "rows" the expected number
    // of people.
    void blockedPeople_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << QByteArray(R"({"blocked":[]})") << 200 << "No one blocked" << 0;
        // Four entries give three rows: the one without a userId is dropped, u2 stays although it
        // has no name, and u1 and u3 both stay although their names are equal.
        QTest::newRow("listed")
            << QByteArray(R"({"blocked":[{"userId":"u1","name":"Jordan Avery"},{"name":"No id"},{"userId":"u2"},{"userId":"u3","name":"Jordan Avery"}]})")
            << 200 << "" << 3;
        // The server's own error text becomes the message and the list stays empty.
        QTest::newRow("failed") << QByteArray(R"({"error":"Blocked people are unavailable."})") << 503
                                << "Blocked people are unavailable." << 0;
    }
    void blockedPeople()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, status);
        Signed &s = makeSigned();
        s.server.on("GET", "/api/discussion-blocks", FakeReply::rawJson(reply, status));
        auto *model = new AccountBlockedPeopleViewModel(s.f->store.get(), models.get());
        QVERIFY(screens.load("Tovrin.Account", "AccountBlockedPeopleView", {{"model", QVariant::fromValue<QObject *>(model)}},
                             {640, 480}));
        // The test never calls load() itself; showing the page is enough. The "failed" row passes
        // this wait too, so loaded() means that a load has ended, not that it succeeded.
        QTRY_VERIFY(model->loaded());
        // QTEST compares with the column of that name in the current row.
        QTEST(model->messageLine(), "line");
        QTEST(int(model->people().size()), "rows");
        QFETCH(QString, line);
        // The message item is visible exactly when there is text for it.
        QCOMPARE(screens.isShown("blockedMessage"), !line.isEmpty());
        QFETCH(int, rows);
        // There is one unblock button per person, so counting them counts the rows drawn. It polls
        // because the view may create its rows after the model has changed.
        QTRY_COMPARE(int(screens.findAll("unblockButton").size()), rows);
        // The row's tag keeps the pictures apart: blocked-empty, blocked-listed and
        // blocked-failed.
        QVERIFY(screens.screenshot(QStringLiteral("blocked-") + QTest::currentDataTag()));
    }
};

// Showing Qt Quick windows needs a GUI application object, so the guiless main would not do here.
QTEST_MAIN(TestAccountPageScreens)
#include "tst_accountpagescreens.moc"
