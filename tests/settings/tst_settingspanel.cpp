// The settings panel's pages, its open and close rules, the overlay's rules and the account
// pane's models, over a store that talks to a scripted server.
#include "../account/AccountTestFixture.h"
#include "account/AccountProfileSync.h"
#include "support/FakeServer.h"

#include "account/AccountNameEditViewModel.h"
#include "account/AccountPageViewModel.h"
#include "services/MacSettings.h"
#include "settings/MacAccountSettingsModel.h"
#include "settings/MacSettingsOverlayModel.h"
#include "settings/MacTutorMemoryRowsModel.h"
#include "settings/SettingsServices.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using Page = MacSettingsPage::Value;

// Checks the settings models without any QML. The page and overlay tests work on the one shared
// MacSettings object, which init puts back to closed on Account before each test and each data
// row. The account tests build their own Signed, script its server, and then start a model on its
// store. Replies arrive through the event loop, so a busy state is read straight after the call
// that starts it, and a result only after a timed wait. Where a reply must not come too early, a
// ReplyGate holds it until the test opens it.
class TestSettingsPanel : public QObject
{
    Q_OBJECT

    // A signed-in store over a scripted server.
    struct Signed
    {
        // Declared before the fixture because the fixture is built from its address, and because
        // members are destroyed in reverse order: the store goes first, while the server it talks
        // to still exists.
        FakeServer server;
        std::unique_ptr<AccountFixture> f;
        Signed()
        {
            f = std::make_unique<AccountFixture>(server.baseUrl());
            // The expiry is one hour ahead by the fixture's manual clock, not by the real time, so
            // it does not depend on when the suite runs.
            f->signIn(jwtExpiringAt(double(f->manualClock.now().toSecsSinceEpoch() + 3600)), "r", "ann@example.com");
            // Handed to the store directly instead of through a scripted reply, so Ann Lee is the
            // stored name before a test makes its first request.
            f->store->profileSync().applyProfilePayload(QJsonObject{{"profile", QJsonObject{{"id", "user-1"},
                                                                               {"email", "ann@example.com"},
                                                                               {"displayName", "Ann Lee"}}}});
        }
        AccountStore &store() { return *f->store; }
    };

    // The read and the successful clear are both answered in this form, with the memory under
    // "profile". An empty object there stands for an empty memory.
    static QJsonObject memoryReply(const QJsonObject &profile) { return QJsonObject{{"profile", profile}}; }

private slots:
    // Both values need resetting: closing keeps the page, so a page chosen by one test would
    // otherwise be the starting page of the next.
    void init()
    {
        MacSettings::shared().setOpen(false);
        MacSettings::shared().setPage(MacSettingsPage::account);
    }

    void pages_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("legal");
        // The rows are looked up by id, so their order proves nothing; groupsInOrder checks the
        // order.
        QTest::newRow("account") << "account" << "Account" << "person.crop.circle" << "Settings" << false;
        QTest::newRow("calendars") << "calendars" << "Calendars" << "calendar" << "Settings" << false;
        QTest::newRow("notifications") << "notifications" << "Notifications" << "bell.badge" << "This computer" << false;
        QTest::newRow("recording") << "recording" << "Recording" << "record.circle" << "This computer" << false;
        QTest::newRow("help") << "help" << "Help & support" << "questionmark.circle" << "Help" << false;
        QTest::newRow("terms") << "terms" << "Terms of Service" << "doc.text" << "About" << true;
        QTest::newRow("privacy") << "privacy" << "Privacy Policy" << "hand.raised" << "About" << true;
        QTest::newRow("cookies") << "cookies" << "Cookie Policy" << "list.bullet.rectangle" << "About" << true;
        QTest::newRow("refunds") << "refunds" << "Refund Policy" << "arrow.uturn.backward.circle" << "About" << true;
        QTest::newRow("copyright") << "copyright" << "Copyright Policy" << "c.circle" << "About" << true;
        QTest::newRow("accessibility") << "accessibility" << "Accessibility" << "accessibility" << "About" << true;
    }

    // Each page by its id, with its title, symbol, group and whether it is a legal document.
    void pages()
    {
        QFETCH(QString, id);
        const auto page = MacSettingsPage::fromId(id);
        // Guards the dereferences below, as an unknown id gives no page.
        QVERIFY(page);
        QCOMPARE(MacSettingsPage::id(*page), id);
        QTEST(MacSettingsPage::title(*page), "title");
        QTEST(MacSettingsPage::icon(*page), "icon");
        QTEST(MacSettingsPage::isLegal(*page), "legal");
        QString group;
        int memberships = 0;
        for (const auto &g : MacSettingsPage::groups()) {
            if (g.pages.contains(*page)) {
                group = g.title;
                ++memberships;
            }
        }
        // With none, the page could not be reached from the navigation; with two it would be
        // listed twice, and group would hold just the later title.
        QCOMPARE(memberships, 1);
        QTEST(group, "group");
    }

    // The navigation lists the groups and their pages in declaration order; QML sees the same.
    void groupsInOrder()
    {
        QStringList titles;
        QList<Page> flattened;
        for (const auto &g : MacSettingsPage::groups()) {
            titles << g.title;
            flattened << g.pages;
        }
        QCOMPARE(titles, (QStringList{"Settings", "This computer", "Help", "About"}));
        // Joining the groups must give exactly the declared pages, so a new page has to be added
        // to a group at the matching place.
        QCOMPARE(flattened, MacSettingsPage::allCases());
        // Two pages under Settings, two under This computer, one under Help and six under About. A
        // new page changes this number and needs its own row in pages_data.
        QCOMPARE(flattened.size(), 11);

        const QVariantList list = MacSettings::shared().groupList();
        QCOMPARE(list.size(), 4);
        const QVariantMap about = list.last().toMap();
        QCOMPARE(about.value("title").toString(), "About");
        const QVariantList aboutPages = about.value("pages").toList();
        QCOMPARE(aboutPages.size(), 6);
        QCOMPARE(aboutPages.first().toMap().value("title").toString(), "Terms of Service");
        QCOMPARE(aboutPages.first().toMap().value("legal").toBool(), true);
    }

    void unknownIds()
    {
        // Ids match exactly: "Account" fails on its capital and " account" on its space, so
        // neither case nor surrounding blanks are forgiven.
        for (const QString &text : {QString(), QStringLiteral("Account"), QStringLiteral("tutor"), QStringLiteral(" account")})
            QVERIFY2(!MacSettingsPage::fromId(text), qPrintable(text));
        // Selecting an unknown page changes nothing; opening on one opens on the last page.
        MacSettings &settings = MacSettings::shared();
        // Recording differs from the Account page set by init, so a fall back to the default would
        // be noticed in the checks below.
        settings.selectPageNamed("recording");
        settings.selectPageNamed("nowhere");
        QCOMPARE(settings.page(), MacSettingsPage::recording);
        settings.openPageNamed("nowhere");
        QVERIFY(settings.isOpen());
        QCOMPARE(settings.page(), MacSettingsPage::recording);
    }

    // The first opening shows Account; the page chosen last survives closing; an opening with
    // a page shows that page; opening while open only switches the page.
    void openAndClose()
    {
        MacSettings &settings = MacSettings::shared();
        // Both spies start while the panel is closed, so the counts at the end cover just the
        // calls in this test.
        QSignalSpy window(&settings, &MacSettings::windowRequested);
        QSignalSpy openChanges(&settings, &MacSettings::isOpenChanged);

        MacSettings::open();
        QVERIFY(settings.isOpen());
        QCOMPARE(settings.page(), MacSettingsPage::account);

        settings.selectPageNamed("recording");
        MacSettings::close();
        QVERIFY(!settings.isOpen());
        QCOMPARE(settings.page(), MacSettingsPage::recording);

        MacSettings::open();
        QCOMPARE(settings.page(), MacSettingsPage::recording);
        MacSettings::open(MacSettingsPage::notifications);
        QVERIFY(settings.isOpen());
        QCOMPARE(settings.pageName(), "notifications");
        // Opened, closed, opened: the second opening while open did not close it in between.
        QCOMPARE(openChanges.size(), 3);
        // Also three, but counted differently: each of the three open calls asks for the window,
        // including the one made while the panel was already open. The close asks for none.
        QCOMPARE(window.size(), 3);
    }

    // All four combinations of the two inputs; the panel shows only when both are true.
    void overlayShown_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("shown");
        QTest::newRow("open, signed in") << true << true << true;
        QTest::newRow("open, signed out") << true << false << false;
        QTest::newRow("closed, signed in") << false << true << false;
        QTest::newRow("closed, signed out") << false << false << false;
    }

    void overlayShown()
    {
        QFETCH(bool, open);
        QFETCH(bool, signedIn);
        // The overlay is given only the sign-in state. Whether the panel is open it takes from the
        // shared MacSettings, so the two are set in different places.
        MacSettingsOverlayModel overlay;
        overlay.setSignedIn(signedIn);
        // Opening while signed out: the panel waits for a sign-in rather than showing.
        MacSettings::shared().setOpen(open);
        QTEST(overlay.shown(), "shown");
    }

    // Signing out closes the panel and keeps its page; signing in again does not reopen it.
    void signOutCloses()
    {
        MacSettingsOverlayModel overlay;
        overlay.setSignedIn(true);
        MacSettings::open(MacSettingsPage::recording);
        QVERIFY(overlay.shown());
        // Created after the opening, so it records only what the sign-out causes.
        QSignalSpy shown(&overlay, &MacSettingsOverlayModel::shownChanged);

        overlay.setSignedIn(false);
        // Tells closing from hiding. If the overlay merely hid the panel and left the shared state
        // open, shown would be false as well, but the next sign-in would bring the panel back.
        QVERIFY(!MacSettings::shared().isOpen());
        QVERIFY(!overlay.shown());
        QVERIFY(!shown.isEmpty());
        overlay.setSignedIn(true);
        QVERIFY(!overlay.shown());
        MacSettings::open();
        QVERIFY(overlay.shown());
        QCOMPARE(MacSettings::shared().page(), MacSettingsPage::recording);

        // Closing through the overlay must reach the shared state, not just the overlay's own view
        // of it.
        overlay.close();
        QVERIFY(!MacSettings::shared().isOpen());
    }

    // Each side is the window's less a fixed margin, 112 across and 88 down, held between 0 and a
    // largest panel of 980 by 760. A 1000 by 900 window gives 1000 - 112 = 888 across, while 900 -
    // 88 = 812 is cut to 760. For 80 by 60 both differences are negative and become 0.
    void panelSize_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QSizeF>("panel");
        QTest::newRow("large") << QSizeF(1600, 1000) << QSizeF(980, 760);
        QTest::newRow("exactly the room") << QSizeF(1092, 848) << QSizeF(980, 760);
        QTest::newRow("narrower") << QSizeF(1000, 900) << QSizeF(888, 760);
        QTest::newRow("lower") << QSizeF(1320, 700) << QSizeF(980, 612);
        QTest::newRow("tiny") << QSizeF(80, 60) << QSizeF(0, 0);
    }

    void panelSize()
    {
        QFETCH(QSizeF, window);
        QTEST(MacSettingsOverlayModel::panelSize(window), "panel");
    }

    // Sign-out goes through the application only while the recorder is idle.
    void signOutOnlyWhileIdle()
    {
        Signed s;
        SettingsServices services(nullptr);
        services.setAccountStore(&s.store());
        int signOuts = 0;
        services.setSignOut([&signOuts] { ++signOuts; });

        services.setRecorderIdle(false);
        QVERIFY(!services.recorderIdle());
        services.signOut();
        QCOMPARE(signOuts, 0);

        QSignalSpy changed(&services, &SettingsServices::recorderIdleChanged);
        services.setRecorderIdle(true);
        QVERIFY(!changed.isEmpty());
        QVERIFY(services.recorderIdle());
        services.signOut();
        // One, not two: the call refused while the recorder was busy is dropped and not made up
        // for once it is idle.
        QCOMPARE(signOuts, 1);
    }

    // The status line stays off until a deletion is confirmed here, then follows the store's
    // message, also a later refresh's.
    void deleteStatusLine()
    {
        Signed s;
        SettingsServices services(nullptr);
        services.setAccountStore(&s.store());
        MacAccountSettingsModel model(services);
        // The store now has a message of its own, which the line must not pick up because no
        // deletion was confirmed in this model.
        s.store().showError("Earlier failure.");
        QCOMPARE(model.statusLine(), QString());

        // Holds the server's answer so that the text shown during the deletion can be checked
        // before the final one replaces it.
        auto gate = std::make_shared<ReplyGate>();
        s.server.on("DELETE", "/api/account", FakeReply::json(QJsonObject{{"ok", true}}).heldBy(gate));
        model.confirmDelete();
        QVERIFY(model.triedDelete());
        QCOMPARE(model.statusLine(), "Deleting account...");
        gate->open();
        QTRY_VERIFY_WITH_TIMEOUT(!s.store().isDeletingAccount(), hangGuardMs);
        QCOMPARE(model.statusLine(), "Account deleted.");
    }

    void tutorMemory_data()
    {
        QTest::addColumn<QJsonObject>("profile");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("canClear");
        // A missing hintsOnly and a false one differ. Missing gives no line; false gives "Hints
        // only=Off", which can be cleared, yet the summary does not mention it, so the third row
        // reads just "Name".
        QTest::newRow("empty") << QJsonObject{} << "Nothing yet" << QStringList{} << false;
        QTest::newRow("hints only") << QJsonObject{{"hintsOnly", true}} << "Hints only" << QStringList{"Hints only=On"} << true;
        QTest::newRow("name, hints off") << QJsonObject{{"name", "Ann"}, {"hintsOnly", false}} << "Name"
                                         << QStringList{"Name=Ann", "Hints only=Off"} << true;
        // The summary counts the topics, here 3, while the line spells them out.
        QTest::newRow("everything")
            << QJsonObject{{"name", "Ann"}, {"level", "beginner"}, {"hintsOnly", true},
                           {"struggled", QJsonArray{"limits", "series", "proofs"}}}
            << "Name, level, hints only and 3 topics"
            << QStringList{"Name=Ann", "Level=beginner", "Hints only=On", "Found hard before=limits, series, proofs"} << true;
    }

    // What the rows show for each memory the server returns.
    void tutorMemory()
    {
        QFETCH(QJsonObject, profile);
        Signed s;
        s.server.on("GET", "/api/tutor/profile", FakeReply::json(memoryReply(profile)));
        MacTutorMemoryRowsModel rows(&s.store());
        rows.appear();
        // Loading is set by appear itself, before any reply can arrive, and clearing stays off
        // until the memory is known.
        QVERIFY(rows.isLoading());
        QCOMPARE(rows.detail(), QStringLiteral("Loading\u2026"));
        QVERIFY(!rows.canClear());
        QTRY_VERIFY_WITH_TIMEOUT(!rows.isLoading(), hangGuardMs);

        QTEST(rows.detail(), "detail");
        QStringList lines;
        // Flattens each row to label=value, so that one list comparison covers labels, values,
        // order and number of rows.
        for (const QVariant &line : rows.lines())
            lines << line.toMap().value("label").toString() + "=" + line.toMap().value("value").toString();
        QTEST(lines, "lines");
        QTEST(rows.canClear(), "canClear");
        QVERIFY(!rows.detailIsError());
    }

    // A failed read shows its sentence in red and keeps the memory; a clear replaces the memory
    // with the server's; a failed clear keeps it and "Clear" stays possible.
    void tutorMemoryFailuresAndClear()
    {
        Signed s;
        const QJsonObject filled{{"name", "Ann"}, {"struggled", QJsonArray{"limits"}}};
        s.server.on("GET", "/api/tutor/profile", FakeReply::json(memoryReply(filled)));
        MacTutorMemoryRowsModel rows(&s.store());
        rows.appear();
        QTRY_VERIFY_WITH_TIMEOUT(!rows.isLoading(), hangGuardMs);
        QVERIFY(!rows.isEmpty());

        s.server.on("DELETE", "/api/tutor/profile", FakeReply::json(QJsonObject{{"error", "Tutor is busy."}}, 500));
        rows.startClear();
        // Set as soon as the clear starts, and with it canClear goes off, so a second clear is not
        // offered while one is running.
        QVERIFY(rows.isClearing());
        QVERIFY(!rows.canClear());
        QTRY_VERIFY_WITH_TIMEOUT(!rows.isClearing(), hangGuardMs);
        QVERIFY(rows.detailIsError());
        // The sentence is the "error" text of the 500 reply.
        QCOMPARE(rows.detail(), "Tutor is busy.");
        QCOMPARE(rows.memory().name, "Ann");
        QVERIFY(rows.canClear());

        // Replaces the failing reply scripted for the same method and path, so the next clear
        // succeeds.
        s.server.on("DELETE", "/api/tutor/profile", FakeReply::json(memoryReply(QJsonObject{})));
        rows.startClear();
        // The old error goes when the new attempt starts, without waiting for its answer.
        QVERIFY(!rows.detailIsError());
        QTRY_VERIFY_WITH_TIMEOUT(!rows.isClearing(), hangGuardMs);
        QVERIFY(rows.isEmpty());
        QCOMPARE(rows.detail(), "Nothing yet");
        QVERIFY(rows.lines().isEmpty());
        QVERIFY(!rows.canClear());
        // One request for each startClear: the failed one was not repeated behind the scenes.
        QCOMPARE(s.server.requestsTo("DELETE", "/api/tutor/profile").size(), 2);
    }

    // Signing out empties the rows at once and drops the read under way; signing in again
    // reads the new account's memory, whatever order the two replies arrive in.
    void tutorMemoryFollowsTheAccount()
    {
        Signed s;
        auto gate = std::make_shared<ReplyGate>();
        s.server.on("GET", "/api/tutor/profile", FakeReply::json(memoryReply(QJsonObject{{"name", "Ann"}})).heldBy(gate));
        MacTutorMemoryRowsModel rows(&s.store());
        rows.appear();
        // The first read must have reached the server before the sign-out and before the new reply
        // is scripted below. Otherwise there would be no read under way to drop, and the held
        // reply would not belong to it.
        QVERIFY(s.server.waitForRequests(1));
        s.store().signOut(false);
        QVERIFY(!rows.isLoading());
        QCOMPARE(rows.detail(), "Nothing yet");
        QVERIFY(!rows.canClear());

        s.server.on("GET", "/api/tutor/profile", FakeReply::json(memoryReply(QJsonObject{{"level", "advanced"}})));
        // Released just before the second sign-in, so Ann's late reply and the new account's reply
        // are both on their way and may arrive in either order.
        gate->open();
        s.f->signIn(jwtExpiringAt(double(s.f->manualClock.now().toSecsSinceEpoch() + 3600)), "r2", "bo@example.com", "user-2");
        QVERIFY(rows.isLoading());
        // The request count shows that a second read was really made, so an idle model alone does
        // not pass.
        QTRY_VERIFY_WITH_TIMEOUT(!rows.isLoading() && s.server.requestsTo("GET", "/api/tutor/profile").size() == 2, hangGuardMs);
        QCOMPARE(rows.memory().level, "advanced");
        // An empty name shows that nothing of Ann's reply was taken over or merged with the new
        // memory.
        QVERIFY(rows.memory().name.isEmpty());
    }

    // The sheet closes only when the store holds the cleaned text itself: a name longer than
    // the store keeps is saved as its first 80 characters and the sheet stays open with Save
    // enabled again; a name the store keeps whole closes it; a refused save leaves it open.
    void nameSheetClosesOnlyOnTheStoredName()
    {
        Signed s;
        // 60 a's and 40 b's with blanks around and a double blank between. Cleaning trims the ends
        // and makes the double blank single, leaving 60 + 1 + 40 = 101 characters. The first 80 of
        // these are the a's, the blank and 19 b's, which is kept.
        const QString typed = QString(" %1  %2 ").arg(QString(60, 'a'), QString(40, 'b'));
        const QString kept = QString(60, 'a') + " " + QString(19, 'b');
        // Sends back the name it received, so any shortening seen in the store was done on this
        // side and not by the server.
        s.server.on("PATCH", "/api/user-profile").handle([](const RecordedRequest &request) {
            const QString name = request.json().object().value("displayName").toString();
            return FakeReply::json(QJsonObject{{"profile", QJsonObject{{"id", "user-1"}, {"email", "ann@example.com"},
                                                                       {"displayName", name}}}});
        });
        AccountNameEditViewModel sheet(&s.store());
        sheet.appear();
        QCOMPARE(sheet.name(), "Ann Lee");
        // The field starts with the stored name, so there is nothing to save yet.
        QVERIFY(!sheet.canSave());
        sheet.setName(typed);
        QVERIFY(sheet.canSave());
        QSignalSpy closed(&sheet, &AccountNameEditViewModel::closeRequested);
        sheet.save();
        QTRY_VERIFY_WITH_TIMEOUT(s.store().message() == "Profile name saved." && !s.store().isSavingProfile(),
                                 hangGuardMs);
        QCOMPARE(s.store().profile().resolvedName(), kept);
        // The name was already cut when it was sent, not just when the reply was stored.
        QCOMPARE(s.server.requestsTo("PATCH", "/api/user-profile").first().json().object().value("displayName").toString(), kept);
        // The save succeeded, but the cleaned text has 101 characters and the stored name 80, so
        // they differ and the sheet stays open with the typed text untouched.
        QCOMPARE(closed.size(), 0);
        QCOMPARE(sheet.name(), typed);
        QVERIFY(sheet.canSave());

        sheet.setName(kept);
        QVERIFY(!sheet.canSave()); // now the stored name
        // Cleans to "Ann Lee", which differs from the long name now stored, so there is something
        // to save; the store keeps it whole and the sheet closes.
        sheet.setName("  Ann   Lee ");
        sheet.save();
        QVERIFY(closed.wait(hangGuardMs));
        QCOMPARE(s.store().profile().resolvedName(), "Ann Lee");

        s.server.on("PATCH", "/api/user-profile", FakeReply::json(QJsonObject{{"error", "No."}}, 500));
        sheet.setName("Someone Else");
        sheet.save();
        // The third request: the long name, Ann Lee and this one. Waiting for the count as well
        // makes sure the refused save has reached the server.
        QTRY_VERIFY_WITH_TIMEOUT(!s.store().isSavingProfile() && s.server.requestsTo("PATCH", "/api/user-profile").size() == 3,
                                 hangGuardMs);
        // Still the one close from the save before; the refused save added none.
        QCOMPARE(closed.size(), 1);
        QVERIFY(sheet.canSave());
    }
};

// Supplies main with an application object, which the waits need to process the events that bring
// in the server's replies.
QTEST_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
