// The settings panel over a window, its account pane and the account pane's sheets, shown
// offscreen through the screen harness against a store over a scripted server; each state is
// saved as a PNG.

#include "../account/AccountTestFixture.h"
#include "account/AccountProfileSync.h"
#include "ScreenHarness.h"
#include "support/BundleKeys.h"
#include "support/FakeServer.h"

#include "backend/api/TovrinNativeCaptureAPICore.h"

#include "services/MacSettings.h"
#include "settings/SettingsServices.h"

#include <QJsonArray>
#include <QQuickStyle>
#include <QTest>

class TestSettingsScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("settings")};
    std::optional<BundleKeys> versionKeys; // the version the footer reads

    struct Signed
    {
        FakeServer server;
        std::unique_ptr<AccountFixture> f;
        SettingsServices services{nullptr};
        Signed()
        {
            // The scripted server answers on this thread, between the frames of a panel that a
            // loaded machine can take longer to build than a request's own bound: the requests
            // wait for the answer up to the hang guard.
            f = std::make_unique<AccountFixture>(server.baseUrl(), QUrl(), QString(), true, nullptr,
                                                 [](TovrinNativeCaptureAPI::URLRequest request) {
                                                     request.timeoutMs = hangGuardMs;
                                                     return TovrinNativeCaptureAPI::send(std::move(request));
                                                 });
            f->signIn(jwtExpiringAt(double(f->manualClock.now().toSecsSinceEpoch() + 3600)), "r", "ann.lee@example.com");
            f->store->profileSync().applyProfilePayload(QJsonObject{{"profile", QJsonObject{{"id", "user-1"},
                                                                               {"email", "ann.lee@example.com"},
                                                                               {"displayName", "Ann Lee"}}}});
            server.on("GET", "/api/tutor/profile", FakeReply::json(QJsonObject{{"profile", QJsonObject{
                {"name", "Ann"}, {"level", "second-year undergraduate"}, {"hintsOnly", true},
                {"struggled", QJsonArray{"Taylor series", "limits", "epsilon-delta proofs"}}}}}));
            services.setAccountStore(f->store.get());
        }
    };

    std::unique_ptr<Signed> signedIn;

    Signed &makeSigned()
    {
        signedIn = std::make_unique<Signed>();
        return *signedIn;
    }

    // The overlay over a window, signed in and open on the page given.
    bool showPanel(const QString &page)
    {
        if (!screens.load("Tovrin.Settings", "MacSettingsOverlay",
                          {{"signedIn", true}, {"services", QVariant::fromValue<QObject *>(&signedIn->services)}},
                          {1320, 880}))
            return false;
        MacSettings::shared().openPageNamed(page);
        return QTest::qWaitFor([this] { return screens.rootObject()->property("opacity").toDouble() == 1.0; }, hangGuardMs);
    }

    // Scrolls the pane area to its end, where the account's actions are.
    void scrollToEnd()
    {
        QQuickItem *scroll = screens.find("settingsPaneScroll");
        QTRY_VERIFY(scroll->property("contentHeight").toDouble() > scroll->height());
        scroll->setProperty("contentY", scroll->property("contentHeight").toDouble() - scroll->height());
    }

    QQuickItem *pane() const
    {
        return qvariant_cast<QQuickItem *>(screens.find("settingsPanel")->property("pane"));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // The footer reads the version once per process.
        versionKeys.emplace();
        versionKeys->set("CFBundleShortVersionString", "2.4").set("CFBundleVersion", "318");
    }

    void init()
    {
        MacSettings::shared().setOpen(false);
        MacSettings::shared().setPage(MacSettingsPage::account);
    }

    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        signedIn.reset();
    }

    // The navigation's eleven rows, the footer and the account pane with the tutor's memory.
    void accountPage()
    {
        makeSigned();
        QVERIFY(showPanel("account"));
        const QStringList ids{"account", "calendars", "notifications", "recording", "help", "terms",
                              "privacy", "cookies", "refunds", "copyright", "accessibility"};
        for (const QString &id : ids)
            QVERIFY2(screens.isShown("navRow-" + id), qPrintable(id));
        QVERIFY(screens.find("navRow-account")->property("isSelected").toBool());
        QCOMPARE(screens.find("settingsFooter")->property("text").toString(), "Tovrin for Linux 2.4 (318)");
        QCOMPARE(pane()->objectName(), "settingsAccountPane");
        QCOMPARE(screens.find("headerName")->property("text").toString(), "Ann Lee");
        // The row's detail says what the read ended with, should it fail.
        QTRY_VERIFY2_WITH_TIMEOUT(screens.find("tutorMemoryClear")->isEnabled(),
                                  qPrintable(screens.find("tutorMemoryRows")->property("model").value<QObject *>()
                                                 ->property("detail").toString()),
                                  hangGuardMs);
        QVERIFY(screens.find("tutorMemoryLines")->isVisible());
        // The panel keeps its size rule inside the window.
        QCOMPARE(screens.find("settingsPanel")->size(), QSizeF(980, 760));
        QVERIFY(screens.screenshot("account"));
        // The shadow falls soft under the panel: darkest next to its lower edge, fading out
        // over its blur, with no band of one grey.
        {
            QQuickItem *panel = screens.find("settingsPanel");
            const QImage shot = screens.grab().scaled(screens.window()->size());
            const QPointF edge = panel->mapToScene(QPointF(panel->width() / 2, panel->height()));
            const auto grey = [&](int below) { return qGray(shot.pixel(qRound(edge.x()), qRound(edge.y()) + below)); };
            QVERIFY2(grey(3) < grey(14) && grey(14) < grey(26) && grey(26) <= grey(50),
                     qPrintable(QString("%1 %2 %3 %4").arg(grey(3)).arg(grey(14)).arg(grey(26)).arg(grey(50))));
        }

        // The pane is taller than the panel and scrolls inside it.
        scrollToEnd();
        QVERIFY(screens.screenshot("account-scrolled"));
    }

    // A page change builds the pane afresh; a nav row selects its page.
    void pageChangeRebuildsThePane()
    {
        makeSigned();
        QVERIFY(showPanel("account"));
        QPointer<QQuickItem> first = pane();
        QVERIFY(screens.click(screens.find("navRow-calendars")));
        QCOMPARE(MacSettings::shared().pageName(), "calendars");
        QTRY_VERIFY(first.isNull());
        QVERIFY(screens.click(screens.find("navRow-account")));
        QVERIFY(pane() && pane()->objectName() == "settingsAccountPane");
        // Two legal pages in a row are two panes too.
        QVERIFY(screens.click(screens.find("navRow-terms")));
        QPointer<QQuickItem> terms = pane();
        QCOMPARE(terms->property("pageId").toString(), "terms");
        QVERIFY(screens.click(screens.find("navRow-privacy")));
        QTRY_VERIFY(terms.isNull());
        QCOMPARE(pane()->property("pageId").toString(), "privacy");
    }

    // Escape closes a sheet first and the panel after; a click around the panel closes it,
    // one inside does not; signing out closes it.
    void closingRules()
    {
        makeSigned();
        QVERIFY(showPanel("account"));
        QQuickWindow *window = screens.window();

        QVERIFY(screens.click(screens.find("editName")));
        QTRY_VERIFY(screens.isShown("nameSheet"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!screens.isShown("nameSheet"));
        QVERIFY(MacSettings::shared().isOpen());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!MacSettings::shared().isOpen());

        MacSettings::open();
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(660, 440));
        QVERIFY(MacSettings::shared().isOpen());
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!MacSettings::shared().isOpen());

        MacSettings::open();
        QVERIFY(screens.click(screens.find("settingsCloseButton")));
        QVERIFY(!MacSettings::shared().isOpen());

        MacSettings::open(MacSettingsPage::recording);
        screens.rootObject()->setProperty("signedIn", false);
        QVERIFY(!MacSettings::shared().isOpen());
        QTRY_VERIFY(!screens.root()->isVisible());
        QCOMPARE(MacSettings::shared().pageName(), "recording");
    }

    // Sign-out waits for an idle recorder and asks first.
    void signOutWaitsForTheRecorder()
    {
        Signed &s = makeSigned();
        int signOuts = 0;
        s.services.setSignOut([&signOuts] { ++signOuts; });
        s.services.setRecorderIdle(false);
        QVERIFY(showPanel("account"));
        QQuickItem *paneItem = pane();
        QVERIFY(paneItem);
        QObject *services = qvariant_cast<QObject *>(paneItem->property("services"));
        QVERIFY(services);
        QCOMPARE(services->property("recorderIdle").toBool(), false);
        QVERIFY(!screens.find("signOut")->isEnabled());
        s.services.setRecorderIdle(true);
        QVERIFY(screens.find("signOut")->isEnabled());
        scrollToEnd();
        QVERIFY(screens.click(screens.find("signOut")));
        QTRY_VERIFY(screens.isShown("signOutConfirm"));
        QVERIFY(screens.screenshot("account-signout-confirm"));
        QVERIFY(screens.click(screens.find("confirmAction", screens.find("signOutConfirm"))));
        QCOMPARE(signOuts, 1);
    }

    // The pane's menu, popover and confirmations are made as they first open, open where their
    // control is, and close with Escape, which leaves the panel open and the keyboard on the
    // control.
    void menusAndConfirmationsOpenOnDemand()
    {
        makeSigned();
        QVERIFY(showPanel("account"));
        QTRY_VERIFY(screens.find("tutorMemoryClear")->isEnabled());
        const QList<std::pair<QString, QString>> parts{{"languageValueButton", "languageValuePopover"},
                                                       {"exportSummary", "exportMenu"},
                                                       {"tutorMemoryClear", "tutorMemoryConfirm"},
                                                       {"deleteAccount", "deleteConfirm"}};
        for (const auto &[control, part] : parts)
            QVERIFY2(!screens.find(part), qPrintable(part + " made before it was opened"));
        for (const auto &[control, part] : parts) {
            QVERIFY2(screens.click(screens.find(control)), qPrintable(control));
            QTRY_VERIFY2(screens.isShown(part), qPrintable(part));
            QVERIFY(screens.screenshot("account-" + part));
            QTest::keyClick(screens.window(), Qt::Key_Escape);
            QTRY_VERIFY2(!screens.isShown(part), qPrintable(part));
            QVERIFY(MacSettings::shared().isOpen());
            // The keyboard is back on the control, in the panel, not on the screen behind it.
            QTRY_COMPARE(screens.window()->activeFocusItem(), screens.find(control));
        }
        // A second opening shows the one kept.
        QPointer<QObject> menu = screens.find("exportMenu");
        QVERIFY(screens.click(screens.find("exportSummary")));
        QTRY_VERIFY(screens.isShown("exportMenu"));
        QCOMPARE(screens.find("exportMenu"), menu.data());
    }

    // The name sheet opens filled and focused, with Save off until the name changes.
    void nameSheet()
    {
        makeSigned();
        QVERIFY(showPanel("account"));
        QVERIFY(screens.click(screens.find("editName")));
        QTRY_VERIFY(screens.isShown("nameSheet"));
        QQuickItem *field = screens.find("nameField");
        QCOMPARE(field->property("text").toString(), "Ann Lee");
        QTRY_VERIFY(qvariant_cast<QQuickItem *>(field->property("editor"))->hasActiveFocus());
        QVERIFY(!screens.find("nameSave")->isEnabled());
        QVERIFY(screens.screenshot("name-sheet"));
        field->setProperty("text", "  Ann   Marie Lee ");
        QTRY_VERIFY(screens.find("nameSave")->isEnabled());
        QVERIFY(screens.screenshot("name-sheet-edited"));
        QVERIFY(screens.click(screens.find("sheetCloseButton", screens.find("nameSheet"))));
        QTRY_VERIFY(!screens.isShown("nameSheet"));
        QVERIFY(MacSettings::shared().isOpen());
    }

    // The blocked people: the list, an unblock down to "No one blocked", and a failure.
    void blockedSheet()
    {
        Signed &s = makeSigned();
        s.server.on("GET", "/api/discussion-blocks", FakeReply::json(QJsonObject{{"blocked", QJsonArray{
            QJsonObject{{"userId", "u-2"}, {"name", "Bo Chen"}}, QJsonObject{{"userId", "u-3"}}}}}));
        s.server.on("DELETE", "/api/discussion-blocks", FakeReply::json(QJsonObject{{"ok", true}}));
        // These requests go to the configured backend.
        const BundleKeys keys(s.server.baseUrl(), {{"CFBundleShortVersionString", "2.4"}, {"CFBundleVersion", "318"}});
        QVERIFY(showPanel("account"));
        QVERIFY(screens.click(screens.find("manageBlocked")));
        QTRY_VERIFY(screens.isShown("blockedPeopleSheet"));
        QTRY_VERIFY(screens.isShown("unblock-u-3"));
        QVERIFY(screens.isShown("unblock-u-2"));
        QVERIFY(screens.screenshot("blocked-list"));

        QVERIFY(screens.click(screens.find("unblock-u-2")));
        QTRY_VERIFY(!screens.find("unblock-u-2"));
        QVERIFY(screens.click(screens.find("unblock-u-3")));
        QTRY_COMPARE(screens.find("blockedMessage")->property("text").toString(), "No one blocked");
        QVERIFY(screens.screenshot("blocked-empty"));
        QVERIFY(screens.click(screens.find("sheetCloseButton", screens.find("blockedPeopleSheet"))));
        QTRY_VERIFY(!screens.isShown("blockedPeopleSheet"));

        s.server.on("GET", "/api/discussion-blocks", FakeReply::json(QJsonObject{{"error", "Blocks are unavailable."}}, 500));
        QVERIFY(screens.click(screens.find("manageBlocked")));
        QTRY_COMPARE(screens.find("blockedMessage")->property("text").toString(), "Blocks are unavailable.");
        QVERIFY(!screens.find("blockedSpinner")->isVisible());
        QVERIFY(screens.screenshot("blocked-error"));
    }
};

QTEST_MAIN(TestSettingsScreens)
#include "tst_settingsscreens.moc"
