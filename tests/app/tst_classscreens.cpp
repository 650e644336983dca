// The class page offscreen, as the project screen shows a class: its lectures, the host's
// lecture, the stack, the tutor beside a lecture, the transcript and the lecture panel.
// Screenshots go to <build>/screenshots/app-project-<state>.png.
#include "ProjectScreensFixture.h"

class TestClassScreens : public QObject, protected ProjectScreensFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpCase(); }
    void cleanupTestCase() { tearDownCase(); }
    void init() { signIn(); }
    void cleanup() { QVERIFY2(tearDown(), "warnings while showing the screen (listed above)"); }

    void classScreen()
    {
        QVERIFY(show(project("class_series", true, 4)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTitle")));
        QVERIFY(!screens.isShown(QStringLiteral("projectTabs")));
        QVERIFY(!screens.isShown(QStringLiteral("projectTitleRow")));
        QVERIFY(screens.isShown(QStringLiteral("class-header-members")));
        QVERIFY(screens.isShown(QStringLiteral("classTutorHint")));
        QVERIFY(screens.isShown(QStringLiteral("classWorkspaceSlot")));
        QVERIFY(screens.screenshot(QStringLiteral("project-class")));
        // The class page takes the members command and shows the class's members.
        QVERIFY(screens.click(screens.find(QStringLiteral("class-header-members"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classMembersSheet")));
        QCOMPARE(model->classMenuAction(), QString());
        QVERIFY(screens.screenshot(QStringLiteral("project-class-members")));
    }

    // A lecture row opens its class's page with that lecture chosen, before the class is read.
    void classPageTakesTheHostsLecture()
    {
        QVERIFY(show(project("class_series", true, 4)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classWorkspaceSlot")));
        auto *slot = screens.find(QStringLiteral("classWorkspaceSlot"));
        QTRY_VERIFY(slot->property("item").value<QQuickItem *>());
        auto *page = slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>();
        QVERIFY(page);
        QCOMPARE(page->property("selected").toString(), QString());
        screens.root()->setProperty("openLecture", QStringLiteral("lecture-9"));
        QCOMPARE(page->property("selected").toString(), QStringLiteral("lecture-9"));
    }

    // The class page's own moves reach its place on the stack, so the sidebar marks what the
    // page shows; the sidebar's exam sheet and lecture rows move the page in place.
    void classPageKeepsTheStackInStep()
    {
        TempFolders folders;
        saveTwoLectureClass();
        navigator.open(Destination::lecture(QStringLiteral("p1"), QStringLiteral("lec-1")));
        const int key = navigator.entries().constLast().key;
        QVERIFY(show(project("class_series", true)));
        screens.root()->setProperty("pageKey", key);
        screens.root()->setProperty("openLecture", QStringLiteral("lec-1"));
        auto *slot = screens.find(QStringLiteral("classWorkspaceSlot"));
        QTRY_VERIFY(slot && slot->property("item").value<QQuickItem *>());
        auto *page = slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>();
        QVERIFY(page);
        QTRY_COMPARE(page->property("lectureTitle").toString(), QStringLiteral("Membranes"));
        QSignalSpy reopened(&navigator, &Navigator::reopened);

        QVERIFY(QMetaObject::invokeMethod(page, "openLecture", Q_ARG(QString, QStringLiteral("lec-2"))));
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.entries().constLast().key, key);
        QCOMPARE(navigator.current().kind, Destination::Kind::Lecture);
        QCOMPARE(navigator.current().id, QStringLiteral("lec-2"));
        QCOMPARE(navigator.current().title, QStringLiteral("Mitosis"));
        QVERIFY(page->setProperty("showingExams", true));
        QCOMPARE(navigator.current().kind, Destination::Kind::Class);
        QCOMPARE(navigator.current().tab, QStringLiteral("exams"));
        QCOMPARE(reopened.count(), 0);

        // The sidebar's lecture row for the lecture shown before the sheet closes the sheet.
        QList<Navigator::Entry> entries = navigator.entries();
        entries.last().destination = Destination::lecture(QStringLiteral("p1"), QStringLiteral("lec-2"));
        navigator.setStack(entries);
        QCOMPARE(page->property("showingExams").toBool(), false);
        QCOMPARE(page->property("selected").toString(), QStringLiteral("lec-2"));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classWorkspaceSlot")));
        // Its exam sheet row opens the sheet on the page already shown.
        entries.last().destination = Destination::of(Destination::Kind::Class, QStringLiteral("p1"), QStringLiteral("exams"));
        navigator.setStack(entries);
        QCOMPARE(page->property("showingExams").toBool(), true);
        QCOMPARE(model->onExamHints(), true);
    }

    // The side panel's class tutor works on the lecture the class page shows: each lecture gets
    // its own chat with the class context, and a question handed over lands in its composer.
    void classTutorFollowsTheLecture()
    {
        TempFolders folders;
        saveTwoLectureClass();
        QVERIFY(show(project("class_series", true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTutorPanel")));
        QVERIFY(!screens.isShown(QStringLiteral("classTutorHint")));
        auto chat = [this] {
            QQuickItem *panel = screens.find(QStringLiteral("classTutorPanel"));
            return panel ? panel->property("chat").value<SessionAskViewModel *>() : nullptr;
        };
        QVERIFY(chat());
        QVERIFY(chat()->classContext());
        QCOMPARE(chat()->classContext()->project.id, QStringLiteral("p1"));
        QCOMPARE(chat()->classContext()->lectureId, QStringLiteral("lec-1"));
        QCOMPARE(chat()->sessionId(), QStringLiteral("lec-1"));
        QCOMPARE(chat()->rowTitle(), QStringLiteral("Membranes"));
        QVERIFY(screens.screenshot(QStringLiteral("project-class-tutor")));

        auto *slot = screens.find(QStringLiteral("classWorkspaceSlot"));
        auto *page = slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>();
        QVERIFY(page);
        QVERIFY(QMetaObject::invokeMethod(page, "openLecture", Q_ARG(QString, QStringLiteral("lec-2"))));
        QTRY_VERIFY(chat() && chat()->lectureId() == QStringLiteral("lec-2"));
        QCOMPARE(chat()->classContext()->lectureId, QStringLiteral("lec-2"));
        QCOMPARE(chat()->draft(), QString());

        // The study view's "ask" hands the question over twice; each time it reaches the composer
        // of the same chat (a hand-over for the lecture in focus makes no new one).
        QPointer<SessionAskViewModel> lectureChat = chat();
        auto *study = page->property("study").value<QObject *>();
        QVERIFY(study);
        const QString question = QStringLiteral("Which phase comes after metaphase?");
        QVERIFY(QMetaObject::invokeMethod(study, "askRequested", Q_ARG(QString, question)));
        QTRY_COMPARE(chat()->draft(), question);
        chat()->setDraft(QString());
        QVERIFY(QMetaObject::invokeMethod(study, "askRequested", Q_ARG(QString, question)));
        QTRY_COMPARE(chat()->draft(), question);
        QCOMPARE(chat()->lectureId(), QStringLiteral("lec-2"));
        QVERIFY(lectureChat);
        QCOMPARE(chat(), lectureChat.data());
    }

    // A tutor target whose row carries no lecture record gets the tutor chat alone, without the
    // lecture side panel or its tabs; the page's own target, with its record, brings the panel back.
    void classTutorWithoutARecordIsTheChatAlone()
    {
        TempFolders folders;
        saveTwoLectureClass();
        QVERIFY(show(project("class_series", true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classLecturePanel")));
        auto *slot = screens.find(QStringLiteral("classWorkspaceSlot"));
        auto *page = qobject_cast<ClassSeriesWorkspaceModel *>(
            slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>());
        QVERIFY(page);
        QVERIFY(page->property("tutorHasRecord").toBool());

        ClassTutorTarget bare;
        bare.lectureId = QStringLiteral("lec-9");
        bare.session.id = QStringLiteral("lec-9");
        bare.session.title = QStringLiteral("Enzymes");
        bare.opens = true;
        page->setTutorTarget(bare);
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTutorPanel")));
        QVERIFY(!screens.isShown(QStringLiteral("classLecturePanel")));
        QVERIFY(!screens.isShown(QStringLiteral("classTutorHint")));
        auto *chat = screens.find(QStringLiteral("classTutorPanel"))->property("chat").value<SessionAskViewModel *>();
        QVERIFY(chat);
        QCOMPARE(chat->lectureId(), QStringLiteral("lec-9"));
        QCOMPARE(chat->classContext()->project.id, QStringLiteral("p1"));
        QVERIFY(screens.screenshot(QStringLiteral("project-class-tutor-alone")));

        QVERIFY(QMetaObject::invokeMethod(page, "openLecture", Q_ARG(QString, QStringLiteral("lec-2"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classLecturePanel")));
        QCOMPARE(page->tutorLectureId(), QStringLiteral("lec-2"));
    }

    // The class page's Transcript tab shows the chosen lecture's transcript card as the session
    // screen does; a time link of the other lecture opens that lecture's card at its row.
    void classTranscript()
    {
        TempFolders folders;
        const QByteArray reply = R"({"workspace": {"revision": 3, "lectures": {}},
            "permissions": {"canEdit": true, "canManage": true},
            "sessions": [{"id": "lec-1", "title": "Membranes", "date": "2025-03-01T09:00:00Z",
                          "capturePurpose": "lecture", "transcriptSegments": [
                {"speaker": "Speaker 1", "start": 0, "end": 12, "text": "Today we look at the cell membrane."},
                {"speaker": "Speaker 1", "start": 12, "end": 30, "text": "It is a bilayer of phospholipids with their tails facing inwards."},
                {"speaker": "Speaker 2", "start": 30, "end": 41, "text": "Does cholesterol sit between the tails?"},
                {"speaker": "Speaker 1", "start": 41, "end": 60, "text": "Yes, and it keeps the membrane fluid when it gets cold."}]},
                         {"id": "lec-2", "title": "Mitosis", "date": "2025-03-08T09:00:00Z",
                          "capturePurpose": "lecture", "transcriptSegments": [
                {"speaker": "Speaker 1", "start": 0, "end": 20, "text": "Mitosis has four phases."},
                {"speaker": "Speaker 1", "start": 20, "end": 40, "text": "Metaphase lines the chromosomes up."}]}]})";
        NativeResponseCache::write(reply, NativeClassSeriesAPI::cacheKey(QStringLiteral("p1"), QStringLiteral("me-id")));
        QVERIFY(show(project("class_series", true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTab-Transcript")));
        QVERIFY(screens.click(screens.find(QStringLiteral("classTab-Transcript"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("transcriptCard")));
        QVERIFY(!screens.isShown(QStringLiteral("classTranscript")));
        QTRY_VERIFY(hasText(QStringLiteral("Today we look at the cell membrane.")));
        // The card gets a real height inside the scrolling page: its list shows rows.
        QQuickItem *pane = screens.find(QStringLiteral("classLectureTranscriptPane"));
        QVERIFY(pane && pane->height() >= 360);
        QVERIFY(screens.screenshot(QStringLiteral("project-class-transcript")));

        emit NotificationCenter::shared().transcriptTimeLinkTapped(TranscriptJump::make(QStringLiteral("lec-2"), 25));
        QTRY_VERIFY(hasText(QStringLiteral("Metaphase lines the chromosomes up.")));
        QVERIFY(!hasText(QStringLiteral("Today we look at the cell membrane.")));
        auto *transcript = pane->property("model").value<QObject *>();
        QVERIFY(transcript);
        QCOMPARE(transcript->property("sessionId").toString(), QStringLiteral("lec-2"));
        auto *card = transcript->property("card").value<QObject *>();
        QVERIFY(card && !card->property("foundRowId").toString().isEmpty());
    }

    // The class tutor sits in the lecture side panel: a request to show the lecture's materials
    // turns the panel to them, and a slide tapped on the class page waits there for the reader
    // without leaving the page.
    void classLecturePanel()
    {
        TempFolders folders;
        saveTwoLectureClass();
        LectureResourcesModel::Services services;
        services.list = [](QString, QString) -> QCoro::Task<NativeLectureResources> {
            co_return NativeLectureResources::empty();
        };
        ClassesClient client(&account);
        LectureResourcesRegistry registry(&client, [services] { return services; });
        MacLectureMaterials requests(NotificationCenter::shared(), &account);
        AppServices::shared().setLectureMaterials(&registry, &requests);
        const auto restore = qScopeGuard([] { AppServices::shared().setLectureMaterials(nullptr, nullptr); });

        QVERIFY(show(project("class_series", true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("classTutorPanel")));
        auto *slot = screens.find(QStringLiteral("classWorkspaceSlot"));
        auto *page = slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>();
        QVERIFY(page);
        QCOMPARE(page->property("tutorLectureId").toString(), QStringLiteral("lec-1"));
        auto panelTab = [page] { return page->property("classPanelTab").toInt(); };
        auto showsTutor = [this] {
            QQuickItem *panel = screens.find(QStringLiteral("classLecturePanel"));
            return panel && panel->property("showsTutor").toBool();
        };
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Tutor));
        QVERIFY(showsTutor());
        QVERIFY(screens.screenshot(QStringLiteral("project-class-panel-tutor")));

        // Only the tutor's own lecture counts.
        emit NotificationCenter::shared().showLectureMaterials(QStringLiteral("lec-2"));
        emit NotificationCenter::shared().showLectureMaterials(QString());
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Tutor));
        emit NotificationCenter::shared().showLectureMaterials(QStringLiteral("lec-1"));
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Materials));
        QTRY_VERIFY(!showsTutor());
        QTRY_VERIFY(screens.isShown(QStringLiteral("lectureMaterialsPanel")));
        QVERIFY(screens.screenshot(QStringLiteral("project-class-panel-materials")));

        // A question handed to the tutor turns the panel back to the chat.
        auto *study = page->property("study").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(study, "askRequested", Q_ARG(QString, QStringLiteral("Why?"))));
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Tutor));
        QTRY_VERIFY(showsTutor());

        // A slide tap: the page's forwarder keeps the request for the lecture (its materials do
        // not list the document, so it waits) and turns the panel to the materials; nothing is
        // pushed over the class page.
        QSignalSpy stack(&navigator, &Navigator::stackChanged);
        LectureSlideLink link;
        link.sessionId = QStringLiteral("lec-1");
        link.documentId = QStringLiteral("doc-9");
        link.page = 3;
        LectureSlideNavigator::open(link);
        QCOMPARE(panelTab(), int(MacLecturePanelTab::Materials));
        QTRY_VERIFY(!showsTutor());
        QVERIFY(requests.hasSlide(QStringLiteral("lec-1")));
        const MacSlideRequest waiting = requests.takeSlide(QStringLiteral("lec-1"));
        QCOMPARE(waiting.documentId, QStringLiteral("doc-9"));
        QCOMPARE(waiting.page, 3);
        QCOMPARE(stack.size(), 0);
        QCOMPARE(navigator.depth(), 1);
    }

};

QTEST_MAIN(TestClassScreens)
#include "tst_classscreens.moc"
