// The needs-attention sheet as a user sees it, over a project store whose reads the test
// scripts: empty, in sections, one row being deleted, the confirmation, the "Deadline" alert,
// the add sheet over the list, and Escape closing it. Each state goes to
// <build>/screenshots/app-needsattention-<state>.png.

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "WaitTask.h"
#include "app/home/HomeNeedsAttention.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/TempFolders.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

class TestHomeAttentionScreens : public QObject
{
    Q_OBJECT

    TempFolders temp;
    // Wednesday 2026-03-04, 09:30 in Berlin.
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(8, 30), QTimeZone::utc())};
    Defaults defaults{temp.path("defaults.ini")};
    FakeAccount account;
    std::unique_ptr<ProjectCloudStore> projects;
    std::unique_ptr<NativeSessionStore> sessions;
    std::unique_ptr<HomeNeedsAttention> needs;
    ProjectRowsByTable payload;
    QTimer holdDelete; // a running deletion waits for this
    std::exception_ptr deleteFailure;
    ScreenHarness screens{QStringLiteral("app")};

    // Waits for holdDelete, then fails with deleteFailure or removes the row.
    QCoro::Task<> remove(QString id)
    {
        holdDelete.start(3'600'000);
        co_await holdDelete;
        if (deleteFailure)
            std::rethrow_exception(deleteFailure);
        payload[QStringLiteral("tovrin_tasks")].removeIf([&id](const QJsonObject &r) { return r.value("id").toString() == id; });
    }
    void shot(const QString &state) { QVERIFY(screens.screenshot("needsattention-" + state)); }
    void load(QList<QJsonObject> tasks)
    {
        payload[QStringLiteral("tovrin_tasks")] = std::move(tasks);
        waitTask(projects->reload(account.accessToken, account.email, true));
    }
    bool showSheet()
    {
        needs->setShowNeedsAttention(false);
        needs->open();
        return screens.load("Tovrin.App", "NeedsAttentionListSheet", {{"model", QVariant::fromValue(needs.get())}}, {520, 640});
    }
    bool shown(const QString &name)
    {
        QQuickItem *item = screens.find(name);
        return item && item->isVisible();
    }
    QList<QQuickItem *> visibleNamed(const QString &name)
    {
        QList<QQuickItem *> shown;
        for (QQuickItem *item : screens.findAll(name)) {
            if (item->isVisible())
                shown << item;
        }
        return shown;
    }

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        account.signIn("user-1", unsignedToken("user-1"), "me@example.com");
        projects = std::make_unique<ProjectCloudStore>(&clock, &defaults, temp.path("ListCache"));
        ProjectCloudStore::Services s;
        // A copy: GCC 12 moves from a member named in a lambda coroutine's co_return.
            s.backendRows = [this](QString) -> QCoro::Task<ProjectRowsByTable> { co_return ProjectRowsByTable(payload); };
        projects->setServices(s);
        projects->setAccount(&account);
        sessions = std::make_unique<NativeSessionStore>(clock, defaults, temp.path("ListCache"));
        HomeNeedsAttention::Services services;
        services.deleteTask = [this](QString id) { return remove(id); };
        needs = std::make_unique<HomeNeedsAttention>(&account, projects.get(), sessions.get(), &clock, services);
        holdDelete.setSingleShot(true);
    }
    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the sheet (listed above)"); }

    void empty()
    {
        load({});
        QVERIFY(showSheet());
        QVERIFY(screens.find("needsAttentionEmpty")->isVisible());
        QVERIFY(visibleNamed("needsAttentionRow").isEmpty());
        shot("empty");
        // The add button still opens the add sheet over the list, with a fresh draft.
        needs->setDraftNeedsAttentionTask("left over");
        QVERIFY(screens.click(screens.find("needsAttentionAdd")));
        QVERIFY(needs->showAddNeedsAttention());
        QCOMPARE(needs->draftNeedsAttentionTask(), QString());
        QTRY_VERIFY(shown("deadlineAddButton"));
        shot("add");
        // Typing reaches the draft; the sheet's close button closes only the add sheet.
        screens.find("deadlineAddText")->setProperty("text", "Call the bank");
        QCOMPARE(needs->draftNeedsAttentionTask(), QString("Call the bank"));
        QVERIFY(screens.click(screens.find("deadlineAddClose")));
        QVERIFY(!needs->showAddNeedsAttention());
        QCOMPARE(needs->draftNeedsAttentionTask(), QString());
        QVERIFY(needs->showNeedsAttention());
        // Escape closes the list sheet.
        QTest::keyClick(screens.window(), Qt::Key_Escape);
        QVERIFY(!needs->showNeedsAttention());
    }

    // Over the home screen: the popup is made the first time the list is asked for, shows it,
    // closes with Escape (telling the model), and shows it again when asked again.
    void popupOverTheHome()
    {
        load({});
        needs->setShowNeedsAttention(false);
        QVERIFY(screens.loadQml("import QtQuick\nimport Tovrin.App\nimport Tovrin.Design\n"
                                "Item { id: host; width: 1320; height: 880\n"
                                "  property HomeNeedsAttention needs: null\n"
                                "  OnDemandLoader { address: \"qrc:/Tovrin/App/HomeNeedsAttentionPopup.qml\"\n"
                                "    wanted: host.needs !== null && host.needs.showNeedsAttention\n"
                                "    properties: ({ model: host.needs, host: host }) } }"));
        screens.rootObject()->setProperty("needs", QVariant::fromValue<QObject *>(needs.get()));
        QVERIFY(!screens.find("needsAttentionEmpty"));
        needs->open();
        QTRY_VERIFY(shown("needsAttentionEmpty"));
        QTest::keyClick(screens.window(), Qt::Key_Escape);
        QTRY_VERIFY(!needs->showNeedsAttention());
        QTRY_VERIFY(!shown("needsAttentionEmpty"));
        needs->open();
        QTRY_VERIFY(shown("needsAttentionEmpty"));
    }

    void sectionsAndDeleting()
    {
        load({
            QJsonObject{{"id", "t-today"}, {"title", "Call the bank"}, {"data", QJsonObject{{"dueAt", "2026-03-04T14:00:00Z"}}}},
            QJsonObject{{"id", "t-soon"}, {"title", "Renew the parking permit"}, {"data", QJsonObject{{"dueDate", "2026-03-07"}}}},
            QJsonObject{{"id", "t-team"}, {"title", "Review the launch checklist"}, {"project_id", "p1"},
                        {"data", QJsonObject{{"dueAt", "2026-03-09T09:30:00Z"}}}},
            QJsonObject{{"id", "t-late"}, {"title", "Send the report"}, {"data", QJsonObject{{"dueDate", "2026-03-02"}}}},
            QJsonObject{{"id", "t-none"}, {"title", "Book a dentist appointment"}},
        });
        QVERIFY(showSheet());
        QTRY_COMPARE(visibleNamed("needsAttentionRow").size(), 5);
        QVERIFY(!screens.find("needsAttentionEmpty")->isVisible());
        // The project's row has no delete button.
        QCOMPARE(visibleNamed("needsAttentionDelete").size(), 4);
        shot("sections");

        // Delete asks first; Cancel changes nothing.
        QQuickItem *firstDelete = visibleNamed("needsAttentionDelete").first();
        QVERIFY(screens.click(firstDelete));
        QCOMPARE(needs->pendingDeleteTitle(), QString("Call the bank"));
        QTRY_VERIFY(shown("needsAttentionConfirmDelete"));
        shot("confirm");
        QVERIFY(screens.click(screens.find("needsAttentionConfirmCancel")));
        QCOMPARE(needs->pendingDeleteTitle(), QString());

        // Confirmed: its button turns into the progress indicator, the others are disabled.
        QVERIFY(screens.click(firstDelete));
        QTRY_VERIFY(shown("needsAttentionConfirmDelete"));
        QVERIFY(screens.click(screens.find("needsAttentionConfirmDelete")));
        QCOMPARE(needs->deletingId(), QString("t-today"));
        QCOMPARE(visibleNamed("needsAttentionDeleting").size(), 1);
        for (QQuickItem *button : visibleNamed("needsAttentionDelete"))
            QVERIFY(!button->isEnabled());
        shot("deleting");

        // Refused: the "Deadline" alert; after OK the row is still there and the sheet usable.
        deleteFailure = std::make_exception_ptr(NativeCaptureError::server("The deadline could not be deleted."));
        QSignalSpy ended(needs.get(), &HomeNeedsAttention::deleteEnded);
        holdDelete.start(0);
        QVERIFY(ended.wait());
        QTRY_VERIFY(shown("needsAttentionFailureOk"));
        shot("failed");
        QVERIFY(screens.click(screens.find("needsAttentionFailureOk")));
        QCOMPARE(needs->deleteFailure(), QString());
        QCOMPARE(visibleNamed("needsAttentionRow").size(), 5);
        for (QQuickItem *button : visibleNamed("needsAttentionDelete"))
            QVERIFY(button->isEnabled());

        // Deleted: the row leaves with the store's next read.
        deleteFailure = nullptr;
        QVERIFY(screens.click(firstDelete));
        QTRY_VERIFY(shown("needsAttentionConfirmDelete"));
        QVERIFY(screens.click(screens.find("needsAttentionConfirmDelete")));
        holdDelete.start(0);
        QVERIFY(ended.wait());
        QTRY_COMPARE(visibleNamed("needsAttentionRow").size(), 4);
        QVERIFY(!shown("needsAttentionFailureOk"));
        projects->waitForCacheWrites();
    }
};

QTEST_MAIN(TestHomeAttentionScreens)
#include "tst_homeattentionscreens.moc"
