// The delete confirmation through the screen harness: each kind's words, the running removal
// and a refused one shown under the message, driven by real clicks; then the signed-in window
// itself (the home view with its sidebar): the section headings open their pages, a session is
// deleted from its row's menu, and the sidebar's tooltips sit beside their rows. PNGs go to
// <build>/screenshots/app-shell-<state>.png.

#include "ScreenHarness.h"
#include "ShellScreensFixture.h"

#include "app/FirstFrame.h"
#include "app/shell/TovrinMacSidebarModel.h"
#include "sessions/MacDeleteConfirmSheetModel.h"
#include "sessions/MacSidebarDeleteTarget.h"
#include "support/FakeServer.h"

#include <QAccessible>
#include <QCoroSignal>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

class TestShellScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("app")};
    std::unique_ptr<MacDeleteConfirmSheetModel> sheet; // outlives the screen that shows it

    bool show(MacDeleteConfirmSheetModel &model)
    {
        return screens.load(QStringLiteral("Tovrin.Sessions"), QStringLiteral("MacDeleteConfirmSheet"),
                            {{"model", QVariant::fromValue<QObject *>(&model)}});
    }
    static QString textOf(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }
    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *a = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return a ? a->text(QAccessible::Name) : QString();
    }

    // The signed-in window over a session store fed by hand: one own session, "s1".
    std::unique_ptr<ShellScreensFixture> shell;
    QStringList removed; // what the sidebar's removal was asked to remove

    bool showShell()
    {
        prepareShell();
        return shell->show(screens);
    }
    void prepareShell()
    {
        shell.reset();
        removed.clear();
        ShellScreensFixture::Options options = ShellScreensFixture::weeklyPlanning();
        options.sidebar = [this](TovrinMacSidebarModel::Dependencies &d) {
            d.pieces.remove = [this](MacSidebarDeleteTarget target) -> QCoro::Task<std::optional<QString>> {
                removed << target.record.id;
                co_return std::nullopt;
            };
        };
        shell = std::make_unique<ShellScreensFixture>(std::move(options));
    }
    TovrinMacSidebarModel *sidebarModel() const
    {
        return screens.find("sidebar")->property("model").value<TovrinMacSidebarModel *>();
    }
    void hover(QQuickItem *item)
    {
        QTest::mouseMove(screens.window(), item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // The visible menu entry with that text (menus carry no object names).
    QQuickItem *menuEntry(const QString &text, QQuickItem *under = nullptr) const
    {
        if (!under)
            under = screens.window()->contentItem();
        if (under->inherits("QQuickMenuItem") && under->isVisible() && textOf(under) == text)
            return under;
        for (QQuickItem *child : under->childItems())
            if (QQuickItem *found = menuEntry(text, child))
                return found;
        return nullptr;
    }
    // "More for Weekly planning", then "Delete": the confirmation over the window.
    bool openDeleteFromRow()
    {
        QQuickItem *row = screens.find("sessionRow:s1");
        if (!row)
            return false;
        hover(row);
        QQuickItem *more = screens.find("rowMoreMenu", row);
        if (!more || !QTest::qWaitFor([&] { return more->isVisible(); }, hangGuardMs) || !screens.click(more))
            return false;
        // The entries take their places once the menu has opened.
        if (!QTest::qWaitFor([&] {
                auto *menu = more->property("menu").value<QObject *>();
                return menu && menu->property("opened").toBool();
            }, hangGuardMs))
            return false;
        // The menu's list places its entries when the window polishes.
        screens.grab();
        QQuickItem *entry = menuEntry("Delete");
        if (!entry || !screens.click(entry))
            return false;
        return QTest::qWaitFor([&] { return screens.isShown("sidebar-delete-confirm"); }, hangGuardMs);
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
        sheet.reset();
        shell.reset();
        QVERIFY(clean);
    }

    // Until the start's first screen is drawn the sessions list makes only the rows that reach
    // into its view; the row starting at its lower edge and the cache past it come once that
    // screen is drawn, so the keyboard and the tour find them as before.
    void sessionsListMakesTheRowsPastItsEdgeAfterTheFirstScreen()
    {
        QQmlApplicationEngine start;
        FirstFrame::watch(start);
        QVERIFY(FirstFrame::contentPending());
        ShellScreensFixture::Options options = ShellScreensFixture::weeklyPlanning();
        options.sessions.clear();
        for (int i = 0; i < 30; ++i)
            options.sessions << NativeSessionRecord::fromBackendSession(QJsonObject{
                {"id", QString("r%1").arg(i)}, {"title", QString("Session %1").arg(i)},
                {"createdAt", QString("2026-03-01T10:%1:00Z").arg(59 - i)}, {"ownerUserId", "me"}});
        shell = std::make_unique<ShellScreensFixture>(std::move(options));
        QVERIFY(shell->show(screens));
        QQuickItem *list = screens.find("sessionsList");
        QVERIFY(list);
        QTRY_COMPARE(list->height(), 310.0); // ten rows of 30 with 1 between
        screens.grab();
        QVERIFY(screens.find("sessionRow:r9"));
        QVERIFY(!screens.find("sessionRow:r10"));

        start.loadData("import QtQuick\nWindow { width: 120; height: 80; visible: true; color: 'white' }");
        QTRY_VERIFY(!FirstFrame::contentPending());
        QTRY_VERIFY(screens.find("sessionRow:r10"));
        QTRY_VERIFY(screens.find("sessionRow:r19"));
    }

    void eachKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("confirm");
        QTest::newRow("session") << 0 << "session" << "Delete";
        QTest::newRow("leave") << 1 << "leave" << "Remove";
        QTest::newRow("class") << 2 << "class" << "Delete";
    }
    void eachKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, state);
        QFETCH(QString, confirm);
        NativeSessionRecord r;
        r.id = "s1";
        r.title = "Weekly planning with the design team";
        r.ownerUserId = "me";
        r.sharedByEmail = "ann@example.com";
        ProjectRowData p;
        p.id = "c1";
        p.title = "Cell biology";
        p.projectType = "class_series";
        const MacSidebarDeleteTarget target = kind == 0 ? MacSidebarDeleteTarget::session(r)
            : kind == 1                                 ? MacSidebarDeleteTarget::leaveShare(r)
                                                        : MacSidebarDeleteTarget::forProject(p);
        int cancels = 0;
        sheet = std::make_unique<MacDeleteConfirmSheetModel>(target, []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        MacDeleteConfirmSheetModel &model = *sheet;
        connect(&model, &MacDeleteConfirmSheetModel::cancelled, this, [&cancels] { ++cancels; });
        QVERIFY(show(model));
        QCOMPARE(textOf(screens.find("sidebar-delete-confirm")), confirm);
        QVERIFY(!screens.isShown("deleteFailure"));
        QVERIFY(screens.screenshot("shell-delete-" + state));
        QVERIFY(screens.click(screens.find("sidebar-delete-cancel")));
        QCOMPARE(cancels, 1);
    }

    // While the removal runs the buttons are disabled; a refusal shows in red and the sheet
    // stays, ready to try again.
    void runningAndRefused()
    {
        NativeSessionRecord r;
        r.id = "s2";
        r.ownerUserId = "me";
        auto gate = std::make_shared<ReplyGate>();
        int calls = 0;
        sheet = std::make_unique<MacDeleteConfirmSheetModel>(MacSidebarDeleteTarget::session(r), [&]() -> QCoro::Task<std::optional<QString>> {
            ++calls;
            if (!gate->isOpen())
                co_await qCoro(gate.get(), &ReplyGate::opened);
            co_return QStringLiteral("Only the owner can delete this session.");
        });
        MacDeleteConfirmSheetModel &model = *sheet;
        QVERIFY(show(model));
        QQuickItem *confirmButton = screens.find("sidebar-delete-confirm");
        QVERIFY(screens.click(confirmButton));
        QVERIFY(model.isDeleting());
        QTRY_VERIFY(!confirmButton->isEnabled());
        QQuickItem *progress = screens.find("deleteProgress");
        QVERIFY(progress && progress->isVisible());
        QVERIFY(screens.screenshot("shell-delete-running"));
        QTest::mouseClick(screens.window(), Qt::LeftButton, {}, confirmButton->mapToScene(QPointF(10, 10)).toPoint());
        gate->open();
        QTRY_VERIFY(screens.isShown("deleteFailure"));
        QCOMPARE(calls, 1);
        QCOMPARE(textOf(screens.find("deleteFailure")), QStringLiteral("Only the owner can delete this session."));
        QTRY_VERIFY(confirmButton->isEnabled());
        QVERIFY(screens.screenshot("shell-delete-failed"));
    }

    // The section headings are buttons that open their whole page at the root, as the tabs
    // would; the chevron shows while the pointer is over one.
    void headingsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("page");
        QTest::newRow("sessions") << "sessionsHeadingButton" << "All sessions" << int(Destination::Kind::Sessions) << "sessions";
        QTest::newRow("projects") << "projectsHeadingButton" << "All projects" << int(Destination::Kind::Projects) << "projects";
    }
    void headingsOpenTheirPages()
    {
        QFETCH(QString, heading);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, page);
        QVERIFY(showShell());
        // Open something first: the heading replaces the whole stack.
        shell->navigator.openAtRoot(Destination::of(Destination::Kind::Calendar));
        QTRY_COMPARE(shell->navigator.depth(), 2);

        QQuickItem *button = screens.find(heading);
        QVERIFY(button && button->isVisible());
        QCOMPARE(accessibleName(button), name);
        QCOMPARE(button->height(), 24.0); // a heading's line, not a stretched block
        QQuickItem *chevron = screens.find("sectionChevron", button);
        QVERIFY(chevron && !chevron->isVisible());
        hover(button);
        QTRY_VERIFY(chevron->isVisible());
        QVERIFY(screens.screenshot("shell-heading-" + page + "-hover"));

        QVERIFY(screens.click(button));
        QTRY_COMPARE(shell->navigator.depth(), 1);
        QCOMPARE(int(shell->navigator.current().kind), kind);
        QCOMPARE(shell->home->selectedTab(), kind == int(Destination::Kind::Sessions) ? AppTab::Sessions : AppTab::Projects);
        QQuickItem *stack = screens.find("navigationStack");
        auto *shown = stack->property("currentItem").value<QQuickItem *>();
        QVERIFY(shown);
        QTRY_COMPARE(shown->property("title").toString(), kind == int(Destination::Kind::Sessions) ? QString("Sessions") : QString("Projects"));
        QVERIFY(shown->property("isRootTab").toBool());
        QVERIFY(screens.screenshot("shell-heading-" + page + "-page"));
    }

    // The sheet opens from the row's menu in the real sidebar, shows its words and buttons, and
    // closes by Escape and by Cancel without removing anything; a click beside it does nothing;
    // Delete removes the session and closes it.
    void deleteFromTheSidebar()
    {
        QVERIFY(showShell());
        QVERIFY(openDeleteFromRow());
        QQuickItem *confirm = screens.find("sidebar-delete-confirm");
        QCOMPARE(textOf(confirm), QString("Delete"));
        QCOMPARE(textOf(screens.find("sidebar-delete-cancel")), QString("Cancel"));
        MacDeleteConfirmSheetModel *model = sidebarModel()->deleteSheet();
        QVERIFY(model);
        QCOMPARE(model->target().record.id, QString("s1"));
        // The popup is the sheet's size, centred, not an empty window-sized box.
        QQuickItem *popup = screens.find("deleteSheetPopup");
        QVERIFY(popup && popup->width() < 400 && popup->height() < 400 && popup->height() > 100);
        const QPointF centre = popup->mapToScene(QPointF(popup->width() / 2, popup->height() / 2));
        QVERIFY(std::abs(centre.x() - 660) < 1 && std::abs(centre.y() - 440) < 1);
        QVERIFY(screens.screenshot("shell-delete-from-sidebar"));

        // A click beside the sheet (on the Calendar row) lands nowhere.
        QTest::mouseClick(screens.window(), Qt::LeftButton, {},
                          screens.find("calendarRow")->mapToScene(QPointF(40, 15)).toPoint());
        QVERIFY(screens.isShown("sidebar-delete-confirm"));
        QCOMPARE(shell->navigator.depth(), 1);

        QTest::keyClick(screens.window(), Qt::Key_Escape);
        QTRY_VERIFY(!screens.isShown("sidebar-delete-confirm"));
        QVERIFY(!sidebarModel()->deleteSheet());

        QVERIFY(openDeleteFromRow());
        QVERIFY(screens.click(screens.find("sidebar-delete-cancel")));
        QTRY_VERIFY(!screens.isShown("sidebar-delete-confirm"));
        QVERIFY(removed.isEmpty());

        QVERIFY(openDeleteFromRow());
        QVERIFY(screens.click(screens.find("sidebar-delete-confirm")));
        QTRY_COMPARE(removed, QStringList{"s1"});
        QTRY_VERIFY(!screens.isShown("sidebar-delete-confirm"));
        QVERIFY(!sidebarModel()->deleteSheet());
    }

    // A page's sheet dims the whole window, the sidebar and the strip under the title bar
    // included, and takes the clicks there; it leaves with its page.
    void pageSheetDimsTheWholeWindow()
    {
        prepareShell();
        QVERIFY(screens.loadQml("import QtQuick\n"
                                "import Tovrin.App\n"
                                "import Tovrin.Design\n"
                                "TovrinAppShell {\n"
                                "  Item {\n"
                                "    id: page\n"
                                "    objectName: \"page\"\n"
                                "    anchors.fill: parent\n"
                                "    property bool sheetShown: false\n"
                                "    MacSheetLayer {\n"
                                "      host: page\n"
                                "      shown: page.sheetShown\n"
                                "      Rectangle { objectName: \"sheet\"; anchors.centerIn: parent; width: 320; height: 200; color: TovrinColor.background }\n"
                                "    }\n"
                                "  }\n"
                                "}\n",
                                {}, {1320, 880}));
        QQuickItem *page = screens.find("page");
        const QList<QPoint> outside{{100, 400}, {800, 10}, {800, 60}, {1300, 870}};
        const QImage before = screens.grab();
        page->setProperty("sheetShown", true);
        QTRY_VERIFY(screens.isShown("sheet"));
        const QImage after = screens.grab();
        for (const QPoint &at : outside)
            QVERIFY2(qGray(after.pixel(at)) + 30 < qGray(before.pixel(at)), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
        // Above the dimming, the sheet keeps its own colour.
        QCOMPARE(QColor(after.pixel(660, 440)), screens.find("sheet")->property("color").value<QColor>());
        QVERIFY(screens.screenshot("shell-sheet-dims-window"));

        QVERIFY(screens.click(screens.find("calendarRow")));
        QCOMPARE(shell->navigator.depth(), 1);

        // A page pushed over it hides it, and its sheet with it.
        page->setVisible(false);
        QVERIFY(!screens.isShown("sheet"));
        QVERIFY(!screens.isShown("sheetScrim"));
    }

    // A row makes only the trailing mark it shows, the first that applies; its More button is
    // made when the pointer first comes over it and stays for the menu it opens.
    void rowMakesOnlyTheMarkItShows_data()
    {
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QString>("mark");
        QTest::newRow("dated") << QVariantMap{{"detail", "3h"}} << "";
        QTest::newRow("new") << QVariantMap{{"detail", "3h"}, {"isNew", true}} << "rowNewDot";
        QTest::newRow("loading") << QVariantMap{{"isLoading", true}, {"isNew", true}} << "rowProgress";
        QTest::newRow("pinned") << QVariantMap{{"detail", "3h"}, {"isPinned", true}} << "rowPinned";
    }
    void rowMakesOnlyTheMarkItShows()
    {
        QFETCH(QVariantMap, properties);
        QFETCH(QString, mark);
        properties.insert({{"title", "Weekly planning"}, {"symbol", "display"}, {"hasPin", true}, {"hasDelete", true}});
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.App\n"
                                "Item { MacSidebarRow { objectName: \"row\"; width: 240; y: 20 } }",
                                {}, QSize(300, 80)));
        QQuickItem *row = screens.find("row");
        QVERIFY(row);
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            QVERIFY(row->setProperty(qPrintable(it.key()), it.value()));
        for (const char *name : {"rowNewDot", "rowProgress", "rowPinned"}) {
            QQuickItem *made = screens.find(name, row);
            QCOMPARE(made != nullptr, mark == name);
            if (made)
                QVERIFY(made->isVisible());
        }
        QVERIFY(!screens.find("rowMore", row));
        hover(row);
        QQuickItem *more = nullptr;
        QTRY_VERIFY((more = screens.find("rowMore", row)) && more->isVisible());
        // Over the row, its More button is the one mark shown.
        QVERIFY(!screens.find("rowNewDot", row) && !screens.find("rowPinned", row));
        QTest::mouseMove(screens.window(), QPoint(290, 75));
        QTRY_VERIFY(!more->isVisible());
        QCOMPARE(screens.find("rowMore", row), more);
    }

    // A row's tooltip is the design's own: sized to its words, beside the row in the detail's
    // margin, not a wide box over the page.
    void rowTooltipBesideTheRow()
    {
        QVERIFY(showShell());
        QQuickItem *row = screens.find("calendarRow");
        QTest::mouseMove(screens.window(), QPoint(700, 600)); // the pointer comes from the page
        hover(row);
        QQuickItem *tip = nullptr;
        QTRY_VERIFY((tip = screens.find("hoverTip")) && tip->isVisible() && tip->opacity() == 1);
        // The popup's item shows the words in its content.
        const QList<QQuickItem *> parts = tip->childItems();
        QVERIFY(std::any_of(parts.begin(), parts.end(), [](QQuickItem *part) { return textOf(part) == "Calendar"; }));
        QVERIFY(tip->width() < 120);
        const QRectF rowRect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        const QRectF tipRect = tip->mapRectToScene(QRectF(0, 0, tip->width(), tip->height()));
        QVERIFY(tipRect.left() >= rowRect.right());
        QVERIFY(tipRect.center().y() > rowRect.top() && tipRect.center().y() < rowRect.bottom());
        QVERIFY(screens.screenshot("shell-row-tooltip"));
        QTest::mouseMove(screens.window(), QPoint(700, 600));
        QTRY_VERIFY(!screens.find("hoverTip"));
    }

    // A press on a row puts its tip away (it never stays over what the click opened); the
    // pointer's next visit shows it again.
    void rowTooltipGoesOnPress()
    {
        QVERIFY(showShell());
        QQuickItem *row = screens.find("homeRow");
        QTest::mouseMove(screens.window(), QPoint(700, 600));
        hover(row);
        QTRY_VERIFY(screens.find("hoverTip"));
        const QPoint middle = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QSignalSpy clicked(row, SIGNAL(clicked()));
        QTest::mouseClick(screens.window(), Qt::LeftButton, {}, middle);
        QTRY_VERIFY(!screens.find("hoverTip"));
        // The press went on to the row under the tip's watch.
        QCOMPARE(clicked.count(), 1);
        QTest::mouseMove(screens.window(), QPoint(700, 600));
        hover(row);
        QTRY_VERIFY(screens.find("hoverTip"));
    }

    // A row's title and trailing mark lie where a row layout of the same parts puts them: the
    // title from the glyph's gap to 10 before the mark, the mark on a whole pixel at the end,
    // at whole and fractional widths (the sidebar's width follows the window's).
    void rowPartsWhereARowLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::newRow("detail") << "symbol: 'display'; detail: 'Yesterday'";
        QTest::newRow("pinned") << "symbol: 'display'; detail: '3h'; isPinned: true";
        QTest::newRow("no mark") << "symbol: 'display'";
        QTest::newRow("leading, child") << "leading: '12'; isChild: true; detail: '14:05'";
        QTest::newRow("bare, chevron") << "detail: 'Mon'; disclosure: 0";
    }
    void rowPartsWhereARowLayoutPutsThem()
    {
        QFETCH(QString, properties);
        for (qreal width : {240.0, 201.5, 201.7, 263.3, 222.2}) {
            const QString qml = QStringLiteral(
                "import QtQuick\nimport QtQuick.Layouts\nimport Tovrin.App\n"
                "Item {\n"
                "  MacSidebarRow { id: row; objectName: 'row'; width: %1; title: 'A long session title that is cut at the end'; %2 }\n"
                "  readonly property Item mark: {\n"
                "    const parts = row.contentItem.children\n"
                "    for (let i = 0; i < parts.length; ++i)\n"
                "      if (parts[i].objectName === 'rowTrailing') return parts[i]\n"
                "    return null\n"
                "  }\n"
                "  RowLayout {\n"
                "    objectName: 'reference'; y: 40; width: row.availableWidth; height: 30; spacing: 10\n"
                "    Item { visible: row.leading !== '' || row.symbol !== ''; Layout.preferredWidth: 20 }\n"
                "    Item { Layout.fillWidth: true }\n"
                "    Item { visible: mark.visible; Layout.preferredWidth: mark.box }\n"
                "  }\n"
                "}\n").arg(width).arg(properties);
            QVERIFY(screens.loadQml(qml.toUtf8(), {}, QSize(300, 80)));
            const QString at = QStringLiteral("at %1").arg(width);
            QQuickItem *row = screens.find("row");
            QQuickItem *reference = screens.find("reference");
            QVERIFY(row && reference);
            screens.grab();
            QQuickItem *title = screens.find("rowTitle", row);
            QQuickItem *mark = screens.find("rowTrailing", row);
            const QList<QQuickItem *> cells = reference->childItems();
            QVERIFY(title && mark);
            QCOMPARE(title->x(), cells[1]->x());
            QVERIFY2(title->width() == cells[1]->width(), qPrintable(at));
            QCOMPARE(mark->isVisible(), cells[2]->isVisible());
            if (mark->isVisible())
                QVERIFY2(mark->x() == cells[2]->x(), qPrintable(at));
            QCOMPARE(title->y(), 7.0);
            QVERIFY2(title->property("truncated").toBool(), qPrintable(at));
            QVERIFY(screens.reset());
        }
    }
};

QTEST_MAIN(TestShellScreens)
#include "tst_shellscreens.moc"
