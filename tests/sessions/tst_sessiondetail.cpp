// The session screen's rules without a window: the live record, access, tabs and content, the
// header and the details sheet.
#include "SessionDetailFixture.h"

// Each test builds records and rows with the fixture's helpers, opens a view model on a row and
// reads its answers back. A row can carry its own record, and the store can hold another under the
// same id; many tests set the two apart on purpose to pin which one an answer comes from. Tests
// that need notices, the tutor or recent visits build their own ScreenContext instead of calling
// open. The helpers come in through protected inheritance, so they are usable in the slots but are
// not part of the class's public face.
class TestSessionDetail : public QObject, protected SessionDetailFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so setUp runs
    // ahead of every table row. The rows count on that, because they reuse the id s1 with
    // different records.
    void init() { setUp(); }

    // ---- The live record ------------------------------------------------------------------

    void liveRecordIsReadFromTheStoreEveryTime()
    {
        auto vm = open(rowOf(rec("s1")));
        QCOMPARE(vm->title(), QStringLiteral("Title s1")); // the row's record while the store has none
        NativeSessionRecord renamed = rec("s1");
        renamed.title = "Renamed";
        // The spy is attached after the view model is open and before the store changes, so what
        // it counts comes from put. The check below asks only for at least one signal and leaves
        // the exact number free.
        QSignalSpy changed(vm.get(), &VM::recordChanged);
        put({renamed});
        QVERIFY(!changed.isEmpty());
        QCOMPARE(vm->title(), QStringLiteral("Renamed"));
        // A record without a title, or none at all, falls back to the row's title.
        renamed.title.clear();
        // The row still carries a record titled "Title s1", yet "Row title" is expected. The
        // store's record therefore wins even when its title is blank, and the fallback skips the
        // row's own record.
        put({renamed});
        QCOMPARE(vm->title(), QStringLiteral("Row title"));
        QCOMPARE(open(rowOf(std::nullopt))->title(), QStringLiteral("Row title"));
        // The id s9 matters here: the store already holds s1, so a row for s1 without a record
        // would still find a live one.
        QVERIFY(!open(rowOf(std::nullopt, "s9"))->hasRecord());
    }

    // A known owner settles the question alone: "me" may manage even with both shared marks and an
    // accepted status set, and "ann" gives false with no mark at all. The marks count only when
    // the record names no owner, and then one of the three is enough to refuse.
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
        // The share button follows canManage for these records because none has a capture running.
        // The header table below has an own record whose running capture hides the button.
        QCOMPARE(vm->showsShareButton(), expected);
    }

    // The discussion needs a signed-in account and somebody else to talk to: another owner, a
    // person the session is shared with, or a second member of its project. A capture still in
    // progress withdraws it, even for a session already shared.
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
        // Only project p1 is put in the store, so p9 cannot be looked up. The members given in
        // that row belong to p1 and must not count for this record.
        inOtherProject.projectId = "p9";
        NativeSessionRecord processing = rec("s1");
        processing.pendingCaptureId = "c1";
        // The copy keeps pendingCaptureId, so the pending id stays set while the failure is
        // recorded. The failed row expects the discussion and the processing row does not, which
        // makes a failure override the pending id.
        NativeSessionRecord failed = processing;
        failed.captureFailure = "";
        NativeSessionRecord serverCapture = rec("s1", "ann");
        serverCapture.serverCaptureId = "";
        const QStringList none;
        QTest::newRow("own, unshared, no project") << rec("s1") << true << none << none << false;
        QTest::newRow("own, shared with one") << rec("s1") << true << QStringList{"a@x.io"} << none << true;
        QTest::newRow("signed out") << rec("s1", "ann") << false << none << none << false;
        QTest::newRow("someone else's") << rec("s1", "ann") << true << none << none << true;
        // The single member is the account itself in other letter case. Comparing addresses
        // exactly would take it for a second person and offer a discussion with nobody in it.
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
        // The recipients must be in place before loadPeople runs, since the view model learns from
        // that call whom the session is shared with.
        recipients = people;
        auto vm = open(rowOf(record));
        waitTask(vm->sharing()->loadPeople());
        // The sign-in state is set last, after the people are loaded, so the signed-out row tests
        // the discussion rule itself and not a load made without an account.
        account->signedIn = signedIn;
        QCOMPARE(vm->showsDiscussion(), expected);
        QCOMPARE(vm->tabs().contains(Tab::Discussion), expected);
    }

    // The choice runs in three steps: the tab asked for, then StudyNotes if the row's own record
    // is a lecture, then Overview. It is a static function of the row and the wish, so it has no
    // store to look at.
    void firstTab()
    {
        // The tab asked for wins; else the row's own record decides, never the store.
        QCOMPARE(VM::firstTab(rowOf(lecture(rec("s1"))), std::nullopt), Tab::StudyNotes);
        QCOMPARE(VM::firstTab(rowOf(rec("s1")), std::nullopt), Tab::Overview);
        QCOMPARE(VM::firstTab(rowOf(lecture(rec("s1"))), Tab::Transcript), Tab::Transcript);
        // Here only the store knows that s1 is a lecture. The view model reports a lecture from
        // the live record, but the starting tab was chosen from the row, which has none, so it
        // stays on Overview.
        put({lecture(rec("s1"))});
        auto vm = open(rowOf(std::nullopt));
        QVERIFY(vm->isLecture());
        QCOMPARE(vm->selectedTab(), Tab::Overview);
        // ... where a lecture shows its study page.
        QCOMPARE(vm->body(), VM::Body::LectureStudy);
    }

    void content_data()
    {
        // Two answers are checked together: content picks the kind of pane, and body picks what a
        // scrolling pane holds. Transcript and Discussion panes have no body, so they expect
        // Nothing. Files also expects Nothing, but inside a scrolling pane.
        QTest::addColumn<std::optional<NativeSessionRecord>>("record");
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<VM::Content>("content");
        QTest::addColumn<VM::Body>("body");
        NativeSessionRecord processing = rec("s1");
        // Setting the server capture id is enough to make the record count as processing, without
        // setting a pendingCaptureId as the other tables do.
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
        // Processing does not replace every tab. Overview, Transcript and the lecture tasks show
        // the progress card, while Decisions keeps its own body.
        QTest::newRow("processing decisions") << busy << Tab::Decisions << VM::Content::Scrolling << VM::Body::Decisions;
        QTest::newRow("meeting transcript") << meeting << Tab::Transcript << VM::Content::Transcript << VM::Body::Nothing;
        QTest::newRow("no record transcript") << none << Tab::Transcript << VM::Content::Transcript << VM::Body::Nothing;
        QTest::newRow("processing transcript") << busy << Tab::Transcript << VM::Content::Scrolling << VM::Body::ProgressCard;
        QTest::newRow("lecture notes") << lect << Tab::StudyNotes << VM::Content::Scrolling << VM::Body::LectureStudy;
        // The selected tab decides the body here, not the kind of session: a meeting placed on
        // Practice still gets the study view. Compare the notes tab without any record, which
        // shows nothing.
        QTest::newRow("meeting on a lecture tab") << meeting << Tab::Practice << VM::Content::Scrolling << VM::Body::LectureStudy;
        QTest::newRow("uploading lecture tasks") << busyLecture << Tab::LectureActions << VM::Content::Scrolling << VM::Body::ProgressCard;
        QTest::newRow("no record notes") << none << Tab::StudyNotes << VM::Content::Scrolling << VM::Body::Nothing;
        QTest::newRow("files") << meeting << Tab::Files << VM::Content::Scrolling << VM::Body::Nothing;
        QTest::newRow("discussion offered") << std::optional(theirs) << Tab::Discussion << VM::Content::Discussion << VM::Body::Nothing;
        // A tab can be selected while it is not offered. The pane then falls back to an empty
        // scrolling one, so a discussion is never shown for a session that has nobody to discuss
        // it with.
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
        // This step changes only the job id and the next one only the owner, so each condition is
        // shown to be needed by itself: a notes job must exist and the session must be one's own.
        r.notesJobId = "job1";
        QVERIFY(open(rowOf(r))->offersNotesRetry());
        r.ownerUserId = "ann";
        QVERIFY(!open(rowOf(r))->offersNotesRetry());
    }

    // ---- Header -----------------------------------------------------------------------------

    void header_data()
    {
        // Sharing needs a session one may manage and no capture in progress. The tutor button also
        // needs a lecture with study material, which is why the meeting with the same material
        // lacks it. The last column is the delete entry's title, where an owner deletes and
        // another person only removes the session from their list.
        QTest::addColumn<NativeSessionRecord>("record");
        QTest::addColumn<bool>("share");
        QTest::addColumn<bool>("tutor");
        QTest::addColumn<QString>("deleteItem");
        NativeSessionRecord withMaterial = lecture(rec("s1"));
        withMaterial.studyMaterialData = QByteArray(R"({"sections":[{"title":"a"},{"title":"b"}]})");
        NativeSessionRecord running = withMaterial;
        running.pendingCaptureId = "c1";
        // Built from the running record, so the pending id is still set. Recording a failure
        // brings back the share button, the tutor button and the delete entry together.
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
        // This record has no owner and is marked shared, so it can be neither managed nor left,
        // and the delete entry disappears.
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
        // The title and the target must appear and vanish together. An entry with a title but no
        // target would have nothing to act on, and a target without a title could not be reached.
        QCOMPARE(vm->deleteTarget().has_value(), !deleteItem.isEmpty());
    }

    void titleBlockFacts()
    {
        NativeSessionRecord r = lecture(rec("s1"));
        // Both dates are spoiled, since a readable one left in place could hide how the text
        // behaves with no usable date.
        r.createdAt.clear();
        r.occurredAt = "not a date";
        r.studyMaterialData = QByteArray("[1,2]"); // not an object: no topics
        auto vm = open(rowOf(r));
        QCOMPARE(vm->dateText(), QStringLiteral("No date"));
        QCOMPARE(vm->durationText(), QString());
        QCOMPARE(vm->topicsText(), QStringLiteral("0 topics"));
        QCOMPARE(vm->kindLabel(), QStringLiteral("Lecture"));
        // 3,900,000 ms is 3,900 seconds or 65 minutes, which the header writes as 1h 5m. The
        // details sheet uses a clock form instead, 01:05 for 65 seconds.
        r.durationMs = 3'900'000;
        // Three empty objects still make three topics, so the sections are counted without looking
        // inside them.
        r.studyMaterialData = QByteArray(R"({"sections":[{},{},{}]})");
        // The same view model is read again after this, so the duration and topics must come from
        // the store's record and not from the row it was opened with.
        put({r});
        QCOMPARE(vm->durationText(), QStringLiteral("1h 5m"));
        QCOMPARE(vm->topicsText(), QStringLiteral("3 topics"));
    }

    void appearanceMarksRecentAndLearnAsksTheTutor()
    {
        // The context receives plain pointers to these locals. They are declared before the view
        // model so that they are destroyed after it.
        RecentActivityStore recent(*defaults, clock);
        TutorStudyRouter tutor(nullptr);
        NativeSessionRecord r = lecture(rec("s1"));
        r.studyMaterialData = QByteArray("{}");
        ScreenContext::Parts parts;
        parts.account = account.get();
        parts.sessions = store.get();
        parts.clock = &clock;
        parts.recent = &recent;
        parts.tutor = &tutor;
        const ScreenContext context(parts);
        VM vm(rowOf(r), std::nullopt, std::nullopt, &context, {{}, [] { return false; }});
        vm.appeared();
        QVERIFY(recent.sessionVisits().contains("s1"));
        vm.learnWithTovrin();
        QVERIFY(tutor.request().has_value());
        QCOMPARE(tutor.request()->targetID, QStringLiteral("s1"));
        QCOMPARE(tutor.request()->ownerID, QStringLiteral("me"));
        // The request takes its title from the record, not from the row, whose title would read
        // "Row title".
        QCOMPARE(tutor.request()->title, QStringLiteral("Title s1"));
    }

    // Losing the last person withdraws the Discussion tab while it is selected. Without a move to
    // another tab the screen would stay on the empty pane that the content table expects for a
    // discussion not offered.
    void removingTheLastPersonLeavesTheDiscussionTab()
    {
        recipients = {"a@x.io"};
        auto vm = open(rowOf(rec("s1")), Tab::Discussion);
        waitTask(vm->sharing()->loadPeople());
        QCOMPARE(vm->content(), VM::Content::Discussion);
        waitTask(vm->sharing()->stopSharing("a@x.io"));
        QVERIFY(!vm->showsDiscussion());
        QCOMPARE(vm->selectedTab(), Tab::Overview);
        // A lecture goes to its notes.
        recipients = {"a@x.io"};
        // The same steps with a lecture show that the tab to return to depends on the kind of
        // session, as it does on opening.
        auto lect = open(rowOf(lecture(rec("s1"))), Tab::Discussion);
        waitTask(lect->sharing()->loadPeople());
        waitTask(lect->sharing()->stopSharing("a@x.io"));
        QCOMPARE(lect->selectedTab(), Tab::StudyNotes);
    }

    void transcriptLinksOfThisSessionOnly()
    {
        NotificationCenter notices;
        ScreenContext::Parts parts;
        parts.account = account.get();
        parts.sessions = store.get();
        parts.notices = &notices;
        const ScreenContext context(parts);
        // The row has no record and the store holds none, so a link is matched by session id
        // alone. The materials request tested further down does need a record.
        VM vm(rowOf(std::nullopt, "s1"), std::nullopt, std::nullopt, &context);
        // The tab is read straight after each emit, without waiting, so the view model has to
        // handle the notice during the emit itself.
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
        ScreenContext::Parts parts;
        parts.account = account.get();
        parts.sessions = store.get();
        parts.notices = &notices;
        parts.lectureMaterials = &requests;
        const ScreenContext context(parts);
        VM vm(rowOf(rec("s1")), std::nullopt, std::nullopt, &context);
        LectureSlideLink link;
        link.sessionId = "s1";
        link.documentId = "d1";
        link.page = 3;
        emit notices.lectureSlideLinkTapped(link);
        QCOMPARE(vm.lecturePanelTab(), int(MacLecturePanelTab::Materials));
        // One link has two effects: the view model turns its side panel, and the document and page
        // wait in the shared requests object under the session's id until they are taken.
        const MacSlideRequest request = requests.takeSlide("s1");
        QCOMPARE(request.documentId, QString("d1"));
        QCOMPARE(request.page, 3);
    }

    // A request to show a lecture's materials turns the side panel only for the live record.
    void lectureMaterialsOfThisSessionOnly()
    {
        NotificationCenter notices;
        ScreenContext::Parts parts;
        parts.account = account.get();
        parts.sessions = store.get();
        parts.notices = &notices;
        const ScreenContext context(parts);
        // Both view models have the id s1 and listen to the same notices, so a single emit tests
        // them side by side. The one without a record must stay on Tutor even when its own id is
        // named.
        VM withoutRecord(rowOf(std::nullopt, "s1"), std::nullopt, std::nullopt, &context);
        VM vm(rowOf(rec("s1")), std::nullopt, std::nullopt, &context);
        QCOMPARE(vm.lecturePanelTab(), int(MacLecturePanelTab::Tutor));
        emit notices.showLectureMaterials("other");
        QCOMPARE(vm.lecturePanelTab(), int(MacLecturePanelTab::Tutor));
        emit notices.showLectureMaterials("s1");
        QCOMPARE(vm.lecturePanelTab(), int(MacLecturePanelTab::Materials));
        QCOMPARE(withoutRecord.lecturePanelTab(), int(MacLecturePanelTab::Tutor));

        // The study view's materials bar posts the request for its own lecture only.
        VM other(rowOf(rec("s2")), std::nullopt, std::nullopt, &context);
        other.lecture()->studyView()->showMaterials();
        QCOMPARE(other.lecturePanelTab(), int(MacLecturePanelTab::Materials));
        QCOMPARE(withoutRecord.lecturePanelTab(), int(MacLecturePanelTab::Tutor));
    }

    // The screen opened at Stop shows the capture's placeholder; when the capture is saved as
    // another row the screen follows it to its content without being opened again, whether the
    // saved row arrives before or after the placeholder goes.
    void followsASavedCapture_data()
    {
        // The first two rows differ only in the order of the two store changes. In the last row
        // the placeholder is never removed, so the screen must move to the backend's row while the
        // capture is still in progress.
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
        // The placeholder goes into the store before the view model opens on its row, as the live
        // record is looked up there.
        store->upsertPlaceholder(placeholder);
        ScreenContext::Parts parts;
        parts.account = account.get();
        parts.sessions = store.get();
        const ScreenContext context(parts);
        VM vm(placeholder.rowData(), std::nullopt, std::nullopt, &context);
        QVERIFY(vm.isProcessing());
        QCOMPARE(vm.title(), QString(isLecture ? "New lecture" : "New meeting"));
        QSignalSpy followed(&vm, &VM::sessionIdChanged);

        NativeSessionRecord saved = isLecture ? lecture(rec("srv-1")) : rec("srv-1");
        saved.title = isLecture ? "Untitled lecture" : "Untitled meeting";
        saved.summary = {"The launch moves to May."};
        // The backend's row carries the placeholder's capture id, and that is the link between the
        // two here. In the other rows the link is given to removePlaceholder, which receives the
        // capture id and the saved row's id.
        if (backendProcessing)
            saved.serverCaptureId = job.captureId;
        if (savedRowFirst)
            store->upsertCapture(saved, QString());
        if (!backendProcessing)
            store->removePlaceholder(job.captureId, saved.id);
        if (!savedRowFirst) {
            // The placeholder is gone and srv-1 is not stored yet. In this gap the screen must
            // keep showing the capture as processing rather than lose its record.
            QVERIFY(vm.isProcessing());
            store->upsertCapture(saved, QString());
        }
        // Exactly one change of id is expected whichever order was used, so the second store
        // change must not announce the same move again.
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

    // ---- Details sheet ----------------------------------------------------------------------

    void infoRows_data()
    {
        // The sheet leaves out what it cannot fill: a record without a duration has no Duration
        // row, and no record at all leaves a single Content row.
        QTest::addColumn<std::optional<NativeSessionRecord>>("record");
        QTest::addColumn<QStringList>("rows"); // "icon|title|value"
        NativeSessionRecord plain = rec("s1");
        plain.occurredAt = "garbage"; // used although createdAt reads
        NativeSessionRecord full = rec("s1");
        full.durationMs = 65'000;
        full.audioCloudPath = "a/b.m4a";
        // Three storage texts are told apart: no cloud path gives "Local transcript", a path gives
        // "Saved", and a path whose audio is retired gives "Transcript saved".
        full.audioRetired = true;
        full.decisions = {"Ship"};
        NativeSessionRecord deadlinesOnly = rec("s1");
        // Deadlines alone leave the insights at Pending, while the single decision in the full
        // record is enough for Ready.
        deadlinesOnly.deadlines = {"Friday"};
        deadlinesOnly.audioCloudPath = "a/b.m4a";
        QTest::newRow("no record") << std::optional<NativeSessionRecord>()
                                   << QStringList{"sparkles|Content|No content yet"};
        QTest::newRow("unreadable occurredAt") << std::optional(plain)
                                               << QStringList{"calendar|Created|No date", "cylinder.split.1x2|Storage|Local transcript",
                                                              "sparkles|Insights|Pending"};
        // The expected date is made with the same formatter, so this pins which date is shown and
        // not how it is written.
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
        // This comes after opening, so a sheet reading the store would show the title "Newer". In
        // the row without a record it would also gain rows, where "No content yet" is still
        // expected.
        put({newer});
        QStringList shown;
        // Each row is flattened to one string, so a single comparison checks the icons, titles,
        // values and their order.
        for (const QVariant &row : vm->infoRows()) {
            const QVariantMap m = row.toMap();
            shown << m.value("icon").toString() + "|" + m.value("title").toString() + "|" + m.value("value").toString();
        }
        QCOMPARE(shown, rows);
        QCOMPARE(vm->infoTitle(), record ? QStringLiteral("Title s1") : QStringLiteral("Row title"));
    }
};

// The guiless main starts a core application only, which is enough because the view model is
// tested without a window. The moc include after it is needed because a class with Q_OBJECT is
// defined in a source file.
QTEST_GUILESS_MAIN(TestSessionDetail)
#include "tst_sessiondetail.moc"
