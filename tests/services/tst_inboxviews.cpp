// The bell, the inbox list and the notification settings page, shown offscreen through the
// screen harness over an inbox fed by a scripted server and driven by real clicks. A PNG of each
// state goes to <build>/screenshots/app-inbox-<state>.png for a person to look at.
#include "BundleKeys.h"
#include "FakeAccount.h"

#include "ScreenHarness.h"

#include "services/MacNotificationInbox.h"
#include "services/MacSettings.h"
#include "settings/SettingsServices.h"
#include "platform/Clock.h"
#include "platform/LauncherEntry.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QJsonObject item(const QString &id, bool unread, const QString &body = QString(), bool dated = true)
{
    QJsonObject o{{"id", id}, {"title", "Shared: " + id}, {"link", "tovrin://session/" + id}};
    if (!body.isEmpty())
        o.insert("body", body);
    if (dated)
        o.insert("createdAt", "2024-05-01T11:55:00Z");
    if (!unread)
        o.insert("readAt", "2024-05-01T11:58:00Z");
    return o;
}

FakeReply inboxReply(const QJsonArray &items, qint64 unread)
{
    return FakeReply::json(QJsonObject{{"notifications", items}, {"unread", unread}});
}

} // namespace

class TestInboxViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    std::unique_ptr<FakeLauncherEntry> launcher;
    std::unique_ptr<ManualClock> clock;
    FakeAccount account;
    std::unique_ptr<MacNotificationInbox> inbox;
    SettingsServices settings{nullptr}; // the notifications pane's
    ScreenHarness screens{QStringLiteral("app")};
    QQuickItem *root = nullptr;
    QList<QPair<QString, bool>> opened; // link, and whether the popover was still open then

    bool show(const QString &type, QSize size, QPointF at = {})
    {
        // The settings pages live in their own module, the bell and list with the inbox.
        const QString module = type.endsWith(QLatin1String("Settings")) ? QStringLiteral("Tovrin.Settings")
                                                                        : QStringLiteral("Tovrin.Services");
        QVariantMap properties{{"inbox", QVariant::fromValue<QObject *>(inbox.get())}};
        // The notifications pane without an account: only the server's switches are tried here.
        if (module == QLatin1String("Tovrin.Settings")) {
            properties.insert(QStringLiteral("account"), QVariant::fromValue<QObject *>(nullptr));
            properties.insert(QStringLiteral("services"), QVariant::fromValue<QObject *>(&settings));
        }
        if (!screens.load(module, type, properties))
            return false;
        // The bell sits where the header puts it; the page fills its window.
        root = screens.root();
        if (at.isNull())
            root->setSize(size);
        root->setPosition(at);
        screens.window()->resize(size);
        return true;
    }

    QQuickItem *find(const QString &name) const { return screens.find(name); }
    QList<QQuickItem *> rows() const { return screens.findAll(QStringLiteral("notificationRow")); }
    bool isShown(const QString &name) const { return screens.isShown(name); }
    void click(QQuickItem *item) { QVERIFY(screens.click(item)); }

    bool checked(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->property("checked").toBool();
    }

    void openPopover()
    {
        click(find("bellButton"));
        QTRY_VERIFY(isShown("notificationList"));
        // Placed under the bell, inside the window.
        QQuickItem *list = find("notificationList");
        QTRY_VERIFY(list->width() > 0 && list->mapToScene(QPointF(list->width(), 0)).x() <= screens.window()->width());
    }

    QString emptyText() const
    {
        QQuickItem *text = find("emptyText");
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }

    void screenshot(const QString &name) { QVERIFY(screens.screenshot("inbox-" + name)); }

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void init()
    {
        server = std::make_unique<FakeServer>();
        bundleKeys.emplace(server->baseUrl());
        launcher = std::make_unique<FakeLauncherEntry>();
        clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()));
        opened.clear();
        MacNotificationInbox::Environment e;
        account.signIn(QStringLiteral("user-a"), QStringLiteral("tok"));
        e.account = &account;
        e.launcher = launcher.get();
        e.clock = clock.get();
        e.showMainWindow = [] {};
        e.openLink = [this](const QUrl &url, const QString &) {
            QQuickItem *list = find("notificationList");
            opened.append({url.toString(), list && list->isVisible()});
        };
        inbox = std::make_unique<MacNotificationInbox>(std::move(e));
        MacSettings::shared().setOpen(false);
    }

    void cleanup()
    {
        root = nullptr;
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        inbox.reset();
        server.reset();
    }

    // No dot, no count and a plain label with nothing unread; with 120 the dot alone, and the
    // label carries the number.
    void bellDotAndLabel()
    {
        server->on("GET", "/api/notifications", inboxReply({}, 0));
        QVERIFY(show("MacNotificationBell", {420, 120}, {370, 20}));
        waitTask(inbox->load());
        QVERIFY(!isShown("unreadDot"));
        QCOMPARE(root->property("accessibleLabel").toString(), QStringLiteral("Notifications"));

        server->on("GET", "/api/notifications", inboxReply({item("a", true)}, 120));
        waitTask(inbox->load());
        QTRY_VERIFY(isShown("unreadDot"));
        QCOMPARE(root->property("accessibleLabel").toString(), QStringLiteral("Notifications, 120 unread"));
        screenshot("bell-unread");
    }

    // The list's one line of state: loading, a failed first load, an empty inbox.
    void emptyStates()
    {
        auto answer = std::make_shared<ReplyGate>();
        server->on("GET", "/api/notifications", inboxReply({}, 0).heldBy(answer));
        QVERIFY(show("MacNotificationBell", {420, 300}, {370, 20}));
        openPopover();
        QCOMPARE(emptyText(), QStringLiteral("Loading…"));
        QVERIFY(!isShown("markAllReadButton"));
        screenshot("list-loading");
        answer->open();
        QTRY_COMPARE(emptyText(), QStringLiteral("No notifications"));
        screenshot("list-empty");

        inbox->clear();
        server->on("GET", "/api/notifications", FakeReply::json(QJsonObject{{"error", "Inbox is resting."}}, 500));
        click(find("bellButton")); // close
        QTRY_VERIFY(!isShown("notificationList"));
        openPopover(); // each opening loads again
        QTRY_COMPARE(emptyText(), QStringLiteral("Inbox is resting."));
        screenshot("list-failed");
        QCOMPARE(server->requestsTo("GET", "/api/notifications").size(), 2);
    }

    // Rows: an unread click marks read without waiting and closes before the link opens; a read
    // row opens its link without a read request; a bare row shows its title alone.
    void rowClicks()
    {
        server->on("GET", "/api/notifications",
                   inboxReply({item("u", true, "Anna shared a session"), item("r", false, "Read one"),
                               item("bare", false, QString(), false)},
                              1));
        auto readAnswer = std::make_shared<ReplyGate>();
        server->on("POST", "/api/notifications/read", FakeReply::json(QJsonObject{{"unread", 0}}).heldBy(readAnswer));
        QVERIFY(show("MacNotificationBell", {420, 400}, {370, 20}));
        openPopover();
        QTRY_COMPARE(rows().size(), 3);
        QVERIFY(isShown("markAllReadButton"));
        screenshot("list-rows");

        const QList<QQuickItem *> shown = rows();
        QQuickItem *bare = shown[2];
        QVERIFY(screens.find("rowTitle", bare)->isVisible());
        QVERIFY(!screens.find("rowBody", bare)->isVisible());
        QVERIFY(!screens.find("rowTime", bare)->isVisible());
        QCOMPARE(screens.find("rowTime", shown[0])->property("text").toString(), QStringLiteral("5m ago"));

        click(shown[1]); // read
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened[0], qMakePair(QStringLiteral("tovrin://session/r"), false));
        QVERIFY(server->requestsTo("POST", "/api/notifications/read").isEmpty());
        QVERIFY(!root->property("isOpen").toBool());

        openPopover();
        QTRY_COMPARE(rows().size(), 3);
        click(rows()[0]); // unread
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened[1], qMakePair(QStringLiteral("tovrin://session/u"), false));
        QCOMPARE(inbox->unread(), 0); // before the server answered
        readAnswer->open();
        QTRY_COMPARE(server->requestsTo("POST", "/api/notifications/read").size(), 1);
        QCOMPARE(server->requestsTo("POST", "/api/notifications/read").first().json().object(),
                 QJsonObject({{"ids", QJsonArray{"u"}}}));
    }

    // Where the header puts it (the top right of a 292-pixel sidebar): the popover opens beside
    // the bell, clear of the rows below and left of it; Escape closes it, and so does a click
    // outside, which reaches nothing under it. "Mark all read" carries its name.
    void popoverBesideTheBell()
    {
        server->on("GET", "/api/notifications", inboxReply({item("a", true, "Anna shared a session")}, 1));
        QVERIFY(screens.loadQml("import QtQuick\n"
                                "import Tovrin.Services\n"
                                "Item {\n"
                                "  id: scene\n"
                                "  property MacNotificationInbox inbox\n"
                                "  property int rowClicks: 0\n"
                                "  MouseArea { objectName: \"rows\"; width: 292; height: parent.height; onClicked: scene.rowClicks++ }\n"
                                "  MacNotificationBell { objectName: \"bell\"; x: 254; y: 54; inbox: scene.inbox }\n"
                                "}\n",
                                {{"inbox", QVariant::fromValue<QObject *>(inbox.get())}}, {1320, 880}));
        QObject *scene = screens.rootObject();
        QQuickItem *bell = find("bell");
        const auto isOpen = [bell] { return bell->property("isOpen").toBool(); };

        click(find("bellButton"));
        QTRY_VERIFY(isShown("notificationList"));
        QTRY_VERIFY(isShown("markAllReadButton"));
        QQuickItem *list = find("notificationList");
        QTRY_VERIFY(list->width() > 0);
        QVERIFY(list->mapToScene(QPointF(0, 0)).x() >= 292);
        QCOMPARE(QAccessible::queryAccessibleInterface(find("markAllReadButton"))->text(QAccessible::Name),
                 QStringLiteral("Mark all read"));
        screenshot("popover-beside-bell");

        QTest::keyClick(screens.window(), Qt::Key_Escape);
        QTRY_VERIFY(!isOpen());
        QTRY_VERIFY(!isShown("notificationList"));

        click(find("bellButton"));
        QTRY_VERIFY(isShown("notificationList"));
        QTest::mouseClick(screens.window(), Qt::LeftButton, {}, QPoint(100, 300));
        QTRY_VERIFY(!isOpen());
        QCOMPARE(scene->property("rowClicks").toInt(), 0);
        // Closed, the same click reaches the row.
        QTest::mouseClick(screens.window(), Qt::LeftButton, {}, QPoint(100, 300));
        QTRY_COMPARE(scene->property("rowClicks").toInt(), 1);
    }

    // "Mark all read" keeps the popover open and the dot goes before the server answers.
    void markAllReadKeepsPopover()
    {
        server->on("GET", "/api/notifications", inboxReply({item("a", true), item("b", true)}, 2));
        auto readAnswer = std::make_shared<ReplyGate>();
        server->on("POST", "/api/notifications/read", FakeReply::json(QJsonObject{{"unread", 0}}).heldBy(readAnswer));
        QVERIFY(show("MacNotificationBell", {420, 400}, {370, 20}));
        openPopover();
        QTRY_VERIFY(isShown("markAllReadButton"));
        QVERIFY(isShown("unreadDot"));
        // The list lays its delegates out on the next polish.
        QTRY_COMPARE(rows().size(), 2);
        const QList<QQuickItem *> before = rows();
        click(find("markAllReadButton"));
        QTRY_VERIFY(!isShown("unreadDot"));
        // The read marks change the rows in place: the same delegates lose their dots.
        QCOMPARE(rows(), before);
        for (QQuickItem *row : before)
            QCOMPARE(screens.find(QStringLiteral("rowUnreadDot"), row)->property("color").value<QColor>().alpha(), 0);
        QVERIFY(server->requestsTo("POST", "/api/notifications/read").size() <= 1);
        QCOMPARE(inbox->unread(), 0);
        QVERIFY(isShown("notificationList"));
        QVERIFY(!isShown("markAllReadButton"));
        readAnswer->open();
        QTRY_COMPARE(server->requestsTo("POST", "/api/notifications/read").size(), 1);
        QVERIFY(!isShown("unreadDot"));
    }

    // The gear closes the popover before the settings panel opens on its notifications page.
    void gearOpensSettings()
    {
        server->on("GET", "/api/notifications", inboxReply({}, 0));
        QVERIFY(show("MacNotificationBell", {420, 300}, {370, 20}));
        openPopover();
        bool closedFirst = false;
        QMetaObject::Connection watch = connect(&MacSettings::shared(), &MacSettings::isOpenChanged, this, [&] {
            closedFirst = !root->property("isOpen").toBool();
        });
        click(find("settingsButton"));
        QTRY_VERIFY(MacSettings::shared().isOpen());
        disconnect(watch);
        QVERIFY(closedFirst);
        QCOMPARE(MacSettings::shared().page(), MacSettingsPage::notifications);
        QTRY_VERIFY(!isShown("notificationList"));
    }

    // The notifications pane shows the server's switches and changes one on the server.
    void settingsPage()
    {
        const QJsonObject stored{{"calendar", QJsonObject{{"push", false}}}};
        server->on("GET", "/api/notifications/settings", FakeReply::json(QJsonObject{{"prefs", stored}}));
        server->on("POST", "/api/notifications/settings", FakeReply::json(QJsonObject{
            {"prefs", QJsonObject{{"calendar", QJsonObject{{"push", false}}}, {"recordings", QJsonObject{{"push", false}}}}}}));
        QVERIFY(show("MacNotificationSettings", {620, 980}));
        QTRY_VERIFY(find("pref-calendar-push") && inbox->prefs());
        QTRY_VERIFY(find("serverCard")->isEnabled());
        QVERIFY(!checked("pref-calendar-push"));
        QVERIFY(checked("pref-recordings-push"));
        screenshot("settings");

        click(find("pref-recordings-push"));
        QTRY_COMPARE(server->requestsTo("POST", "/api/notifications/settings").size(), 1);
        QCOMPARE(server->requestsTo("POST", "/api/notifications/settings").first().json().object(),
                 QJsonObject({{"prefs", QJsonObject{{"recordings", QJsonObject{{"push", false}}}}}}));
        QTRY_VERIFY(!inbox->pref("recordings", "push"));
        QVERIFY(!checked("pref-recordings-push"));

        // Refused: the message shows and the server's value comes back to the switch.
        server->on("POST", "/api/notifications/settings", FakeReply::json(QJsonObject{{"error", "Not now."}}, 500));
        auto refetched = std::make_shared<ReplyGate>();
        server->on("GET", "/api/notifications/settings").handle([refetched](const RecordedRequest &) {
            return FakeReply::json(QJsonObject{{"prefs", QJsonObject{{"calendar", QJsonObject{{"push", false}}}}}}).heldBy(refetched);
        });
        click(find("pref-collaboration-email"));
        QTRY_VERIFY(isShown("prefsMessage"));
        QCOMPARE(find("prefsMessage")->property("text").toString(), QStringLiteral("Not now."));
        QVERIFY(!checked("pref-collaboration-email")); // shown at once
        refetched->open();
        QTRY_VERIFY(checked("pref-collaboration-email"));
    }
};

QTEST_MAIN(TestInboxViews)
#include "tst_inboxviews.moc"
