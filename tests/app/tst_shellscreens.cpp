// The delete confirmation through the screen harness: each kind's words, the running removal
// and a refused one shown under the message, driven by real clicks. PNGs go to
// <build>/screenshots/app-shell-delete-<state>.png.
#include "TovrinQmlPlugins.h"

#include "ScreenHarness.h"

#include "sessions/MacDeleteConfirmSheetModel.h"
#include "sessions/MacSidebarDeleteTarget.h"
#include "support/FakeServer.h"

#include <QCoroSignal>
#include <QQuickItem>
#include <QQuickStyle>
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

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
    void cleanup()
    {
        QVERIFY(screens.reset());
        sheet.reset();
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
};

QTEST_MAIN(TestShellScreens)
#include "tst_shellscreens.moc"
