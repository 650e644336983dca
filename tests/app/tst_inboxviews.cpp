// The bell, the inbox list and the notification settings page, shown offscreen over an inbox
// fed by a scripted server and driven by real clicks. A PNG of each state goes to
// <build>/screenshots/ for a person to look at.
#include "TovrinQmlPlugins.h"

#include "app/MacNotificationInbox.h"
#include "app/MacSettings.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/LauncherEntry.h"
#include "support/FakeServer.h"
#include "support/WaitTask.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QJsonObject item(const QString &id, bool unread, const QString &body = QString(), bool dated = true)
{
    QJsonObject o{{"id", id}, {"title", "Shared: " + id}, {"link", "tovrin://session/" + id}};
    if (!body.isEmpty())
        o.insert("body", body);
    // Five minutes before the manual clock's noon, which is where the "5m ago" in rowClicks()
    // comes from.
    if (dated)
        o.insert("createdAt", "2024-05-01T11:55:00Z");
    if (!unread)
        o.insert("readAt", "2024-05-01T11:58:00Z");
    return o;
}

// The unread count is given apart from the items and may exceed them: bellDotAndLabel() sends one
// item with a count of 120.
FakeReply inboxReply(const QJsonArray &items, qint64 unread)
{
    return FakeReply::json(QJsonObject{{"notifications", items}, {"unread", unread}});
}

// Warnings of the screens (QML errors, binding loops) fail the test that caused them.
QStringList warnings;
// Kept so that messages still reach the normal log, and so that cleanup() can put the handler
// back.
QtMessageHandler previousHandler = nullptr;
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info lines pass. Lines with "does not support" are let through too, since Qt's
    // offscreen platform logs such lines for window calls it lacks.
    if (type != QtDebugMsg && type != QtInfoMsg && !message.contains(QLatin1String("does not support")))
        warnings.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Walks the visual tree depth first, through childItems() and not QObject children, so delegates
// made by a view are found as well. The first match wins; a null root gives null.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The same walk, but it keeps every match, hidden ones included, each parent before its children.
// rowClicks() indexes the result, so it relies on the rows coming in the order the server sent
// them.
QList<QQuickItem *> findItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found += findItems(child, name);
    return found;
}

} // namespace

// A test registers its replies on the server, calls show(), then clicks and polls. init() and
// cleanup() give each test a new server, clock and inbox; MacSettings is shared by the whole
// process.
class TestInboxViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // The inbox gets the launcher and the clock as raw pointers, so both must outlive it. They are
    // declared before it, and init() replaces them only after cleanup() has dropped the old inbox.
    std::unique_ptr<FakeLauncherEntry> launcher;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<MacNotificationInbox> inbox;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Borrowed: the engine owns the loaded object, and the window is only its visual parent. Null
    // until show() has run.
    QQuickItem *root = nullptr;
    QList<QPair<QString, bool>> opened; // link, and whether the popover was still open then

    // Register replies before calling this, as the loaded page may ask the server at once. Returns
    // false when the QML does not load or the window is never exposed.
    bool show(const QString &file, QSize size, QPointF at = {})
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // Set before load(), so bindings see the inbox from their first evaluation and do not warn
        // about a null object.
        engine->setInitialProperties({{"inbox", QVariant::fromValue<QObject *>(inbox.get())}});
        engine->load(QUrl(QStringLiteral("qrc:/Tovrin/App/") + file));
        if (engine->rootObjects().size() != 1)
            return false;
        root = qobject_cast<QQuickItem *>(engine->rootObjects().first());
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        window->setColor(Qt::white);
        root->setParentItem(window->contentItem());
        // The bell tests pass {370, 20} in a window 420 wide, so only 50 pixels remain to the
        // right of the bell's left edge and the popover has to keep itself inside.
        root->setPosition(at);
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // Searches from the window's content item, not from root, because a popup's items are not
    // placed under the item that opens it.
    QQuickItem *find(const QString &name) const { return findItem(window->contentItem(), name); }
    // isVisible() also takes the ancestors into account. A missing item counts as not shown, so
    // this serves for a popover that is hidden and for one that is destroyed.
    bool isShown(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->isVisible();
    }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        // Layouts settle on the next frame: wait until the item lies inside the window.
        const auto centre = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
        // The width is tested too, because an item not yet laid out has no size and its "centre"
        // would be its corner, which may already lie in the window. The centre is computed anew on
        // each poll.
        QTRY_VERIFY(item->width() > 0 && QRectF(QPointF(), window->size()).contains(centre()));
        // Sent to the window, not to the item, so Qt's own hit testing decides what receives the
        // click.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre().toPoint());
    }

    bool checked(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item && item->property("checked").toBool();
    }

    // The bell toggles, so call this only while the popover is closed; a click on an open one
    // closes it.
    void openPopover()
    {
        click(find("bellButton"));
        QTRY_VERIFY(isShown("notificationList"));
        // Placed under the bell, inside the window.
        QQuickItem *list = find("notificationList");
        QTRY_VERIFY(list->width() > 0 && list->mapToScene(QPointF(list->width(), 0)).x() <= window->width());
    }

    // Empty while the text is hidden or missing, so QTRY_COMPARE can poll it before the popover
    // has settled.
    QString emptyText() const
    {
        QQuickItem *text = find("emptyText");
        return text && text->isVisible() ? text->property("text").toString() : QString();
    }

    void screenshot(const QString &name)
    {
        const QString folder = QStringLiteral(TOVRIN_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        QVERIFY(window->grabWindow().save(folder + "/inbox-" + name + ".png"));
    }

private slots:
    // The style has to be chosen before the first engine loads Qt Quick Controls; later calls have
    // no effect.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    // The order matters: the server's address goes into the shared BundleInfo before the inbox is
    // created.
    void init()
    {
        server = std::make_unique<FakeServer>();
        QProcessEnvironment env;
        env.insert("TovrinBackendURL", server->baseUrl().toString());
        BundleInfo::setShared(BundleInfo(QStringLiteral("/nonexistent/bundle.ini"), env));
        launcher = std::make_unique<FakeLauncherEntry>();
        // Time stands still at noon UTC, so relative times such as "5m ago" do not depend on when
        // the test runs.
        clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()));
        opened.clear();
        MacNotificationInbox::Environment e;
        e.isSignedIn = [] { return true; };
        e.accountId = [] { return QStringLiteral("user-a"); };
        e.accessToken = []() -> QCoro::Task<QString> { co_return QStringLiteral("tok"); };
        e.launcher = launcher.get();
        e.clock = clock.get();
        e.showMainWindow = [] {};
        // Notes whether the list is visible at the very moment the link opens. Looking afterwards
        // could not tell whether the popover closed before or after.
        e.openLink = [this](const QUrl &url, const QString &) {
            QQuickItem *list = find("notificationList");
            opened.append({url.toString(), list && list->isVisible()});
        };
        inbox = std::make_unique<MacNotificationInbox>(std::move(e));
        // Shared between tests: gearOpensSettings() leaves it open, and the next test must start
        // with it closed.
        MacSettings::shared().setOpen(false);
        warnings.clear();
        // Installed last, so that only messages from the test itself are collected, not those of
        // the setup.
        previousHandler = qInstallMessageHandler(collectWarnings);
    }

    void cleanup()
    {
        // Put back before the check, because a failing QVERIFY2 returns from here at once.
        qInstallMessageHandler(previousHandler);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        root = nullptr;
        // The QML goes first, as its items live in the window and use the inbox; the inbox goes
        // before the server it talks to.
        engine.reset();
        window.reset();
        inbox.reset();
        server.reset();
    }

    // No dot, no count and a plain label with nothing unread; with 120 the dot alone, and the
    // label carries the number.
    void bellDotAndLabel()
    {
        server->on("GET", "/api/notifications", inboxReply({}, 0));
        QVERIFY(show("MacNotificationBell.qml", {420, 120}, {370, 20}));
        // Waits for the answer, so the missing dot below is the result of a count of 0 and not of
        // a load still under way.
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
        // The gate holds the reply back until open(), which keeps the loading state on screen long
        // enough to be checked.
        auto answer = std::make_shared<ReplyGate>();
        server->on("GET", "/api/notifications", inboxReply({}, 0).heldBy(answer));
        QVERIFY(show("MacNotificationBell.qml", {420, 300}, {370, 20}));
        openPopover();
        QCOMPARE(emptyText(), QStringLiteral("Loading…"));
        QVERIFY(!isShown("markAllReadButton"));
        screenshot("list-loading");
        answer->open();
        QTRY_COMPARE(emptyText(), QStringLiteral("No notifications"));
        screenshot("list-empty");

        // Forgets the finished load, so the failing one below is a first load again and its
        // message takes the place of the list.
        inbox->clear();
        server->on("GET", "/api/notifications", FakeReply::json(QJsonObject{{"error", "Inbox is resting."}}, 500));
        click(find("bellButton")); // close
        QTRY_VERIFY(!isShown("notificationList"));
        openPopover(); // each opening loads again
        QTRY_COMPARE(emptyText(), QStringLiteral("Inbox is resting."));
        screenshot("list-failed");
        // One request for each of the two openings; showing the bell, clear() and closing the
        // popover send none.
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
        QVERIFY(show("MacNotificationBell.qml", {420, 400}, {370, 20}));
        openPopover();
        QTRY_COMPARE(findItems(window->contentItem(), "notificationRow").size(), 3);
        QVERIFY(isShown("markAllReadButton"));
        screenshot("list-rows");

        // In the order sent: 0 is the unread "u", 1 the read "r", 2 the "bare" one without body or
        // date.
        QList<QQuickItem *> rows = findItems(window->contentItem(), "notificationRow");
        QQuickItem *bare = rows[2];
        QVERIFY(findItem(bare, "rowTitle")->isVisible());
        QVERIFY(!findItem(bare, "rowBody")->isVisible());
        QVERIFY(!findItem(bare, "rowTime")->isVisible());
        QCOMPARE(findItem(rows[0], "rowTime")->property("text").toString(), QStringLiteral("5m ago"));

        click(rows[1]); // read
        QTRY_COMPARE(opened.size(), 1);
        // The false says that the popover was already closed when the link opened.
        QCOMPARE(opened[0], qMakePair(QStringLiteral("tovrin://session/r"), false));
        QVERIFY(server->requestsTo("POST", "/api/notifications/read").isEmpty());
        QVERIFY(!root->property("isOpen").toBool());

        openPopover();
        QTRY_COMPARE(findItems(window->contentItem(), "notificationRow").size(), 3);
        // Looked up again, because the rows found earlier may have gone when the popover closed.
        click(findItems(window->contentItem(), "notificationRow")[0]); // unread
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened[1], qMakePair(QStringLiteral("tovrin://session/u"), false));
        // The gate is still shut, so this 0 is the inbox's own doing and cannot come from the
        // reply.
        QCOMPARE(inbox->unread(), 0); // before the server answered
        readAnswer->open();
        QTRY_COMPARE(server->requestsTo("POST", "/api/notifications/read").size(), 1);
        QCOMPARE(server->requestsTo("POST", "/api/notifications/read").first().json().object(),
                 QJsonObject({{"ids", QJsonArray{"u"}}}));
    }

    // "Mark all read" keeps the popover open and the dot goes before the server answers.
    void markAllReadKeepsPopover()
    {
        server->on("GET", "/api/notifications", inboxReply({item("a", true), item("b", true)}, 2));
        auto readAnswer = std::make_shared<ReplyGate>();
        server->on("POST", "/api/notifications/read", FakeReply::json(QJsonObject{{"unread", 0}}).heldBy(readAnswer));
        QVERIFY(show("MacNotificationBell.qml", {420, 400}, {370, 20}));
        openPopover();
        QTRY_VERIFY(isShown("markAllReadButton"));
        QVERIFY(isShown("unreadDot"));
        click(find("markAllReadButton"));
        QTRY_VERIFY(!isShown("unreadDot"));
        // The request may not have arrived yet, so none or one is accepted here; the exact count
        // is checked once the gate is open.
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
        QVERIFY(show("MacNotificationBell.qml", {420, 300}, {370, 20}));
        openPopover();
        bool closedFirst = false;
        // Reads the popover's state inside the signal, since by the time the test polls, both
        // changes are over and their order is lost. The lambda holds a local by reference, hence
        // the disconnect below.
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

    // The settings page shows the server's switches and changes one on the server.
    void settingsPage()
    {
        // Only one switch is stored, as off. Those the server does not name count as on, which is
        // why calendar push is expected checked below.
        const QJsonObject stored{{"calendar", QJsonObject{{"email", false}}}};
        server->on("GET", "/api/notifications/settings", FakeReply::json(QJsonObject{{"prefs", stored}}));
        server->on("POST", "/api/notifications/settings", FakeReply::json(QJsonObject{
            {"prefs", QJsonObject{{"calendar", QJsonObject{{"email", false}}}, {"recordings", QJsonObject{{"push", false}}}}}}));
        QVERIFY(show("SettingsNotificationsPage.qml", {520, 360}));
        // show() sizes only the window, and the page needs a size of its own to lay out its
        // switches.
        root->setSize({520, 360});
        QTRY_VERIFY(find("pref-calendar-email") && inbox->prefs());
        QVERIFY(!checked("pref-calendar-email"));
        QVERIFY(checked("pref-calendar-push"));
        screenshot("settings");

        click(find("pref-recordings-push"));
        QTRY_COMPARE(server->requestsTo("POST", "/api/notifications/settings").size(), 1);
        // Only the changed switch is sent; the stored calendar value is not repeated.
        QCOMPARE(server->requestsTo("POST", "/api/notifications/settings").first().json().object(),
                 QJsonObject({{"prefs", QJsonObject{{"recordings", QJsonObject{{"push", false}}}}}}));
        QTRY_VERIFY(!inbox->pref("recordings", "push"));
        QVERIFY(!checked("pref-recordings-push"));

        // Refused: the message shows and the server's value comes back to the switch.
        server->on("POST", "/api/notifications/settings", FakeReply::json(QJsonObject{{"error", "Not now."}}, 500));
        // Holds back the reload that follows the refusal, so the switch can be seen off before the
        // server's value returns.
        auto refetched = std::make_shared<ReplyGate>();
        server->on("GET", "/api/notifications/settings").handle([refetched](const RecordedRequest &) {
            return FakeReply::json(QJsonObject{{"prefs", QJsonObject{{"calendar", QJsonObject{{"email", false}}}}}}).heldBy(refetched);
        });
        click(find("pref-collaboration-email"));
        QTRY_VERIFY(isShown("prefsMessage"));
        QCOMPARE(find("prefsMessage")->property("text").toString(), QStringLiteral("Not now."));
        QVERIFY(!checked("pref-collaboration-email")); // shown at once
        refetched->open();
        // The reloaded settings do not name this switch, so it falls back to on.
        QTRY_VERIFY(checked("pref-collaboration-email"));
    }
};

// The class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestInboxViews)
#include "tst_inboxviews.moc"
