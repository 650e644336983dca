// The project screen offscreen: a project with members (admin), a row without a snapshot, the
// options menu, the information sheet, the members sheet for an admin, a member and a full
// class, and the two member-task components no screen shows. Screenshots go to
// <build>/screenshots/app-project-<state>.png.
#include "ProjectScreensFixture.h"

#include <QClipboard>
#include <QGuiApplication>

class TestProjectScreens : public QObject, protected ProjectScreensFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpCase(); }
    void cleanupTestCase() { tearDownCase(); }
    void init() { signIn(); }
    void cleanup() { QVERIFY2(tearDown(), "warnings while showing the screen (listed above)"); }

    void projectScreen()
    {
        QVERIFY(show(project("research", true)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("projectTabs")));
        QCOMPARE(textOf(QStringLiteral("projectTitle")), QString("ECG"));
        QVERIFY(screens.isShown(QStringLiteral("projectTitleRow")));
        QVERIFY(screens.isShown(QStringLiteral("project-header-members")));
        QCOMPARE(screens.find(QStringLiteral("project-header-members"))->property("label").toString(),
                 QString("Project members, 3 people"));
        QVERIFY(screens.isShown(QStringLiteral("projectAskSlot")));
        // Offered 1320 pixels, the panel keeps its default width.
        QCOMPARE(screens.find(QStringLiteral("projectSidePanel"))->width(), 420.0);
        QVERIFY(screens.screenshot(QStringLiteral("project-screen")));

        // The tab bar selects; the discussion takes the whole area without the title row.
        QVERIFY(screens.click(screens.find(QStringLiteral("projectTab-Files"))));
        QCOMPARE(model->selectedTab(), int(ProjectDetailTab::Files));
        QVERIFY(screens.isShown(QStringLiteral("projectFilesSlot")));

        // Each tab shows its own view in its place, and only that one; the chat stays beside.
        const QList<std::pair<int, QString>> places{{ProjectDetailTab::Brain, "projectOverviewSlot"},
                                                    {ProjectDetailTab::Tasks, "projectContributionSlot"},
                                                    {ProjectDetailTab::Meetings, "projectFilesSlot"},
                                                    {ProjectDetailTab::Files, "projectFilesSlot"}};
        for (const auto &[tab, place] : places) {
            model->setSelectedTab(tab);
            for (const auto &entry : places) {
                const QString &other = entry.second;
                auto *slot = screens.find(other);
                QVERIFY(slot);
                const bool loaded = slot->property("item").value<QQuickItem *>() != nullptr;
                QCOMPARE(loaded && slot->isVisible(), other == place);
            }
        }
        QVERIFY(screens.find(QStringLiteral("projectAskSlot"))->property("item").value<QQuickItem *>());

        // Sessions and Files share a place but never an instance: each switch makes the list
        // afresh, so no status line, sheet or selection of the other tab stays.
        const auto listShown = [this] {
            return screens.find(QStringLiteral("projectFilesSlot"))->property("item").value<QQuickItem *>();
        };
        model->setSelectedTab(ProjectDetailTab::Meetings);
        QPointer<QQuickItem> meetings = listShown();
        QVERIFY(meetings);
        model->setSelectedTab(ProjectDetailTab::Files);
        QVERIFY(listShown() && listShown() != meetings.data());
        QCOMPARE(listShown()->property("showsAddButton").toBool(), true);
        QPointer<QQuickItem> files = listShown();
        model->setSelectedTab(ProjectDetailTab::Meetings);
        QVERIFY(listShown() && listShown() != files.data());
        QCOMPARE(listShown()->property("showsAddButton").toBool(), false);
        model->setSelectedTab(ProjectDetailTab::Files);

        // The options menu, built as it opens.
        QVERIFY(screens.click(screens.find(QStringLiteral("projectOptions"))));
        QTRY_VERIFY(hasText(QStringLiteral("Delete project")));
        QVERIFY(screens.screenshot(QStringLiteral("project-options")));
        // Closed before the screen goes, so no menu outlives its trigger.
        if (auto *menu = screens.find(QStringLiteral("projectOptions"))->property("menu").value<QObject *>())
            QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!screens.find(QStringLiteral("projectOptions"))->property("menu").value<QObject *>());
    }

    // A time link clicked in the project's Ask chat opens its meeting once, at that time.
    void transcriptTimeLinkOpensTheMeetingAtItsTime()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        NativeSessionStore sessions(clock, defaults, dir.path());
        sessions.services().loadSessions = [](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            NativeSessionRecord r;
            r.id = "s1";
            r.title = "Kickoff";
            co_return QList<NativeSessionRecord>{r};
        };
        waitTask(sessions.reload("token-1", true));
        QList<int> pauses;
        QVERIFY(show(project("research", true), {}, [&](ProjectDetailViewModel::Dependencies &deps) {
            deps.sessions = &sessions;
            deps.notices = &NotificationCenter::shared();
            deps.pause = [&](int ms) -> QCoro::Task<> {
                pauses.append(ms);
                co_return;
            };
        }));
        QTRY_VERIFY(screens.find(QStringLiteral("projectAskSlot"))->property("item").value<QQuickItem *>());
        QSignalSpy stack(&navigator, &Navigator::stackChanged);
        QSignalSpy reopened(&navigator, &Navigator::reopened);
        emit NotificationCenter::shared().transcriptTimeLinkTapped(TranscriptJump::make("s1", 42));
        QTRY_COMPARE(navigator.depth(), 2);
        QCOMPARE(pauses, QList<int>{350});
        QCOMPARE(stack.size(), 1);
        QCOMPARE(reopened.size(), 0);
        const Destination top = navigator.current();
        QCOMPARE(top.id, QString("s1"));
        QCOMPARE(top.tab, QString("Transcript"));
        QCOMPARE(top.timeOffset, std::optional<double>(42));
    }

    // A meeting of the Sessions tab that the session list holds opens at once, without the
    // pause of a meeting looked up by id only.
    void aFoundTimelineMeetingOpensAtOnce()
    {
        QTemporaryDir dir;
        ManualClock clock;
        Defaults defaults(dir.filePath("defaults.ini"));
        NativeSessionStore sessions(clock, defaults, dir.path());
        int reloads = 0;
        sessions.services().loadSessions = [&](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            ++reloads;
            NativeSessionRecord kickoff;
            kickoff.id = "s1";
            kickoff.title = "Kickoff";
            co_return QList<NativeSessionRecord>{kickoff};
        };
        waitTask(sessions.reload("token-1", true));
        ProjectRowData row = project("research", true);
        ProjectCloudTimelineItem meeting;
        meeting.title = "Kickoff";
        meeting.sourceType = "meeting";
        meeting.sessionId = "s1";
        row.cloud->fileTimelineData = {meeting};
        QList<int> pauses;
        QVERIFY(show(row, {}, [&](ProjectDetailViewModel::Dependencies &deps) {
            deps.sessions = &sessions;
            deps.pause = [&](int ms) -> QCoro::Task<> {
                pauses.append(ms);
                co_return;
            };
        }));
        model->setSelectedTab(ProjectDetailTab::Meetings);
        QQuickItem *slot = screens.find(QStringLiteral("projectFilesSlot"));
        QTRY_VERIFY(slot->property("item").value<QQuickItem *>());
        QObject *files = slot->property("item").value<QQuickItem *>()->property("model").value<QObject *>();
        QVERIFY(files);
        QVERIFY(QMetaObject::invokeMethod(files, "openEntry", Q_ARG(int, 0)));
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.current().id, QString("s1"));
        QCOMPARE(navigator.current().title, QString("Kickoff"));
        QCOMPARE(pauses, QList<int>());
        QCOMPARE(reloads, 1); // no reload for a record the list holds
    }

    void noSnapshot()
    {
        QVERIFY(show(project("research", std::nullopt)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("projectTabs")));
        QCOMPARE(screens.find(QStringLiteral("project-header-members"))->property("label").toString(),
                 QString("Project members, 0 people"));
        QVERIFY(screens.screenshot(QStringLiteral("project-nosnapshot")));
    }

    void infoSheet_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<qreal>("height");
        QTest::newRow("admin") << true << 358.0;
        QTest::newRow("member") << false << 302.0;
    }
    void infoSheet()
    {
        QFETCH(bool, admin);
        QFETCH(qreal, height);
        QVERIFY(show(project("research", admin)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("projectTabs")));
        model->setShowProjectInfo(true);
        QTRY_VERIFY(screens.isShown(QStringLiteral("infoRow-Meetings")));
        // The sheet's rows take their places when the window polishes.
        QVERIFY(!screens.grab().isNull());
        QQuickItem *sheet = screens.find(QStringLiteral("projectInfoSheet"))->property("item").value<QQuickItem *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->height(), height);
        QCOMPARE(sheet->property("title").toString(), QString("ECG"));

        // Counts, the language and the update time in the user's zone, in the Part's order.
        const QList<std::pair<QString, QString>> rows{{"Meetings", "Meetings, 0"},   {"Files", "Files, 1"},
                                                      {"Members", "Members, 3"},     {"Contributions", "Contributions, 1"},
                                                      {"Updated", "Updated, Mar 4, 2:05 PM"}};
        qreal above = -1;
        for (const auto &[title, name] : rows) {
            QQuickItem *row = screens.find("infoRow-" + title);
            QVERIFY2(row && row->isVisible(), qPrintable(title));
            QCOMPARE(accessibleName(row), name);
            QVERIFY(!row->isEnabled());
            QCOMPARE(row->height(), 34.0);
            QVERIFY(row->mapToScene({}).y() > above);
            above = row->mapToScene({}).y();
        }
        // Only an administrator chooses the language and deletes.
        QQuickItem *language = screens.find(QStringLiteral("infoRow-Language"));
        QCOMPARE(language->isEnabled(), admin);
        QCOMPARE(accessibleName(language), admin ? QString("Content language, Deutsch") : QString("Language, Deutsch"));
        QCOMPARE(screens.isShown(QStringLiteral("infoChevron-Language")), admin);
        QCOMPARE(screens.isShown(QStringLiteral("project-delete")), admin);
        QVERIFY(screens.screenshot(admin ? QStringLiteral("project-info-admin") : QStringLiteral("project-info-member")));
        if (!admin)
            return;
        QCOMPARE(textOf(QStringLiteral("project-delete")), QString("Delete project"));

        // The language menu hangs from the row with the current language marked. The screen's
        // save is left out here: what the sheet hands over is what is checked.
        QObject::disconnect(model->info(), &ProjectInfoSheetModel::languageChosen, model.get(), nullptr);
        QSignalSpy chosen(model->info(), &ProjectInfoSheetModel::languageChosen);
        QVERIFY(screens.click(language));
        QTRY_VERIFY(screens.isShown(QStringLiteral("languagePopover")));
        QVERIFY(screens.isShown(QStringLiteral("contentLanguageMenu")));
        // The whole list stays inside the window, even where the room below the row is short.
        QQuickItem *popover = screens.find(QStringLiteral("languagePopover"));
        const QRectF area = popover->mapRectToScene(QRectF(0, 0, popover->width(), popover->height()));
        QVERIFY2(QRectF(QPointF(), screens.window()->size()).contains(area), "the language menu leaves the window");
        QCOMPARE(screens.find(QStringLiteral("languageCheck"), screens.find(QStringLiteral("language-de")))->opacity(), 1.0);
        QCOMPARE(screens.find(QStringLiteral("languageCheck"), screens.find(QStringLiteral("language-fr")))->opacity(), 0.0);
        QVERIFY(screens.screenshot(QStringLiteral("project-info-language")));

        // The language already shown only closes the menu.
        QVERIFY(screens.click(screens.find(QStringLiteral("language-de"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("languagePopover")));
        QCOMPARE(chosen.count(), 0);

        // Another is handed on and shown at once.
        QVERIFY(screens.click(screens.find(QStringLiteral("infoRow-Language"))));
        QTRY_VERIFY(screens.isShown(QStringLiteral("languagePopover")));
        QVERIFY(screens.click(screens.find(QStringLiteral("language-fr"))));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("languagePopover")));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toString(), QString("fr"));
        QCOMPARE(accessibleName(screens.find(QStringLiteral("infoRow-Language"))), QString("Content language, Français"));

        // The footer's delete closes the sheet and asks on the screen.
        QVERIFY(screens.click(screens.find(QStringLiteral("project-delete"))));
        QVERIFY(!model->showProjectInfo());
        QTRY_VERIFY(screens.isShown(QStringLiteral("deleteProjectConfirm")));
        QVERIFY(screens.screenshot(QStringLiteral("project-info-delete")));
        model->setShowDeleteProjectConfirm(false);
        QTRY_VERIFY(!screens.isShown(QStringLiteral("deleteProjectConfirm")));
    }

    void membersSheet_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("extra");
        QTest::addColumn<bool>("full");
        QTest::newRow("admin") << "research" << true << 0 << false;
        QTest::newRow("member") << "research" << false << 0 << false;
        // Three members besides the owner still take one more; four fill the class.
        QTest::newRow("class with room") << "class_series" << true << 1 << false;
        QTest::newRow("full class") << "class_series" << true << 2 << true;
    }
    void membersSheet()
    {
        QFETCH(QString, type);
        QFETCH(bool, admin);
        QFETCH(int, extra);
        QFETCH(bool, full);
        const bool isClass = type == "class_series";
        QVERIFY(show(project(type, admin, extra)));
        QTRY_VERIFY(screens.isShown(QStringLiteral("projectTabs")));
        model->setShowProjectMembers(true);
        QTRY_VERIFY(screens.isShown(QStringLiteral("memberRow-m1")));
        QVERIFY(screens.isShown(QStringLiteral("memberRow-m2")));
        QCOMPARE(screens.findAll(QStringLiteral("memberRow-x0")).size(), extra > 0 ? 1 : 0);

        // An administrator invites and manages everyone but themself; a member may only leave.
        QCOMPARE(screens.isShown(QStringLiteral("memberInviteRow")), admin);
        QCOMPARE(screens.isShown(QStringLiteral("manageMember-m0")), false);
        QCOMPARE(screens.isShown(QStringLiteral("manageMember-m1")), admin);
        QCOMPARE(screens.isShown(QStringLiteral("manageMember-m2")), admin);
        QCOMPARE(screens.isShown(QStringLiteral("project-leave")), !admin);
        if (!admin)
            QCOMPARE(textOf(QStringLiteral("project-leave")), QString("Leave project"));
        QCOMPARE(screens.isShown(QStringLiteral("memberLimitLine")), isClass);
        if (isClass)
            QCOMPARE(textOf(QStringLiteral("memberLimitLine")), QString("4 people at most"));
        if (admin) {
            // A full class takes no e-mail and no invitation; the name stays editable.
            QCOMPARE(isEnabled(QStringLiteral("memberEmailField")), !full);
            QVERIFY(isEnabled(QStringLiteral("memberNameField")));
            QVERIFY(!isEnabled(QStringLiteral("memberInviteButton"))); // nothing typed yet
        }
        QVERIFY(screens.screenshot("project-members-" + QString(QTest::currentDataTag()).replace(' ', '-')));

        // The sheet's model goes with the sheet: each opening leaves none behind on the screen.
        QCOMPARE(screens.rootObject()->findChildren<ProjectMembersViewModel *>().size(), 1);
        model->setShowProjectMembers(false);
        QTRY_COMPARE(screens.rootObject()->findChildren<ProjectMembersViewModel *>().size(), 0);
    }

    void memberTaskSheet()
    {
        const QVariantMap priya{{"id", "a"}, {"name", "Priya Natarajan"}, {"email", "  priya@example.com"}};
        const QVariantMap ada{{"id", "b"}, {"name", "Ada Lovelace"}, {"email", ""}};
        const QVariantMap nobody{{"id", "c"}, {"name", ""}, {"email", ""}};
        QVERIFY(showAlone(QStringLiteral("ProjectMemberTaskSheet"), {{"members", QVariantList{priya, ada, nobody}}},
                          {460, 560}));
        QObject *sheet = screens.rootObject();
        QQuickItem *picker = screens.find(QStringLiteral("pickerHeader"));
        QTRY_VERIFY(picker && picker->isVisible());
        QCOMPARE(screens.find(QStringLiteral("headerTitle"), picker)->property("text").toString(), QString("Task owner"));
        QVERIFY(!screens.find(QStringLiteral("headerBack"), picker)->isVisible());
        QVERIFY(!screens.isShown(QStringLiteral("composerHeader")));

        // A row per member in order: the e-mail as stored (else the name) over the name, and
        // the initial of the trimmed e-mail, else of the name, else "M".
        const QList<QQuickItem *> rows = screens.findAll(QStringLiteral("taskMemberRow"));
        QCOMPARE(rows.size(), 3);
        const QList<QStringList> shown{{"P", "  priya@example.com", "Priya Natarajan"},
                                       {"A", "Ada Lovelace", "Ada Lovelace"},
                                       {"M", "", ""}};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(screens.find(QStringLiteral("memberInitial"), rows[i])->property("text").toString(), shown[i][0]);
            QCOMPARE(screens.find(QStringLiteral("memberTitle"), rows[i])->property("text").toString(), shown[i][1]);
            QCOMPARE(screens.find(QStringLiteral("memberName"), rows[i])->property("text").toString(), shown[i][2]);
        }
        QVERIFY(!screens.isShown(QStringLiteral("noTaskMembers")));
        QVERIFY(screens.screenshot(QStringLiteral("project-membertask-picker")));

        // Choosing only reports the member: the owner moves the sheet on.
        QSignalSpy selected(sheet, SIGNAL(selectMember(QVariant)));
        QVERIFY(screens.click(rows[1]));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().toMap().value("id").toString(), QString("b"));
        QVERIFY(picker->isVisible());

        sheet->setProperty("selectedMember", ada);
        QQuickItem *composer = screens.find(QStringLiteral("composerHeader"));
        QTRY_VERIFY(composer->isVisible());
        QVERIFY(!picker->isVisible());
        QCOMPARE(screens.find(QStringLiteral("headerTitle"), composer)->property("text").toString(),
                 QString("Task for Ada Lovelace"));

        // Save waits for text that is more than blanks; what is typed reaches the owner.
        QQuickItem *save = screens.find(QStringLiteral("taskSave"));
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->opacity(), 0.55);
        sheet->setProperty("taskText", " \n ");
        QVERIFY(!save->isEnabled());
        QQuickItem *editor = screens.find(QStringLiteral("taskEditor"));
        editor->setProperty("text", QString());
        QVERIFY(screens.click(editor));
        for (const char key : QByteArrayLiteral("Draft the brief"))
            QTest::keyClick(screens.window(), key);
        QTRY_COMPARE(sheet->property("taskText").toString(), QString("Draft the brief"));
        QVERIFY(save->isEnabled());
        QCOMPARE(save->opacity(), 1.0);
        QCOMPARE(save->property("text").toString(), QString("Save"));
        QVERIFY(screens.screenshot(QStringLiteral("project-membertask-composer")));
        // 10 MB pasted are cut to what the field takes before they reach it.
        QGuiApplication::clipboard()->setText(QString(10 * 1024 * 1024, QLatin1Char('x')));
        QTest::keySequence(screens.window(), QKeySequence::Paste);
        QCOMPARE(sheet->property("taskText").toString().size(), 10'000);
        QVERIFY(sheet->property("taskText").toString().startsWith(QLatin1String("Draft the brief")));
        sheet->setProperty("taskText", QStringLiteral("Draft the brief"));

        QSignalSpy saved(sheet, SIGNAL(save()));
        QSignalSpy back(sheet, SIGNAL(backToMembers()));
        QSignalSpy mic(sheet, SIGNAL(micToggle()));
        QVERIFY(screens.click(save));
        QVERIFY(screens.click(screens.find(QStringLiteral("headerBack"), composer)));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(back.count(), 1);
        QVERIFY(composer->isVisible()); // going back is the owner's to do

        // Saving: nothing but a running dictation can be pressed.
        QQuickItem *micButton = screens.find(QStringLiteral("taskMic"));
        QQuickItem *cancel = screens.find(QStringLiteral("headerCancel"), composer);
        sheet->setProperty("isBusy", true);
        QVERIFY(!cancel->isEnabled());
        QVERIFY(!micButton->isEnabled());
        QCOMPARE(micButton->opacity(), 0.55);
        QVERIFY(!save->isEnabled());
        QCOMPARE(save->property("text").toString(), QString("Saving..."));
        sheet->setProperty("isRecording", true);
        sheet->setProperty("elapsed", 75.9);
        QVERIFY(micButton->isEnabled());
        QCOMPARE(micButton->opacity(), 1.0);
        QCOMPARE(textOf(QStringLiteral("taskMicText")), QString("01:15"));
        sheet->setProperty("elapsed", 3725);
        QCOMPARE(textOf(QStringLiteral("taskMicText")), QString("1:02:05"));
        QVERIFY(screens.click(micButton));
        QCOMPARE(mic.count(), 1);

        // The message is the last line of the step shown, and goes when emptied.
        sheet->setProperty("message", QStringLiteral("The task could not be saved."));
        QQuickItem *message = screens.find(QStringLiteral("taskMessage"));
        QTRY_VERIFY(message->isVisible());
        QTRY_VERIFY(message->mapToScene({}).y() > save->mapToScene({0, save->height()}).y());
        QVERIFY(screens.screenshot(QStringLiteral("project-membertask-recording")));
        sheet->setProperty("message", QString());
        QVERIFY(!message->isVisible());

        // No members: the empty card and no rows.
        sheet->setProperty("selectedMember", QVariant::fromValue(nullptr));
        sheet->setProperty("isBusy", false);
        sheet->setProperty("isRecording", false);
        sheet->setProperty("members", QVariantList());
        QTRY_VERIFY(screens.isShown(QStringLiteral("noTaskMembers")));
        QVERIFY(screens.findAll(QStringLiteral("taskMemberRow")).isEmpty());
        QVERIFY(hasText(QStringLiteral("No project members found.")));
        QVERIFY(screens.screenshot(QStringLiteral("project-membertask-empty")));
    }

    void taskOwnerCard_data()
    {
        QTest::addColumn<QString>("busy");
        QTest::addColumn<int>("dimmed"); // the row drawn at 52%, or -1
        QTest::newRow("idle") << QString() << -1;
        QTest::newRow("second busy") << QString("t2") << 1;
        QTest::newRow("unknown busy") << QString("zzz") << -1;
    }
    void taskOwnerCard()
    {
        QFETCH(QString, busy);
        QFETCH(int, dimmed);
        // Ten tasks; the third may not be completed and the fourth not deleted.
        QVariantList tasks{
            QVariantMap{{"id", "t1"}, {"title", "Draft the brief"}, {"owner", "Ada"}, {"status", " Done "}, {"dueLabel", "Fri"}},
            QVariantMap{{"id", "t2"}, {"title", "Book the venue"}, {"owner", "Ada"}, {"status", "in progress"}, {"dueLabel", ""}},
            QVariantMap{{"id", "t3"}, {"title", "Print flyers"}, {"owner", ""}, {"status", "open"}, {"dueLabel", ""}}};
        for (int i = 4; i <= 10; ++i)
            tasks.append(QVariantMap{{"id", QString("t%1").arg(i)}, {"title", QString("Task %1").arg(i)},
                                     {"owner", "Ada"}, {"status", "open"}, {"dueLabel", ""}});
        QVERIFY(screens.loadQml(R"(
            import QtQuick
            import Tovrin.Projects
            ProjectTaskOwnerCard {
                width: 560
                canComplete: function (task) { return task.id !== "t3" }
                canDelete: function (task) { return task.id !== "t4" }
            })",
                                {{"tasks", tasks}, {"busyTaskId", busy}}));
        QObject *card = screens.rootObject();

        // Eight rows in list order, a divider under all but the last.
        QList<QQuickItem *> rows;
        QTRY_COMPARE((rows = screens.findAll(QStringLiteral("taskRow"))).size(), 8);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString title = tasks[i].toMap().value("title").toString();
            QCOMPARE(screens.find(QStringLiteral("taskTitle"), rows[i])->property("text").toString(), title);
            QCOMPARE(screens.find(QStringLiteral("taskDivider"), rows[i])->isVisible(), i < 7);
            if (i > 0)
                QVERIFY(rows[i]->mapToScene({}).y() > rows[i - 1]->mapToScene({}).y());
        }
        const auto in = [&](int row, const char *name) { return screens.find(QString::fromLatin1(name), rows[row]); };

        // A done task, however its status is spaced, against one in progress.
        QVERIFY(in(0, "taskCheck")->isVisible());
        QVERIFY(in(0, "taskTitle")->property("font").value<QFont>().strikeOut());
        QCOMPARE(accessibleName(in(0, "taskToggle")), QString("Mark Draft the brief as not done"));
        QCOMPARE(in(0, "taskStatus")->property("text").toString(), QString("Done"));
        QCOMPARE(in(0, "taskOwnerLine")->property("text").toString(), QString("Ada  \u2022  Fri"));
        QVERIFY(!in(1, "taskCheck")->isVisible());
        QVERIFY(!in(1, "taskTitle")->property("font").value<QFont>().strikeOut());
        QCOMPARE(accessibleName(in(1, "taskToggle")), QString("Mark Book the venue as done"));
        QCOMPARE(in(1, "taskStatus")->property("text").toString(), QString("In Progress"));
        QCOMPARE(in(1, "taskOwnerLine")->property("text").toString(), QString("Ada"));
        QCOMPARE(in(2, "taskOwnerLine")->property("text").toString(), QString());
        QCOMPARE(accessibleName(in(0, "taskDelete")), QString("Delete Draft the brief"));

        // Rights and the busy task: any busy id disables every control; only the busy row dims,
        // and a task that may not be completed stays at 42% whatever is busy.
        const bool idle = busy.isEmpty();
        for (int i = 0; i < 8; ++i) {
            QQuickItem *toggle = in(i, "taskToggle");
            QQuickItem *remove = in(i, "taskDelete");
            QCOMPARE(toggle->isEnabled(), idle && i != 2);
            QCOMPARE(toggle->opacity(), i == 2 ? 0.42 : (i == dimmed ? 0.52 : 1.0));
            QCOMPARE(remove->isVisible(), i != 3);
            if (i != 3) {
                QCOMPARE(remove->isEnabled(), idle);
                QCOMPARE(remove->opacity(), i == dimmed ? 0.52 : 1.0);
            }
        }
        QVERIFY(screens.screenshot("project-taskcard-" + QString(QTest::currentDataTag()).replace(' ', '-')));

        // Clicks hand the row's task back and change nothing in the card.
        QSignalSpy toggled(card, SIGNAL(toggle(QVariant)));
        QSignalSpy removed(card, SIGNAL(remove(QVariant)));
        QVERIFY(screens.click(in(1, "taskToggle")));
        QVERIFY(screens.click(in(4, "taskDelete")));
        QCOMPARE(toggled.count(), idle ? 1 : 0);
        QCOMPARE(removed.count(), idle ? 1 : 0);
        if (idle) {
            QCOMPARE(toggled.first().first().toMap().value("id").toString(), QString("t2"));
            QCOMPARE(removed.first().first().toMap().value("id").toString(), QString("t5"));
            QVERIFY(!in(1, "taskCheck")->isVisible());
        }
        QCOMPARE(card->property("busyTaskId").toString(), busy);

        if (!idle)
            return;
        // Fewer tasks: one row and no divider; none: the empty line.
        card->setProperty("tasks", QVariantList{tasks[1]});
        QTRY_COMPARE(screens.findAll(QStringLiteral("taskRow")).size(), 1);
        QVERIFY(!screens.find(QStringLiteral("taskDivider"))->isVisible());
        card->setProperty("tasks", QVariantList());
        QTRY_VERIFY(screens.isShown(QStringLiteral("noTasks")));
        QCOMPARE(textOf(QStringLiteral("noTasks")), QString("No tasks yet"));
        QVERIFY(screens.findAll(QStringLiteral("taskRow")).isEmpty());
        QVERIFY(screens.screenshot(QStringLiteral("project-taskcard-empty")));
    }
};

QTEST_MAIN(TestProjectScreens)
#include "tst_projectscreens.moc"
