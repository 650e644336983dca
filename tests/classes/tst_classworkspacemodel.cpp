// The class page's model over a scripted class road, a real session store, the real sidebar
// class store and a fake account: reads dropped while busy, the one read after account changes,
// copies adopted from the sidebar by revision, lectures put in before the backend confirms them
// and taken out when it refuses, removal confirmation, the library's candidates, uploads, and a
// page given another class starting afresh.
#include "FakeAccount.h"
#include "WaitTask.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/classes/ClassesClient.h"
#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacClassLectures.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLectureMaterialsPanelModel.h"
#include "classes/MacLecturePanelTab.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "services/TutorStudyRouter.h"
#include "support/Gate.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The defaults describe a recording the library would offer: owned by the account init() signs in,
// meant as a lecture, with a full timestamp the scripted rowDate can read. Tests that need an
// unfit record change one of these fields.
NativeSessionRecord session(const QString &id, const QString &title, const QString &owner = u"me"_s)
{
    NativeSessionRecord r;
    r.id = id;
    r.title = title;
    r.ownerUserId = owner;
    r.capturePurpose = NativeCapturePurpose::Lecture;
    r.createdAt = u"2026-12-01T10:00:00Z"_s;
    return r;
}

// The two values after the record are the stale flag and the contributor. With no contributor
// given the field stays a null string, which removalRights() uses as a lecture nobody is named
// for.
NativeClassLecture lecture(const QString &id, const QString &contributor = {})
{
    return {session(id, u"Lecture "_s + id), false, contributor};
}

// Lectures made here carry no contributor, so a test about who added what has to replace the list
// afterwards.
NativeClassSeriesResponse klass(qint64 revision, QStringList ids, bool canEdit = true, bool canManage = true)
{
    NativeClassSeriesResponse r;
    r.revision = revision;
    r.canEdit = canEdit;
    r.canManage = canManage;
    for (const QString &id : ids)
        r.lectures.append(lecture(id));
    return r;
}

// A null owner, QString(), leaves the cloud snapshot unset, which is a different case from a
// snapshot with some owner. The default owner is the signed-in account, so passing "teacher" is
// how a test makes the class someone else's.
ProjectRowData project(const QString &id, const QString &owner = u"me"_s)
{
    ProjectRowData p;
    p.id = id;
    p.title = u"Statistics"_s;
    p.projectType = u"class_series"_s;
    if (!owner.isNull()) {
        ProjectCloudSnapshot snap;
        snap.ownerUserId = owner;
        p.cloud = snap;
    }
    return p;
}

// The class road as the backend would answer it, one scripted step at a time.
struct Road
{
    // One recorded call of the load service. The token is not kept; an empty action marks a plain
    // read, a set one a change such as "generate".
    struct LoadCall
    {
        QString projectId;
        qint64 revision = 0;
        std::optional<QJsonObject> action;
    };
    // Answers by project id. A test may change them between calls, and an id with no entry is
    // answered with a default-constructed response, not an error.
    QHash<QString, NativeClassSeriesResponse> classes;
    // The account's sessions the backend knows.
    QList<NativeSessionRecord> known_;
    // Calls are logged before any gate or error, so the sizes count calls that have started,
    // including those still waiting or about to fail.
    QList<LoadCall> loads;
    QList<QStringList> attaches;
    QList<QJsonObject> requests;
    // Not owned: a test points these at a gate on its own stack to hold a call halfway and look at
    // the page meanwhile. Null lets calls run straight through.
    TestGate *loadGate = nullptr;
    TestGate *attachGate = nullptr;
    // While set, every load fails with this text, until the test resets it. attachError does the
    // same for attaches.
    std::optional<QString> loadError;
    std::optional<QString> attachError;
    QJsonObject removeReply{{u"removed"_s, true}};
    int projectReloads = 0;
    // Shared by the session loader set up in init() and by reloadProjects, so one list shows which
    // of the two stores was reloaded first.
    QList<QString> storeOrder;

    // The lambdas capture this Road by address, so it must stay where it is as long as a page uses
    // them; init() therefore assigns a new value into the same member. Their parameters are taken
    // by value because a coroutine copies those into its frame, while a reference could dangle
    // once the call is suspended.
    ClassSeriesWorkspaceModel::Services services()
    {
        ClassSeriesWorkspaceModel::Services s;
        s.load = [this](QString projectId, QString, qint64 revision,
                        std::optional<QJsonObject> action) -> QCoro::Task<NativeClassSeriesResponse> {
            // Logged before the first suspension, so a test can wait for the call to appear while
            // the gate still holds its answer back.
            loads.append({projectId, revision, action});
            if (TestGate *g = loadGate)
                co_await g->wait();
            // Looked at after the gate, so an error set while the call is waiting still applies to
            // it.
            if (loadError)
                throw NativeCaptureError::server(*loadError);
            // The class is looked up when the call ends, not when it starts. Revision and action
            // have no effect on the answer: a "generate" gives back the class exactly as scripted.
            co_return classes.value(projectId);
        };
        // No saved copy exists, so a page has no class until a read ends or the sidebar store
        // hands it one.
        s.cached = [](QString, QString) { return std::optional<NativeClassSeriesResponse>(); };
        s.attach = [this](QStringList ids, QString projectId, QString) -> QCoro::Task<> {
            attaches.append(ids);
            if (TestGate *g = attachGate)
                co_await g->wait();
            // Thrown before the scripted class is touched, so a refused attach leaves both its
            // lectures and its revision as they were.
            if (attachError)
                throw NativeCaptureError::server(*attachError);
            // The backend joins each session it knows once.
            NativeClassSeriesResponse &c = classes[projectId];
            // The reference into the hash is taken after the wait above; held across a suspension
            // it could be left dangling by another insertion.
            for (const QString &id : ids) {
                // Attaching {n1, n1, a, unknown} to a class holding a, with n1 known: the first n1
                // is appended, the second is found present, a is present already and unknown is
                // not in known_. The class ends as a, n1.
                const bool known = std::any_of(known_.cbegin(), known_.cend(), [&](const auto &r) { return r.id == id; });
                const bool present = std::any_of(c.lectures.cbegin(), c.lectures.cend(),
                                                 [&](const NativeClassLecture &l) { return l.record.id == id; });
                if (known && !present)
                    c.lectures.append(lecture(id));
            }
            // Goes up even when no id was added.
            ++c.revision;
        };
        s.removeLecture = [this](QString projectId, QString ownerUserId,
                                 QString sessionId) -> QCoro::Task<QJsonObject> {
            // The request is only recorded. The scripted class keeps the lecture, so a read after
            // a removal still returns it; tests judge removal by the request, the message and the
            // playback signal.
            requests.append(QJsonObject{
                {u"projectId"_s, projectId}, {u"ownerUserId"_s, ownerUserId}, {u"sessionId"_s, sessionId}});
            co_return removeReply;
        };
        // Dates as the sidebar reads and writes them, in a form the tests can read back.
        s.rowDate = [](QString text) -> std::optional<QDateTime> {
            // Qt's ISO parser also accepts a bare date and reads it as midnight. Asking for the T
            // makes "2026-12-01" count as no date, while "2026-12-01T10:00:00Z" passes.
            const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
            return text.contains(u'T') && at.isValid() ? std::optional(at.toUTC()) : std::nullopt;
        };
        // Both instants go into the text, so a test can check which "now" the page passed as well
        // as the date.
        s.rowShortDate = [](QDateTime date, QDateTime now) {
            return u"short %1 at %2"_s.arg(date.toString(Qt::ISODate), now.toUTC().toString(Qt::ISODate));
        };
        s.rowFullDate = [](QDateTime date) { return u"full "_s + date.toString(Qt::ISODate); };
        // Has to be a coroutine even though it waits for nothing, because the service type returns
        // a task.
        s.reloadProjects = [this]() -> QCoro::Task<> {
            storeOrder.append(u"projects"_s);
            ++projectReloads;
            co_return;
        };
        return s;
    }
};

} // namespace

// Each test gets new stores, a new account and an empty road from init(), then builds its page
// with page(). The usual path is to script road.classes, load, act, and compare the page with the
// calls the road recorded. Gates hold a call open so the state in between can be checked, and the
// QTRY macros run the event loop until a started coroutine gets there. The notification centre is
// the shared one, not rebuilt between tests.
class TestClassWorkspaceModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Clock and defaults are declared ahead of the stores built on them. Members are destroyed in
    // reverse order, so the stores go first.
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> sessions;
    std::unique_ptr<MacClassLectures> sidebar;
    NotificationCenter *notices = &NotificationCenter::shared();
    std::unique_ptr<TutorStudyRouter> tutor;
    QList<NativeSessionRecord> listed;
    Road road;
    // The lecture side panel's materials and the slide requests, when a test gives them.
    LectureResourcesRegistry *materials = nullptr;
    // Like materials, a borrowed pointer to an object local to one test. It must be set before
    // page(), which copies both pointers into the page's dependencies.
    MacLectureMaterials *slideRequests = nullptr;

    // Builds a page on the shared fixtures without reading anything; the test calls load(),
    // refresh() or appeared() itself. Two pages made in one test share the sidebar store and the
    // road.
    std::unique_ptr<ClassSeriesWorkspaceModel> page(ProjectRowData row = project(u"c1"_s),
                                                    ClassSeriesWorkspaceModel::Services extra = {})
    {
        ClassSeriesWorkspaceModel::Dependencies deps;
        deps.account = account.get();
        deps.sessions = sessions.get();
        deps.classes = sidebar.get();
        deps.notices = notices;
        deps.tutor = tutor.get();
        deps.lectureResources = materials;
        deps.lectureMaterials = slideRequests;
        deps.services = road.services();
        // Only the media length and the upload are taken over from extra; other services set there
        // are ignored, so the road keeps recording reads and attaches.
        if (extra.mediaDurationMs)
            deps.services.mediaDurationMs = extra.mediaDurationMs;
        if (extra.completeUpload)
            deps.services.completeUpload = extra.completeUpload;
        return std::make_unique<ClassSeriesWorkspaceModel>(std::move(deps), row);
    }

    // Puts the same records in the session store and in the road's known_, so a lecture the
    // library offers is also one the scripted attach accepts.
    void listSessions(QList<NativeSessionRecord> records)
    {
        listed = std::move(records);
        road.known_ = listed;
        waitTask(sessions->reload(u"tok"_s, true));
        // A failed QCOMPARE returns from this helper only. The test is marked as failed but its
        // body goes on.
        QCOMPARE(sessions->sessions().size(), listed.size());
    }

private slots:
    // Qt Test calls this before each test function and again before each row of a data-driven one,
    // so rows cannot affect one another.
    void init()
    {
        // A new folder each time, so no saved defaults or session lists carry over.
        dir = std::make_unique<QTemporaryDir>();
        clock = std::make_unique<ManualClock>();
        defaults = std::make_unique<Defaults>(dir->filePath(u"defaults.ini"_s));
        account = std::make_unique<FakeAccount>();
        account->signIn(u"me"_s, u"tok"_s, u"me@example.com"_s);
        sessions = std::make_unique<NativeSessionStore>(*clock, *defaults, dir->filePath(u"lists"_s));
        NativeSessionStore::Services ss;
        // Returns whatever listed holds when the store asks, so listSessions() can change the
        // records and then reload.
        ss.loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            road.storeOrder.append(u"sessions"_s);
            co_return QList<NativeSessionRecord>(listed);
        };
        sessions->setServices(ss);
        sidebar = std::make_unique<MacClassLectures>(*clock, *defaults);
        tutor = std::make_unique<TutorStudyRouter>(nullptr);
        // Assigned in place, which clears the scripts, errors and gate pointers left by the
        // previous test while the address the lambdas capture stays valid.
        road = Road();
        listed.clear();
        materials = nullptr;
        slideRequests = nullptr;
    }

    // A read asked for while another runs is dropped: one request, no message, the flags of
    // the running one.
    void readsWhileBusyAreDropped()
    {
        road.classes[u"c1"_s] = klass(3, {u"a"_s, u"b"_s});
        TestGate gate;
        road.loadGate = &gate;
        auto model = page();
        // refresh() starts the read and returns at once, unlike waitTask(load()), so the test can
        // act while the read is held at the gate.
        model->refresh();
        QTRY_COMPARE(road.loads.size(), 1);
        QVERIFY(model->activity()->busy());
        QCOMPARE(model->statusText(), u"Syncing class…"_s);

        model->refresh();
        model->study()->generate(); // no lecture yet: nothing to generate either
        // The attach is dropped before the service is called, as the empty attaches list shows.
        // Its task still finishes, otherwise waitTask would hang on the closed gate.
        waitTask(model->attach({u"x"_s}));
        waitTask(model->load(QJsonObject{{u"action"_s, u"generate"_s}}));
        QCOMPARE(road.loads.size(), 1);
        QVERIFY(road.attaches.isEmpty());
        QVERIFY(model->activity()->message().isEmpty());

        gate.open();
        QTRY_VERIFY(!model->activity()->busy());
        QCOMPARE(model->lectureCount(), 2);
        // Nothing was selected before, so the first lecture of the class read becomes the
        // selection.
        QCOMPARE(model->focus()->selected(), u"a"_s);
        QCOMPARE(model->lectureCountText(), u"2 lectures"_s);
        // The read reached the sidebar.
        QCOMPARE(sidebar->classes().value(u"c1"_s).revision, 3);

        // Generating: its own status line and the study view's running state.
        gate.isOpen = false;
        // With a lecture selected, the same call that did nothing earlier now starts a load,
        // carrying the selected lecture's id.
        model->study()->generate();
        QTRY_COMPARE(road.loads.size(), 2);
        QCOMPARE(road.loads.last().action->value(u"sessionId"_s).toString(), u"a"_s);
        // An action sends the revision of the copy the page holds, here 3. The read back after an
        // attach sends 0 instead, as earlyInsertionAndRollback() checks.
        QCOMPARE(road.loads.last().revision, 3);
        QCOMPARE(model->statusText(), u"Building study material…"_s);
        QVERIFY(model->study()->isGenerating());
        QCOMPARE(model->study()->savingActionID(), u"class-sync"_s);
        gate.open();
        QTRY_VERIFY(!model->activity()->busy());
        QVERIFY(!model->activity()->generating());
        QVERIFY(!model->study()->isGenerating());
        // An action reloads both stores, sessions first.
        QCOMPARE(road.storeOrder.mid(road.storeOrder.size() - 2), (QList<QString>{u"sessions"_s, u"projects"_s}));
    }

    // Account changes during a read collapse into one read after it; when idle, one reads at
    // once; a failed read keeps the class and prefixes the message.
    void accountChangesReadOnceWhenFree()
    {
        road.classes[u"c1"_s] = klass(1, {u"a"_s});
        TestGate gate;
        road.loadGate = &gate;
        auto model = page();
        model->refresh();
        QTRY_COMPARE(road.loads.size(), 1);
        // Two signals while one read runs only set a flag. A counter would give two more reads,
        // and the total would end at 3 instead of 2.
        emit notices->tovrinAccountChanged();
        emit notices->tovrinAccountChanged();
        QVERIFY(model->activity()->loadWhenFree());
        QCOMPARE(road.loads.size(), 1);

        gate.open();
        // The gate stays open from here on, so the read that was put off runs through without
        // another open().
        QTRY_COMPARE(road.loads.size(), 2);
        QVERIFY(!model->activity()->loadWhenFree());
        QTRY_VERIFY(!model->activity()->busy());
        // Checked once the page is idle again, when a second queued read would already have shown
        // up.
        QCOMPARE(road.loads.size(), 2);

        road.loadError = u"Class unavailable."_s;
        // No read is running now, so this signal starts one straight away; it fails because of
        // loadError.
        emit notices->tovrinAccountChanged();
        QTRY_COMPARE(road.loads.size(), 3);
        QTRY_VERIFY(!model->activity()->busy());
        QCOMPARE(model->lectureCount(), 1);
        QCOMPARE(model->activity()->message(), u"Class unavailable."_s);
        // The same failure appears twice: plain in the activity's message and, since a class is
        // still held, behind the saved-copy prefix in the banner.
        QCOMPARE(model->bannerText(), u"Showing the last saved copy. Class unavailable."_s);
    }

    // A page constructed with a response already in hand is a preview. Opening it, an account
    // change and an explicit load() all leave the backend alone, and its sample class does not
    // reach the sidebar store. The road logs a call as soon as it starts, so an empty list rules
    // out failed reads too.
    void previewNeverReads()
    {
        ClassSeriesWorkspaceModel::Dependencies deps;
        deps.account = account.get();
        deps.classes = sidebar.get();
        deps.notices = notices;
        deps.services = road.services();
        ClassSeriesWorkspaceModel model(std::move(deps), project(u"c1"_s), klass(2, {u"p1"_s, u"p2"_s}));
        waitTask(model.open());
        emit notices->tovrinAccountChanged();
        waitTask(model.load());
        QVERIFY(road.loads.isEmpty());
        QVERIFY(!model.activity()->loadWhenFree());
        QCOMPARE(model.focus()->selected(), u"p1"_s);
        QVERIFY(sidebar->classes().isEmpty());
    }

    // The sidebar's copy replaces the page's when its revision is not lower and its content
    // differs; the selection stays.
    void adoptsSidebarCopiesByRevision()
    {
        road.classes[u"c1"_s] = klass(5, {u"a"_s, u"b"_s});
        auto model = page();
        waitTask(model->load());
        model->focus()->openLecture(u"b"_s);

        // Revision 4 against the held 5: an older copy with one lecture must not undo the newer
        // two.
        sidebar->update(klass(4, {u"a"_s}), u"c1"_s);
        QCOMPARE(model->lectureCount(), 2);

        // Equal revisions are not enough to skip a copy. Both are 5, but this one has a third
        // lecture, so it is adopted.
        sidebar->update(klass(5, {u"a"_s, u"b"_s, u"c"_s}), u"c1"_s);
        QCOMPARE(model->lectureCount(), 3);
        QCOMPARE(model->focus()->selected(), u"b"_s);

        // Another class's copy is not this page's business.
        sidebar->update(klass(9, {}), u"c2"_s);
        QCOMPARE(model->lectureCount(), 3);

        // A page without a class yet takes any copy of a readable revision.
        auto fresh = page(project(u"c3"_s));
        // This page has read nothing, so there is no revision to compare with and even revision 0
        // is accepted.
        sidebar->update(klass(0, {u"z"_s}), u"c3"_s);
        QCOMPARE(fresh->lectureCount(), 1);
    }

    // Lectures show before the backend confirms them, sheet closed and selected; a refusal
    // takes exactly those out again and moves the selection to the first remaining lecture.
    void earlyInsertionAndRollback()
    {
        // The class will belong to "teacher" while the recordings belong to "me", so the early
        // entry must name the contributor.
        listSessions({session(u"n1"_s, u"New one"_s), session(u"n2"_s, u"New two"_s)});
        road.classes[u"c1"_s] = klass(1, {u"a"_s});
        auto model = page(project(u"c1"_s, u"teacher"_s));
        waitTask(model->load());
        model->library()->setShown(true);
        QTRY_COMPARE(model->rows()->libraryRows()->rowCount(), 2);

        TestGate gate;
        road.attachGate = &gate;
        // Set before the attach starts but thrown only after the gate opens, which leaves time to
        // inspect the page with the lecture shown and not yet confirmed.
        road.attachError = u"Only your own lectures can be added."_s;
        model->addFromLibrary(u"n2"_s);
        QTRY_COMPARE(road.attaches.size(), 1);
        QCOMPARE(model->lectureCount(), 2);
        QCOMPARE(model->focus()->selected(), u"n2"_s);
        QVERIFY(!model->library()->shown());
        QCOMPARE(model->response()->lectures.last().contributedByUserId, u"me"_s);
        // The sidebar gets the unconfirmed lecture as well, so the rollback has to reach it too;
        // the count drops back to 1 further down.
        QCOMPARE(sidebar->lectures(u"c1"_s).size(), 2);
        QCOMPARE(model->rows()->libraryRows()->rowCount(), 1); // the added one left the candidates

        gate.open();
        QTRY_VERIFY(!model->activity()->busy());
        QCOMPARE(model->lectureCount(), 1);
        QCOMPARE(model->focus()->selected(), u"a"_s);
        QCOMPARE(model->activity()->message(), u"Only your own lectures can be added."_s);
        // The library keeps the refusal as its own error too, although the sheet closed when the
        // attach began.
        QCOMPARE(model->library()->error(), model->activity()->message());
        QCOMPARE(sidebar->lectures(u"c1"_s).size(), 1);
        QVERIFY(!model->libraryRowsEnabled());

        // Confirmed: the class is read back and both stores reloaded.
        road.attachError.reset();
        road.storeOrder.clear();
        // The list goes to the backend as given, with its duplicate and unknown ids. The page puts
        // in n1 alone: a is already there and unknown is not in the session store, so two lectures
        // result.
        waitTask(model->attach({u"n1"_s, u"n1"_s, u"a"_s, u"unknown"_s}));
        QCOMPARE(road.attaches.last(), (QStringList{u"n1"_s, u"n1"_s, u"a"_s, u"unknown"_s}));
        QCOMPARE(model->focus()->selected(), u"n1"_s);
        QCOMPARE(model->lectureCount(), 2);
        QVERIFY(model->activity()->message().isEmpty());
        QCOMPARE(road.storeOrder, (QList<QString>{u"sessions"_s, u"projects"_s}));
        // The read back asks with revision 0 and not the one held.
        QCOMPARE(road.loads.last().revision, 0);
    }

    // The contributor is written only when the class has a known owner who is someone else. For
    // one's own class, or one without a snapshot, it stays empty.
    void earlyInsertionContributor_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("contributor");
        QTest::newRow("own class") << u"me"_s << QString();
        QTest::newRow("someone else's") << u"teacher"_s << u"me"_s;
        QTest::newRow("no cloud snapshot") << QString() << QString();
    }
    void earlyInsertionContributor()
    {
        QFETCH(QString, owner);
        QFETCH(QString, contributor);
        listSessions({session(u"n1"_s, u"New"_s)});
        road.classes[u"c1"_s] = klass(1, {u"a"_s});
        auto model = page(project(u"c1"_s, owner));
        waitTask(model->load());
        // The returned set holds the ids really inserted, not those asked for: n1 once, without a
        // (already in the class) and gone (not in the session store). That tells a later rollback
        // which lectures may be taken out.
        const QSet<QString> added = model->showAdding({u"n1"_s, u"n1"_s, u"a"_s, u"gone"_s});
        QCOMPARE(added, QSet<QString>{u"n1"_s});
        QCOMPARE(model->response()->lectures.last().contributedByUserId, contributor);
        QVERIFY(!model->response()->lectures.last().stale);
        // With nothing to insert the set is empty, so a refusal after this would have nothing to
        // remove.
        QCOMPARE(model->showAdding({u"a"_s}), QSet<QString>());
    }

    // The reply counts as confirmation only when "removed" is the JSON boolean true. False, a
    // missing key and the string "true" all give the unconfirmed message.
    void removalNeedsBooleanTrue_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("message");
        const QString unconfirmed = u"Removal was not confirmed. Refresh the class before retrying."_s;
        QTest::newRow("true") << QJsonObject{{u"removed"_s, true}}
                              << u"Lecture removed. The original remains in Personal Sessions."_s;
        QTest::newRow("false") << QJsonObject{{u"removed"_s, false}} << unconfirmed;
        QTest::newRow("missing") << QJsonObject{} << unconfirmed;
        QTest::newRow("string") << QJsonObject{{u"removed"_s, u"true"_s}} << unconfirmed;
    }
    void removalNeedsBooleanTrue()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, message);
        road.classes[u"c1"_s] = klass(1, {u"a"_s, u"b"_s});
        road.removeReply = reply;
        auto model = page(project(u"c1"_s, u"teacher"_s));
        waitTask(model->load());
        // Asking only opens the confirmation sheet for the selected lecture, a here. The request
        // is sent by confirmRemove().
        model->askRemoveSelected();
        QVERIFY(model->sheets()->showRemove());
        // A confirmed removal ends the lecture's playback; a refused one leaves it.
        QSignalSpy stops(model.get(), &ClassSeriesWorkspaceModel::playbackStopRequested);
        model->confirmRemove();
        QTRY_COMPARE(road.requests.size(), 1);
        QTRY_VERIFY(!model->activity()->busy());
        // The signal must be absent exactly when the reply is not boolean true. The JSON
        // comparison includes the type, so the string "true" and a missing value both count as
        // different.
        QCOMPARE(stops.isEmpty(), reply.value(u"removed"_s) != QJsonValue(true));
        // The owner sent is the class's owner from the project's snapshot, "teacher", not the
        // signed-in account.
        QCOMPARE(road.requests.first(), (QJsonObject{{u"projectId"_s, u"c1"_s},
                                                     {u"ownerUserId"_s, u"teacher"_s},
                                                     {u"sessionId"_s, u"a"_s}}));
        QCOMPARE(model->activity()->message(), message);
    }

    // Only a manager removes a lecture the page does not hold; a contributor removes only
    // their own.
    void removalRights()
    {
        // Editing allowed, managing not: the rights of a contributor. The lectures are assigned by
        // hand because klass() cannot name who added each one.
        NativeClassSeriesResponse c = klass(1, {}, true, false);
        c.lectures = {lecture(u"mine"_s, u"me"_s), lecture(u"theirs"_s, u"other"_s), lecture(u"blank"_s)};
        road.classes[u"c1"_s] = c;
        auto model = page(project(u"c1"_s, u"teacher"_s));
        waitTask(model->load());
        QCOMPARE(model->accessNote(), u"Shared class"_s);
        // Each is turned down in the page, before any request: added by another, added by nobody
        // named, and not in the class. A missing contributor is not taken to mean the current
        // user.
        for (const QString &id : {u"theirs"_s, u"blank"_s, u"absent"_s})
            waitTask(model->remove(id));
        QVERIFY(road.requests.isEmpty());
        waitTask(model->remove(u"mine"_s));
        QCOMPARE(road.requests.size(), 1);
    }

    void libraryCandidates()
    {
        // Starts from a record that qualifies and changes one thing, so a record left out of the
        // list points to a single rule.
        auto rec = [](const QString &id, const QString &title, auto change) {
            NativeSessionRecord r = session(id, title);
            change(r);
            return r;
        };
        listSessions({
            session(u"ok"_s, u"Regression Basics"_s),
            rec(u"shared"_s, u"Shared"_s, [](NativeSessionRecord &r) { r.sharedSession = true; }),
            rec(u"withme"_s, u"With me"_s, [](NativeSessionRecord &r) { r.sharedWithMe = true; }),
            rec(u"status"_s, u"Status"_s, [](NativeSessionRecord &r) { r.shareStatus = u"pending"_s; }),
            rec(u"meeting"_s, u"Meeting"_s,
                [](NativeSessionRecord &r) { r.capturePurpose = NativeCapturePurpose::Meeting; }),
            rec(u"nopurpose"_s, u"No purpose"_s, [](NativeSessionRecord &r) { r.capturePurpose.reset(); }),
            session(u"foreign"_s, u"Foreign"_s, u"other"_s),
            session(u"a"_s, u"Already in class"_s),
            rec(u"untitled"_s, QString(), [](NativeSessionRecord &) {}),
            rec(u"undated"_s, u"Undated"_s, [](NativeSessionRecord &r) { r.createdAt = u"2026-12-01"_s; }),
        });
        road.classes[u"c1"_s] = klass(1, {u"a"_s});
        // A fixed "now", so the short date expected below can be spelled out in full.
        clock->setNow(QDateTime(QDate(2027, 1, 5), QTime(9, 0), QTimeZone::utc()));
        Clock::setShared(clock.get());
        // A failed QCOMPARE returns early, so a guard rather than a last line takes the test's
        // clock out of the shared slot before init() replaces it.
        const auto restoreClock = qScopeGuard([] { Clock::setShared(nullptr); });
        auto model = page();
        waitTask(model->load());
        auto ids = [&] {
            QStringList out;
            for (const NativeSessionRecord &r : model->libraryCandidates())
                out << r.id;
            return out;
        };
        // A missing title or an unreadable date does not keep a recording out of the library. The
        // other seven are dropped for sharing, purpose, owner or already being in the class.
        QCOMPARE(ids(), (QStringList{u"ok"_s, u"untitled"_s, u"undated"_s}));
        // Each row: its title, the sidebar's short date and, on hover, the title over the full date.
        const QAbstractItemModel *rows = model->rows()->libraryRows();
        // Looks the role number up by its name, so the test depends on the names the rows publish
        // and not on the model's role values.
        auto cell = [rows](int row, const QByteArray &role) {
            return rows->data(rows->index(row, 0), rows->roleNames().key(role)).toString();
        };
        QCOMPARE(cell(1, "title"), u"Untitled lecture"_s);
        QCOMPARE(cell(0, "time"), u"short 2026-12-01T10:00:00Z at 2027-01-05T09:00:00Z"_s);
        QCOMPARE(cell(0, "toolTip"), u"Regression Basics\nfull 2026-12-01T10:00:00Z"_s);
        QCOMPARE(cell(1, "toolTip"), u"Untitled lecture\nfull 2026-12-01T10:00:00Z"_s);
        // "2026-12-01" has no time part, so rowDate returns nothing: the time cell stays empty and
        // the hover text is the title alone, with no line break after it.
        QCOMPARE(cell(2, "time"), QString());
        QCOMPARE(cell(2, "toolTip"), u"Undated"_s);
        // The search ignores case.
        model->library()->setQuery(u"REGRESSION"_s);
        QCOMPARE(ids(), QStringList{u"ok"_s});
        // A lone space is searched for as it is, not trimmed away. Only "Regression Basics"
        // contains one. The untitled recording does not match although its row reads "Untitled
        // lecture", so the search looks at the stored title, not the fallback shown.
        model->library()->setQuery(u" "_s);
        QCOMPARE(ids(), QStringList{u"ok"_s});
        model->library()->setQuery(u"zzz"_s);
        QCOMPARE(model->libraryOverlay(), ClassSeriesWorkspaceModel::LibraryOverlay::LibraryEmpty);
        QCOMPARE(model->library()->emptyText(), u"No matches"_s);
        model->library()->setQuery(QString());
        QCOMPARE(model->libraryOverlay(), ClassSeriesWorkspaceModel::LibraryOverlay::NoOverlay);
    }

    // The file's length rounded half away from zero; a failed attach keeps the saved lecture
    // as pending, and a retry that succeeds clears it; an upload kept for later attaches nothing.
    void uploadThenAttach()
    {
        road.classes[u"c1"_s] = klass(1, {u"a"_s});
        QList<qint64> durations;
        bool queue = false;
        ClassSeriesWorkspaceModel::Services extra;
        // Half a millisecond on an even number tells the rounding rules apart: 61234.5 becomes
        // 61235 when rounded away from zero, but 61234 when cut off or rounded to even.
        extra.mediaDurationMs = [](QString) -> QCoro::Task<double> { co_return 61'234.5; };
        extra.completeUpload = [&](QString, QString fileName, QString, qint64 ms) -> QCoro::Task<NativeCaptureResult> {
            durations << ms;
            // The lambda refers to the test's own variables, so setting queue later turns the next
            // upload into one kept for later. Both variables are declared before the page and so
            // outlive it.
            if (queue)
                throw NativeCaptureError::queuedForUpload();
            NativeCaptureResult result;
            result.id = u"up1"_s;
            result.title = u"Week 3"_s;
            result.session = session(u"up1"_s, fileName);
            co_return result;
        };
        auto model = page(project(u"c1"_s), extra);
        waitTask(model->load());
        // The road skips ids it does not know, so the uploaded session has to be listed here or
        // the retry would attach nothing.
        road.known_ = {session(u"up1"_s, u"Week 3"_s)};
        road.attachError = u"Not confirmed."_s;
        waitTask(model->upload(u"/tmp/week3.m4a"_s));
        QCOMPARE(durations, QList<qint64>{61'235});
        QCOMPARE(road.attaches.last(), QStringList{u"up1"_s});
        QVERIFY(model->capture()->hasPending());
        QCOMPARE(model->capture()->pendingText(),
                 u"Week 3 is saved in Personal Sessions. Its class link still needs to be confirmed."_s);
        // The uploaded lecture is gone from the class again and only the pending note remembers
        // it.
        QCOMPARE(model->lectureCount(), 1);

        road.attachError.reset();
        // Runs in the background, so both the pending note and the busy state are waited for
        // before the selection is compared.
        model->retryPending();
        QTRY_VERIFY(!model->capture()->hasPending());
        QTRY_VERIFY(!model->activity()->busy());
        QCOMPARE(model->focus()->selected(), u"up1"_s);

        queue = true;
        // Taken just before the queued upload, because the failed attach and the retry have
        // already been counted.
        const int attachesBefore = int(road.attaches.size());
        waitTask(model->upload(u"/tmp/week4.m4a"_s));
        QVERIFY(model->activity()->message().startsWith(u"The lecture is saved on this computer"_s));
        QVERIFY(!model->capture()->hasPending());
        QCOMPARE(road.attaches.size(), attachesBefore);
    }

    // A page given another class forgets the last one: a pending upload, the selection and
    // the copy are gone, and a read of the last class that ends later writes nothing.
    void anotherClassStartsAfresh()
    {
        road.classes[u"c1"_s] = klass(1, {u"a"_s});
        road.classes[u"c2"_s] = klass(7, {u"x"_s, u"y"_s}, false, false);
        ClassSeriesWorkspaceModel::Services extra;
        // No media length service is given here, so the upload has to get by without one.
        extra.completeUpload = [](QString, QString, QString, qint64) -> QCoro::Task<NativeCaptureResult> {
            NativeCaptureResult result;
            result.id = u"up1"_s;
            result.title = u"Week 3"_s;
            co_return result;
        };
        auto model = page(project(u"c1"_s), extra);
        waitTask(model->load());
        road.attachError = u"Not confirmed."_s;
        waitTask(model->upload(u"/tmp/week3.m4a"_s));
        QVERIFY(model->capture()->hasPending());

        TestGate gate;
        road.loadGate = &gate;
        road.attachError.reset();
        model->refresh();
        // One read from load() and this refresh. The refused attach in between read nothing back.
        QTRY_COMPARE(road.loads.size(), 2);

        // The switch happens while the read of c1 is still held, so two reads will overlap and the
        // older must not write into the new class.
        model->setProject(project(u"c2"_s));
        QVERIFY(!model->capture()->hasPending());
        QVERIFY(!model->hasClass());
        QVERIFY(model->activity()->message().isEmpty());
        QCOMPARE(model->focus()->selected(), QString());
        // The new class is read (not the pending lecture attached to it).
        QTRY_COMPARE(road.loads.size(), 3);
        // The third read starts although the second has not ended: changing class does not wait
        // for the old read.
        QCOMPARE(road.loads.last().projectId, u"c2"_s);
        // Releases both reads at once. Two lectures with x selected show that c2's answer stands
        // and c1's late one was ignored.
        gate.open();
        QTRY_VERIFY(!model->activity()->busy());
        QCOMPARE(model->lectureCount(), 2);
        QCOMPARE(model->focus()->selected(), u"x"_s);
        QCOMPARE(model->accessNote(), u"Shared class · Read-only"_s);
        // The one attach is the refused one; the pending lecture was neither retried nor carried
        // over to c2.
        QVERIFY(road.attaches.size() == 1);
        QCOMPARE(sidebar->classes().value(u"c1"_s).lectures.size(), 1);
    }

    // A page given another class opens it on the lecture its host asks for, tells the host it
    // left the exam sheet, and names only its own class as the one on show.
    void anotherClassFollowsTheHost()
    {
        road.classes[u"c1"_s] = klass(1, {u"a"_s});
        road.classes[u"c2"_s] = klass(7, {u"x"_s, u"y"_s});
        auto model = page(project(u"c1"_s));
        // Unlike load(), this also makes the page name its class to the sidebar store as the one
        // on show.
        model->appeared();
        QTRY_VERIFY(model->hasClass());
        QCOMPARE(sidebar->workspaceClassID(), std::optional<QString>(u"c1"_s));
        model->focus()->setShowingExams(true);
        // Created after the exam sheet is turned on, so the single signal counted is the one
        // switching it off.
        QSignalSpy exams(model->focus(), &ClassSeriesWorkspaceFocus::showingExamsChanged);
        // The host asks for a lecture of the next class before the class itself changes.
        model->focus()->openLecture(u"y"_s);
        // y is not in c1, so the selection stays on a. The wish is remembered, and once c2 has
        // been read y is selected instead of its first lecture, x.
        QCOMPARE(model->focus()->selected(), u"a"_s);
        model->setProject(project(u"c2"_s));
        QCOMPARE(exams.size(), 1);
        QCOMPARE(exams.first().first().toBool(), false);
        QTRY_VERIFY(model->hasClass());
        QCOMPARE(model->focus()->selected(), u"y"_s);

        // Another page of the same store now shows its class: this one going away leaves it.
        QTRY_COMPARE(sidebar->workspaceClassID(), std::optional<QString>(u"c2"_s));
        sidebar->setWorkspaceClassID(u"c9"_s);
        // The store names c9, put there as another page would. Clearing it regardless would wipe
        // out that page's entry, so disappeared() clears the id only when it is this page's own,
        // as the last step checks with c2.
        model->disappeared();
        QCOMPARE(sidebar->workspaceClassID(), std::optional<QString>(u"c9"_s));
        sidebar->setWorkspaceClassID(u"c2"_s);
        model->disappeared();
        QCOMPARE(sidebar->workspaceClassID(), std::nullopt);
    }

    // The exam sheet's starts become class cram requests; quoted moments open that lecture's
    // transcript; the tutor is asked only with a lecture.
    void tutorAndMoments()
    {
        NativeClassSeriesResponse c = klass(1, {u"a"_s, u"b"_s});
        NativeTranscriptSegment segment;
        segment.text = u"The median is the middle value."_s;
        // The transcript is given both as plain text and as a segment; the segment is what the
        // quoted words are matched to below.
        c.lectures[1].record.transcript = segment.text;
        c.lectures[1].record.transcriptSegments = {segment};
        road.classes[u"c1"_s] = c;
        auto model = page(project(u"c1"_s, u"teacher"_s));
        waitTask(model->load());
        model->learn(u"hint:b:4"_s);
        // The request is left on the shared router. It targets the class, not lecture b, and
        // passes the start string on unchanged.
        QVERIFY(tutor->request());
        QCOMPARE(tutor->request()->kind, TutorStudyRequest::Kind::classSeries);
        QCOMPARE(tutor->request()->mode, TutorStudyRequest::Mode::cram);
        QCOMPARE(tutor->request()->targetID, u"c1"_s);
        QCOMPARE(tutor->request()->ownerID, u"teacher"_s);
        QCOMPARE(tutor->request()->start, u"hint:b:4"_s);

        model->focus()->setShowingExams(true);
        // The quote is trimmed and found inside a segment, and the search then uses that segment's
        // whole text: "middle value" becomes "The median is the middle value."
        model->focus()->openMoment(u"b"_s, u"  middle value "_s);
        QVERIFY(!model->focus()->showingExams());
        QCOMPARE(model->focus()->selected(), u"b"_s);
        QCOMPARE(model->focus()->tab(), u"Transcript"_s);
        QCOMPARE(model->sourceQuery(), u"The median is the middle value."_s);
        // A lecture the class does not hold changes nothing.
        model->focus()->openMoment(u"nope"_s, u"x"_s);
        QCOMPARE(model->focus()->selected(), u"b"_s);

        QVERIFY(model->tutor()->target());
        // The tutor has a target as soon as a lecture is selected, but it does not open until
        // someone asks.
        QVERIFY(!model->tutor()->target()->opens);
        const QUuid before = model->tutor()->target()->id;
        model->askTutor();
        QVERIFY(model->tutor()->target()->opens);
        // Each ask gives the target a new id, so asking again about the same lecture still counts
        // as a new request.
        QVERIFY(model->tutor()->target()->id != before);

        road.classes[u"c2"_s] = klass(1, {});
        model->setProject(project(u"c2"_s));
        QTRY_VERIFY(!model->activity()->busy());
        // With no lecture to ask about, the call leaves a message instead.
        model->askTutor();
        QCOMPARE(model->activity()->message(), u"Add a lecture to ask the class tutor."_s);
        QCOMPARE(model->mainArea(), ClassSeriesWorkspaceModel::MainArea::NoLectures);
        QCOMPARE(model->lectureCountText(), u"0 lectures"_s);
    }

    // The side panel around the class tutor: its materials follow the tutor's lecture; a request
    // to show materials, or a slide link, turns it to them only for that lecture; a question for
    // the tutor turns it back; another class starts on the tutor.
    void lecturePanelFollowsTheTutor()
    {
        // These three are declared before the page and so outlive it; the page holds plain
        // pointers to them.
        ClassesClient client(account.get());
        LectureResourcesRegistry registry(&client);
        MacLectureMaterials requests(*notices, account.get());
        materials = &registry;
        slideRequests = &requests;
        road.classes[u"c1"_s] = klass(1, {u"a"_s, u"b"_s});
        auto model = page();
        waitTask(model->load());
        const auto tab = [&model] { return MacLecturePanelTab(model->tutor()->panelTab()); };
        QVERIFY(model->tutor()->materials());
        QCOMPARE(model->tutor()->lectureId(), u"a"_s);
        QCOMPARE(model->tutor()->materials()->record().id, u"a"_s);
        QCOMPARE(tab(), MacLecturePanelTab::Tutor);
        model->focus()->openLecture(u"b"_s);
        QCOMPARE(model->tutor()->materials()->record().id, u"b"_s);
        QCOMPARE(model->tutorOwnerUserId(), u"me"_s);

        // The tutor is on b, so a request about a leaves the tab alone, and the same signal for b
        // turns it.
        emit notices->showLectureMaterials(u"a"_s);
        QCOMPARE(tab(), MacLecturePanelTab::Tutor);
        emit notices->showLectureMaterials(u"b"_s);
        QCOMPARE(tab(), MacLecturePanelTab::Materials);
        model->askTutor();
        QCOMPARE(tab(), MacLecturePanelTab::Tutor);

        // A link of another lecture of the class waits for that lecture; one of the tutor's
        // lecture opens the materials.
        LectureSlideLink link;
        link.sessionId = u"a"_s;
        link.documentId = u"d1"_s;
        link.page = 2;
        LectureSlideNavigator::open(link);
        // The slide is kept for a even though the panel did not turn, so it is there when that
        // lecture is opened.
        QVERIFY(requests.hasSlide(u"a"_s));
        QCOMPARE(tab(), MacLecturePanelTab::Tutor);
        link.sessionId = u"b"_s;
        LectureSlideNavigator::open(link);
        QVERIFY(requests.hasSlide(u"b"_s));
        QCOMPARE(tab(), MacLecturePanelTab::Materials);

        road.classes[u"c2"_s] = klass(1, {u"z"_s});
        model->setProject(project(u"c2"_s));
        // The tab was on materials because of the link for b; that choice does not carry over to
        // the next class.
        QCOMPARE(tab(), MacLecturePanelTab::Tutor);
        // Destroyed by hand so the next link is opened with no page alive. The requests object
        // then has no slide for z, which shows that it was the page passing links on.
        model.reset();
        // Without a page nothing forwards the links.
        link.sessionId = u"z"_s;
        LectureSlideNavigator::open(link);
        QVERIFY(!requests.hasSlide(u"z"_s));
    }

    // The sidebar's add request for this class opens the library once the page may edit it;
    // a request for another class stays in the store.
    void addRequestsFromSidebar()
    {
        road.classes[u"c1"_s] = klass(1, {u"a"_s}, false, false);
        auto model = page();
        waitTask(model->load());
        sidebar->setAddRequest(MacClassLectures::AddRequest{u"c1"_s, ClassMenuAction::addLecture});
        // Lets the event loop run once, so a handler that was merely delayed would have opened the
        // library by now.
        QTest::qWait(0);
        QVERIFY(!model->library()->shown());
        // The request stays in the store while the page may not edit, which is what allows it to
        // be served when the right arrives.
        QVERIFY(sidebar->addRequest());

        // Revision 2 is higher than the held 1, so the page adopts this copy and its canEdit with
        // it. No new request is made; the one waiting is served and then cleared.
        sidebar->update(klass(2, {u"a"_s}, true, false), u"c1"_s); // the right to edit arrives
        QTRY_VERIFY(model->library()->shown());
        QVERIFY(!sidebar->addRequest());

        sidebar->setAddRequest(MacClassLectures::AddRequest{u"c2"_s, ClassMenuAction::addLecture});
        QTest::qWait(0);
        QVERIFY(sidebar->addRequest());
    }

    // Two results per quote: the cleaned text to show and the words to look for in the transcript.
    void quoteCleaning_data()
    {
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("evidence");
        QTest::addColumn<QString>("clean");
        QTest::addColumn<QString>("search");
        // Both labels go, the one at the start and "Section 2, speaker 3:" after the ellipsis,
        // leaving "know this … and that". The search takes only the words before the ellipsis,
        // since the full text with the gap in it would not be found word for word.
        QTest::newRow("labels at start and after an ellipsis")
            << u"Speaker 1: know this … Section 2, speaker 3: and that"_s << u"ev"_s
            << u"know this … and that"_s << u"know this"_s;
        // The evidence is set but unused, as the quote itself has words to search for.
        QTest::newRow("no labels") << u"  plain words "_s << u"ev"_s << u"plain words"_s << u"plain words"_s;
        QTest::newRow("empty quote searches the evidence") << QString() << u"the evidence"_s << QString()
                                                           << u"the evidence"_s;
        // A label is removed only at the start or after an ellipsis. Here "as" comes before it, so
        // the colon and the name belong to the sentence.
        QTest::newRow("label inside a sentence stays") << u"as Speaker 2: said"_s << QString()
                                                       << u"as Speaker 2: said"_s << u"as Speaker 2: said"_s;
    }
    // The search text is built from the cleaned quote, not the raw one, so the two calls have to
    // run in this order.
    void quoteCleaning()
    {
        QFETCH(QString, quote);
        QFETCH(QString, evidence);
        QFETCH(QString, clean);
        QFETCH(QString, search);
        const QString cleaned = ClassSeriesWorkspaceRows::cleanQuote(quote);
        QCOMPARE(cleaned, clean);
        QCOMPARE(ClassSeriesWorkspaceRows::searchText(cleaned, evidence), search);
    }

    void actionCountAndMenu()
    {
        NativeClassSeriesResponse c = klass(1, {u"a"_s, u"b"_s}, false, false);
        const QJsonObject material{
            {u"actions"_s, QJsonArray{QJsonObject{{u"id"_s, u"t1"_s}, {u"title"_s, u"Read"_s}, {u"done"_s, false}},
                                      QJsonObject{{u"id"_s, u"t2"_s}, {u"title"_s, u"Solve"_s}, {u"done"_s, true}}}}};
        // Stored as raw bytes, the form in which a record carries its study material, so the page
        // parses it as it would real data.
        c.lectures[0].record.studyMaterialData = QJsonDocument(material).toJson(QJsonDocument::Compact);
        // Unreadable material counts as having no actions; it must neither fail the page nor add a
        // heading of its own.
        c.lectures[1].record.studyMaterialData = QByteArray("not json");
        road.classes[u"c1"_s] = c;
        auto model = page();
        waitTask(model->load());
        // Counts open tasks only: t1 is open, t2 is done. The rows below still list both.
        QCOMPARE(model->actionCount(), 1);
        QCOMPARE(model->rows()->allActionRows()->rowCount(), 3); // one heading, two actions

        // Read-only: the editing commands do nothing; members still shows.
        for (const QString &command : {u"addLecture"_s, u"uploadAudio"_s})
            model->perform(command);
        QVERIFY(!model->library()->shown());
        model->perform(u"members"_s);
        QVERIFY(model->sheets()->showMembers());
    }
};

// Runs on QCoreApplication, so no display is needed, and its event loop is what lets the
// coroutines and the QTRY checks make progress.
QTEST_GUILESS_MAIN(TestClassWorkspaceModel)
#include "tst_classworkspacemodel.moc"
