// The session screen's rules without a window: the live record, access, tabs and content, the
// header, sharing (with the share-list race), the notes follow-up on an injected clock and the
// details sheet.
#include "FakeAccount.h"
#include "support/Gate.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "backend/models/NativeMeetingRecord.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "classes/MacLecturePanelTab.h"
#include "classes/MacLectureMaterials.h"
#include "sessions/SessionDetailViewModel.h"
#include "sessions/SessionLectureController.h"
#include "services/RecentActivityStore.h"
#include "services/TutorStudyRouter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <qcorosignal.h>

Q_DECLARE_METATYPE(std::optional<NativeSessionRecord>)
Q_DECLARE_METATYPE(std::optional<bool>)

using Tab = SessionDetailTab;
using VM = SessionDetailViewModel;

namespace {

NativeSessionRecord rec(const QString &id, const QString &owner = "me")
{
    NativeSessionRecord r;
    r.id = id;
    r.title = "Title " + id;
    r.ownerUserId = owner;
    r.createdAt = "2026-03-01T10:00:00Z";
    return r;
}

NativeSessionRecord lecture(NativeSessionRecord r)
{
    r.capturePurpose = NativeCapturePurpose::Lecture;
    return r;
}

SessionRowData rowOf(const std::optional<NativeSessionRecord> &record, const QString &id = "s1")
{
    SessionRowData row;
    row.id = record ? record->id : id;
    row.title = "Row title";
    row.nativeSession = record;
    return row;
}

} // namespace

class TestSessionDetail : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> store;
    std::unique_ptr<ProjectCloudStore> projects;
    QList<NativeSessionRecord> server;
    QJsonArray serverProjects;
    QString storeFailure;

    // What the backend was asked, in order.
    QStringList calls;
    QStringList recipients;
    std::function<QCoro::Task<QStringList>()> recipientsReply;
    std::function<QCoro::Task<std::optional<NativeSessionRecord>>(QString)> loadReply;
    QList<qint64> loadTimes;

    void put(const QList<NativeSessionRecord> &records)
    {
        server = records;
        waitTask(store->reload(account->accessToken, true));
    }
    void putProjects(const QJsonArray &rows)
    {
        serverProjects = rows;
        waitTask(projects->reload(account->accessToken, account->email, true));
    }
    static QJsonObject project(const QString &id, const QStringList &memberEmails)
    {
        QJsonArray members;
        for (const QString &e : memberEmails)
            members.append(QJsonObject{{"email", e}});
        return QJsonObject{{"id", id}, {"name", id}, {"user_id", "me"},
                           {"data", QJsonObject{{"projectType", "research"}, {"members", members}}}};
    }

    std::unique_ptr<VM> open(const SessionRowData &row, std::optional<Tab> tab = std::nullopt)
    {
        VM::Dependencies deps;
        deps.account = account.get();
        deps.sessions = store.get();
        deps.projects = projects.get();
        deps.clock = &clock;
        deps.applicationActive = [] { return false; };
        deps.services.shareRecipients = [this](NativeSessionRecord r, QString) -> QCoro::Task<QStringList> {
            calls << "recipients:" + r.id;
            if (recipientsReply)
                co_return co_await recipientsReply();
            QStringList answer = recipients; // a copy: co_return moves what it names
            co_return answer;
        };
        deps.services.shareSession = [this](NativeSessionRecord r, QString email, QString) -> QCoro::Task<QString> {
            calls << "share:" + r.id + ":" + email;
            recipients << email;
            co_return "Shared with " + email + ".";
        };
        deps.services.stopSharing = [this](NativeSessionRecord r, QString email, QString) -> QCoro::Task<> {
            calls << "stop:" + r.id + ":" + email;
            co_await stopGate->wait();
        };
        deps.services.loadSession = [this](QString id, QString) -> QCoro::Task<std::optional<NativeSessionRecord>> {
            calls << "load:" + id;
            loadTimes << clock.monotonicMs();
            if (loadReply)
                co_return co_await loadReply(id);
            co_return std::nullopt;
        };
        deps.services.retryJob = [this](QString jobId, QString) -> QCoro::Task<> {
            calls << "retry:" + jobId;
            co_await retryGate->wait();
        };
        deps.services.wait = [this](qint64 ms) -> QCoro::Task<> {
            clock.advance(ms);
            co_return;
        };
        return std::make_unique<VM>(row, tab, std::nullopt, deps);
    }
    std::unique_ptr<TestGate> stopGate, retryGate;

private slots:
    void init()
    {
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        account = std::make_unique<FakeAccount>();
        account->id = "me";
        account->email = "me@example.com";
        account->accessToken = unsignedToken("me");
        store = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
        store->setAccount(account.get());
        store->services().loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            if (!storeFailure.isEmpty())
                throw NativeCaptureError::server(storeFailure);
            QList<NativeSessionRecord> answer = server;
            co_return answer;
        };
        projects = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), folders->path("ListCache"));
        projects->setAccount(account.get());
        projects->services().backendRows = [this](QString) -> QCoro::Task<ProjectRowsByTable> {
            co_return ProjectCloudAPI::readRows(QJsonObject{{"rowsByTable", QJsonObject{{"tovrin_projects", serverProjects}}}});
        };
        server.clear();
        serverProjects = {};
        storeFailure.clear();
        calls.clear();
        recipients.clear();
        recipientsReply = {};
        loadReply = {};
        loadTimes.clear();
        stopGate = std::make_unique<TestGate>();
        stopGate->open();
        retryGate = std::make_unique<TestGate>();
        retryGate->open();
    }

    // ---- The live record ------------------------------------------------------------------

    void liveRecordIsReadFromTheStoreEveryTime()
    {
        auto vm = open(rowOf(rec("s1")));
        QCOMPARE(vm->title(), QStringLiteral("Title s1")); // the row's record while the store has none
        NativeSessionRecord renamed = rec("s1");
        renamed.title = "Renamed";
        QSignalSpy changed(vm.get(), &VM::recordChanged);
        put({renamed});
        QVERIFY(!changed.isEmpty());
        QCOMPARE(vm->title(), QStringLiteral("Renamed"));
        // A record without a title, or none at all, falls back to the row's title.
        renamed.title.clear();
        put({renamed});
        QCOMPARE(vm->title(), QStringLiteral("Row title"));
        QCOMPARE(open(rowOf(std::nullopt))->title(), QStringLiteral("Row title"));
        QVERIFY(!open(rowOf(std::nullopt, "s9"))->hasRecord());
    }

    void canManage_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("sharedSession");
        QTest::addColumn<bool>("sharedWithMe");
        QTest::addColumn<QString>("shareStatus");
        QTest::addColumn<bool>("expected");
        QTest::newRow("own") << "me" << false << false << "" << true;
        QTest::newRow("own, marked shared") << "me" << true << true << "accepted" << true;
        QTest::newRow("someone else's") << "ann" << false << false << "" << false;
        QTest::newRow("no owner, unshared") << "" << false << false << "" << true;
        QTest::newRow("no owner, shared session") << "" << true << false << "" << false;
        QTest::newRow("no owner, shared with me") << "" << false << true << "" << false;
        QTest::newRow("no owner, share status") << "" << false << false << "pending" << false;
    }
    void canManage()
    {
        QFETCH(QString, owner);
        QFETCH(bool, sharedSession);
        QFETCH(bool, sharedWithMe);
        QFETCH(QString, shareStatus);
        QFETCH(bool, expected);
        NativeSessionRecord r = rec("s1", owner);
        r.sharedSession = sharedSession;
        r.sharedWithMe = sharedWithMe;
        r.shareStatus = shareStatus;
        auto vm = open(rowOf(r));
        QCOMPARE(vm->canManage(r), expected);
        QCOMPARE(vm->showsShareButton(), expected);
    }

    void showsDiscussion_data()
    {
        QTest::addColumn<NativeSessionRecord>("record");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("people");
        QTest::addColumn<QStringList>("members"); // of project "p1"
        QTest::addColumn<bool>("expected");
        NativeSessionRecord inProject = rec("s1");
        inProject.projectId = "p1";
        NativeSessionRecord inOtherProject = rec("s1");
        inOtherProject.projectId = "p9";
        NativeSessionRecord processing = rec("s1");
        processing.pendingCaptureId = "c1";
        NativeSessionRecord failed = processing;
        failed.captureFailure = "";
        NativeSessionRecord serverCapture = rec("s1", "ann");
        serverCapture.serverCaptureId = "";
        const QStringList none;
        QTest::newRow("own, unshared, no project") << rec("s1") << true << none << none << false;
        QTest::newRow("own, shared with one") << rec("s1") << true << QStringList{"a@x.io"} << none << true;
        QTest::newRow("signed out") << rec("s1", "ann") << false << none << none << false;
        QTest::newRow("someone else's") << rec("s1", "ann") << true << none << none << true;
        QTest::newRow("project of me only, other case") << inProject << true << none << QStringList{"ME@Example.com"} << false;
        QTest::newRow("project with a second member") << inProject << true << none << QStringList{"me@example.com", "b@x.io"} << true;
        QTest::newRow("project member without e-mail") << inProject << true << none << QStringList{""} << false;
        QTest::newRow("project not found") << inOtherProject << true << none << QStringList{"b@x.io"} << false;
        QTest::newRow("processing") << processing << true << QStringList{"a@x.io"} << none << false;
        QTest::newRow("failed capture") << failed << true << QStringList{"a@x.io"} << none << true;
        QTest::newRow("someone else's, empty server capture") << serverCapture << true << none << none << false;
    }
    void showsDiscussion()
    {
        QFETCH(NativeSessionRecord, record);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, people);
        QFETCH(QStringList, members);
        QFETCH(bool, expected);
        putProjects({project("p1", members)});
        recipients = people;
        auto vm = open(rowOf(record));
        waitTask(vm->loadSharePeople());
        account->signedIn = signedIn;
        QCOMPARE(vm->showsDiscussion(), expected);
        QCOMPARE(vm->tabs().contains(Tab::Discussion), expected);
    }

    void firstTab()
    {
        // The tab asked for wins; else the row's own record decides, never the store.
        QCOMPARE(VM::firstTab(rowOf(lecture(rec("s1"))), std::nullopt), Tab::StudyNotes);
        QCOMPARE(VM::firstTab(rowOf(rec("s1")), std::nullopt), Tab::Overview);
        QCOMPARE(VM::firstTab(rowOf(lecture(rec("s1"))), Tab::Transcript), Tab::Transcript);
        put({lecture(rec("s1"))});
        auto vm = open(rowOf(std::nullopt));
        QVERIFY(vm->isLecture());
        QCOMPARE(vm->selectedTab(), Tab::Overview);
        // ... where a lecture shows its study page.
        QCOMPARE(vm->body(), VM::Body::LectureStudy);
    }

    void content_data()
    {
        QTest::addColumn<std::optional<NativeSessionRecord>>("record");
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<VM::Content>("content");
        QTest::addColumn<VM::Body>("body");
        NativeSessionRecord processing = rec("s1");
        processing.serverCaptureId = "cap";
        const std::optional<NativeSessionRecord> none;
        const auto meeting = std::optional(rec("s1"));
        const auto lect = std::optional(lecture(rec("s1")));
        const auto busy = std::optional(processing);
        const auto busyLecture = std::optional(lecture(processing));
        NativeSessionRecord theirs = rec("s1", "ann");
        QTest::newRow("meeting overview") << meeting << Tab::Overview << VM::Content::Scrolling << VM::Body::Overview;
        QTest::newRow("lecture overview") << lect << Tab::Overview << VM::Content::Scrolling << VM::Body::LectureStudy;
        QTest::newRow("processing overview") << busy << Tab::Overview << VM::Content::Scrolling << VM::Body::ProgressCard;
        QTest::newRow("no record overview") << none << Tab::Overview << VM::Content::Scrolling << VM::Body::Overview;
        QTest::newRow("processing decisions") << busy << Tab::Decisions << VM::Content::Scrolling << VM::Body::Decisions;
        QTest::newRow("meeting transcript") << meeting << Tab::Transcript << VM::Content::Transcript << VM::Body::Nothing;
        QTest::newRow("no record transcript") << none << Tab::Transcript << VM::Content::Transcript << VM::Body::Nothing;
        QTest::newRow("processing transcript") << busy << Tab::Transcript << VM::Content::Scrolling << VM::Body::ProgressCard;
        QTest::newRow("lecture notes") << lect << Tab::StudyNotes << VM::Content::Scrolling << VM::Body::LectureStudy;
        QTest::newRow("meeting on a lecture tab") << meeting << Tab::Practice << VM::Content::Scrolling << VM::Body::LectureStudy;
        QTest::newRow("uploading lecture tasks") << busyLecture << Tab::LectureActions << VM::Content::Scrolling << VM::Body::ProgressCard;
        QTest::newRow("no record notes") << none << Tab::StudyNotes << VM::Content::Scrolling << VM::Body::Nothing;
        QTest::newRow("files") << meeting << Tab::Files << VM::Content::Scrolling << VM::Body::Nothing;
        QTest::newRow("discussion offered") << std::optional(theirs) << Tab::Discussion << VM::Content::Discussion << VM::Body::Nothing;
        QTest::newRow("discussion not offered") << meeting << Tab::Discussion << VM::Content::Scrolling << VM::Body::Nothing;
    }
    void content()
    {
        QFETCH(std::optional<NativeSessionRecord>, record);
        QFETCH(Tab, tab);
        QFETCH(VM::Content, content);
        QFETCH(VM::Body, body);
        auto vm = open(rowOf(record), tab);
        QCOMPARE(vm->content(), content);
        QCOMPARE(vm->body(), body);
    }

    void notesRetryIsOfferedToTheOwnerOfANotesJob()
    {
        NativeSessionRecord r = rec("s1");
        QVERIFY(!open(rowOf(r))->offersNotesRetry());
        r.notesJobId = "";
        QVERIFY(!open(rowOf(r))->offersNotesRetry());
        r.notesJobId = "job1";
        QVERIFY(open(rowOf(r))->offersNotesRetry());
        r.ownerUserId = "ann";
        QVERIFY(!open(rowOf(r))->offersNotesRetry());
    }

    // ---- Header -----------------------------------------------------------------------------

    void header_data()
    {
        QTest::addColumn<NativeSessionRecord>("record");
        QTest::addColumn<bool>("share");
        QTest::addColumn<bool>("tutor");
        QTest::addColumn<QString>("deleteItem");
        NativeSessionRecord withMaterial = lecture(rec("s1"));
        withMaterial.studyMaterialData = QByteArray(R"({"sections":[{"title":"a"},{"title":"b"}]})");
        NativeSessionRecord running = withMaterial;
        running.pendingCaptureId = "c1";
        NativeSessionRecord failed = running;
        failed.captureFailure = "";
        NativeSessionRecord meetingWithMaterial = rec("s1");
        meetingWithMaterial.studyMaterialData = withMaterial.studyMaterialData;
        NativeSessionRecord markedShared = rec("s1", "");
        markedShared.sharedSession = true;
        QTest::newRow("own meeting") << rec("s1") << true << false << "Delete meeting";
        QTest::newRow("lecture with material") << withMaterial << true << true << "Delete lecture";
        QTest::newRow("capture running") << running << false << false << "";
        QTest::newRow("capture failed") << failed << true << true << "Delete lecture";
        QTest::newRow("meeting with material") << meetingWithMaterial << true << false << "Delete meeting";
        QTest::newRow("someone else's") << rec("s1", "ann") << false << false << "Remove from my list";
        QTest::newRow("neither delete nor leave") << markedShared << false << false << "";
    }
    void header()
    {
        QFETCH(NativeSessionRecord, record);
        QFETCH(bool, share);
        QFETCH(bool, tutor);
        QFETCH(QString, deleteItem);
        auto vm = open(rowOf(record));
        QCOMPARE(vm->showsShareButton(), share);
        QCOMPARE(vm->showsTutorButton(), tutor);
        QCOMPARE(vm->deleteItemTitle(), deleteItem);
        QCOMPARE(vm->deleteTarget().has_value(), !deleteItem.isEmpty());
    }

    void titleBlockFacts()
    {
        NativeSessionRecord r = lecture(rec("s1"));
        r.createdAt.clear();
        r.occurredAt = "not a date";
        r.studyMaterialData = QByteArray("[1,2]"); // not an object: no topics
        auto vm = open(rowOf(r));
        QCOMPARE(vm->dateText(), QStringLiteral("No date"));
        QCOMPARE(vm->durationText(), QString());
        QCOMPARE(vm->topicsText(), QStringLiteral("0 topics"));
        QCOMPARE(vm->kindLabel(), QStringLiteral("Lecture"));
        r.durationMs = 3'900'000;
        r.studyMaterialData = QByteArray(R"({"sections":[{},{},{}]})");
        put({r});
        QCOMPARE(vm->durationText(), QStringLiteral("1h 5m"));
        QCOMPARE(vm->topicsText(), QStringLiteral("3 topics"));
    }

    void appearanceMarksRecentAndLearnAsksTheTutor()
    {
        RecentActivityStore recent(*defaults, clock);
        TutorStudyRouter tutor(nullptr);
        NativeSessionRecord r = lecture(rec("s1"));
        r.studyMaterialData = QByteArray("{}");
        VM::Dependencies deps;
        deps.account = account.get();
        deps.sessions = store.get();
        deps.clock = &clock;
        deps.recent = &recent;
        deps.tutor = &tutor;
        deps.applicationActive = [] { return false; };
        VM vm(rowOf(r), std::nullopt, std::nullopt, deps);
        vm.appeared();
        QVERIFY(recent.sessionVisits().contains("s1"));
        vm.learnWithTovrin();
        QVERIFY(tutor.request().has_value());
        QCOMPARE(tutor.request()->targetID, QStringLiteral("s1"));
        QCOMPARE(tutor.request()->ownerID, QStringLiteral("me"));
        QCOMPARE(tutor.request()->title, QStringLiteral("Title s1"));
    }

    void removingTheLastPersonLeavesTheDiscussionTab()
    {
        recipients = {"a@x.io"};
        auto vm = open(rowOf(rec("s1")), Tab::Discussion);
        waitTask(vm->loadSharePeople());
        QCOMPARE(vm->content(), VM::Content::Discussion);
        waitTask(vm->stopSharing("a@x.io"));
        QVERIFY(!vm->showsDiscussion());
        QCOMPARE(vm->selectedTab(), Tab::Overview);
        // A lecture goes to its notes.
        recipients = {"a@x.io"};
        auto lect = open(rowOf(lecture(rec("s1"))), Tab::Discussion);
        waitTask(lect->loadSharePeople());
        waitTask(lect->stopSharing("a@x.io"));
        QCOMPARE(lect->selectedTab(), Tab::StudyNotes);
    }

    void transcriptLinksOfThisSessionOnly()
    {
        NotificationCenter notices;
        VM::Dependencies deps;
        deps.account = account.get();
        deps.sessions = store.get();
        deps.notices = &notices;
        VM vm(rowOf(std::nullopt, "s1"), std::nullopt, std::nullopt, deps);
        emit notices.transcriptTimeLinkTapped(TranscriptJump::make("other", 4));
        QCOMPARE(vm.selectedTab(), Tab::Overview);
        emit notices.transcriptTimeLinkTapped(TranscriptJump::make("s1", 12));
        QCOMPARE(vm.selectedTab(), Tab::Transcript);
        QCOMPARE(vm.transcriptJump()->seconds, 12.0);
    }

    // A slide link activated while the screen is shown becomes the lecture's slide request and
    // brings its materials forward.
    void slideLinkOpensTheMaterials()
    {
        NotificationCenter notices;
        MacLectureMaterials requests(notices, account.get());
        VM::Dependencies deps;
        deps.account = account.get();
        deps.sessions = store.get();
        deps.notices = &notices;
        deps.lectureMaterials = &requests;
        VM vm(rowOf(rec("s1")), std::nullopt, std::nullopt, deps);
        LectureSlideLink link;
        link.sessionId = "s1";
        link.documentId = "d1";
        link.page = 3;
        emit notices.lectureSlideLinkTapped(link);
        QCOMPARE(vm.lecturePanelTab(), int(MacLecturePanelTab::Materials));
        const MacSlideRequest request = requests.takeSlide("s1");
        QCOMPARE(request.documentId, QString("d1"));
        QCOMPARE(request.page, 3);
    }

    // A request to show a lecture's materials turns the side panel only for the live record.
    void lectureMaterialsOfThisSessionOnly()
    {
        NotificationCenter notices;
        VM::Dependencies deps;
        deps.account = account.get();
        deps.sessions = store.get();
        deps.notices = &notices;
        VM withoutRecord(rowOf(std::nullopt, "s1"), std::nullopt, std::nullopt, deps);
        VM vm(rowOf(rec("s1")), std::nullopt, std::nullopt, deps);
        QCOMPARE(vm.lecturePanelTab(), int(MacLecturePanelTab::Tutor));
        emit notices.showLectureMaterials("other");
        QCOMPARE(vm.lecturePanelTab(), int(MacLecturePanelTab::Tutor));
        emit notices.showLectureMaterials("s1");
        QCOMPARE(vm.lecturePanelTab(), int(MacLecturePanelTab::Materials));
        QCOMPARE(withoutRecord.lecturePanelTab(), int(MacLecturePanelTab::Tutor));

        // The study view's materials bar posts the request for its own lecture only.
        VM other(rowOf(rec("s2")), std::nullopt, std::nullopt, deps);
        other.lecture()->studyView()->showMaterials();
        QCOMPARE(other.lecturePanelTab(), int(MacLecturePanelTab::Materials));
        QCOMPARE(withoutRecord.lecturePanelTab(), int(MacLecturePanelTab::Tutor));
    }

    // The screen opened at Stop shows the capture's placeholder; when the capture is saved as
    // another row the screen follows it to its content without being opened again, whether the
    // saved row arrives before or after the placeholder goes.
    void followsASavedCapture_data()
    {
        QTest::addColumn<bool>("savedRowFirst");
        QTest::addColumn<bool>("isLecture");
        QTest::addColumn<bool>("backendProcessing"); // the backend's row of the capture, still processing
        QTest::newRow("saved row, then placeholder gone") << true << false << false;
        QTest::newRow("placeholder gone, then saved row") << false << false << false;
        QTest::newRow("lecture") << false << true << false;
        QTest::newRow("backend's row while processing") << true << false << true;
    }
    void followsASavedCapture()
    {
        QFETCH(bool, savedRowFirst);
        QFETCH(bool, isLecture);
        QFETCH(bool, backendProcessing);
        NativePlaceholderSource job;
        if (isLecture)
            job.purpose = NativeCapturePurpose::Lecture;
        job.captureId = "cap0123456789abcdef";
        job.createdAt = clock.now();
        const NativeSessionRecord placeholder = NativeSessionRecord::placeholder(job, "me");
        store->upsertPlaceholder(placeholder);
        VM vm(placeholder.rowData(), std::nullopt, std::nullopt, VM::Dependencies{account.get(), store.get()});
        QVERIFY(vm.isProcessing());
        QCOMPARE(vm.title(), QString(isLecture ? "New lecture" : "New meeting"));
        QSignalSpy followed(&vm, &VM::sessionIdChanged);

        NativeSessionRecord saved = isLecture ? lecture(rec("srv-1")) : rec("srv-1");
        saved.title = isLecture ? "Untitled lecture" : "Untitled meeting";
        saved.summary = {"The launch moves to May."};
        if (backendProcessing)
            saved.serverCaptureId = job.captureId;
        if (savedRowFirst)
            store->upsertCapture(saved, QString());
        if (!backendProcessing)
            store->removePlaceholder(job.captureId, saved.id);
        if (!savedRowFirst) {
            QVERIFY(vm.isProcessing());
            store->upsertCapture(saved, QString());
        }
        QCOMPARE(followed.size(), 1);
        QCOMPARE(vm.sessionId(), QString("srv-1"));
        QCOMPARE(vm.isProcessing(), backendProcessing);
        QCOMPARE(vm.title(), saved.title);
        QCOMPARE(vm.currentRecord()->summary, saved.summary);
        // The study page reads the saved lecture too, and the lecture side panel replaces the
        // plain Ask view.
        QCOMPARE(vm.lecture()->currentRecord()->id, saved.id);
        QCOMPARE(vm.usesLectureSidePanel(), isLecture);
    }

    // ---- Sharing ----------------------------------------------------------------------------

    void inviteRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<NativeSessionRecord>("record");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        const NativeSessionRecord own = rec("s1");
        QTest::newRow("empty") << "   " << own << true << "Enter an email address.";
        QTest::newRow("no dot after at") << "a@example" << own << true << "Use a valid email address.";
        QTest::newRow("space inside") << "a b@example.com" << own << true << "Use a valid email address.";
        QTest::newRow("two at signs") << "a@b@example.com" << own << true << "Use a valid email address.";
        QTest::newRow("no-break space inside") << QString::fromUtf8("a\u00A0b@example.com") << own << true
                                               << "Use a valid email address.";
        QTest::newRow("signed out") << "b@x.io" << own << false << "Sign in before inviting someone to this session.";
        QTest::newRow("not the owner") << "b@x.io" << rec("s1", "ann") << true << "Only the owner can invite someone to this session.";
        QTest::newRow("own address") << " Me@Example.COM " << own << true << "This session is already yours. Enter a different email.";
        QTest::newRow("already listed") << "LISTED@x.io" << own << true << "listed@x.io already has access.";
    }
    void inviteRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(NativeSessionRecord, record);
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        recipients = {"Listed@X.io"};
        auto vm = open(rowOf(record));
        waitTask(vm->loadSharePeople());
        account->signedIn = signedIn;
        calls.clear();
        vm->setInviteEmail(typed);
        waitTask(vm->sendSessionInvite());
        QCOMPARE(vm->inviteMessage(), message);
        QVERIFY(!vm->isInvitingSession());
        QCOMPARE(calls, QStringList()); // nothing was sent
        QCOMPARE(vm->inviteEmail(), typed);
    }

    // Inviting makes the account ready first: the start-up refresh always, and the profile read
    // once when its id or e-mail is still empty, so the own-address check has the e-mail.
    void inviteReadsAnUnloadedProfileFirst_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("nothing loaded") << QString() << QString() << 1;
        QTest::newRow("no e-mail") << "me" << QString() << 1;
        QTest::newRow("loaded") << "me" << "me@example.com" << 0;
    }
    void inviteReadsAnUnloadedProfileFirst()
    {
        QFETCH(QString, id);
        QFETCH(QString, email);
        QFETCH(int, refreshes);
        auto vm = open(rowOf(rec("s1")));
        account->id = id;
        account->email = email;
        QStringList order;
        account->onBootstrap = [&]() -> QCoro::Task<> {
            order << "bootstrap";
            co_return;
        };
        account->onRefreshAccount = [&]() -> QCoro::Task<> {
            order << "refresh";
            account->id = "me";
            account->email = "me@example.com";
            co_return;
        };
        vm->setInviteEmail("ME@example.com");
        waitTask(vm->sendSessionInvite());
        QCOMPARE(vm->inviteMessage(), QStringLiteral("This session is already yours. Enter a different email."));
        QCOMPARE(account->bootstrapCalls, 1);
        QCOMPARE(account->refreshAccountCalls, refreshes);
        QCOMPARE(order.first(), QStringLiteral("bootstrap"));
        QCOMPARE(calls.filter("share:"), QStringList());
    }

    void inviteWithoutRecord()
    {
        auto vm = open(rowOf(std::nullopt));
        vm->setInviteEmail("b@x.io");
        waitTask(vm->sendSessionInvite());
        QCOMPARE(vm->inviteMessage(), QStringLiteral("Sync this session before inviting someone."));
        QCOMPARE(calls, QStringList());
    }

    void inviteSendsTrimmedLowerCaseAndKeepsTheInviteeWhenTheReloadFails()
    {
        put({rec("s1")});
        auto vm = open(rowOf(rec("s1")));
        vm->setInviteEmail("  New@Example.COM\n");
        // The list reload after the invitation fails.
        recipientsReply = []() -> QCoro::Task<QStringList> {
            throw NativeCaptureError::server("Down.");
            co_return QStringList();
        };
        QSignalSpy busy(vm.get(), &VM::shareChanged);
        waitTask(vm->sendSessionInvite());
        QCOMPARE(calls.first(), QStringLiteral("share:s1:new@example.com"));
        QCOMPARE(vm->inviteMessage(), QStringLiteral("Shared with new@example.com."));
        QCOMPARE(vm->inviteEmail(), QString());
        QCOMPARE(vm->sharePeople(), QStringList{"new@example.com"});
        QVERIFY(vm->sharePeopleError().startsWith("Couldn't load who has access: "));
        QVERIFY(!vm->isInvitingSession());
        QVERIFY(vm->showsDiscussion());
    }

    void aLateShareListLoadDoesNotDropTheInvitee()
    {
        // The load the sheet started answers last, with the list from before the invitation.
        auto vm = open(rowOf(rec("s1")));
        TestGate firstLoad;
        int loads = 0;
        recipientsReply = [&]() -> QCoro::Task<QStringList> {
            if (++loads == 1) {
                co_await firstLoad.wait();
                co_return QStringList{"old@x.io"};
            }
            co_return QStringList{"old@x.io", "new@x.io"};
        };
        vm->beginSessionInvite();
        QVERIFY(vm->showSessionInvite());
        vm->setInviteEmail("new@x.io");
        waitTask(vm->sendSessionInvite());
        QCOMPARE(vm->sharePeople(), (QStringList{"old@x.io", "new@x.io"}));
        firstLoad.open();
        QTest::qWait(0);
        QCOMPARE(vm->sharePeople(), (QStringList{"old@x.io", "new@x.io"}));
        QVERIFY(vm->sharePeopleLoaded());
    }

    void oneInvitationAtATimeAndNoCancelWhileSharing()
    {
        auto vm = open(rowOf(rec("s1")));
        vm->beginSessionInvite();
        TestGate reload;
        recipientsReply = [&]() -> QCoro::Task<QStringList> {
            co_await reload.wait();
            co_return QStringList{};
        };
        vm->setInviteEmail("b@x.io");
        vm->submitInvite();
        QVERIFY(vm->isInvitingSession());
        vm->setInviteEmail("c@x.io");
        vm->submitInvite();
        vm->cancelInvite();
        QVERIFY(vm->showSessionInvite());
        reload.open();
        QTRY_VERIFY(!vm->isInvitingSession());
        QCOMPARE(calls.filter("share:"), QStringList{"share:s1:b@x.io"});
        vm->cancelInvite();
        QVERIFY(!vm->showSessionInvite());
    }

    void removalIsExactAndOneAtATime()
    {
        recipients = {"a@x.io", "A@x.io", "b@x.io"};
        auto vm = open(rowOf(rec("s1")));
        waitTask(vm->loadSharePeople());
        stopGate = std::make_unique<TestGate>();
        vm->removeShare("a@x.io");
        QCOMPARE(vm->removingShareEmail(), QStringLiteral("a@x.io"));
        vm->removeShare("b@x.io"); // ignored while one runs
        stopGate->open();
        QTRY_COMPARE(vm->removingShareEmail(), QString());
        QCOMPARE(calls.filter("stop:"), QStringList{"stop:s1:a@x.io"});
        QCOMPARE(vm->sharePeople(), (QStringList{"A@x.io", "b@x.io"}));
        QCOMPARE(vm->inviteMessage(), QStringLiteral("Stopped sharing with a@x.io."));
    }

    void inviteLimit()
    {
        QCOMPARE(open(rowOf(rec("s1")))->inviteLimit(), 4);
        NativeSessionRecord inProject = rec("s1");
        inProject.projectId = "p1";
        QCOMPARE(open(rowOf(inProject))->inviteLimit(), -1);
        QCOMPARE(open(rowOf(lecture(inProject)))->inviteLimit(), 4);
    }

    // ---- Notes follow-up --------------------------------------------------------------------

    // The screen's task for an active application runs the account's start-up refresh before
    // the session list reload and the share list load.
    void activeScreenMakesTheAccountReadyFirst()
    {
        put({rec("s1")});
        QStringList order;
        account->onBootstrap = [&]() -> QCoro::Task<> {
            order << "bootstrap";
            co_return;
        };
        store->services().loadSessions = [&](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            order << "sessions";
            QList<NativeSessionRecord> answer = server;
            co_return answer;
        };
        recipientsReply = [&]() -> QCoro::Task<QStringList> {
            order << "recipients";
            co_return QStringList();
        };
        auto vm = open(rowOf(rec("s1")));
        vm->appeared();
        vm->setApplicationActive(true);
        QTRY_COMPARE(order, (QStringList{"bootstrap", "sessions", "recipients"}));
        vm->disappeared();
    }

    void notesPollEveryTwoSecondsThenFive()
    {
        NativeSessionRecord pending = rec("s1");
        pending.pendingLiveInsights = true;
        put({pending});
        auto vm = open(rowOf(pending));
        // Written after the 70th request.
        loadReply = [&](QString) -> QCoro::Task<std::optional<NativeSessionRecord>> {
            NativeSessionRecord r = pending;
            r.pendingLiveInsights = loadTimes.size() < 70;
            NativeSessionRecord copy = r;
            co_return copy;
        };
        const qint64 start = clock.monotonicMs();
        waitTask(vm->watchMeetingNotes());
        QCOMPARE(loadTimes.size(), 70);
        QList<qint64> gaps;
        qint64 last = start;
        for (qint64 t : loadTimes) {
            gaps << t - last;
            last = t;
        }
        // 2 s while under 120 s since the start: requests at 2, 4, ... 120 s; then 5 s.
        QCOMPARE(gaps.mid(0, 60), QList<qint64>(60, 2000));
        QCOMPARE(gaps.mid(60), QList<qint64>(10, 5000));
    }

    void notesSettleRules_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("error");
        QTest::addColumn<std::optional<bool>>("changesPending");
        QTest::addColumn<int>("requests");
        QTest::newRow("written, no changes pending") << false << "" << std::optional<bool>() << 0;
        QTest::newRow("failed counts as settled") << true << "It broke." << std::optional<bool>(false) << 0;
        // Settled at 0 s with changes pending: requests at 2 ... 60 s, then the window ends.
        QTest::newRow("changes pending") << false << "" << std::optional<bool>(true) << 30;
    }
    void notesSettleRules()
    {
        QFETCH(bool, pending);
        QFETCH(QString, error);
        QFETCH(std::optional<bool>, changesPending);
        QFETCH(int, requests);
        NativeSessionRecord r = rec("s1");
        r.pendingLiveInsights = pending;
        r.insightError = error;
        r.summaryChangesPending = changesPending;
        put({r});
        loadReply = [r](QString) -> QCoro::Task<std::optional<NativeSessionRecord>> {
            NativeSessionRecord copy = r;
            co_return copy;
        };
        auto vm = open(rowOf(r));
        waitTask(vm->watchMeetingNotes());
        QCOMPARE(loadTimes.size(), requests);
    }

    void notesStopWhenTheChangesArriveOrTheAccountSignsOut()
    {
        NativeSessionRecord r = rec("s1");
        r.summaryChangesPending = true;
        put({r});
        auto vm = open(rowOf(r));
        loadReply = [&](QString) -> QCoro::Task<std::optional<NativeSessionRecord>> {
            NativeSessionRecord copy = r;
            copy.summaryChangesPending = loadTimes.size() < 3;
            co_return copy;
        };
        waitTask(vm->watchMeetingNotes());
        QCOMPARE(loadTimes.size(), 3);

        loadTimes.clear();
        r.pendingLiveInsights = true;
        put({r});
        loadReply = [&](QString) -> QCoro::Task<std::optional<NativeSessionRecord>> {
            if (loadTimes.size() == 2)
                account->signedIn = false;
            NativeSessionRecord copy = r;
            co_return copy;
        };
        waitTask(vm->watchMeetingNotes());
        QCOMPARE(loadTimes.size(), 2);
    }

    void someoneElsesSessionIsRefreshedThroughTheList()
    {
        NativeSessionRecord r = rec("s1", "ann");
        r.pendingLiveInsights = true;
        put({r});
        auto vm = open(rowOf(r));
        int listLoads = 0;
        store->services().loadSessions = [&](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            NativeSessionRecord copy = r;
            copy.pendingLiveInsights = ++listLoads < 2;
            co_return QList<NativeSessionRecord>{copy};
        };
        waitTask(vm->watchMeetingNotes());
        QCOMPARE(listLoads, 2);
        QVERIFY(loadTimes.isEmpty());
    }

    void twoQuickRetriesSendOneRequest()
    {
        NativeSessionRecord r = rec("s1");
        r.notesJobId = "job1";
        put({r});
        auto vm = open(rowOf(r));
        retryGate = std::make_unique<TestGate>();
        vm->retryNotes();
        vm->retryNotes();
        QVERIFY(vm->retryingNotes());
        retryGate->open();
        QTRY_VERIFY(!vm->retryingNotes());
        QCOMPARE(calls.filter("retry:"), QStringList{"retry:job1"});
        QCOMPARE(calls.filter("load:"), QStringList{"load:s1"}); // the refresh after it
        QCOMPARE(vm->notesPollToken(), 1);
        // Without a job nothing happens.
        NativeSessionRecord noJob = rec("s2");
        waitTask(vm->retryMeetingNotes(noJob));
        QCOMPARE(vm->notesPollToken(), 1);
    }

    void savedCopyNoticeOnlyOnTheStoresExactText()
    {
        put({rec("s1")});
        auto vm = open(rowOf(rec("s1")));
        storeFailure = "Offline.";
        waitTask(vm->refreshSessionDetail());
        QCOMPARE(store->message(), QStringLiteral("Using saved sessions. Refresh failed."));
        QCOMPARE(vm->lectureGenerationMessage(), QStringLiteral("Showing saved lecture material. Open it again to sync."));
        storeFailure.clear();
        waitTask(vm->refreshSessionDetail());
        QCOMPARE(vm->lectureGenerationMessage(), QString());
    }

    // ---- Details sheet ----------------------------------------------------------------------

    void infoRows_data()
    {
        QTest::addColumn<std::optional<NativeSessionRecord>>("record");
        QTest::addColumn<QStringList>("rows"); // "icon|title|value"
        NativeSessionRecord plain = rec("s1");
        plain.occurredAt = "garbage"; // used although createdAt reads
        NativeSessionRecord full = rec("s1");
        full.durationMs = 65'000;
        full.audioCloudPath = "a/b.m4a";
        full.audioRetired = true;
        full.decisions = {"Ship"};
        NativeSessionRecord deadlinesOnly = rec("s1");
        deadlinesOnly.deadlines = {"Friday"};
        deadlinesOnly.audioCloudPath = "a/b.m4a";
        QTest::newRow("no record") << std::optional<NativeSessionRecord>()
                                   << QStringList{"sparkles|Content|No content yet"};
        QTest::newRow("unreadable occurredAt") << std::optional(plain)
                                               << QStringList{"calendar|Created|No date", "cylinder.split.1x2|Storage|Local transcript",
                                                              "sparkles|Insights|Pending"};
        QTest::newRow("full") << std::optional(full)
                              << QStringList{"calendar|Created|" + NativeMeetingRecord::formatDateTime(full.createdAt),
                                             "clock|Duration|01:05", "cylinder.split.1x2|Storage|Transcript saved",
                                             "checkmark|Insights|Ready"};
        QTest::newRow("deadlines only") << std::optional(deadlinesOnly)
                                        << QStringList{"calendar|Created|" + NativeMeetingRecord::formatDateTime(full.createdAt),
                                                       "cylinder.split.1x2|Storage|Saved", "sparkles|Insights|Pending"};
    }
    void infoRows()
    {
        QFETCH(std::optional<NativeSessionRecord>, record);
        QFETCH(QStringList, rows);
        auto vm = open(rowOf(record));
        // The sheet shows the row's own record, even after the store has a newer one.
        NativeSessionRecord newer = rec("s1");
        newer.title = "Newer";
        newer.summary = {"x"};
        put({newer});
        QStringList shown;
        for (const QVariant &row : vm->infoRows()) {
            const QVariantMap m = row.toMap();
            shown << m.value("icon").toString() + "|" + m.value("title").toString() + "|" + m.value("value").toString();
        }
        QCOMPARE(shown, rows);
        QCOMPARE(vm->infoTitle(), record ? QStringLiteral("Title s1") : QStringLiteral("Row title"));
    }
};

QTEST_GUILESS_MAIN(TestSessionDetail)
#include "tst_sessiondetail.moc"
