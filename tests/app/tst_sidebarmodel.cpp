// The sidebar and its view model over real stores fed by scripted loads, with an injected clock and
// waits: its rows and heights, selection and reveals, the lifetime work (busy polling, saved
// recordings, coming back to the front, account switches, class preparation), drops and the
// removal behind the delete sheet.
#include "ScreenHarness.h"
#include "support/FakeAccount.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "account/AccountRecords.h"
#include "app/FirstFrame.h"
#include "app/home/HomeReadAhead.h"
#include "app/shell/LiveAccountChannel.h"
#include "app/shell/SidebarCreateModel.h"
#include "app/shell/TovrinMacSidebarModel.h"
#include "backend/NativeCaptureError.h"
#include "backend/models/NativeLenientReaders.h"
#include "backend/stores/NativeSessionStore.h"
#include "sessions/MacDeleteConfirmSheetModel.h"
#include "backend/classes/ClassesClient.h"
#include "classes/MacClassLectures.h"
#include "design/NotificationCenter.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTest>

namespace {

NativeSessionRecord session(const QString &id, const QString &owner = "me", const QString &created = "2026-03-01T10:00:00Z")
{
    return NativeSessionRecord::fromBackendSession(
        QJsonObject{{"id", id}, {"title", "Session " + id}, {"createdAt", created}, {"ownerUserId", owner}});
}

QJsonObject projectRow(const QString &id, const QString &name, const QString &type, const QString &owner = "me")
{
    return QJsonObject{{"id", id}, {"name", name}, {"user_id", owner}, {"data", QJsonObject{{"projectType", type}}}};
}

QStringList keys(const QList<SidebarRow> &rows)
{
    QStringList out;
    for (const SidebarRow &r : rows)
        out << r.key;
    return out;
}

// Waits the test ends by hand; each wait is counted.
class Waits : public QObject
{
    Q_OBJECT
public:
    QList<qint64> asked;
    // The coroutine is a member, so it never reads a closure that went away with its owner.
    QCoro::Task<> wait(qint64 ms)
    {
        asked << ms;
        co_await qCoro(this, &Waits::passed);
    }
    std::function<QCoro::Task<>(qint64)> function()
    {
        return [this](qint64 ms) { return wait(ms); };
    }
    // Ends every wait running now.
    void pass() { emit passed(); }
signals:
    void passed();
};

// One live connection: logged as it opens with its token, held until its run is cancelled.
QCoro::Task<bool> holdOpen(QStringList *log, QString accessToken, QPointer<NativeCancellation> cancellation)
{
    *log << "open " + accessToken;
    if (cancellation && !cancellation->isCancelled())
        co_await qCoro(cancellation.data(), &NativeCancellation::cancelled);
    *log << "closed";
    co_return false;
}

QCoro::Task<> holdUntilCancelled(QPointer<NativeCancellation> cancellation)
{
    if (cancellation && !cancellation->isCancelled())
        co_await qCoro(cancellation.data(), &NativeCancellation::cancelled);
}

} // namespace

class TestSidebarModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock{QDateTime::fromString("2026-03-02T12:00:30Z", Qt::ISODate)};
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> sessions;
    std::unique_ptr<ProjectCloudStore> projects;
    std::unique_ptr<MacClassLectures> classes;
    std::unique_ptr<ClassesClient> classClient;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<Waits> waits;
    QList<NativeSessionRecord> serverSessions;
    QJsonArray serverProjects;
    QHash<QString, NativeClassSeriesResponse> serverClasses;
    int sessionLoads = 0;
    QStringList classCalls;
    QList<RecordingManifest> recordings;
    QHash<QString, QString> statusTitles;
    QStringList log; // what the pieces were asked to do, in order
    bool holdProjects = false;
    std::unique_ptr<TovrinMacSidebarModel> shown;

    TovrinMacSidebarModel::Dependencies dependencies()
    {
        TovrinMacSidebarModel::Dependencies deps;
        deps.account = account.get();
        deps.sessions = sessions.get();
        deps.projects = projects.get();
        deps.classes = classes.get();
        deps.navigator = navigator.get();
        deps.clock = &clock;
        deps.wait = waits->function();
        deps.visibleRecordings = [this] { return recordings; };
        deps.uploadStatusTitles = [this] { return statusTitles; };
        deps.savedRecordingCount = [this] {
            int n = 0;
            for (const auto &r : recordings)
                n += r.state == RecordingState::saved;
            return n;
        };
        auto &p = deps.pieces;
        p.shortTime = [](const QDateTime &date, const QDateTime &now) { return QString::number(date.secsTo(now) / 3600) + "h"; };
        p.fullDate = [](const QDateTime &date) { return date.toUTC().toString(Qt::ISODate); };
        p.track = [this](const QString &id) { log << "track " + id; };
        p.followLive = [this](const QString &id) { log << "live " + id; };
        p.loadInbox = [this]() -> QCoro::Task<> { log << "inbox"; co_return; };
        p.markSeen = [this](const QString &id) { log << "seen " + id; };
        p.pins = [] { return QHash<QString, QString>{{"s3", "t"}}; };
        p.pinnedFirst = [](const QStringList &ids) {
            QStringList out = ids;
            if (out.removeAll("s3"))
                out.prepend("s3");
            return out;
        };
        p.setPinned = [this](const QString &id, bool pinned) { log << QString("pin %1 %2").arg(id).arg(pinned); };
        return deps;
    }

    void loadStores()
    {
        waitTask(sessions->reload(account->accessToken, true));
        waitTask(projects->reload(account->accessToken, account->email, true));
    }

    ScreenHarness screens{QStringLiteral("app")};

    bool show(TovrinMacSidebarModel &model)
    {
        return screens.load("Tovrin.App", "TovrinMacSidebar", {{"model", QVariant::fromValue<QObject *>(&model)}},
                            QSize(292, 860));
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *item = screens.find(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }

    void init()
    {
        clock.setNow(QDateTime::fromString("2026-03-02T12:00:30Z", Qt::ISODate));
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        account = std::make_unique<FakeAccount>();
        account->id = "me";
        account->email = "me@example.com";
        account->accessToken = unsignedToken("me");
        sessions = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
        sessions->setAccount(account.get());
        sessions->services().loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            ++sessionLoads;
            QList<NativeSessionRecord> answer = serverSessions; // a copy: the list stays the server's
            co_return answer;
        };
        projects = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), folders->path("ListCache"));
        projects->setAccount(account.get());
        projects->services().backendRows = [this](QString) -> QCoro::Task<ProjectRowsByTable> {
            while (holdProjects)
                co_await qCoro(waits.get(), &Waits::passed);
            co_return ProjectCloudAPI::readRows(QJsonObject{{"rowsByTable", QJsonObject{{"tovrin_projects", serverProjects}}}});
        };
        MacClassLectures::Services classServices;
        classServices.load = [this](QString id, QString, qint64 revision,
                                    std::optional<QJsonObject> action) -> QCoro::Task<NativeClassSeriesResponse> {
            classCalls << id + ":" + QString::number(revision) + (action ? ":" + action->value("sessionIds").toVariant().toStringList().join(",") : "");
            if (!serverClasses.contains(id))
                throw NativeCaptureError::server("The class could not sync. Refresh and try again.");
            co_return serverClasses.value(id);
        };
        classServices.cached = [](QString, QString) { return std::optional<NativeClassSeriesResponse>(); };
        classes = std::make_unique<MacClassLectures>(clock, *defaults, classServices);
        classClient = std::make_unique<ClassesClient>(account.get());
        classes->useClient(classClient.get());
        navigator = std::make_unique<Navigator>();
        waits = std::make_unique<Waits>();
        serverSessions = {session("s1"), session("s2", "someone"), session("s3")};
        serverProjects = {projectRow("p1", "Launch", "research"), projectRow("c1", "Biology", "class_series"),
                          projectRow("p2", "Theirs", "research", "someone")};
        QJsonArray lectures{QJsonObject{{"id", "l1"}, {"title", "Cells"}}, QJsonObject{{"id", "l2"}, {"title", ""}},
                            QJsonObject{{"id", "l3"}, {"title", "Genes"}, {"ownerUserId", "someone"}}};
        serverClasses.insert("c1", NativeClassSeriesResponse::fromPayload(QJsonObject{
            {"workspace", QJsonObject{{"revision", 2}}}, {"sessions", lectures},
            {"permissions", QJsonObject{{"canEdit", true}, {"canManage", true}}}}));
        sessionLoads = 0;
        classCalls.clear();
        recordings.clear();
        statusTitles.clear();
        log.clear();
    }
    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the sidebar (listed above)");
        shown.reset();
        holdProjects = false;
        waits->pass();
        // Reloads a test started without waiting for them end before their stores go.
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(!sessions->isRefreshing() && !projects->isRefreshing());
            QTest::qWait(1);
        }
        classes.reset();
        projects.reset();
        sessions.reset();
        navigator.reset();
        account.reset();
        waits.reset();
        defaults.reset();
        folders.reset();
    }

    // The first display builds the rows once, with what the account's seen and pinned sessions
    // change while they start (they ask for a rebuild, as the real ones do when they load).
    void firstDisplayBuildsTheRowsOnce()
    {
        loadStores();
        int builds = 0;
        TovrinMacSidebarModel *made = nullptr;
        TovrinMacSidebarModel::Dependencies deps = dependencies();
        deps.visibleRecordings = [&] {
            ++builds;
            return recordings;
        };
        deps.attach = [&](TovrinMacSidebarModel &model) { made = &model; };
        deps.pieces.track = [&](const QString &id) {
            log << "track " + id;
            made->rebuild();
        };
        TovrinMacSidebarModel model(deps);
        QCOMPARE(builds, 1);
        QCOMPARE(log.first(), QString("track me"));
        QCOMPARE(model.sessionsCount(), 3);
        model.rebuild();
        QCOMPARE(builds, 2);
    }

    void listsRowsAndHeights()
    {
        TovrinMacSidebarModel model(dependencies());
        QCOMPARE(model.sessionsCount(), 0);
        QCOMPARE(model.projectsEmptyText(), QString()); // silent until the first project load
        loadStores();
        QCOMPARE(model.projectsEmptyText(), QString("No projects yet"));

        // An upload without a session row comes first; the pinned session leads the sessions.
        RecordingManifest uploading;
        uploading.id = "r1";
        uploading.captureId = "cap1";
        uploading.mode = RecordingMode::lecture;
        uploading.state = RecordingState::ready;
        recordings = {uploading};
        statusTitles = {{"r1", "Uploading 40%"}};
        model.rebuild();
        QCOMPARE(keys(model.sessionRows()->records()), (QStringList{"upload:r1", "s3", "s1", "s2"}));
        const SidebarRow upload = model.sessionRows()->records().at(0);
        QCOMPARE(upload.icon, QString("book"));
        QCOMPARE(upload.detail, QString("Uploading 40%"));
        QVERIFY(upload.isLoading && !upload.canDelete && !upload.canPin);
        QVERIFY(model.anythingLoading());
        const SidebarRow pinned = model.sessionRows()->records().at(1);
        QVERIFY(pinned.isPinned && pinned.canDelete);
        QCOMPARE(model.detail(pinned), QString("26h"));
        // The hover text, written when the row view asks for it.
        QAbstractItemModel *sessionRows = model.sessionRows();
        const int tooltipRole = sessionRows->roleNames().key("tooltip");
        QCOMPARE(sessionRows->index(1, 0).data(tooltipRole).toString(), QString("Session s3\nMeeting · 2026-03-01T10:00:00Z"));
        QCOMPARE(sessionRows->index(0, 0).data(tooltipRole), QVariant(upload.tooltip));
        QVERIFY(model.sessionRows()->records().at(3).canDelete); // someone else's: leave the share
        QCOMPARE(model.sessionsMinHeight(), 93);
        QCOMPARE(model.sessionsMaxHeight(), 124);

        // Projects: only the admin's offer deletion; a class expands into its children.
        QCOMPARE(keys(model.projectRows()->records()), (QStringList{"p1", "c1", "p2"}));
        QVERIFY(model.projectRows()->records().at(0).canDelete);
        QVERIFY(!model.projectRows()->records().at(2).canDelete);
        QCOMPARE(model.projectsHeight(), 3 * 31);
        model.activate("c1"); // a click on a collapsed class expands and opens it
        QTRY_VERIFY(classCalls.contains("c1:0"));
        QTRY_COMPARE(keys(model.projectRows()->records()),
                     (QStringList{"p1", "c1", "add:c1", "exams:c1", "lecture:c1:l1", "lecture:c1:l2", "lecture:c1:l3", "p2"}));
        QCOMPARE(model.projectsHeight(), 31 + (3 + 2) * 31 + 21 + 31);
        const SidebarRow untitled = model.projectRows()->records().at(5);
        QCOMPARE(untitled.title, QString("Untitled lecture"));
        QCOMPARE(untitled.leading, QString("2"));
        QCOMPARE(model.projectRows()->index(5, 0).data(model.projectRows()->roleNames().key("tooltip")).toString(),
                 QString("Lecture 2 · Untitled lecture"));
        QCOMPARE(untitled.dragPayload, QString("tovrin-class-lecture:c1|l2"));
        QVERIFY(!model.projectRows()->records().at(6).canDelete); // another owner's lecture
        QCOMPARE(navigator->current().kind, Destination::Kind::Class);
        QVERIFY(model.projectRows()->records().at(1).isSelected);

        // With the exam sheet open, the sheet's row is selected and the class's is not.
        model.activate("exams:c1");
        QVERIFY(model.projectRows()->records().at(3).isSelected);
        QVERIFY(!model.projectRows()->records().at(1).isSelected);
        model.activate("lecture:c1:l1");
        QVERIFY(model.projectRows()->records().at(4).isSelected);
        QVERIFY(!model.projectRows()->records().at(1).isSelected);
        QVERIFY(!model.homeSelected());
        model.goHome();
        QVERIFY(model.homeSelected());

        // The chevron only toggles.
        model.toggleDisclosure("c1");
        QCOMPARE(keys(model.projectRows()->records()), (QStringList{"p1", "c1", "p2"}));
        QCOMPARE(navigator->depth(), 1);
    }

    void selectionFollowsTheNavigatorAndRevealsSessions()
    {
        loadStores();
        TovrinMacSidebarModel model(dependencies());
        QCOMPARE(log, (QStringList{"track me", "live me", "inbox"}));
        log.clear();
        QSignalSpy reveals(&model, &TovrinMacSidebarModel::sessionToRevealChanged);
        model.activate("s1");
        QCOMPARE(log, QStringList{"seen s1"});
        QCOMPARE(model.sessionToReveal(), QString("s1"));
        QVERIFY(model.sessionRows()->records().at(1).isSelected);

        // The pointer over the list clears the reveal; a new arrival then does not scroll it.
        model.setPointerOnSessions(true);
        QCOMPARE(model.sessionToReveal(), QString());
        serverSessions.prepend(session("s0", "me", "2026-03-01T11:00:00Z"));
        waitTask(sessions->reload(account->accessToken, true));
        QCOMPARE(model.sessionToReveal(), QString());
        model.setPointerOnSessions(false);
        serverSessions.prepend(session("new", "me", "2026-03-01T12:00:00Z"));
        waitTask(sessions->reload(account->accessToken, true));
        QCOMPARE(model.sessionToReveal(), QString("new"));
        // Deleting the top one scrolls nothing.
        const int before = reveals.count();
        serverSessions.removeFirst();
        waitTask(sessions->reload(account->accessToken, true));
        QCOMPARE(reveals.count(), before);
    }

    // At a minute boundary only the rows whose time label moved change, in their label alone:
    // the rows are not built again and the store is not asked.
    void theMinuteMovesOnlyTheTimeLabels()
    {
        serverSessions = {session("s2", "me", "2026-03-02T11:20:00Z"), session("s1", "me", "2026-03-02T10:30:00Z"),
                          session("s3")};
        loadStores();
        int builds = 0;
        TovrinMacSidebarModel::Dependencies deps = dependencies();
        deps.visibleRecordings = [&] {
            ++builds;
            return recordings;
        };
        TovrinMacSidebarModel model(deps);
        const auto labels = [&] {
            QStringList out;
            for (const SidebarRow &row : model.sessionRows()->records())
                out << row.key + " " + model.detail(row);
            return out;
        };
        QCOMPARE(labels(), (QStringList{"s3 26h", "s2 0h", "s1 1h"}));
        QCOMPARE(waits->asked, QList<qint64>{30'000});

        QAbstractItemModel *rows = model.sessionRows();
        const int detailRole = rows->roleNames().key("detail");
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        const int builtBefore = builds;
        const int loadsBefore = sessionLoads;
        clock.advance(29 * 60'000 + 30'000); // 12:30:00
        waits->pass();
        QTRY_COMPARE(waits->asked.size(), 2);
        QCOMPARE(waits->asked.last(), qint64(60'000)); // on to the next boundary

        QCOMPARE(labels(), (QStringList{"s3 26h", "s2 1h", "s1 2h"}));
        QCOMPARE(changed.size(), 2);
        for (const QList<QVariant> &signal : changed) {
            const QModelIndex first = signal.at(0).toModelIndex();
            QCOMPARE(signal.at(1).toModelIndex(), first);
            QVERIFY(first.row() == 1 || first.row() == 2);
            QCOMPARE(signal.at(2).value<QList<int>>(), QList<int>{detailRole});
            QCOMPARE(first.data(detailRole).toString(), model.detail(model.sessionRows()->records().at(first.row())));
        }
        QCOMPARE(builds, builtBefore);
        QCOMPARE(sessionLoads, loadsBefore);
        QVERIFY(reset.isEmpty() && inserted.isEmpty());

        // A minute in which no label moves tells the views nothing.
        changed.clear();
        clock.advance(60'000);
        waits->pass();
        QTRY_COMPARE(waits->asked.size(), 3);
        QVERIFY(changed.isEmpty());

        // A rebuild after the store changed labels its rows at the time of the rebuild.
        serverSessions.prepend(session("s4", "me", "2026-03-02T12:31:00Z"));
        waitTask(sessions->reload(account->accessToken, true));
        QVERIFY(labels().contains("s4 0h"));
        const auto s4 = std::find_if(model.sessionRows()->records().cbegin(), model.sessionRows()->records().cend(),
                                     [](const SidebarRow &row) { return row.key == "s4"; });
        QVERIFY(s4 != model.sessionRows()->records().cend());
        QCOMPARE(s4->detailTime, std::optional(QDateTime::fromString("2026-03-02T12:31:00Z", Qt::ISODate)));
    }

    // A row's time label is written the first time a view asks for it and then kept, so a long
    // list labels only the rows shown. A kept label moves on at a rebuild; one first asked for
    // later is written for the moment the rows were last labelled, as its neighbours were.
    void timeLabelsAreWrittenForTheRowsAskedFor()
    {
        serverSessions = {session("s2", "me", "2026-03-02T11:20:00Z"), session("s1", "me", "2026-03-02T10:30:00Z"),
                          session("s3")};
        loadStores();
        int written = 0;
        TovrinMacSidebarModel::Dependencies deps = dependencies();
        deps.pieces.shortTime = [&written, label = deps.pieces.shortTime](const QDateTime &date, const QDateTime &now) {
            ++written;
            return label(date, now);
        };
        TovrinMacSidebarModel model(deps);
        QCOMPARE(keys(model.sessionRows()->records()), (QStringList{"s3", "s2", "s1"}));
        QCOMPARE(written, 0);
        QAbstractItemModel *rows = model.sessionRows();
        const int detailRole = rows->roleNames().key("detail");
        QCOMPARE(rows->index(1, 0).data(detailRole).toString(), QString("0h"));
        QCOMPARE(rows->index(1, 0).data(detailRole).toString(), QString("0h"));
        QCOMPARE(written, 1);

        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        clock.advance(3'600'000); // 13:00:30
        model.rebuild();
        QCOMPARE(written, 2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{detailRole});
        QCOMPARE(rows->index(1, 0).data(detailRole).toString(), QString("1h"));

        clock.advance(3'600'000); // neither a rebuild nor a minute tick since 13:00:30
        QCOMPARE(rows->index(2, 0).data(detailRole).toString(), QString("2h"));
        QCOMPARE(written, 3);
    }

    void busyPollingStopsWhenNothingLoads()
    {
        loadStores();
        TovrinMacSidebarModel model(dependencies());
        QCOMPARE(waits->asked.size(), 1); // the minute redraw only
        QCOMPARE(waits->asked.first(), qint64(30'000)); // to the next minute boundary

        NativeSessionRecord processing = session("cap");
        processing.serverCaptureId = "c9";
        serverSessions.prepend(processing);
        waitTask(sessions->reload(account->accessToken, true));
        QVERIFY(model.anythingLoading());
        QCOMPARE(waits->asked.last(), qint64(15'000));
        const int loads = sessionLoads;
        waits->pass();
        QTRY_COMPARE(sessionLoads, loads + 1); // forced reload after 15 s
        QTRY_COMPARE(waits->asked.count(15'000), 2); // and it waits again

        // Processing ended: the restarted task ends at once and never reloads again.
        serverSessions.first().serverCaptureId.reset();
        waitTask(sessions->reload(account->accessToken, true));
        QVERIFY(!model.anythingLoading());
        const int settled = sessionLoads;
        waits->pass();
        QTest::qWait(0);
        QCOMPARE(sessionLoads, settled);
        QCOMPARE(waits->asked.count(15'000), 2);
    }

    void reloadsWhenARecordingIsSavedOrTheAppComesBack()
    {
        RecordingManifest a;
        a.id = "a";
        a.state = RecordingState::saved;
        recordings = {a};
        loadStores();
        TovrinMacSidebarModel model(dependencies());
        const int loads = sessionLoads;
        RecordingManifest b = a;
        b.id = "b";
        recordings = {a, b};
        model.localRecordingsChanged();
        QTRY_COMPARE(sessionLoads, loads + 1); // one more saved: a forced reload
        recordings = {a};
        model.localRecordingsChanged(); // one fewer: nothing
        recordings = {a, b};
        b.state = RecordingState::ready;
        recordings = {a, b};
        model.localRecordingsChanged(); // as many as before: nothing
        QTest::qWait(0);
        QCOMPARE(sessionLoads, loads + 1);

        // Coming back to the front: sessions, then projects, both unforced.
        clock.advance(60'000);
        QMetaObject::invokeMethod(qGuiApp, "applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
        QTRY_COMPARE(sessionLoads, loads + 2);
    }

    void accountSwitchRestartsTheAccountWork()
    {
        loadStores();
        TovrinMacSidebarModel model(dependencies());
        log.clear();
        account->signIn("you", unsignedToken("you"), "you@example.com");
        QCOMPARE(log.mid(0, 3), (QStringList{"track you", "live you", "inbox"}));
        QCOMPARE(model.resolvedName(), QString("You"));
        QCOMPARE(model.avatarInitial(), QString("Y"));
        log.clear();
        account->signOut();
        QCOMPARE(log.mid(0, 2), (QStringList{"track ", "live "})); // no inbox while signed out
        QVERIFY(!model.isSignedIn());
    }

    // While the start's first screen is still to be drawn, the live channel and the inbox wait for
    // it, and then start once, for the account followed by then; the seen and pinned sessions,
    // which the rows show, follow each account at once.
    void liveChannelAndInboxWaitForTheFirstScreen()
    {
        loadStores();
        QQmlApplicationEngine engine;
        FirstFrame::watch(engine);
        QVERIFY(FirstFrame::contentPending());
        shown = std::make_unique<TovrinMacSidebarModel>(dependencies());
        account->signIn("you", unsignedToken("you"), "you@example.com");
        QCOMPARE(log, (QStringList{"track me", "track you"}));

        engine.loadData("import QtQuick\nWindow { width: 120; height: 80; visible: true; color: 'white' }");
        QTRY_VERIFY(!FirstFrame::contentPending());
        QTRY_COMPARE(log, (QStringList{"track me", "track you", "live you", "inbox"}));
    }

    // The live channel runs for the signed-in account while a sidebar is shown: a new account
    // closes the old connection and opens one with its own token; signing out or the sidebar
    // going closes it.
    void liveChannelFollowsTheSignedInAccount()
    {
        loadStores();
        NotificationCenter notices;
        QStringList live;
        LiveAccountChannel::Hooks hooks;
        // Each connection is logged with the token the account holds as it opens.
        hooks.listen = [this, &live](qint64, bool, TovrinNativeCaptureAPI::LiveStampHandler,
                                     TovrinNativeCaptureAPI::AccountEventHandler, QPointer<NativeCancellation> cancellation) {
            return holdOpen(&live, account->storedAccessToken(), std::move(cancellation));
        };
        hooks.sleep = [](double, QPointer<NativeCancellation> cancellation) { return holdUntilCancelled(std::move(cancellation)); };
        LiveAccountChannel channel(*account, *sessions, *projects, notices, hooks);
        auto deps = dependencies();
        deps.pieces.followLive = [&channel](const QString &profileId) { channel.follow(profileId); };

        // Connections opened (by token) and closed; a close may come after the next opening.
        const auto opened = [&live] { return live.filter("open "); };
        const auto closed = [&live] { return live.count("closed"); };
        auto model = std::make_unique<TovrinMacSidebarModel>(deps);
        QTRY_COMPARE(opened(), (QStringList{"open " + unsignedToken("me")}));
        QVERIFY(channel.isRunning());

        account->signIn("you", unsignedToken("you"), "you@example.com");
        QTRY_COMPARE(opened(), (QStringList{"open " + unsignedToken("me"), "open " + unsignedToken("you")}));
        QTRY_COMPARE(closed(), 1);
        QVERIFY(channel.isRunning());

        account->signOut();
        QTRY_COMPARE(closed(), 2);
        QVERIFY(!channel.isRunning());

        account->signIn("me", unsignedToken("me"), "me@example.com");
        QTRY_COMPARE(opened().size(), 3);
        QCOMPARE(opened().last(), "open " + unsignedToken("me"));
        model.reset();
        QTRY_COMPARE(closed(), 3);
        QVERIFY(!channel.isRunning());
        QCOMPARE(opened().size(), 3);
    }

    void dropsMoveLecturesOfThisClassOnly()
    {
        loadStores();
        classes->setExpanded("c1", true);
        TovrinMacSidebarModel model(dependencies());
        QTRY_VERIFY(model.projectRows()->records().size() > 5);
        model.dragEntered("lecture:c1:l1");
        QCOMPARE(model.dropTarget(), QString("l1"));
        model.dragEntered("lecture:c1:l3");
        model.dragExited("lecture:c1:l1"); // the row entered since keeps its mark
        QCOMPARE(model.dropTarget(), QString("l3"));
        QVERIFY(!model.drop("lecture:c1:l3", {"tovrin-class-lecture:c2|l1"}));
        QCOMPARE(model.dropTarget(), QString());
        QVERIFY(!model.drop("lecture:c1:l3", {"tovrin-class-lecture:c1|l3"}));
        QVERIFY(model.drop("lecture:c1:l3", {"tovrin-class-lecture:c1|l1"}));
        QTRY_VERIFY(classCalls.contains("c1:2:l2,l3,l1"));
    }

    void deleteSheetShowsFailuresAndClosesOnSuccess()
    {
        loadStores();
        classes->setExpanded("c1", true);
        TovrinMacSidebarModel::Dependencies deps = dependencies();
        QStringList refusals{"Only admins can delete this project."};
        deps.pieces.remove = [&](MacSidebarDeleteTarget target) -> QCoro::Task<std::optional<QString>> {
            log << "remove " + target.id();
            if (!refusals.isEmpty())
                co_return refusals.takeFirst();
            co_return std::nullopt;
        };
        TovrinMacSidebarModel model(std::move(deps));
        QTRY_VERIFY(model.projectRows()->records().size() > 5);
        QSignalSpy deleted(&model, &TovrinMacSidebarModel::deleted);
        log.clear();

        model.activate("lecture:c1:l1"); // open while it is deleted: it closes
        model.requestDelete("c1");
        QVERIFY(model.deleteSheet());
        QCOMPARE(model.pendingDelete()->title(), QString("Delete class?"));
        model.deleteSheet()->confirm();
        QTRY_COMPARE(model.deleteSheet()->failure(), QString("Only admins can delete this project."));
        QVERIFY(!model.deleteSheet()->isDeleting()); // the sheet stays, its buttons back
        QCOMPARE(deleted.count(), 0);
        model.deleteSheet()->confirm();
        QTRY_VERIFY(!model.deleteSheet());
        QCOMPARE(log, (QStringList{"remove project:c1", "remove project:c1"}));
        QCOMPARE(deleted.last().first().toString(), QString("c1"));
        QCOMPARE(navigator->depth(), 1);

        // Someone else's session is left; an own lecture is deleted; a non-admin's project has no delete.
        model.requestDelete("s2");
        QCOMPARE(model.pendingDelete()->id(), QString("leave:s2"));
        model.deleteSheet()->cancel();
        QVERIFY(!model.deleteSheet());
        model.requestDelete("lecture:c1:l1");
        QCOMPARE(model.pendingDelete()->id(), QString("session:l1"));
        model.deleteSheet()->cancel();
        model.requestDelete("lecture:c1:l3"); // another owner's lecture offers nothing
        model.requestDelete("p2");
        QVERIFY(!model.pendingDelete());
    }

    void screenEmptyBeforeAndAfterTheFirstLoad()
    {
        serverSessions.clear();
        serverProjects = {};
        // The first project read is still under way (showing the window brings a reload).
        holdProjects = true;
        shown = std::make_unique<TovrinMacSidebarModel>(dependencies());
        TovrinMacSidebarModel &model = *shown;
        QVERIFY(show(model));
        // Showing it reloads, which first reads the (missing) copy kept on this device.
        QTRY_COMPARE(textOf("sessionsEmpty"), QString("No sessions yet"));
        QVERIFY(screens.isShown("projectsEmpty"));
        QCOMPARE(textOf("projectsEmpty"), QString());
        QVERIFY(screens.isShown("homeRow"));
        QCOMPARE(screens.find("homeRow")->property("isSelected").toBool(), true);
        QVERIFY(screens.screenshot("sidebar-empty-loading"));
        holdProjects = false;
        waits->pass();
        loadStores();
        QTRY_COMPARE(textOf("projectsEmpty"), QString("No projects yet"));
        QVERIFY(screens.screenshot("sidebar-empty"));
    }

    // The list kept on this device is read on a worker thread at start: until it lands, the
    // sessions section says nothing, not "No sessions yet" over the sessions it is about to show.
    void saysNothingWhileTheDeviceCopyIsRead()
    {
        loadStores();
        // A later start: a new store over the same folder, its list not read yet.
        sessions = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
        sessions->setAccount(account.get());
        shown = std::make_unique<TovrinMacSidebarModel>(dependencies());
        TovrinMacSidebarModel &model = *shown;
        QCOMPARE(model.sessionsEmptyText(), QString("No sessions yet"));
        // The start-up's frame with the home screen waits for the saved list: not settled before
        // its read has started, nor while it runs.
        QVERIFY(!model.sessionsSettled());
        QList<std::pair<int, QString>> states;
        connect(&model, &TovrinMacSidebarModel::listsChanged, this,
                [&] { states.append({model.sessionsCount(), model.sessionsEmptyText()}); });

        QCoro::Task<bool> restore = sessions->restoreCachedInBackground(account->accessToken);
        QVERIFY(sessions->isReadingDeviceCopy());
        QCOMPARE(model.sessionsCount(), 0);
        QCOMPARE(model.sessionsEmptyText(), QString());
        QVERIFY(!model.sessionsSettled());
        QVERIFY(waitTask(std::move(restore)));
        QVERIFY(!sessions->isReadingDeviceCopy());
        QVERIFY(model.sessionsCount() > 0);
        QVERIFY(model.sessionsSettled());
        // Never empty and "No sessions yet" on the way.
        for (const auto &[count, text] : std::as_const(states))
            QVERIFY2(count > 0 || text.isEmpty(), "\"No sessions yet\" showed over the list being read");

        QVERIFY(show(model));
        QVERIFY(!screens.isShown("sessionsEmpty"));
        QVERIFY(screens.isShown("sessionsList"));
    }

    // The delete sheet asks about one user's item: it goes when that user does (signed out or
    // another signed in), and stays through a change that keeps the user.
    void deleteSheetGoesWithTheUser_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("gone");
        QTest::newRow("same user, renewed") << "renewed" << false;
        QTest::newRow("another user") << "another" << true;
        QTest::newRow("signed out") << "out" << true;
    }
    void deleteSheetGoesWithTheUser()
    {
        QFETCH(QString, change);
        QFETCH(bool, gone);
        loadStores();
        TovrinMacSidebarModel model(dependencies());
        model.requestDelete("s1");
        QVERIFY(model.deleteSheet());
        if (change == "renewed") {
            account->accessToken = unsignedToken("me") + "2";
            emit account->changed();
        } else if (change == "another") {
            account->signIn("someone", unsignedToken("someone"), "someone@example.com");
        } else {
            account->signOut();
        }
        QCOMPARE(model.deleteSheet() == nullptr, gone);
        QCOMPARE(model.pendingDelete().has_value(), !gone);
    }

    // No saved list on this device: settled once its read has ended, with nothing to show.
    void settledWithoutASavedList()
    {
        shown = std::make_unique<TovrinMacSidebarModel>(dependencies());
        QVERIFY(!shown->sessionsSettled());
        QVERIFY(waitTask(sessions->restoreCachedInBackground(account->accessToken)));
        QCOMPARE(shown->sessionsCount(), 0);
        QVERIFY(shown->sessionsSettled());
    }

    // The start reads the kept profile's saved list before the session store exists; the store's
    // first restore takes that read when it is for the account's file, and reads its own file
    // when it is another's.
    void firstRestoreTakesTheStartsReadAhead_data()
    {
        QTest::addColumn<QString>("profileUser");
        QTest::newRow("the account's own file") << QString("me");
        QTest::newRow("another user's file") << QString("other");
    }
    void firstRestoreTakesTheStartsReadAhead()
    {
        QFETCH(QString, profileUser);
        loadStores();
        const qsizetype saved = sessions->sessions().size();
        QVERIFY(saved > 0);
        // A later start: the writes of this one are done once its store is gone.
        sessions = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
        sessions->setAccount(account.get());
        const QString folder = folders->path("ListCache");
        const auto fileOf = [&folder](const QString &user) {
            return folder + '/' + NativeSessionStore::cacheFileName(NativeSessionStore::cachePrefix + '.' + user);
        };
        {
            QFile other(fileOf("other"));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write(NativeSessionRecord::encodeList({session("theirs", "other", "2026-03-02T10:00:00Z")}));
        }
        NativeAccountProfile profile;
        profile.id = profileUser;
        profile.email = profileUser + "@example.com";
        defaults->setValue("vantoq.native.account.profile", QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact));

        HomeReadAhead::start(*defaults, folder);
        QThreadPool::globalInstance()->waitForDone();
        // Read already: what the store shows of the account's own file now comes from that read.
        if (profileUser == "me")
            QVERIFY(QFile::remove(fileOf("me")));
        HomeReadAhead::handTo(*sessions);
        QVERIFY(waitTask(sessions->restoreCachedInBackground(account->accessToken)));
        QCOMPARE(sessions->sessions().size(), saved);
        for (const NativeSessionRecord &s : sessions->sessions())
            QVERIFY(s.id != "theirs");
    }

    void screenFull()
    {
        loadStores();
        classes->setExpanded("c1", true);
        NativeSessionRecord fresh = session("up", "me", "2026-03-02T11:40:00Z");
        fresh.pendingCaptureId = "cap7";
        serverSessions.prepend(fresh);
        waitTask(sessions->reload(account->accessToken, true));
        shown = std::make_unique<TovrinMacSidebarModel>(dependencies());
        TovrinMacSidebarModel &model = *shown;
        QVERIFY(show(model));
        QTRY_VERIFY(screens.find("projectRow:lecture:c1:l2"));
        model.activate("s1");
        QTRY_VERIFY(screens.find("sessionRow:s1")->property("isSelected").toBool());
        QVERIFY(!screens.find("homeRow")->property("isSelected").toBool());
        QCOMPARE(screens.find("projectRow:lecture:c1:l2")->property("leading").toString(), QString("2"));
        QVERIFY(screens.isShown("classAddRow:c1"));
        QQuickItem *list = screens.find("sessionsList");
        QCOMPARE(list->height(), 4.0 * 31);
        QVERIFY(screens.screenshot("sidebar-full"));
    }

    // A reveal scrolls the list to the row over a short animation, not in one jump, and ends
    // with the row inside the list.
    void revealScrollsToTheRow()
    {
        serverSessions.clear();
        for (int i = 0; i < 24; ++i)
            serverSessions << session(QString("r%1").arg(i), "me", QString("2026-03-01T%1:00:00Z").arg(23 - i, 2, 10, QChar('0')));
        loadStores();
        shown = std::make_unique<TovrinMacSidebarModel>(dependencies());
        TovrinMacSidebarModel &model = *shown;
        QVERIFY(show(model));
        QQuickItem *list = screens.find("sessionsList");
        QObject *scroll = list->findChild<QObject *>("sessionsScroll");
        QVERIFY(scroll);
        QTRY_VERIFY(list->height() > 0);
        QCOMPARE(list->property("contentY").toReal(), 0.0);

        model.activate("r20");
        QVERIFY(scroll->property("running").toBool());
        QCOMPARE(list->property("contentY").toReal(), 0.0); // on its way, not there at once
        QTRY_VERIFY(!scroll->property("running").toBool()); // the animation's own end
        QQuickItem *row = screens.find("sessionRow:r20");
        QVERIFY(row);
        const QRectF inList = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
        QVERIFY2(inList.top() >= -0.5 && inList.bottom() <= list->height() + 0.5, "the row is outside the list");
        QVERIFY(list->property("contentY").toReal() > 0);
    }

    // The create sheet is made the first time the model asks for it, and kept.
    void screenCreateSheet()
    {
        loadStores();
        shown = std::make_unique<TovrinMacSidebarModel>(dependencies());
        TovrinMacSidebarModel &model = *shown;
        QVERIFY(show(model));
        QTRY_VERIFY(screens.find("sessionRow:s1"));
        QVERIFY(!screens.rootObject()->findChild<QObject *>("createProjectPopup"));

        model.creator()->setShowCreate(true);
        QObject *create = screens.rootObject()->findChild<QObject *>("createProjectPopup");
        QVERIFY(create);
        QTRY_VERIFY(create->property("opened").toBool());
        model.creator()->setShowCreate(false);
        QTRY_VERIFY(!create->property("visible").toBool());
        model.creator()->setShowCreate(true);
        QCOMPARE(screens.rootObject()->findChild<QObject *>("createProjectPopup"), create);
        QTRY_VERIFY(create->property("opened").toBool());
        model.creator()->setShowCreate(false);
    }
};

QTEST_MAIN(TestSidebarModel)
#include "tst_sidebarmodel.moc"
