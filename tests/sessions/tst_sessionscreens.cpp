// The session screen drawn offscreen: a meeting with its share badge, a lecture's tabs with the
// discussion, a session without a record, the details sheet with and without a record and the
// invite sheet empty and full.
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "classes/LectureStudyViewModel.h"
#include "services/ScreenContext.h"
#include "sessions/SessionDetailViewModel.h"
#include "sessions/SessionLectureController.h"
#include "sessions/SessionScreens.h"

#include <QJsonDocument>
#include <QQuickItem>
#include <QSignalSpy>
#include <QQuickStyle>
#include <QTest>

namespace {

// Owned by "me", the id that `init` gives the account, so the signed-in user is the owner unless a
// test changes it.
NativeSessionRecord meeting()
{
    NativeSessionRecord r;
    r.id = "s1";
    r.title = "Weekly product sync";
    r.ownerUserId = "me";
    r.createdAt = "2026-03-04T15:30:00Z";
    // 2,710,000 ms is 45 minutes and 10 seconds.
    r.durationMs = 2'710'000;
    r.audioCloudPath = "a/s1.m4a";
    r.summary = {"Launch moves to May."};
    return r;
}

} // namespace

// A test opens a view model with `openScreen`, sets its state, then draws it with `show` and looks
// items up by object name. Store, account and view model are replaced for each test; the harness
// and the clock stay for the whole run.
class TestSessionScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("sessions")};
    ManualClock clock;
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> store;
    std::unique_ptr<SessionDetailViewModel> vm;
    // The answer of the fake recipients service, read at the time of the call. A test has to fill
    // it before the people are loaded.
    QStringList people;

    void openScreen(const SessionRowData &row, std::optional<SessionDetailTab> tab = std::nullopt)
    {
        ScreenContext::Parts parts;
        parts.account = account.get();
        parts.sessions = store.get();
        parts.clock = &clock;
        const ScreenContext context(parts);
        SessionDetailViewModel::Hooks hooks;
        hooks.applicationActive = [] { return false; };
        hooks.services.shareRecipients = [this](NativeSessionRecord) -> QCoro::Task<QStringList> {
            QStringList answer = people; // a copy: co_return moves what it names
            co_return answer;
        };
        vm = std::make_unique<SessionDetailViewModel>(row, tab, std::nullopt, &context, hooks);
    }
    // Needs `openScreen` first, because the view is given the current `vm`. The pointer is wrapped
    // as a plain `QObject *`, the form in which QML takes an object as a property value.
    bool show()
    {
        return screens.load(QStringLiteral("Tovrin.Sessions"), QStringLiteral("SessionDetailView"),
                            {{"model", QVariant::fromValue<QObject *>(vm.get())}}, {1180, 760});
    }
    // The row title differs from the record's "Weekly product sync", so a test can tell which of
    // the two the screen shows. Without a record the id is "s9", which is not that of the sample
    // meeting.
    static SessionRowData rowOf(const std::optional<NativeSessionRecord> &record)
    {
        SessionRowData row;
        row.id = record ? record->id : QStringLiteral("s9");
        row.title = QStringLiteral("Capture from this morning");
        row.nativeSession = record;
        return row;
    }
    // The title block is in both the transcript and the scrolling column: the one on show.
    QQuickItem *shown(const QString &name)
    {
        for (QQuickItem *item : screens.findAll(name)) {
            if (item->isVisible())
                return item;
        }
        // Null means that no item of that name is visible, even if hidden ones exist; `noRecord`
        // relies on this to show that the facts line is absent.
        return nullptr;
    }
    // Reads the titles from the view model and not from the drawn bar, so the tests look up bar
    // items separately.
    QStringList tabTitles()
    {
        QStringList titles;
        for (const QVariant &tab : vm->tabsVariant())
            titles << tab.toMap().value("title").toString();
        return titles;
    }

private slots:
    // Qt Quick Controls takes its style when the controls are first loaded, so this has to run
    // before any screen is shown.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
    // Each test gets its own folder, defaults, account and store, so a session put in by one test
    // is not seen by the next.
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
        people.clear();
    }
    void cleanup()
    {
        // The screen goes before the view model, because its items are bound to that object. The
        // reset also reports warnings collected while showing, so a test can fail here after its
        // own checks passed.
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        vm.reset();
    }

    // The factory makes a screen from a context of fakes alone: the store's row when the store
    // has the session, else the id and title it was given; the tab by its title; a time offset
    // opens the transcript there.
    void factoryMakesTheScreenFromTheContext()
    {
        store->upsert(meeting());
        ScreenContext::Parts parts;
        parts.account = account.get();
        parts.sessions = store.get();
        parts.clock = &clock;
        ScreenContext context(parts);
        const SessionScreens factory(&context);
        QObject owner;

        // The store has "s1", so its title wins over the stale one passed in. The empty variant
        // stands for no time offset, hence no transcript jump.
        SessionDetailViewModel *known = factory.open("s1", "Transcript", "Stale title", QVariant(), &owner);
        QCOMPARE(known->parent(), &owner);
        QCOMPARE(known->title(), QString("Weekly product sync"));
        QVERIFY(known->hasRecord());
        QCOMPARE(known->selectedTab(), SessionDetailTab::Transcript);
        QVERIFY(!known->transcriptJump());

        // The store has no "s9", so the given title is used, and the offset is kept as a jump even
        // though there is no record.
        SessionDetailViewModel *linked = factory.open("s9", "", "From a link", 42.5, &owner);
        QCOMPARE(linked->title(), QString("From a link"));
        QVERIFY(!linked->hasRecord());
        QVERIFY(linked->transcriptJump());
        QCOMPARE(linked->transcriptJump()->seconds, 42.5);

        // A screen opened after the context changed takes what is there then.
        context.edit([](ScreenContext::Parts &p) { p.sessions = nullptr; });
        // The store still holds "s1", but the context no longer points to it. The factory
        // therefore reads the context on each call and not just when it is built.
        QVERIFY(!factory.open("s1", "", "Offline", QVariant(), &owner)->hasRecord());
    }

    void meetingWithShareBadge()
    {
        people = {"ann@example.com", "bo@example.com"};
        openScreen(rowOf(meeting()));
        // The people are loaded before the screen is drawn, so the badge count is already two when
        // it is read.
        waitTask(vm->sharing()->loadPeople());
        QCOMPARE(vm->sharing()->people().size(), 2);
        QVERIFY(show());
        QVERIFY(screens.isShown("session-header-share"));
        QCOMPARE(screens.find("session-header-share")->property("count").toInt(), 2);
        QVERIFY(screens.isShown("shareBadge"));
        QCOMPARE(screens.find("session-header-share")->property("count").toInt(), 2);
        QCOMPARE(tabTitles(), (QStringList{"Overview", "Decisions", "Transcript", "Discussion"}));
        QVERIFY(screens.find("session-tab-Overview"));
        QCOMPARE(shown("sessionTitle")->property("text").toString(), QStringLiteral("Weekly product sync"));
        QVERIFY(shown("sessionFacts"));
        // The Ask chat sits beside the session, so the bar that would open it stays hidden.
        QVERIFY(screens.isShown("sessionSidePanel"));
        // `find` shows that the item exists and `isShown` that it is visible. Checking both tells
        // a hidden bar from one that was never created or was renamed.
        QVERIFY(screens.find("sessionAskBar"));
        QVERIFY(!screens.isShown("sessionAskBar"));
        QVERIFY(screens.screenshot("session-meeting-shared"));
    }

    void lectureTabsWithDiscussion()
    {
        NativeSessionRecord r = meeting();
        r.title = "Cell membranes";
        r.capturePurpose = NativeCapturePurpose::Lecture;
        r.ownerUserId = "ann"; // shared with the user: the discussion is offered
        openScreen(rowOf(r));
        QVERIFY(show());
        QCOMPARE(tabTitles(), (QStringList{"Notes", "Exam hints", "Practice", "Flashcards", "Tasks", "Transcript", "Discussion"}));
        // Object names do not follow the titles on show: the tab titled "Notes" is found as "Study
        // notes" and "Tasks" as "Actions". Changing a shown title need not change these lookups.
        QVERIFY(screens.find("session-tab-Study notes"));
        QVERIFY(screens.find("session-tab-Actions"));
        QVERIFY(!screens.isShown("session-header-share"));
        QCOMPARE(screens.find("sessionKind")->property("text").toString(), QStringLiteral("Lecture"));
        QVERIFY(screens.screenshot("session-lecture-tabs"));
        // Choosing a tab in the bar selects it.
        QVERIFY(screens.click(screens.find("session-tab-Discussion")));
        // The click goes through the drawn bar, so this checks the way from the item back to the
        // view model, and the next line the way from there to the page.
        QCOMPARE(vm->selectedTab(), SessionDetailTab::Discussion);
        QVERIFY(screens.isShown("sessionDiscussion"));
    }

    // "Ask tutor" on the study page puts its text into the tutor's composer, bringing the tutor
    // face forward; asking the same text again replaces what was typed meanwhile.
    void askTutorFillsTheComposer()
    {
        NativeSessionRecord r = meeting();
        r.title = "Cell membranes";
        r.capturePurpose = NativeCapturePurpose::Lecture;
        openScreen(rowOf(r));
        QVERIFY(show());
        QVERIFY(vm->usesLectureSidePanel());
        // Starts with the other face in front, so that the value 1 checked below can only come
        // from asking.
        vm->setLecturePanelTab(0);
        // Looks the chat up afresh on each call, by its class name, and accepts it only under a
        // visible panel. It returns null until such a chat exists, which lets the waiting check
        // below poll it.
        const auto tutorChat = [this]() -> QObject * {
            for (QObject *o : screens.rootObject()->findChildren<QObject *>())
                if (o->inherits("SessionAskViewModel") && o->parent()->objectName() == "sessionAskPanel"
                    && qobject_cast<QQuickItem *>(o->parent())->isVisible())
                    return o;
            return nullptr;
        };
        const QString question = QStringLiteral("Why does water cross the membrane?");
        vm->lecture()->studyView()->ask(question);
        QCOMPARE(vm->lecturePanelTab(), 1);
        // The tutor's panel and its draft may appear only after the event loop has run, so these
        // two checks wait.
        QTRY_VERIFY(tutorChat());
        QTRY_COMPARE(tutorChat()->property("draft").toString(), question);

        // Overwrites the draft, so that the same question arriving again makes a visible
        // difference; a handler that reacted only to changed text would leave "something else" in
        // place.
        tutorChat()->setProperty("draft", QStringLiteral("something else"));
        vm->lecture()->studyView()->ask(question);
        // No waiting this time: the tutor is already in front, so the text has to arrive at once.
        QCOMPARE(tutorChat()->property("draft").toString(), question);
        QVERIFY(screens.screenshot("session-lecture-ask-tutor"));
    }

    // A new selection scrolls to the centre of the bar with its animation; under reduced motion
    // it jumps there.
    void tabBarCentring_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("animated") << false;
        QTest::newRow("reduced motion") << true;
    }
    void tabBarCentring()
    {
        QFETCH(bool, reduceMotion);
        QVariantList tabs;
        // Ten tabs do not fit into a bar 320 wide, so it can scroll. Tab 5 has tabs on both sides,
        // which leaves room to bring it to the centre without stopping at an end.
        for (int i = 0; i < 10; ++i)
            tabs << QVariantMap{{"tab", i}, {"title", QStringLiteral("Tab number %1").arg(i)},
                                {"barId", QStringLiteral("bar-%1").arg(i)}};
        QVERIFY(screens.load("Tovrin.Sessions", "SessionDetailTabs",
                             {{"tabs", tabs}, {"selectedTab", 0}, {"reduceMotion", reduceMotion}}, {320, 42}));
        QQuickItem *list = screens.find("sessionTabList");
        QObject *centring = screens.root()->findChild<QObject *>("sessionTabCentring");
        QVERIFY(list && centring);
        const qreal start = list->property("contentX").toReal();
        // The animation is known here only as a `QObject`, so its signals are named by string.
        // Both spies must exist before the selection changes, or the start would be missed.
        QSignalSpy started(centring, SIGNAL(started()));
        QSignalSpy finished(centring, SIGNAL(finished()));
        screens.root()->setProperty("selectedTab", 5);
        if (reduceMotion) {
            // The position has to move while the spy stays empty: that tells a jump from an
            // animation.
            QTRY_VERIFY(list->property("contentX").toReal() > start);
            QCOMPARE(started.size(), 0);
        } else {
            // Waits for the end of the animation, since the position measured below would
            // otherwise be taken halfway.
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(started.size(), 1);
            QCOMPARE(centring->property("duration").toInt(), 200);
        }
        QQuickItem *tab = screens.find("bar-5");
        // Mapping into the list includes the current scroll offset, so this is where the middle of
        // the tab appears. With a list 320 wide the target is 160, and 159 to 161 passes.
        const qreal centre = tab->mapToItem(list, QPointF(tab->width() / 2, 0)).x();
        QVERIFY2(qAbs(centre - list->width() / 2) <= 1, qPrintable(QString::number(centre)));
    }

    void noRecord()
    {
        openScreen(rowOf(std::nullopt));
        QVERIFY(show());
        // With no record to take a title from, the header falls back to the title of the row.
        QCOMPARE(shown("sessionTitle")->property("text").toString(), QStringLiteral("Capture from this morning"));
        QVERIFY(!shown("sessionFacts"));
        QVERIFY(!screens.isShown("session-header-share"));
        QVERIFY(screens.screenshot("session-no-record"));
    }

    void infoSheet_data()
    {
        QTest::addColumn<bool>("withRecord");
        QTest::newRow("record") << true;
        QTest::newRow("none") << false;
    }
    void infoSheet()
    {
        QFETCH(bool, withRecord);
        openScreen(rowOf(withRecord ? std::optional(meeting()) : std::nullopt));
        vm->setShowSessionInfo(true);
        QVERIFY(show());
        QVERIFY(screens.isShown("sessionInfoSheet"));
        // The sheet has either a duration row or a content row, never both in these two cases: the
        // first with a record, the second without.
        QCOMPARE(bool(screens.find("infoRow-Duration")), withRecord);
        QCOMPARE(bool(screens.find("infoRow-Content")), !withRecord);
        QVERIFY(screens.screenshot(withRecord ? "session-info-record" : "session-info-none"));
        // The search for the close button is limited to this sheet, so a button of the same name
        // elsewhere cannot be clicked by mistake.
        QVERIFY(screens.click(screens.find("sheetCloseButton", screens.find("sessionInfoSheet"))));
        // Closing has to reach the view model; a sheet that merely hid itself would leave this
        // flag set.
        QVERIFY(!vm->showSessionInfo());
    }

    void inviteSheet_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("accepts");
        QTest::newRow("empty") << QStringList() << true;
        // Four people fill the list, so the field and the button must both be disabled. The long
        // address puts a row in the picture that has to cope with too much text.
        QTest::newRow("four of four") << QStringList{"ann@example.com", "bo@example.com", "cy@example.com",
                                                     "a-very-long-address-for-the-middle@example.com"} << false;
    }
    void inviteSheet()
    {
        QFETCH(QStringList, listed);
        QFETCH(bool, accepts);
        people = listed;
        openScreen(rowOf(meeting()));
        vm->sharing()->beginInvite();
        // `beginInvite` loads the people asynchronously, and the sheet is drawn only once the list
        // is there.
        QTRY_VERIFY(vm->sharing()->peopleLoaded());
        // An address is typed in both cases, so a disabled button in the full case comes from the
        // limit and not from an empty field.
        vm->sharing()->setInviteEmail("new@example.com");
        QVERIFY(show());
        QVERIFY(screens.isShown("sessionInviteSheet"));
        QCOMPARE(screens.find("inviteEmailField")->isEnabled(), accepts);
        QCOMPARE(screens.find("inviteShareButton")->isEnabled(), accepts);
        QVERIFY(screens.isShown("inviteLimitLine"));
        QCOMPARE(screens.isShown("inviteNobody"), listed.isEmpty());
        // The heading is looked up only when someone is listed; in the empty case the "nobody"
        // line is checked instead.
        if (!listed.isEmpty())
            QCOMPARE(screens.find("invitePeopleHeading")->property("text").toString(),
                     QStringLiteral("People with access \u00b7 4 of 4"));
        QVERIFY(screens.screenshot(listed.isEmpty() ? "session-invite-empty" : "session-invite-full"));
    }
};

// Drawing Qt Quick items needs a GUI application, so the variant without one will not do here.
QTEST_MAIN(TestSessionScreens)
#include "tst_sessionscreens.moc"
