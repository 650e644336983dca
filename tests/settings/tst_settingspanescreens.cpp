// The settings panes offscreen: calendars in each connection state, notifications before the
// server's preferences were read, recording with the auto-record menu, the watched applications
// and the log-in switch, help, and a legal document that has no address to load. Screenshots go
// to <build>/screenshots/settings-<state>.png.

#include "ScreenHarness.h"
#include "account/AccountStore.h"
#include "design/TovrinClick.h"
#include "meetings/detection/MeetingMonitor.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/LoginItem.h"
#include "platform/SecretStore.h"
#include "services/MacNotificationInbox.h"
#include "settings/SettingsServices.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts from a fresh connection, so the fields not named here keep their initial values. With
// synced false the time stays empty, which stands for a connection that has never been synced.
NativeCalendarConnection connection(const QString &provider, bool connected, const QString &email, bool synced)
{
    NativeCalendarConnection c = NativeCalendarConnection::fresh(provider);
    c.connected = connected;
    c.accountEmail = email;
    c.lastSyncedAt = synced ? QStringLiteral("2026-03-04T09:00:00Z") : QString();
    return c;
}

} // namespace

// One object serves the whole run, so the fields outlive the single tests. initTestCase() prepares
// what they share, a test that needs an account makes its own through makeAccount(), and cleanup()
// takes the pane down after each. Fields are destroyed in reverse order: the screens go first,
// then the services and the store, and after them the defaults, secrets, clock and bundle that the
// store points to.
class TestSettingsPaneScreens : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Held by pointer because makeAccount() replaces it. It stands before the store so that it is
    // still there when the store is destroyed.
    std::unique_ptr<Defaults> defaults;
    MemorySecretStore secrets;
    ManualClock clock;
    std::unique_ptr<BundleInfo> bundle;
    std::unique_ptr<AccountStore> store;
    SettingsServices services{nullptr}; // what the panes are made from
    ScreenHarness screens{QStringLiteral("settings")};

    // An account store with no service behind it, holding these calendar connections.
    void makeAccount(const NativeCalendarConnection::Map &connections)
    {
        // The old store points to the old defaults, which the next line destroys, so the store has
        // to go first.
        store.reset();
        // The time in the name gives a new file for the account, so preferences stored by an
        // earlier test are not read back.
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults-%1.ini").arg(QDateTime::currentMSecsSinceEpoch())));
        NativeAccountPreferences preferences;
        preferences.calendarConnections = NativeCalendarConnection::normalized(connections);
        // The preferences have to be in place before the store is made below, since that is the
        // way the connections get into it. They are stored as compact JSON text under this key.
        defaults->setValue(QStringLiteral("vantoq.native.account.preferences"),
                           QJsonDocument(preferences.toJson()).toJson(QJsonDocument::Compact));
        AccountStoreDependencies deps;
        // The store is given plain pointers and owns none of these. The dependencies not set keep
        // their initial values, so a pressed button has no service to reach.
        deps.bundle = bundle.get();
        deps.secrets = &secrets;
        deps.clock = &clock;
        deps.defaults = defaults.get();
        store = std::make_unique<AccountStore>(deps);
    }

    // A missing item gives a text such as <no calendarButton>, so a failed comparison names what
    // was not found, and a null item is not read.
    QString text(const QString &name, QQuickItem *under = nullptr) const
    {
        QQuickItem *item = screens.find(name, under);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // Leaves hidden items out. A list with one entry therefore also shows that no second text of
    // that name is visible under the item.
    QStringList texts(QQuickItem *under, const QString &name) const
    {
        QStringList out;
        for (QQuickItem *item : screens.findAll(name, under))
            if (item->isVisible())
                out << item->property("text").toString();
        return out;
    }

private slots:
    // Runs once, before the first test. A failure here keeps the tests from running at all.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QProcessEnvironment keys;
        keys.insert(QStringLiteral("TovrinPublicSiteURL"), QStringLiteral("https://tovrin.example/site"));
        keys.insert(QStringLiteral("TovrinSupportEmail"), QStringLiteral("help@tovrin.example"));
        // No web application base: the legal documents have no embedded address.
        bundle = std::make_unique<BundleInfo>(dir.filePath(QStringLiteral("none.ini")), keys);
        BundleInfo::setShared(*bundle);
        // The tests press real buttons; an empty player keeps them silent and independent of a
        // sound device.
        TovrinClick::setPlayer([] {});
    }

    // Qt Test calls this after each test, also after a failed one. Since the reset reports
    // warnings, a pane that looks right but prints a QML warning fails its test here.
    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the pane (listed above)");
    }

    void calendars()
    {
        // The connection is marked as connected but has neither an address nor a sync, the state
        // that asks for a new connection. Google is left out altogether and must still get a row.
        makeAccount({{QStringLiteral("outlook"), connection(QStringLiteral("outlook"), true, QString(), false)}});
        QVERIFY(screens.load(QStringLiteral("Tovrin.Settings"), QStringLiteral("MacCalendarSettings"),
                             {{"account", QVariant::fromValue<QObject *>(store.get())},
                              {"services", QVariant::fromValue<QObject *>(&services)}},
                             {600, 300}));
        QQuickItem *google = screens.find(QStringLiteral("calendarRow-google"));
        QQuickItem *outlook = screens.find(QStringLiteral("calendarRow-outlook"));
        QVERIFY(google && outlook);
        QCOMPARE(texts(google, QStringLiteral("rowTitle")), QStringList{QStringLiteral("Google Calendar")});
        QCOMPARE(texts(google, QStringLiteral("rowDetail")), QStringList{QStringLiteral("Not connected")});
        QCOMPARE(text(QStringLiteral("calendarButton"), google), QStringLiteral("Connect"));
        // The button that connects stands out as primary; in the synced state below, where it
        // disconnects, it is secondary.
        QCOMPARE(screens.find(QStringLiteral("calendarButton"), google)->property("kind").toString(), QStringLiteral("primary"));
        // The separate disconnect button exists in the row but is hidden, so it is found and its
        // visibility is checked.
        QVERIFY(!screens.find(QStringLiteral("calendarDisconnect"), google)->isVisible());

        QCOMPARE(texts(outlook, QStringLiteral("rowDetail")), QStringList{QStringLiteral("Reconnect to allow calendar access")});
        QCOMPARE(text(QStringLiteral("calendarButton"), outlook), QStringLiteral("Reconnect"));
        // A connection that needs renewing offers both ways out: the main button reconnects, and
        // the separate one disconnects.
        QVERIFY(screens.find(QStringLiteral("calendarDisconnect"), outlook)->isVisible());
        QCOMPARE(text(QStringLiteral("calendarsNote")), QStringLiteral("Upcoming meetings show on Home."));
        QVERIFY(screens.screenshot(QStringLiteral("calendars")));

        // Signed out, a press reaches the store, whose status line the note then shows.
        QVERIFY(screens.click(screens.find(QStringLiteral("calendarButton"), google)));
        // The message may arrive only after the event loop has run, so the check is repeated until
        // it does. The note is compared with the store's own text, so the wording is not fixed
        // here.
        QTRY_VERIFY(!store->message().isEmpty());
        QCOMPARE(text(QStringLiteral("calendarsNote")), store->message());
    }

    void calendarsSynced()
    {
        // Both are synced and differ only in the address. Without one the row falls back to the
        // word Connected; with one it shows the address.
        makeAccount({{QStringLiteral("google"), connection(QStringLiteral("google"), true, QString(), true)},
                     {QStringLiteral("outlook"), connection(QStringLiteral("outlook"), true, QStringLiteral("sam@work.example"), true)}});
        QVERIFY(screens.load(QStringLiteral("Tovrin.Settings"), QStringLiteral("MacCalendarSettings"),
                             {{"account", QVariant::fromValue<QObject *>(store.get())},
                              {"services", QVariant::fromValue<QObject *>(&services)}},
                             {600, 300}));
        QQuickItem *google = screens.find(QStringLiteral("calendarRow-google"));
        QQuickItem *outlook = screens.find(QStringLiteral("calendarRow-outlook"));
        QCOMPARE(texts(google, QStringLiteral("rowDetail")), QStringList{QStringLiteral("Connected")});
        QCOMPARE(texts(outlook, QStringLiteral("rowDetail")), QStringList{QStringLiteral("sam@work.example")});
        QCOMPARE(screens.find(QStringLiteral("rowDetail"), google)->property("color").value<QColor>(), QColor("#248A3D"));
        // Once synced, the main button itself disconnects, unlike the reconnect state above, where
        // a second button does.
        QCOMPARE(text(QStringLiteral("calendarButton"), google), QStringLiteral("Disconnect"));
        QCOMPARE(screens.find(QStringLiteral("calendarButton"), google)->property("kind").toString(), QStringLiteral("secondary"));
        QVERIFY(screens.screenshot(QStringLiteral("calendars-synced")));
    }

    // Before the server's preferences were read: their switches read on and are disabled.
    void notifications()
    {
        // No connections and no service: the server's preferences cannot have been read when the
        // pane appears.
        makeAccount({});
        // An inbox with an empty environment. It is a local, handed to the pane as a plain
        // pointer.
        MacNotificationInbox inbox(MacNotificationInbox::Environment{});
        QVERIFY(screens.load(QStringLiteral("Tovrin.Settings"), QStringLiteral("MacNotificationSettings"),
                             {{"account", QVariant::fromValue<QObject *>(store.get())},
                              {"inbox", QVariant::fromValue<QObject *>(&inbox)},
                              {"services", QVariant::fromValue<QObject *>(&services)}},
                             {620, 980}));
        QQuickItem *serverCard = screens.find(QStringLiteral("serverCard"));
        QVERIFY(serverCard);
        // The card as a whole is disabled, which in Qt Quick disables the switches inside it too.
        // The checks below look at the checked state only.
        QVERIFY(!serverCard->isEnabled());
        for (const char *name : {"pref-collaboration-push", "pref-recordings-push", "pref-calendar-push", "pref-collaboration-email"})
            QVERIFY2(screens.find(QLatin1String(name))->property("checked").toBool(), name);
        QCOMPARE(text(QStringLiteral("emailCaption")), QStringLiteral("Synced with your Tovrin account."));
        // The alerts are a setting of this computer, so they can be changed while the server's
        // card is still waiting.
        QVERIFY(screens.find(QStringLiteral("alertsCard"))->isEnabled());
        QVERIFY(screens.screenshot(QStringLiteral("notifications")));

        // The master switch off disables the kinds of alerts.
        QVERIFY(screens.click(screens.find(QStringLiteral("allowSwitch"))));
        // Switched off and on again, so that the card is shown to follow the switch in both
        // directions and not just to turn off once.
        QTRY_VERIFY(!screens.find(QStringLiteral("alertsCard"))->isEnabled());
        QVERIFY(screens.click(screens.find(QStringLiteral("allowSwitch"))));
        QTRY_VERIFY(screens.find(QStringLiteral("alertsCard"))->isEnabled());
    }

    void recording()
    {
        QTemporaryDir home;
        XdgAutostartLoginItem item(home.path(), QStringLiteral("tovrin"), QStringLiteral("/usr/bin/tovrin"));
        // The pane is not handed a login item, so it takes the one set for the process. This has
        // to come before the load, and it keeps the test in a temporary folder and out of the
        // user's own autostart folder.
        LoginItem::setMainApp(&item);
        // The monitor keeps its own defaults file here, so the test starts from an empty list of
        // ignored applications and the initial setting.
        Defaults monitorDefaults(home.filePath(QStringLiteral("monitor.ini")));
        MeetingMonitor::Dependencies deps;
        deps.defaults = &monitorDefaults;
        MeetingMonitor monitor(deps);
        QVERIFY(screens.load(QStringLiteral("Tovrin.Settings"), QStringLiteral("MacRecordingSettings"),
                             {{"monitor", QVariant::fromValue<QObject *>(&monitor)},
                              {"services", QVariant::fromValue<QObject *>(&services)}},
                             {640, 760}));
        QCOMPARE(text(QStringLiteral("autoRecordMenuButton")), QStringLiteral("Ask every time"));
        // Counts the items and not just their presence, since a row made twice would otherwise go
        // unnoticed.
        QCOMPARE(screens.findAll(QStringLiteral("watch-us.zoom.xos")).size(), 1);
        QVERIFY(screens.find(QStringLiteral("watch-org.mozilla.firefox"))->property("checked").toBool());
        QVERIFY(!screens.find(QStringLiteral("loginSwitch"))->property("checked").toBool());
        QVERIFY(screens.screenshot(QStringLiteral("recording")));

        QVERIFY(screens.click(screens.find(QStringLiteral("watch-us.zoom.xos"))));
        // The click goes through the pane to the monitor. Once the monitor holds the identifier,
        // the switch has to read off, so both ends of the path are checked.
        QTRY_VERIFY(monitor.ignoredApps().contains(QStringLiteral("us.zoom.xos")));
        QVERIFY(!screens.find(QStringLiteral("watch-us.zoom.xos"))->property("checked").toBool());

        QVERIFY(screens.click(screens.find(QStringLiteral("loginSwitch"))));
        // The file is the proof that the entry was really written; the switch alone could have
        // moved without it.
        QTRY_VERIFY(QFile::exists(item.filePath()));
        QVERIFY(screens.find(QStringLiteral("loginSwitch"))->property("checked").toBool());

        // The menu is made as it first opens; Escape closes it and leaves the keyboard on its
        // button.
        QVERIFY(!screens.find(QStringLiteral("autoRecordMenu")));
        // The first opening makes the menu, so the item is waited for. autoRecord-always stands
        // for the menu as a whole being shown.
        QVERIFY(screens.click(screens.find(QStringLiteral("autoRecordMenuButton"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("autoRecord-always")));
        QTest::keyClick(screens.window(), Qt::Key_Escape);
        QTRY_VERIFY(!screens.isShown(QStringLiteral("autoRecordMenu")));
        // The focus must return to the button, or a keyboard user would lose their place in the
        // pane.
        QTRY_COMPARE(screens.window()->activeFocusItem(), screens.find(QStringLiteral("autoRecordMenuButton")));
        // Opens the menu a second time, which also shows that closing with Escape leaves it
        // usable.
        QVERIFY(screens.click(screens.find(QStringLiteral("autoRecordMenuButton"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("autoRecord-always")));
        QVERIFY(screens.screenshot(QStringLiteral("recording-menu")));
        QVERIFY(screens.click(screens.find(QStringLiteral("autoRecord-always"))));
        // The choice first reaches the monitor, then comes back as the new title of the button.
        // Checking both shows that the title follows the monitor.
        QTRY_COMPARE(monitor.setting(), AutoRecordSetting::always);
        QTRY_COMPARE(text(QStringLiteral("autoRecordMenuButton")), QStringLiteral("Always record"));
        // The item is destroyed at the end of this test, so the pointer for the process is cleared
        // before that.
        LoginItem::setMainApp(nullptr);
    }

    void help()
    {
        // The pane takes no properties: what it shows comes from the shared bundle set in
        // initTestCase().
        QVERIFY(screens.load(QStringLiteral("Tovrin.Settings"), QStringLiteral("MacHelpSettings"), {}, {600, 240}));
        QCOMPARE(texts(screens.root(), QStringLiteral("rowTitle")),
                 (QStringList{QStringLiteral("Help & support"), QStringLiteral("Contact support")}));
        // There are two titles but only one detail, the support address from the bundle. The first
        // row shows no detail line.
        QCOMPARE(texts(screens.root(), QStringLiteral("rowDetail")), QStringList{QStringLiteral("help@tovrin.example")});
        QVERIFY(screens.find(QStringLiteral("helpOpenLink"))->isEnabled());
        QVERIFY(screens.find(QStringLiteral("supportEmailLink"))->isEnabled());
        QVERIFY(screens.screenshot(QStringLiteral("help")));
    }

    // A code that differs from every row only by case marks no row, while the button still
    // names the language; a choice goes to the owner.
    void languageValueMenu()
    {
        // The outer Item plays the owner: it stores the picked code in chosen, which the test
        // reads back. The button sits to the right so that there is room for its menu in the
        // window.
        QVERIFY(screens.loadQml(R"(
            import QtQuick
            import Tovrin.Settings
            Item {
                property string chosen: ""
                MacLanguageValueButton {
                    x: 380; y: 12
                    current: "DE"
                    onPicked: (code) => parent.chosen = code
                }
            })", {}, {560, 560}));
        QQuickItem *button = screens.find(QStringLiteral("languageValueButton"));
        QCOMPARE(button->property("text").toString(), NativeContentLanguage::label(QStringLiteral("de")));
        QVERIFY(screens.click(button));
        QTRY_VERIFY(screens.isShown(QStringLiteral("contentLanguageMenu")));
        // The marks exist in the rows but are fully transparent. The rows compare codes exactly,
        // so DE does not mark the row de, although the label is found for either case.
        for (QQuickItem *check : screens.findAll(QStringLiteral("languageCheck")))
            QCOMPARE(check->opacity(), 0.0);
        QVERIFY(screens.screenshot(QStringLiteral("language-value-menu")));
        QVERIFY(screens.click(screens.find(QStringLiteral("language-fr"))));
        // The owner has the code as soon as the click is handled, so this is compared at once. The
        // menu closes a moment later, which is why the next check waits.
        QCOMPARE(screens.root()->property("chosen").toString(), QStringLiteral("fr"));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("contentLanguageMenu")));
    }

    // Without an address to load, the document fails at once and offers the public page.
    void legalWithoutAddress()
    {
        // The bundle has no base address for the web application, so only the name of the page is
        // given and there is nothing for the view to load.
        QVERIFY(screens.load(QStringLiteral("Tovrin.Settings"), QStringLiteral("MacLegalPage"),
                             {{"pageId", QStringLiteral("privacy")}}, {600, 420}));
        QTRY_VERIFY(screens.isShown(QStringLiteral("legalFailure")));
        QCOMPARE(text(QStringLiteral("legalFailureText")), QStringLiteral("Couldn't load the Privacy Policy."));
        // The failure has to replace the loading sign; the two must not be shown together.
        QVERIFY(!screens.isShown(QStringLiteral("legalLoading")));
        // The link opens the public page, whose site address is in the bundle, so it stays usable
        // without an embedded address.
        QVERIFY(screens.find(QStringLiteral("legalBrowserLink"))->isEnabled());
        QVERIFY(screens.screenshot(QStringLiteral("legal-failed")));
    }
};

// These tests show windows and send clicks and keys, so they need the full application object,
// where the tests of the rules manage without a GUI.
QTEST_MAIN(TestSettingsPaneScreens)
#include "tst_settingspanescreens.moc"
