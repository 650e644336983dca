/*
 * Drives the account page's view models and its calendar rows over a store that talks to a
 * FakeServer. The calendar row and version line are worked out from plain values; the other tests
 * sign a fixture in, act through a view model and then check the store, the page and the requests
 * the server recorded. Replies come through the event loop, so results of a request are awaited
 * with QTRY macros, while state that must change at once is checked directly. A reply held by a
 * ReplyGate keeps a save running until the test opens the gate.
 */
#include "AccountTestFixture.h"
#include "account/AccountCalendarConnections.h"
#include "account/AccountProfileSync.h"
#include "support/FakeServer.h"

#include "account/AccountCalendarRow.h"
#include "account/AccountNameEditViewModel.h"
#include "account/AccountPageViewModel.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The account page's rules: calendar rows, the name page, the version line, and what the page
// hands to the store.
class TestAccountPages : public QObject
{
    Q_OBJECT

    static QJsonObject calendarSettings(bool connected, const QString &lastSynced, const QString &accountEmail = {})
    {
        // The nesting is what applySettingsPayload reads, so a test can put a calendar record in
        // the store without a request.
        return QJsonObject{{"preferences", QJsonObject{{"calendarConnections", QJsonObject{{"google", QJsonObject{
            {"provider", "google"}, {"connected", connected}, {"accountEmail", accountEmail}, {"lastSyncedAt", lastSynced}}}}}}}};
    }

private slots:
    // The first five columns are input, the last six what the row must show.
    void calendarRow_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("lastSynced");
        QTest::addColumn<QString>("accountEmail");
        QTest::addColumn<QString>("signInEmail");
        QTest::addColumn<QString>("busy");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("link");

        const QString t = "2026-12-01T09:00:00Z";
        QTest::newRow("no record") << false << "" << "" << "ann@example.com" << ""
                                   << "Not connected" << "" << "Connect" << true << true << false;
        // Being marked connected isn't enough: with no sync time the row asks to reconnect, and
        // the separate disconnect link appears because the main button no longer disconnects.
        QTest::newRow("connected, never synced") << true << "" << "cal@example.com" << "ann@example.com" << ""
                                                 << "Reconnect to allow calendar access" << "" << "Reconnect" << true << true << true;
        // Without an account address to show, the status falls back to the word "Connected".
        QTest::newRow("synced, no account e-mail") << true << t << "" << "ann@example.com" << ""
                                                   << "Connected" << "" << "Disconnect" << false << true << false;
        // The second line appears when the calendar's address differs from the sign-in address,
        // which is shown in its own spelling.
        QTest::newRow("other account") << true << t << "cal@work.example" << "Ann@Example.com" << ""
                                       << "cal@work.example" << "Signed in as Ann@Example.com" << "Disconnect" << false << true << false;
        // The two addresses are compared without regard to case, so no second line here.
        QTest::newRow("same account, other case") << true << t << "ANN@example.com" << "ann@EXAMPLE.com" << ""
                                                  << "ANN@example.com" << "" << "Disconnect" << false << true << false;
        // With no sign-in address there is nothing to name, so the second line stays away although
        // the addresses differ.
        QTest::newRow("no sign-in e-mail") << true << t << "cal@work.example" << "" << ""
                                           << "cal@work.example" << "" << "Disconnect" << false << true << false;
        QTest::newRow("not synced: no second line") << true << "" << "cal@work.example" << "ann@example.com" << ""
                                                    << "Reconnect to allow calendar access" << "" << "Reconnect" << true << true << true;
        // The busy column holds a provider id. When it is this row's own, the button reads
        // "Working" and the disconnect link is hidden.
        QTest::newRow("this one busy") << true << "" << "" << "ann@example.com" << "google"
                                       << "Reconnect to allow calendar access" << "" << "Working" << true << false << false;
        // When the other provider is busy, the title and link stay as they were but the button
        // can't be pressed.
        QTest::newRow("the other busy") << true << "" << "" << "ann@example.com" << "outlook"
                                        << "Reconnect to allow calendar access" << "" << "Reconnect" << true << false << true;
    }
    void calendarRow()
    {
        QFETCH(bool, connected);
        QFETCH(QString, lastSynced);
        QFETCH(QString, accountEmail);
        QFETCH(QString, signInEmail);
        QFETCH(QString, busy);
        NativeCalendarConnection c = NativeCalendarConnection::fresh("google");
        c.connected = connected;
        c.lastSyncedAt = lastSynced;
        c.accountEmail = accountEmail;
        const AccountCalendarRow row = AccountCalendarRow::make(NativeCalendarProvider::google, c, signInEmail, busy);
        QTEST(row.statusText(), "status");
        // A missing second line and an empty one count as the same here.
        QTEST(row.otherAccountText().value_or(QString()), "second");
        QTEST(row.buttonTitle(), "button");
        QTEST(row.buttonIsPrimary(), "primary");
        QTEST(row.buttonEnabled(), "enabled");
        QTEST(row.showsDisconnectLink(), "link");
        // True for "outlook", false for an empty busy id and for "google": the row that is itself
        // at work is not marked disabled.
        QCOMPARE(row.isDisabled, !busy.isEmpty() && busy != "google");
        QCOMPARE(row.title(), QStringLiteral("Google Calendar"));
    }

    // The main button decides when pressed, from the record as it is then: a connection
    // marked connected but never synced is connected again, not disconnected.
    void calendarActionReadsTheRecordWhenPressed()
    {
        FakeServer server;
        server.on("DELETE", "/api/calendar/provider-token", FakeReply::json(QJsonObject{{"ok", true}}));
        server.on("PATCH", "/api/user-settings", FakeReply::json(QJsonObject{}));
        AccountFixture f(server.baseUrl());
        f.signIn("a", "r");
        AccountPageViewModel page(f.store.get(), &f.bundle);

        // An empty sync time makes this the record that needs connecting again.
        f.store->profileSync().applySettingsPayload(calendarSettings(true, ""));
        page.calendarAction("google");
        // Connecting needs the database service, which this store lacks: the store says so.
        QTRY_COMPARE(f.store->message(), QStringLiteral("Calendar connections aren't available right now."));
        // Read after the message has arrived, so the press has been dealt with and did not take
        // the disconnect path.
        QCOMPARE(server.requestsTo("DELETE", "/api/calendar/provider-token").size(), 0);

        // Only the record changes, now with a sync time; the same call on the same page object
        // must now disconnect.
        f.store->profileSync().applySettingsPayload(calendarSettings(true, "2026-12-01T09:00:00Z", "cal@work.example"));
        page.calendarAction("google");
        QTRY_COMPARE(f.store->message(), QStringLiteral("Google Calendar disconnected."));
        QCOMPARE(server.requestsTo("DELETE", "/api/calendar/provider-token").size(), 1);
        // The store's own record must change as well as the server being told.
        QVERIFY(!f.store->calendars().calendarConnection(NativeCalendarProvider::google).connected);
    }

    void nameCleaning_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("trimmed");
        QTest::addColumn<bool>("canSave");
        // The stored name is "Ann Lee".
        QTest::newRow("unchanged") << "Ann Lee" << false << "Ann Lee" << false;
        // Cleaning comes before the comparison: the typed text becomes "Ann Lee", equal to the
        // stored name, so there is nothing to save.
        QTest::newRow("runs and ends of white space") << "  Ann \t\n Lee  " << false << "Ann Lee" << false;
        // Cleans to nothing, and an empty name can't be saved even though it differs from the
        // stored one.
        QTest::newRow("only spaces") << "   \n " << false << "" << false;
        // Unlike the e-mail comparison in the calendar rows, a change of case counts as a change.
        QTest::newRow("case only") << "ann lee" << false << "ann lee" << true;
        // The no-break space counts as white space too and comes out as an ordinary space.
        QTest::newRow("new name, cleaned") << " Ann   Marie\u00a0Lee " << false << "Ann Marie Lee" << true;
        // This name could be saved if no save were running.
        QTest::newRow("while saving") << "Ann Marie" << true << "Ann Marie" << false;
    }
    void nameCleaning()
    {
        QFETCH(QString, typed);
        QFETCH(bool, saving);
        FakeServer server;
        auto gate = std::make_shared<ReplyGate>();
        // Held so that the "while saving" row still has its save in flight when canSave() is read.
        server.on("PATCH", "/api/user-profile", FakeReply::json(QJsonObject{{"profile", QJsonObject{{"displayName", "X"}}}}).heldBy(gate));
        AccountFixture f(server.baseUrl());
        f.signIn("a", "r");
        // Puts the stored name in place directly; appear() then copies it into the edit field.
        f.store->profileSync().applyProfilePayload(QJsonObject{{"profile", QJsonObject{{"displayName", "Ann Lee"}}}});
        AccountNameEditViewModel name(f.store.get());
        name.appear();
        QCOMPARE(name.name(), QStringLiteral("Ann Lee"));
        QVERIFY(!name.canSave());
        if (saving) {
            // Started on the store and not through the view model, so canSave() has to follow the
            // store's state, not just saves of its own.
            f.store->startSaveDisplayName("Someone");
            QVERIFY(f.store->isSavingProfile());
        }
        name.setName(typed);
        QTEST(name.trimmed(), "trimmed");
        QTEST(name.canSave(), "canSave");
        // Opened in each row, whether or not a save is waiting. The wait after it lets a running
        // save finish before the fixture and server are destroyed.
        gate->open();
        QTRY_VERIFY(!f.store->isSavingProfile());
    }

    // The page closes only when the store holds the cleaned text itself. A name of 81
    // characters is stored as its first 80, so the page stays open with the typed text and
    // Save comes back; a name of exactly 80 is stored whole and closes it.
    void nameSaveClosesOnlyOnTheStoredName()
    {
        FakeServer server;
        // The server returns the name it was sent, uncut, so the limit of 80 is not the server's
        // doing.
        server.on("PATCH", "/api/user-profile").handle([](const RecordedRequest &r) {
            const QString name = r.json().object().value("displayName").toString();
            return FakeReply::json(QJsonObject{{"profile", QJsonObject{{"displayName", name}}}});
        });
        AccountFixture f(server.baseUrl());
        f.signIn("a", "r");
        AccountNameEditViewModel name(f.store.get());
        QSignalSpy closed(&name, &AccountNameEditViewModel::closeRequested);

        // The last character differs from the rest, so the comparison with eighty "n" shows that
        // it was the end that was cut.
        const QString longName = QString(80, QLatin1Char('n')) + QLatin1Char('x');
        name.setName(longName);
        name.save();
        QTRY_COMPARE(f.store->message(), QStringLiteral("Profile name saved."));
        QTRY_VERIFY(!f.store->isSavingProfile());
        QCOMPARE(f.store->profile().displayName, QString(80, QLatin1Char('n')));
        QCOMPARE(name.name(), longName);
        // The typed 81 characters still differ from the stored 80, so Save is offered again.
        QVERIFY(name.canSave());
        QCOMPARE(closed.size(), 0);

        // A different letter, because eighty "n" would equal the stored name and leave nothing to
        // save.
        name.setName(QString(80, QLatin1Char('m')));
        name.save();
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(f.store->profile().displayName, QString(80, QLatin1Char('m')));

        name.setName("  Ann   Lee ");
        name.save();
        // The typed text has extra spaces, but it is the cleaned "Ann Lee" that is compared with
        // the stored name, so the page closes.
        QTRY_COMPARE(closed.size(), 2);
        QCOMPARE(f.store->profile().displayName, QStringLiteral("Ann Lee"));
        // One request for each of the three saves, including the one that left the page open.
        QCOMPARE(server.requestsTo("PATCH", "/api/user-profile").size(), 3);

        // Nothing to save: nothing is sent.
        name.save();
        QCOMPARE(server.requestsTo("PATCH", "/api/user-profile").size(), 3);
    }

    void versionLine_data()
    {
        QTest::addColumn<QString>("shortVersion");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << "2.1" << "57" << "Tovrin 2.1 (57)";
        // A null QString means the key is left out of the file.
        QTest::newRow("no build") << "2.1" << QString() << "Tovrin 2.1";
        // A missing version falls back to 1.0, while a missing build drops the brackets
        // altogether.
        QTest::newRow("neither") << QString() << QString() << "Tovrin 1.0";
        QTest::newRow("build only") << QString() << "9" << "Tovrin 1.0 (9)";
    }
    void versionLine()
    {
        QFETCH(QString, shortVersion);
        QFETCH(QString, build);
        QTemporaryDir dir;
        QFile ini(dir.filePath("bundle.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        if (!shortVersion.isNull())
            ini.write("CFBundleShortVersionString=" + shortVersion.toUtf8() + "\n");
        if (!build.isNull())
            ini.write("CFBundleVersion=" + build.toUtf8() + "\n");
        // Closing writes out the buffered text before BundleInfo reads the file by name.
        ini.close();
        // The empty environment leaves the file as the one source of the two keys.
        const BundleInfo bundle(ini.fileName(), QProcessEnvironment());
        QTEST(AccountPageViewModel::versionLine(bundle), "line");
    }

    // The header, the preference footer, and what each row hands to the store.
    void pageFollowsTheStore()
    {
        FakeServer server;
        auto gate = std::make_shared<ReplyGate>();
        // Held so that the footer can be read while the settings save is still running.
        server.on("PATCH", "/api/user-settings", FakeReply::json(QJsonObject{}).heldBy(gate));
        AccountFixture f(server.baseUrl());
        AccountPageViewModel page(f.store.get(), &f.bundle);
        QVERIFY(page.message().isEmpty());

        // Appearing signed out marks the start-up done and refreshes nothing.
        page.appear();
        QTRY_VERIFY(f.store->didBootstrap());
        QCOMPARE(f.store->message(), QString());
        // A new session runs the start-up again, once.
        f.signIn(jwtExpiringAt(double(f.manualClock.now().toSecsSinceEpoch() + 3600)), "r", "ann.lee@example.com");
        // Signing in must clear the mark at once, or the next appear() would load nothing. The
        // token runs out 3600 seconds ahead of the fixture's manual clock, so it is still valid
        // here.
        QVERIFY(!f.store->didBootstrap());
        page.appear();
        // Waits for a request first: isLoading() could still be false just after appear(), and the
        // next wait would then pass before loading had begun.
        QTRY_VERIFY(server.requestsTo("GET", "/api/user-profile").size() > 0);
        QTRY_VERIFY(!f.store->isLoading());
        // The count to compare with at the end, taken once loading is over and before the second
        // appear().
        const qsizetype profileReads = server.requestsTo("GET", "/api/user-profile").size();
        page.appear();
        QCOMPARE(page.nameLine(), QStringLiteral("Ann Lee"));
        QCOMPARE(page.avatarInitial(), QStringLiteral("A"));

        // Flips the current value, so there is a change to save whatever the default is.
        page.setNotifications(!page.notificationsOn());
        // Read without waiting: the footer must change in the same call as the switch.
        QCOMPARE(page.preferencesFooter(), QStringLiteral("Saving…"));
        gate->open();
        QTRY_COMPARE(page.preferencesFooter(), QString());
        // The request must carry the new value, not the one from before the switch.
        QCOMPARE(server.requestsTo("PATCH", "/api/user-settings").value(0).json().object()
                     .value("preferences").toObject().value("notifications").toBool(), page.notificationsOn());

        QCOMPARE(page.exportSummary(), f.store->accountExportSummary());
        QTemporaryDir dir;
        QVERIFY(page.saveExport(QUrl::fromLocalFile(dir.filePath("summary.txt"))));
        QFile saved(dir.filePath("summary.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file is the summary with one line break added.
        QCOMPARE(QString::fromUtf8(saved.readAll()), f.store->accountExportSummary() + "\n");
        // The folder doesn't exist, so the file can't be opened: the call returns false and the
        // page shows an error.
        QVERIFY(!page.saveExport(QUrl::fromLocalFile(dir.filePath("missing/folder/summary.txt"))));
        QVERIFY(page.messageIsError());

        // The second appearance refreshed nothing.
        QCOMPARE(server.requestsTo("GET", "/api/user-profile").size(), profileReads);

        page.signOut();
        // Signing out takes effect on this device within the call, with no reply awaited.
        QVERIFY(!f.store->isSignedIn());
        QCOMPARE(page.message(), QStringLiteral("Signed out on this device."));
    }
};

QTEST_MAIN(TestAccountPages)
#include "tst_accountpages.moc"
