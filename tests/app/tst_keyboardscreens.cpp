// The signed-in window from the keyboard: Tab from the first focus reaches the home screen's
// main actions after the sidebar, every focused control draws a focus ring; Escape closes the
// settings panel after a switch inside it was used; inside the panel Tab walks its navigation and
// Space opens a page; menu triggers and clear buttons answer Tab and Space; Tab reaches every
// tab of a bar too narrow for them; Ctrl+F focuses the sessions page's search; Ctrl+W closes
// the window. At the window's smallest size (which fits a 1366x768 screen at 125 %) every stop
// Tab reaches lies inside the window, and what a screen reader hears for each (the focus
// object's accessibility interface) has a name and a role; closing the settings panel gives the
// keyboard back to what opened it.
// PNGs go to <build>/screenshots/app-keyboard-<state>.png.

#include "ScreenHarness.h"
#include "ShellScreensFixture.h"

#include "TempFolders.h"

#include "app/MacRootViewModel.h"
#include "app/PermissionsModel.h"
#include "navigation/Destination.h"
#include "platform/AudioFake.h"
#include "platform/Defaults.h"
#include "services/MacSettings.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

#include <algorithm>

class TestKeyboardScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("app")};

    // The signed-in window over a session store fed by hand: one own session, "s1".
    std::unique_ptr<ShellScreensFixture> shell;

    bool showShell()
    {
        shell.reset();
        shell = std::make_unique<ShellScreensFixture>();
        return shell->show(screens);
    }
    static QString nameOf(QQuickItem *item)
    {
        QAccessibleInterface *a = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return a ? a->text(QAccessible::Name) : QString();
    }
    QQuickItem *focused() const { return screens.window()->activeFocusItem(); }
    // The shown item a screen reader knows by that name.
    QQuickItem *named(const QString &name, QQuickItem *under = nullptr) const
    {
        if (!under)
            under = screens.window()->contentItem();
        for (QQuickItem *child : under->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->inherits("QQuickAbstractButton") && nameOf(child) == name)
                return child;
            if (QQuickItem *found = named(name, child))
                return found;
        }
        return nullptr;
    }
    // The focus ring the item draws itself, shown.
    static bool ringShown(QQuickItem *item)
    {
        const QList<QQuickItem *> children = item->childItems();
        return std::any_of(children.begin(), children.end(), [](QQuickItem *child) {
            return child->objectName() == QStringLiteral("focusRing") && child->isVisible() && child->width() > 0;
        });
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(screens.window(), key, modifiers);
    }
    // Tab until the item holds the focus; false when a round of the window never reaches it.
    bool tabTo(QQuickItem *item)
    {
        for (int i = 0; i < 150 && item && focused() != item; ++i)
            press(Qt::Key_Tab);
        return item && focused() == item;
    }
    // The name of the first dialog a screen reader finds in the item or under it, if named.
    static QString namedDialogUnder(QQuickItem *item)
    {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item);
        if (a && a->role() == QAccessible::Dialog && !a->text(QAccessible::Name).isEmpty())
            return a->text(QAccessible::Name);
        for (QQuickItem *child : item->childItems()) {
            const QString found = namedDialogUnder(child);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    // The open menu's entry that holds the focus, by its text.
    QString focusedEntry() const
    {
        QQuickItem *item = focused();
        return item && item->inherits("QQuickMenuItem") ? item->property("text").toString() : QString();
    }

    // One full round of Tab from where the focus is; each stop lies inside the window, clear of
    // its edges, and inside every clipping view it sits in (its view scrolled it in), and the
    // screen reader hears a name and a role for it, through the accessibility interface of the
    // focus object, as the desktop's bridge reads it. Returns the stops' names.
    QStringList walkInside(const QString &screen)
    {
        // A control closer than this to the window's edge touches it: no page margin.
        constexpr qreal edgeGap = 4;
        const QRectF inner = QRectF(QPointF(), screens.window()->size()).adjusted(edgeGap, edgeGap, -edgeGap, -edgeGap);
        QQuickItem *first = nullptr;
        QStringList stops;
        for (int i = 0; i < 120; ++i) {
            press(Qt::Key_Tab);
            QQuickItem *item = focused();
            if (!item) {
                qWarning("%s: no focus after %s", qPrintable(screen), qPrintable(stops.join(QStringLiteral(", "))));
                return {};
            }
            if (item == first)
                return stops;
            if (!first)
                first = item;
            const QString name = nameOf(item);
            stops << name;
            QRectF shown = item->mapRectToScene(QRectF(QPointF(), item->size()));
            for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
                if (at->clip())
                    shown &= at->mapRectToScene(QRectF(QPointF(), at->size()));
            }
            const QRectF whole = item->mapRectToScene(QRectF(QPointF(), item->size()));
            if (!inner.contains(whole) || shown.height() < whole.height() - 1) {
                qWarning("%s: %s lies outside the window or on its edge at %g,%g %gx%g (shown %gx%g) after %s",
                         qPrintable(screen), qPrintable(name), whole.x(), whole.y(), whole.width(), whole.height(),
                         shown.width(), shown.height(), qPrintable(stops.join(QStringLiteral(", "))));
                return {};
            }
            QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(QGuiApplication::focusObject());
            if (!heard || heard->text(QAccessible::Name).isEmpty() || heard->role() == QAccessible::LayeredPane
                || heard->role() == QAccessible::NoRole || heard->role() == QAccessible::Client) {
                qWarning("%s: a nameless stop after %s: role %d, object %s", qPrintable(screen),
                         qPrintable(stops.join(QStringLiteral(", "))), heard ? int(heard->role()) : -1,
                         qPrintable(item->objectName()));
                return {};
            }
        }
        qWarning("%s: Tab never came back to its first stop", qPrintable(screen));
        return {};
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        settleSceneGraphBackend();
    }
    void cleanup()
    {
        const bool clean = screens.reset();
        shell.reset();
        QVERIFY(clean);
    }

    // From the window's first focus a full round of Tab: the sidebar first, then the home
    // screen's actions; each stop is named and draws its ring; the round comes back to its start.
    void tabWalksEveryControlInReadingOrder()
    {
        QVERIFY(showShell());
        QStringList stops;
        QQuickItem *first = nullptr;
        for (int i = 0; i < 60; ++i) {
            press(Qt::Key_Tab);
            QQuickItem *item = focused();
            QVERIFY(item);
            if (item == first)
                break;
            if (!first)
                first = item;
            const QString name = nameOf(item);
            QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("a nameless tab stop: ") + item->objectName()));
            QVERIFY2(ringShown(item), qPrintable(QStringLiteral("no focus ring on ") + name));
            stops << name;
            if (name == QStringLiteral("Record meeting"))
                QVERIFY(screens.screenshot(QStringLiteral("keyboard-record-meeting")));
        }
        QCOMPARE(focused(), first);
        const QStringList sidebar{"Home", "Calendar", "All sessions", "Weekly planning", "All projects", "Account and settings"};
        const QStringList actions{"Record meeting", "Record lecture", "Upload audio", "Try Tutor"};
        qsizetype at = -1;
        for (const QString &name : sidebar + actions) {
            const qsizetype next = stops.indexOf(name, at + 1);
            QVERIFY2(next > at, qPrintable(name + QStringLiteral(" out of order in ") + stops.join(QStringLiteral(", "))));
            at = next;
        }
        // The globe in the corner is a tab stop too.
        QVERIFY2(stops.contains(QStringLiteral("Content language")), qPrintable(stops.join(QStringLiteral(", "))));
        // Backtab walks back; a ring goes with the focus.
        QQuickItem *meeting = screens.find(QStringLiteral("recordMeetingCard"));
        while (focused() != meeting)
            press(Qt::Key_Tab);
        press(Qt::Key_Backtab);
        QCOMPARE(nameOf(focused()), QStringLiteral("Account and settings"));
        QVERIFY(ringShown(focused()) && !ringShown(meeting));
    }

    // The smallest window: it fits 1093x614 (a 1366x768 screen at 125 %); there every Tab stop
    // of home, the calendar and the sessions page is scrolled into the window, clear of its
    // edges, and named for the screen reader.
    void everyStopShowsAndIsNamedInTheSmallestWindow()
    {
        QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("Main")));
        const QSize smallest = screens.window()->minimumSize();
        QVERIFY2(smallest.width() <= 1093 && smallest.height() <= 614 && smallest.width() >= 640,
                 qPrintable(QStringLiteral("%1x%2").arg(smallest.width()).arg(smallest.height())));
        QVERIFY(screens.reset());

        // More sessions than the sidebar's list shows at once.
        ShellScreensFixture::Options many = ShellScreensFixture::weeklyPlanning();
        for (int i = 2; i <= 16; ++i) {
            many.sessions.append(NativeSessionRecord::fromBackendSession(QJsonObject{
                {"id", QStringLiteral("s%1").arg(i)}, {"title", QStringLiteral("Session %1").arg(i)},
                {"createdAt", "2026-03-01T09:00:00Z"}, {"ownerUserId", "me"}}));
        }
        shell.reset();
        shell = std::make_unique<ShellScreensFixture>(many);
        QVERIFY(shell->show(screens, smallest));
        QVERIFY(screens.screenshot(QStringLiteral("keyboard-smallest-window")));

        const QStringList home = walkInside(QStringLiteral("home"));
        // The round reached the sessions below the list's fold and the account button under it.
        QVERIFY2(home.contains(QStringLiteral("Session 16")) && home.contains(QStringLiteral("Account and settings")),
                 qPrintable(home.join(QStringLiteral(", "))));

        // The pages over home: their own controls are stops of the round too.
        struct Page
        {
            Destination::Kind kind;
            QString screen;
            QString ownStop;
        };
        for (const Page &page : {Page{Destination::Kind::Calendar, QStringLiteral("calendar"), QStringLiteral("Refresh")},
                                 Page{Destination::Kind::Sessions, QStringLiteral("sessions"), QStringLiteral("Search sessions")}}) {
            shell->navigator.openAtRoot(Destination::of(page.kind));
            QTRY_COMPARE(shell->navigator.current().kind, page.kind);
            QVERIFY(screens.screenshot(QStringLiteral("keyboard-smallest-") + page.screen));
            const QStringList stops = walkInside(page.screen);
            QVERIFY2(stops.contains(page.ownStop), qPrintable(page.screen + QStringLiteral(": ") + stops.join(QStringLiteral(", "))));
        }
    }

    // Over the signed-in window, the AI-data gate takes the keyboard: Tab walks its own links and
    // buttons, scrolled into the smallest window, never the sidebar hidden under it.
    void tabStaysInsideTheGate()
    {
        shell.reset();
        shell = std::make_unique<ShellScreensFixture>();
        auto *model = new MacRootViewModel(this);
        model->setInputs({.signedIn = true, .needsAIConsent = true});
        QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("MacRootView"),
                             {{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}}, QSize(960, 560)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("consentScroller")));
        QQuickItem *gate = screens.find(QStringLiteral("gateSheet"));
        QVERIFY(gate);
        // A screen reader finds the gate as a dialog by its name.
        QVERIFY(namedDialogUnder(gate) == QStringLiteral("How Tovrin uses AI"));
        const QRectF window(QPointF(), screens.window()->size());
        QStringList stops;
        for (int i = 0; i < 6; ++i) {
            press(Qt::Key_Tab);
            QQuickItem *item = focused();
            QVERIFY(item);
            stops << nameOf(item);
            QVERIFY2(gate->isAncestorOf(item), qPrintable(QStringLiteral("Tab left the gate: ") + stops.join(QStringLiteral(", "))));
            QVERIFY2(window.contains(item->mapRectToScene(QRectF(QPointF(), item->size()))), qPrintable(stops.last()));
        }
        QVERIFY2(stops.contains(QStringLiteral("Agree and continue")), qPrintable(stops.join(QStringLiteral(", "))));
        QVERIFY(screens.screenshot(QStringLiteral("keyboard-gate-agree")));
    }

    // Escape on the settings panel opened from the keyboard gives the focus back to its opener.
    void closingSettingsGivesTheFocusBack()
    {
        shell.reset();
        shell = std::make_unique<ShellScreensFixture>();
        auto *model = new MacRootViewModel(this);
        model->setInputs({.signedIn = true});
        QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("MacRootView"),
                             {{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}}, QSize(1320, 880)));
        QTRY_VERIFY(named(QStringLiteral("Account and settings")));
        QQuickItem *account = named(QStringLiteral("Account and settings"));
        for (int i = 0; i < 60 && focused() != account; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focused(), account);
        press(Qt::Key_Space);
        QTRY_VERIFY(MacSettings::shared().isOpen());
        QTRY_VERIFY(screens.isShown(QStringLiteral("settingsPanel")));
        QTRY_VERIFY(screens.find(QStringLiteral("settingsPanel"))->hasActiveFocus());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!MacSettings::shared().isOpen());
        QTRY_COMPARE(focused(), account);
    }

    // The bell's inbox, opened from the keyboard, gives the keyboard back to the bell however it
    // closes: Escape, or a click outside it (which lands on nothing below).
    void closingTheInboxGivesTheFocusBackToTheBell()
    {
        QVERIFY(showShell());
        QQuickItem *bell = screens.find(QStringLiteral("bellButton"));
        QVERIFY(bell && bell->isVisible());
        QQuickItem *calendar = screens.find(QStringLiteral("calendarRow"));
        const QPointF outside = calendar->mapToScene(QPointF(calendar->width() / 2, calendar->height() / 2));
        for (const bool byEscape : {true, false}) {
            for (int i = 0; i < 60 && focused() != bell; ++i)
                press(Qt::Key_Tab);
            QCOMPARE(focused(), bell);
            press(Qt::Key_Space);
            QTRY_VERIFY(screens.isShown(QStringLiteral("notificationPopover")));
            QTRY_VERIFY(focused() != bell);
            if (byEscape)
                press(Qt::Key_Escape);
            else
                QTest::mouseClick(screens.window(), Qt::LeftButton, {}, outside.toPoint());
            QTRY_VERIFY(!screens.isShown(QStringLiteral("notificationPopover")));
            QTRY_COMPARE(focused(), bell);
            QVERIFY2(ringShown(bell), byEscape ? "no ring after Escape" : "no ring after a click outside");
            // The click outside was the popover's: the row under it stayed unpressed.
            QVERIFY(!calendar->property("isSelected").toBool());
        }
    }

    // A click focuses nothing and shows no ring.
    void clickShowsNoRing()
    {
        QVERIFY(showShell());
        QQuickItem *calendar = screens.find(QStringLiteral("calendarRow"));
        QVERIFY(screens.click(calendar));
        QVERIFY(!ringShown(calendar));
    }

    // Escape closes the settings panel also after a switch inside it was used, and while the
    // window holds a sheet that is made but hidden (a page's sheets stay made), whose own Escape
    // would otherwise make the panel's ambiguous.
    void escapeClosesSettingsAfterASwitch()
    {
        auto *model = new MacRootViewModel(this);
        model->setInputs({.signedIn = true});
        QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("MacRootView"),
                             {{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}}, QSize(1320, 880)));
        QQmlComponent hiddenSheet(screens.engine());
        hiddenSheet.setData("import Tovrin.Design\nMacSheet { visible: false; title: \"Hidden\" }", QUrl());
        std::unique_ptr<QQuickItem> sheet(qobject_cast<QQuickItem *>(hiddenSheet.create()));
        QVERIFY2(sheet, qPrintable(hiddenSheet.errorString()));
        sheet->setParentItem(screens.window()->contentItem());

        MacSettings::shared().openPageNamed(QStringLiteral("notifications"));
        QTRY_VERIFY(screens.isShown(QStringLiteral("allowSwitch")));
        QQuickItem *allow = screens.find(QStringLiteral("allowSwitch"));
        const bool before = allow->property("checked").toBool();
        QVERIFY(screens.click(allow));
        QTRY_VERIFY(allow->property("checked").toBool() != before);
        QVERIFY(allow->hasActiveFocus());
        press(Qt::Key_Escape);
        QVERIFY(!MacSettings::shared().isOpen());

        // From the keyboard alike: Tab into the panel, Space on a switch, Escape.
        MacSettings::shared().openPageNamed(QStringLiteral("notifications"));
        QTRY_VERIFY(screens.isShown(QStringLiteral("allowSwitch")));
        for (int i = 0; i < 60 && focused() != allow; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focused(), allow);
        press(Qt::Key_Space);
        QTRY_COMPARE(allow->property("checked").toBool(), before);
        press(Qt::Key_Escape);
        QVERIFY(!MacSettings::shared().isOpen());
    }

    // The opening settings panel takes the keyboard: Tab walks its navigation in order, then the
    // pane and the close button, each stop named with its ring, and comes round again without
    // leaving the panel; Backtab from the first row reaches the close button; Space opens a page,
    // Return on the close button closes the panel.
    void tabWalksTheSettingsPanel()
    {
        auto *model = new MacRootViewModel(this);
        model->setInputs({.signedIn = true});
        QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("MacRootView"),
                             {{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}}, QSize(1320, 880)));
        MacSettings::shared().openPageNamed(QStringLiteral("recording"));
        QTRY_VERIFY(screens.isShown(QStringLiteral("settingsPanel")));
        QQuickItem *panel = screens.find(QStringLiteral("settingsPanel"));
        // It takes the focus once it shows (its fade has begun).
        QTRY_VERIFY(panel->hasActiveFocus());
        const auto inPanel = [panel](QQuickItem *item) {
            for (; item; item = item->parentItem()) {
                if (item == panel)
                    return true;
            }
            return false;
        };
        QStringList stops;
        QQuickItem *first = nullptr;
        for (int i = 0; i < 120; ++i) {
            press(Qt::Key_Tab);
            QQuickItem *item = focused();
            QVERIFY(item);
            if (item == first)
                break;
            // The open panel keeps the keyboard: no stop behind it.
            QVERIFY2(inPanel(item), qPrintable(QStringLiteral("Tab left the panel for ") + nameOf(item) + QStringLiteral(" after ") + stops.join(QStringLiteral(", "))));
            if (!first)
                first = item;
            const QString name = nameOf(item);
            QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("a nameless tab stop: ") + item->objectName()));
            QVERIFY2(ringShown(item), qPrintable(QStringLiteral("no focus ring on ") + name));
            stops << name;
            if (name == QStringLiteral("Calendars"))
                QVERIFY(screens.screenshot(QStringLiteral("keyboard-settings-navigation")));
        }
        // From the panel's opening the first Tab reaches its first row; the round comes back to it.
        QCOMPARE(focused(), first);
        QCOMPARE(stops.first(), QStringLiteral("Account"));
        const QStringList navigation{"Account", "Calendars", "Notifications", "Recording", "Help & support",
                                     "Terms of Service", "Privacy Policy", "Cookie Policy", "Refund Policy",
                                     "Copyright Policy", "Accessibility"};
        qsizetype at = -1;
        for (const QString &name : navigation) {
            const qsizetype next = stops.indexOf(name, at + 1);
            QVERIFY2(next > at, qPrintable(name + QStringLiteral(" out of order in ") + stops.join(QStringLiteral(", "))));
            at = next;
        }
        // The recording page's switches and the close button are stops too.
        QVERIFY2(stops.indexOf(QStringLiteral("Close settings")) > at, qPrintable(stops.join(QStringLiteral(", "))));
        QVERIFY2(stops.size() > navigation.size() + 1, qPrintable(stops.join(QStringLiteral(", "))));

        press(Qt::Key_Backtab);
        QCOMPARE(nameOf(focused()), QStringLiteral("Close settings"));
        QVERIFY(ringShown(focused()));
        // Space on a row opens its page; Return on the close button closes the panel.
        QQuickItem *calendars = screens.find(QStringLiteral("navRow-calendars"));
        for (int i = 0; i < 120 && focused() != calendars; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focused(), calendars);
        press(Qt::Key_Space);
        QCOMPARE(MacSettings::shared().pageName(), QStringLiteral("calendars"));
        QQuickItem *close = screens.find(QStringLiteral("settingsCloseButton"));
        for (int i = 0; i < 120 && focused() != close; ++i)
            press(Qt::Key_Tab);
        QCOMPARE(focused(), close);
        press(Qt::Key_Return);
        QVERIFY(!MacSettings::shared().isOpen());
    }

    // A menu trigger laid over an icon is a tab stop with a ring; Space opens its menu, whose
    // entries the arrows walk and Return runs; a search field's clear button is a stop while the
    // field holds text, and Space on it empties the field and gives it the focus back.
    void triggersAndClearButtonsAnswerTheKeyboard()
    {
        QVERIFY(screens.loadQml(R"(
import QtQuick
import Tovrin.Design
Item {
    property int chosen: 0
    MacSearchField { objectName: "search"; x: 20; y: 20; width: 200 }
    MacMenuTrigger {
        objectName: "trigger"
        x: 260; y: 20; width: 24; height: 24
        label: "More options"
        items: function () { return [{ title: "First", action: function () { parent.chosen = 1 } },
                                     { title: "Second", action: function () { parent.chosen = 2 } }] }
    }
}
)",
                                {}, QSize(480, 320)));
        QQuickItem *root = screens.root();
        QQuickItem *search = screens.find(QStringLiteral("search"));
        QQuickItem *field = search->property("field").value<QQuickItem *>();
        QQuickItem *trigger = screens.find(QStringLiteral("trigger"));
        // Empty, the field's next stop is the trigger.
        field->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), trigger);
        QCOMPARE(nameOf(trigger), QStringLiteral("More options"));
        QVERIFY(ringShown(trigger));
        press(Qt::Key_Space);
        QTRY_VERIFY(trigger->property("menu").value<QObject *>());
        // The first entry takes the focus as the menu opens.
        QTRY_COMPARE(focusedEntry(), QStringLiteral("First"));
        press(Qt::Key_Down);
        QCOMPARE(focusedEntry(), QStringLiteral("Second"));
        press(Qt::Key_Return);
        QTRY_COMPARE(root->property("chosen").toInt(), 2);
        QTRY_VERIFY(!trigger->property("menu").value<QObject *>());
        // The keyboard is back on the trigger, with its ring, after a choice and after Escape.
        QCOMPARE(focused(), trigger);
        QVERIFY(ringShown(trigger));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusedEntry(), QStringLiteral("First"));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!trigger->property("menu").value<QObject *>());
        QCOMPARE(focused(), trigger);
        QVERIFY(ringShown(trigger));
        QCOMPARE(root->property("chosen").toInt(), 2);

        // With text, the clear button comes between the field and the trigger.
        field->forceActiveFocus(Qt::TabFocusReason);
        for (const Qt::Key key : {Qt::Key_N, Qt::Key_O, Qt::Key_T, Qt::Key_E, Qt::Key_S})
            QTest::keyClick(screens.window(), key);
        QCOMPARE(search->property("text").toString(), QStringLiteral("notes"));
        press(Qt::Key_Tab);
        QQuickItem *clear = screens.find(QStringLiteral("clearButton"));
        QCOMPARE(focused(), clear);
        QVERIFY(ringShown(clear));
        press(Qt::Key_Space);
        QCOMPARE(search->property("text").toString(), QString());
        QVERIFY(field->hasActiveFocus());
    }

    // The globe's menu opened with Space takes the focus: Tab reaches its languages, each with
    // its ring, and Return picks one, which closes the menu.
    void languageMenuAnswersTheKeyboard()
    {
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.Settings\n"
                                "Item { MacLanguageButton { objectName: \"globe\"; x: 400; y: 20 } }",
                                {}, QSize(480, 600)));
        QQuickItem *globe = screens.find(QStringLiteral("globe"));
        QObject *model = globe->property("model").value<QObject *>();
        press(Qt::Key_Tab);
        QCOMPARE(focused(), globe);
        QVERIFY(ringShown(globe));
        press(Qt::Key_Space);
        QTRY_VERIFY(model->property("isOpen").toBool());
        QTRY_VERIFY(screens.isShown(QStringLiteral("language-recording")));
        QStringList stops;
        for (int i = 0; i < 4; ++i) {
            press(Qt::Key_Tab);
            QQuickItem *item = focused();
            QVERIFY(item);
            QVERIFY2(item->objectName().startsWith(QStringLiteral("language-")), qPrintable(item->objectName()));
            QVERIFY2(ringShown(item), qPrintable(item->objectName()));
            stops << item->objectName();
        }
        QCOMPARE(stops.first(), QStringLiteral("language-recording"));
        QCOMPARE(stops.size(), QSet<QString>(stops.begin(), stops.end()).size());
        press(Qt::Key_Return);
        QTRY_VERIFY(!model->property("isOpen").toBool());
    }

    // Ctrl+W closes the main window (what the application then does is the close rule's).
    void ctrlWClosesTheWindow()
    {
        QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("Main")));
        QTRY_VERIFY(screens.window()->isVisible());
        press(Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!screens.window()->isVisible());
    }

    // Ctrl+F puts the focus in the sessions page's search.
    void findFocusesTheSearch()
    {
        QVERIFY(showShell());
        QVERIFY(screens.click(screens.find(QStringLiteral("sessionsHeadingButton"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("sessionsSearch")));
        QQuickItem *search = screens.find(QStringLiteral("sessionsSearch"));
        QVERIFY(!search->hasActiveFocus());
        press(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(search->hasActiveFocus());
    }

    // Return and keypad Enter press the focused button or row, as Space does: a sidebar row, a
    // section's heading, the bell.
    void returnPressesTheFocusedButtonOrRow()
    {
        QVERIFY(showShell());
        QVERIFY(tabTo(screens.find(QStringLiteral("calendarRow"))));
        press(Qt::Key_Return);
        QTRY_COMPARE(shell->navigator.current().kind, Destination::Kind::Calendar);
        QVERIFY(tabTo(screens.find(QStringLiteral("sessionsHeadingButton"))));
        press(Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(shell->navigator.current().kind, Destination::Kind::Sessions);
        QQuickItem *bell = screens.find(QStringLiteral("bellButton"));
        QVERIFY(tabTo(bell));
        press(Qt::Key_Return);
        QTRY_VERIFY(screens.isShown(QStringLiteral("notificationPopover")));
        press(Qt::Key_Escape);
        QTRY_COMPARE(focused(), bell);
    }

    // The permissions screen's continue button is its default action: Return finishes the setup
    // from the screen's opening and on the focused button.
    void returnContinuesThePermissionsScreen_data()
    {
        QTest::addColumn<bool>("tabFirst");
        QTest::newRow("at the opening") << false;
        QTest::newRow("on the button") << true;
    }
    void returnContinuesThePermissionsScreen()
    {
        QFETCH(bool, tabFirst);
        TempFolders folders;
        Defaults defaults(folders.path(QStringLiteral("defaults.ini")));
        FakeAudioBackend audio;
        audio.hasMonitor = false;
        PermissionsModel permissions(&audio, &defaults);
        QVERIFY(!permissions.isDone());
        QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("PermissionsView"),
                             {{"permissions", QVariant::fromValue<QObject *>(&permissions)}}, QSize(1320, 880)));
        if (tabFirst) {
            QQuickItem *button = screens.find(QStringLiteral("continueButton"));
            QVERIFY(tabTo(button));
            QVERIFY(ringShown(button));
        }
        press(Qt::Key_Return);
        QTRY_VERIFY(permissions.isDone());
        QVERIFY(screens.reset());
    }

    // A session's tabs and a project's are Tab stops that Space and Return choose, and Ctrl+Tab,
    // Ctrl+PgDown (forward), Ctrl+Shift+Tab and Ctrl+PgUp (back) walk round them; a focused tab
    // hands its focus to the tab chosen.
    void ctrlTabWalksTheTabs_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QList<int>>("values");
        QTest::addColumn<QStringList>("titles");
        // The session's bar chooses by tab (not by place), the project's by place.
        QTest::newRow("session") << QByteArray(R"(
import QtQuick
import Tovrin.Sessions
Item {
    property int chosen: 10
    SessionDetailTabs {
        objectName: "bar"
        width: 640
        tabs: [{ tab: 10, title: "Overview", barId: "tab-10" }, { tab: 11, title: "Decisions", barId: "tab-11" },
               { tab: 12, title: "Transcript", barId: "tab-12" }]
        selectedTab: parent.chosen
        onTabChosen: tab => parent.chosen = tab
    }
})") << QList<int>{10, 11, 12} << QStringList{"Overview", "Decisions", "Transcript"};
        QTest::newRow("project") << QByteArray(R"(
import QtQuick
import Tovrin.Projects
Item {
    property int chosen: 0
    ProjectDetailTabs {
        objectName: "bar"
        width: 640
        height: 40
        titles: ["Overview", "Contributions", "Timeline"]
        selectedTab: parent.chosen
        onTabChosen: tab => parent.chosen = tab
    }
})") << QList<int>{0, 1, 2} << QStringList{"Overview", "Contributions", "Timeline"};
    }
    void ctrlTabWalksTheTabs()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QList<int>, values);
        QFETCH(QStringList, titles);
        QVERIFY(screens.loadQml(qml, {}, QSize(700, 120)));
        QQuickItem *root = screens.root();
        const auto chosen = [root] { return root->property("chosen").toInt(); };
        struct Step
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int expected;
        };
        for (const Step &step : {Step{Qt::Key_Tab, Qt::ControlModifier, values[1]},
                                 Step{Qt::Key_PageDown, Qt::ControlModifier, values[2]},
                                 Step{Qt::Key_Tab, Qt::ControlModifier, values[0]},
                                 Step{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, values[2]},
                                 Step{Qt::Key_PageUp, Qt::ControlModifier, values[1]},
                                 Step{Qt::Key_PageUp, Qt::ControlModifier, values[0]}}) {
            press(step.key, step.modifiers);
            QCOMPARE(chosen(), step.expected);
        }
        // Tab reaches each tab in turn, with its ring; Space and Return choose it.
        QStringList stops;
        for (int i = 0; i < 3; ++i) {
            press(Qt::Key_Tab);
            QQuickItem *tab = focused();
            QVERIFY(tab);
            QVERIFY2(ringShown(tab), qPrintable(nameOf(tab)));
            stops << nameOf(tab);
        }
        QCOMPARE(stops, titles);
        press(Qt::Key_Space);
        QCOMPARE(chosen(), values[2]);
        press(Qt::Key_Backtab);
        press(Qt::Key_Return);
        QCOMPARE(chosen(), values[1]);
        // From a focused tab, Ctrl+Tab moves the focus with the choice.
        QQuickItem *from = focused();
        press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(chosen(), values[2]);
        QVERIFY(focused() != from && ringShown(focused()));
        QCOMPARE(nameOf(focused()), stops[2]);
    }

    // A session's bar too narrow for its tabs makes only the tabs near the shown ones; Tab and
    // Backtab still reach every tab, in the bar's order, between two visits of its "More tabs",
    // and the bar scrolls each one wholly into view.
    void tabReachesEveryTabOfANarrowBar()
    {
        QVariantList tabs;
        QStringList titles;
        for (int i = 0; i < 12; ++i) {
            titles << QStringLiteral("Tab number %1").arg(i);
            tabs << QVariantMap{{"tab", i}, {"title", titles.last()}, {"barId", QStringLiteral("bar-%1").arg(i)}};
        }
        QVERIFY(screens.load("Tovrin.Sessions", "SessionDetailTabs", {{"tabs", tabs}, {"selectedTab", 6}}, {320, 42}));
        QVERIFY2(!screens.find(QStringLiteral("bar-0")) || !screens.find(QStringLiteral("bar-11")),
                 "every tab is made: the bar shows no fault");
        QQuickItem *more = screens.find(QStringLiteral("moreTabs"));
        QQuickItem *bar = screens.find(QStringLiteral("sessionTabList"));
        QVERIFY(bar);
        QVERIFY(tabTo(more));
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            QStringList stops;
            for (int i = 0; i < 3 * titles.size() && (i == 0 || focused() != more); ++i) {
                press(key);
                if (focused() == more)
                    continue;
                stops << nameOf(focused());
                // Shown whole in the bar, not only focused somewhere out of sight.
                const QRectF shown = focused()->mapRectToItem(bar, focused()->boundingRect());
                QVERIFY2(shown.left() >= -0.5 && shown.right() <= bar->width() + 0.5, qPrintable(stops.last()));
            }
            QCOMPARE(focused(), more);
            QStringList expected = titles;
            if (key == Qt::Key_Backtab)
                std::reverse(expected.begin(), expected.end());
            QCOMPARE(stops, expected);
        }
    }

    // A sidebar row's own menu opens from the keyboard (the Menu key, Shift+F10) on its first
    // entry, which holds the focus a screen reader reads; Escape gives the focus back to the row. A choice that
    // asks for a confirmation gives it back once the confirmation closes. A right click on the
    // row opens the same menu.
    void menuKeyOpensARowsMenu()
    {
        QVERIFY(showShell());
        QQuickItem *row = screens.find(QStringLiteral("sessionRow:s1"));
        QVERIFY(row);
        QVERIFY(tabTo(row));
        // The row's first entry: "Pin" where the row can be pinned, else "Delete".
        const QString first = row->property("hasPin").toBool() ? QStringLiteral("Pin") : QStringLiteral("Delete");
        for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            press(modifiers == Qt::NoModifier ? Qt::Key_Menu : Qt::Key_F10, modifiers);
            QTRY_COMPARE(focusedEntry(), first);
            if (modifiers == Qt::NoModifier)
                QVERIFY(screens.screenshot(QStringLiteral("keyboard-row-menu")));
            press(Qt::Key_Escape);
            QTRY_COMPARE(focused(), row);
            QVERIFY(ringShown(row));
        }
        // Delete, then Escape on its confirmation.
        press(Qt::Key_Menu);
        QTRY_COMPARE(focusedEntry(), first);
        if (first != QStringLiteral("Delete"))
            press(Qt::Key_Down);
        QCOMPARE(focusedEntry(), QStringLiteral("Delete"));
        press(Qt::Key_Return);
        QTRY_VERIFY(screens.isShown(QStringLiteral("sidebar-delete-confirm")));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!screens.isShown(QStringLiteral("sidebar-delete-confirm")));
        QTRY_COMPARE(focused(), row);

        const QPointF at = row->mapToScene(QPointF(row->width() / 3, row->height() / 2));
        QTest::mouseClick(screens.window(), Qt::RightButton, {}, at.toPoint());
        QTRY_VERIFY(row->property("isMenuOpen").toBool());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!row->property("isMenuOpen").toBool());
    }

    // A sheet over the page takes the keyboard: Tab walks its controls and never the page under
    // it; Escape gives the focus back to the button that opened it, with its ring.
    void sheetKeepsAndGivesBackTheKeyboard()
    {
        QVERIFY(screens.loadQml(R"(
import QtQuick
import Tovrin.Design
Item {
    id: page
    property bool open: false
    MacButtonStyle { objectName: "opener"; x: 20; y: 20; text: "Members"; onClicked: page.open = true }
    MacButtonStyle { objectName: "behind"; x: 20; y: 60; text: "Behind" }
    MacSheetLayer {
        host: page
        shown: page.open
        MacSheet {
            objectName: "sheet"
            anchors.centerIn: parent
            width: 320
            height: 220
            title: "Members"
            onClose: page.open = false
            MacTextField { objectName: "field"; x: 20; y: 20; width: 200; prompt: "Email" }
        }
    }
}
)",
                                {}, QSize(640, 480)));
        QQuickItem *opener = screens.find(QStringLiteral("opener"));
        QVERIFY(tabTo(opener));
        press(Qt::Key_Return);
        QTRY_VERIFY(screens.isShown(QStringLiteral("sheet")));
        QQuickItem *sheet = screens.find(QStringLiteral("sheet"));
        QCOMPARE(nameOf(sheet), QStringLiteral("Members"));
        for (int i = 0; i < 6; ++i) {
            press(i % 3 == 2 ? Qt::Key_Backtab : Qt::Key_Tab);
            QVERIFY2(focused() && sheet->isAncestorOf(focused()),
                     qPrintable(QStringLiteral("Tab %1 left the sheet for %2 %3").arg(i).arg(
                         focused() ? QString::fromUtf8(focused()->metaObject()->className()) : QString(),
                         focused() ? focused()->objectName() : QString())));
        }
        press(Qt::Key_Escape);
        QTRY_VERIFY(!screens.isShown(QStringLiteral("sheet")));
        QCOMPARE(focused(), opener);
        QVERIFY(ringShown(opener));
    }

    // The settings panel opened by a click on the account button gives the focus to that button
    // when Escape closes it; opened with Return, the button has its ring again.
    void closingSettingsOpenedByAClickGivesTheFocusToItsButton()
    {
        auto *model = new MacRootViewModel(this);
        model->setInputs({.signedIn = true});
        QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("MacRootView"),
                             {{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}}, QSize(1320, 880)));
        QTRY_VERIFY(named(QStringLiteral("Account and settings")));
        QQuickItem *account = named(QStringLiteral("Account and settings"));
        QVERIFY(screens.click(account));
        QTRY_VERIFY(MacSettings::shared().isOpen());
        QTRY_VERIFY(screens.find(QStringLiteral("settingsPanel"))->hasActiveFocus());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!MacSettings::shared().isOpen());
        QTRY_COMPARE(focused(), account);

        press(Qt::Key_Return);
        QTRY_VERIFY(MacSettings::shared().isOpen());
        QTRY_VERIFY(screens.find(QStringLiteral("settingsPanel"))->hasActiveFocus());
        press(Qt::Key_Escape);
        QTRY_VERIFY(!MacSettings::shared().isOpen());
        QTRY_COMPARE(focused(), account);
        QVERIFY(ringShown(account));
    }

    // After the sidebar's session list has scrolled, Tab still walks its rows in their order:
    // two full rounds of Tab reach the same rows, each round from the top row down.
    void tabFollowsTheRowsAfterTheListScrolled()
    {
        ShellScreensFixture::Options many = ShellScreensFixture::weeklyPlanning();
        for (int i = 2; i <= 24; ++i) {
            many.sessions.append(NativeSessionRecord::fromBackendSession(QJsonObject{
                {"id", QStringLiteral("s%1").arg(i)}, {"title", QStringLiteral("Session %1").arg(i)},
                {"createdAt", QStringLiteral("2026-03-01T%1:00:00Z").arg(i - 2, 2, 10, QLatin1Char('0'))}, {"ownerUserId", "me"}}));
        }
        shell.reset();
        shell = std::make_unique<ShellScreensFixture>(many);
        QVERIFY(shell->show(screens, QSize(1093, 614)));
        QQuickItem *list = screens.find(QStringLiteral("sessionsList"));
        QVERIFY(list);
        QVERIFY2(list->property("contentHeight").toReal() > list->height() * 2, "the list does not scroll");
        QQuickItem *home = screens.find(QStringLiteral("homeRow"));
        QVERIFY(tabTo(home));
        QList<QStringList> rounds;
        for (int round = 0; round < 2; ++round) {
            QStringList rows;
            qreal lastY = -1;
            for (int i = 0; i < 200; ++i) {
                press(Qt::Key_Tab);
                QQuickItem *item = focused();
                QVERIFY(item);
                if (item == home)
                    break;
                if (!item->objectName().startsWith(QStringLiteral("sessionRow:")))
                    continue;
                // The row's place in the list's content: each stop lies below the last.
                QVERIFY2(item->y() > lastY, qPrintable(QStringLiteral("round %1: %2 out of order after %3")
                                                       .arg(round + 1).arg(nameOf(item), rows.join(QStringLiteral(", ")))));
                lastY = item->y();
                rows << nameOf(item);
            }
            QCOMPARE(focused(), home);
            rounds << rows;
        }
        // Every row of the list, the ones below its fold too.
        QCOMPARE(rounds[0].size(), list->property("count").toInt());
        QVERIFY(rounds[0].size() > 12);
        QCOMPARE(rounds[1], rounds[0]);
        // Backtab walks them back in the opposite order, from the bottom row up.
        QStringList back;
        qreal lastY = std::numeric_limits<qreal>::max();
        for (int i = 0; i < 200; ++i) {
            press(Qt::Key_Backtab);
            QQuickItem *item = focused();
            QVERIFY(item);
            if (item == home)
                break;
            if (!item->objectName().startsWith(QStringLiteral("sessionRow:")))
                continue;
            QVERIFY2(item->y() < lastY, qPrintable(nameOf(item) + QStringLiteral(" out of order after ") + back.join(QStringLiteral(", "))));
            lastY = item->y();
            back.prepend(nameOf(item));
        }
        QCOMPARE(back, rounds[0]);
    }
};

QTEST_MAIN(TestKeyboardScreens)
#include "tst_keyboardscreens.moc"
