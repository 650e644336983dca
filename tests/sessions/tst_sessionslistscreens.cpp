// The sessions page drawn offscreen: loading, signed out, empty, full (today, earlier, a shared
// session, a placeholder being created) and no match; the action sheet for an owner, for a
// session shared with the user, and its rename form while busy. Each state goes to
// <build>/screenshots/sessions-list-<state>.png.
#include "FakeAccount.h"
#include "support/Gate.h"
#include "ScreenHarness.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/stores/NativeSessionStore.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/SessionsViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>
#include <qcorosignal.h>

using namespace Qt::StringLiterals;

namespace {

// A finished session owned by "me", with updatedAt equal to createdAt. These contents are enough
// for a meeting to show no pill, while a lecture with the same contents shows "Needs retry".
NativeSessionRecord rec(const QString &id, const QString &title, const QDateTime &at, qint64 ms,
                        std::optional<NativeCapturePurpose> purpose = NativeCapturePurpose::Meeting)
{
    NativeSessionRecord r;
    r.id = id;
    r.title = title;
    r.createdAt = at.toString(Qt::ISODate);
    r.updatedAt = r.createdAt;
    r.durationMs = ms;
    r.ownerUserId = u"me"_s;
    r.capturePurpose = purpose;
    r.transcript = u"Speaker 1: notes."_s;
    r.summary = {u"Done."_s};
    r.decisions = {u"Ship it."_s};
    return r;
}

} // namespace

// Each slot starts with a new store and account from init, fills server and calls show, which
// builds the view model and loads the QML view on it. Records travel from server through the
// store's loadSessions stub to the view model's rows and on to the items that the tests look up by
// name.
class TestSessionsListScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{u"sessions"_s};
    // Midday, so sessions of the last hours are all today.
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toUTC()};
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> store;
    std::unique_ptr<SessionsViewModel> vm;
    Navigator navigator;
    // The stub's answer to a load. It is copied after the gate opens, so a load that is still
    // waiting picks up later changes.
    QList<NativeSessionRecord> server;
    // A closed gate holds its stub at the co_await, so a passing state such as loading or busy
    // lasts until the test has looked at it.
    TestGate loadGate{true};
    TestGate renameGate{true};

    // Five sessions dated from the manual clock at noon. Those 60 seconds, 40 minutes and 2 hours
    // old fall today (3); those 1 and 8 days old are earlier (2).
    QList<NativeSessionRecord> full()
    {
        const QDateTime now = clock.now();
        NativeSessionRecord shared = rec(u"s3"_s, u"Partner call: Helio Logistics"_s, now.addDays(-1), 1'500'000);
        // The owner differs from the account's id "me" and the shared flag is set, so the record
        // is another user's session in both respects.
        shared.ownerUserId = u"you"_s;
        shared.sharedWithMe = true;
        NativeSessionRecord placeholder = rec(u"native-session-c1"_s, u"New meeting"_s, now.addSecs(-60), 0);
        // The pending capture id is what makes this row a placeholder. It has no duration or
        // transcript, as nothing has been processed yet.
        placeholder.pendingCaptureId = u"c1"_s;
        placeholder.transcript.clear();
        return {placeholder,
                rec(u"s1"_s, u"Standup: mobile team"_s, now.addSecs(-40 * 60), 720'000),
                rec(u"s2"_s, u"Linear algebra: eigenvalues"_s, now.addSecs(-2 * 3600), 2'700'000,
                    NativeCapturePurpose::Lecture),
                shared,
                rec(u"s4"_s, u"Design review: onboarding"_s, now.addDays(-8), 960'000)};
    }
    // Waits for the reload to end, so the store already holds the records before a view exists.
    // The signed-out case needs this order, as its list must be loaded while the account is still
    // signed in.
    void put(const QList<NativeSessionRecord> &records)
    {
        server = records;
        waitTask(store->reload(account->accessToken, true));
    }
    // Call this after server and the gates are set, since the page starts from them. It replaces
    // the view model and returns false if the view can't be loaded.
    bool show()
    {
        SessionsViewModel::Dependencies d;
        d.account = account.get();
        d.sessions = store.get();
        // The page must divide today from earlier by the same clock that dates the records in
        // full().
        d.clock = &clock;
        // Answers a rename without a backend, once the gate is open. The record it returns carries
        // just the id and the new title.
        d.renameSession = [this](QString id, QString title) -> QCoro::Task<NativeSessionRecord> {
            co_await renameGate.wait();
            NativeSessionRecord r;
            r.id = id;
            r.title = title;
            co_return r;
        };
        vm = std::make_unique<SessionsViewModel>(true, d);
        return screens.load(u"Tovrin.Sessions"_s, u"SessionsView"_s,
                            {{"model", QVariant::fromValue<QObject *>(vm.get())},
                             {"navigator", QVariant::fromValue<QObject *>(&navigator)}},
                            {560, 900});
    }
    bool shown(const QString &name) { return screens.isShown(name); }

private slots:
    // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded.
    void initTestCase() { QQuickStyle::setStyle(u"Basic"_s); }
    void init()
    {
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        account = std::make_unique<FakeAccount>();
        account->id = u"me"_s;
        account->email = u"me@example.com"_s;
        // The token is made for the same user id as the account and the records of rec(), so those
        // sessions count as the user's own.
        account->accessToken = unsignedToken(u"me"_s);
        store = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
        store->setAccount(account.get());
        store->services().loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            co_await loadGate.wait();
            co_return QList<NativeSessionRecord>(server);
        };
        server.clear();
        // With both gates open the stubs answer without waiting; a slot that wants to hold one
        // closes it first.
        loadGate.isOpen = true;
        renameGate.isOpen = true;
    }
    void cleanup()
    {
        // The screen goes before the view model, because the QML items are bound to that object.
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        vm.reset();
        // A slot may end with a load still held, as loading() does. Unless the gates open here,
        // that refresh would never end and the wait below would time out.
        loadGate.open();
        renameGate.open();
        QTRY_VERIFY(!store->isRefreshing());
    }

    void loading()
    {
        // Closed before the view is shown, so the first load can't finish and the page has no list
        // to show yet.
        loadGate.isOpen = false;
        QVERIFY(show());
        QCOMPARE(vm->contentState(), SessionsViewModel::ContentState::Loading);
        QVERIFY(shown(u"sessionsLoading"_s));
        QVERIFY(!shown(u"sessionsTypeFilter"_s));
        QVERIFY(!shown(u"sessionsEmpty"_s));
        QVERIFY(screens.screenshot(u"list-loading"_s));
    }

    void signedOut()
    {
        // The list is loaded first, so the test shows that signing out hides sessions the store
        // had already received.
        put(full());
        account->signOut();
        QVERIFY(show());
        QVERIFY(shown(u"sessionsSignedOut"_s));
        QVERIFY(shown(u"sessionsSearch"_s));
        QVERIFY(!shown(u"sessionsTypeFilter"_s));
        QVERIFY(!shown(u"sessionsTodayLabel"_s));
        QVERIFY(screens.screenshot(u"list-signed-out"_s));
    }

    void empty()
    {
        // init left server empty, so the load succeeds with no records. The page then uses its
        // ordinary sections: the Today label stays, with the empty text, and there is no Earlier
        // label.
        QVERIFY(show());
        QTRY_COMPARE(vm->contentState(), SessionsViewModel::ContentState::Sections);
        QVERIFY(shown(u"sessionsTodayLabel"_s));
        QVERIFY(shown(u"sessionsEmpty"_s));
        QVERIFY(!shown(u"sessionsEarlierLabel"_s));
        QVERIFY(screens.screenshot(u"list-empty"_s));
    }

    void fullList()
    {
        server = full();
        QVERIFY(show());
        QTRY_COMPARE(vm->todayCount(), 3);
        QCOMPARE(vm->earlierCount(), 2);
        // The view makes the rows as it lays itself out for the next frame.
        QTRY_VERIFY(shown(u"sessionsEarlierLabel"_s));
        QVERIFY(shown(u"sessionsTypeFilter"_s));
        QCOMPARE(screens.findAll(u"sessionRow"_s).size(), 5);
        int pills = 0;
        // Rows can hold a pill item that is hidden, so the visible ones are counted and not the
        // items found.
        for (QQuickItem *pill : screens.findAll(u"sessionRowPill"_s))
            pills += pill->isVisible() ? 1 : 0;
        QCOMPARE(pills, 3); // "Creating…", the lecture's "Needs retry" and "Shared"
        QCOMPARE(vm->rows()->today().first().pill()->text, u"Creating…"_s);
        QCOMPARE(vm->rows()->earlier().first().pill()->text, u"Shared"_s);
        // The placeholder, s1, s3 and s4 have the default purpose, which makes four meetings; s2
        // is the one lecture.
        QCOMPARE(screens.find(u"filterMeetings"_s)->property("number").toInt(), 4);
        QCOMPARE(screens.find(u"filterLectures"_s)->property("number").toInt(), 1);
        QVERIFY(screens.screenshot(u"list-full"_s));

        // Opening a row asks the navigator for its session.
        QVERIFY(screens.click(screens.find(u"sessionRowOpen"_s)));
        QCOMPARE(navigator.current().kind, Destination::Kind::Session);
        QCOMPARE(navigator.current().id, u"native-session-c1"_s);
    }

    // A long list makes only the rows in and near the view; scrolled to its end, the last
    // session's row is made, and a search lists its matches at once. (Rows that leave the view
    // wait, hidden, to show the next rows that come into it.)
    void longListMakesRowsAsTheyScrollIntoView()
    {
        QList<NativeSessionRecord> many;
        // The sessions lie one minute apart, starting two days ago, so all belong to Earlier. m0
        // is the newest and comes first; m399 is 6 hours 39 minutes older and comes last.
        for (int i = 0; i < 400; ++i)
            many << rec(u"m%1"_s.arg(i), u"Weekly sync %1"_s.arg(i), clock.now().addDays(-2).addSecs(-60 * i), 60'000);
        server = many;
        QVERIFY(show());
        QTRY_COMPARE(vm->earlierCount(), 400);
        QTRY_VERIFY(shown(u"sessionsEarlierLabel"_s));
        QQuickItem *list = screens.find(u"sessionsScroller"_s);
        // The rows within the list's bounds (a waiting row keeps its old place, far off).
        const auto shownIds = [this, list] {
            QStringList ids;
            for (QQuickItem *row : screens.findAll(u"sessionRow"_s)) {
                // Measured in the list's own coordinates, and a row partly in view counts: one
                // reaching from -20 to 40 is in, one from -60 to 0 is not.
                const QRectF at = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
                if (row->isVisible() && at.bottom() > 0 && at.top() < list->height())
                    ids << row->property("sessionId").toString();
            }
            return ids;
        };
        // Counts every row item made, hidden or outside the view too. At least 8 shows that the
        // view is filled; fewer than 40 of 400 shows that rows are not made for the whole list.
        const qsizetype made = screens.findAll(u"sessionRow"_s).size();
        QVERIFY2(made >= 8 && made < 40, qPrintable(QString::number(made)));
        QVERIFY(shownIds().contains(u"m0"_s));
        QVERIFY(shown(u"sessionsEarlierLabel"_s));

        // A method of the QML list, so it is called by name; the call returns false if the list
        // has no such method.
        QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
        QTRY_VERIFY(shownIds().contains(u"m399"_s));
        QVERIFY(!shownIds().contains(u"m0"_s));
        // The limit is higher than before scrolling because rows that left the view are kept for
        // reuse.
        QVERIFY(screens.findAll(u"sessionRow"_s).size() < 60);

        // Matches one title only, as the numbers end at 399 and no other contains "sync 123". The
        // view stood at its end, so the match must also come back within the list's bounds.
        vm->setSearchText(u"sync 123"_s);
        QTRY_COMPARE(shownIds(), QStringList{u"m123"_s});
        QVERIFY(shown(u"sessionsEarlierLabel"_s));
    }

    void noMatch()
    {
        server = full();
        QVERIFY(show());
        // The list has to be there first, so that the empty result comes from the search and not
        // from a load still under way.
        QTRY_COMPARE(vm->todayCount(), 3);
        vm->setSearchText(u"zebra crossing"_s);
        QVERIFY(shown(u"sessionsNoMatch"_s));
        QVERIFY(!shown(u"sessionsTodayLabel"_s));
        QVERIFY(shown(u"sessionsSearchClear"_s));
        QVERIFY(screens.screenshot(u"list-no-match"_s));
        // The clear button empties the search text and then hides, since it is shown only while
        // there is text.
        QVERIFY(screens.click(screens.find(u"sessionsSearchClear"_s)));
        QCOMPARE(vm->searchText(), QString());
        QVERIFY(!shown(u"sessionsSearchClear"_s));
    }

    void actionSheetOwner()
    {
        server = full();
        QVERIFY(show());
        QTRY_COMPARE(vm->todayCount(), 3);
        vm->presentSessionActions(u"s1"_s);
        QVERIFY(shown(u"sessionActionSheet"_s));
        QVERIFY(screens.find(u"sessionActionRename"_s)->isEnabled());
        QCOMPARE(screens.find(u"sessionActionDelete"_s)->property("text").toString(), u"Delete"_s);
        QVERIFY(screens.screenshot(u"list-actions-owner"_s));
        // Closing the sheet also drops the session it was opened for.
        QVERIFY(screens.click(screens.find(u"sessionActionClose"_s)));
        QVERIFY(!vm->hasActionSession());
    }

    void actionSheetShared()
    {
        server = full();
        QVERIFY(show());
        QTRY_COMPARE(vm->earlierCount(), 2);
        vm->presentSessionActions(u"s3"_s);
        // Rename and share are for the owner. Removal stays enabled under another label, since it
        // only affects the user's own list.
        QVERIFY(!screens.find(u"sessionActionRename"_s)->isEnabled());
        QVERIFY(!screens.find(u"sessionActionShare"_s)->isEnabled());
        QCOMPARE(screens.find(u"sessionActionDelete"_s)->property("text").toString(), u"Remove from my list"_s);
        QVERIFY(screens.find(u"sessionActionDelete"_s)->isEnabled());
        QVERIFY(shown(u"sessionActionMessage"_s));
        QVERIFY(screens.screenshot(u"list-actions-shared"_s));
        QVERIFY(screens.click(screens.find(u"sessionActionDelete"_s)));
        // The click only asks for confirmation; nothing is removed yet. Cancelling clears the
        // request and leads back to the sheet, which still has its session.
        QVERIFY(vm->hasPendingDelete());
        QTRY_VERIFY(shown(u"sessionDeleteTitle"_s));
        QVERIFY(screens.screenshot(u"list-remove-alert"_s));
        QVERIFY(screens.click(screens.find(u"sessionDeleteCancel"_s)));
        QVERIFY(!vm->hasPendingDelete());
        QVERIFY(vm->hasActionSession());
    }

    void actionSheetBusyForm()
    {
        server = full();
        QVERIFY(show());
        QTRY_COMPARE(vm->todayCount(), 3);
        vm->presentSessionActions(u"s1"_s);
        QVERIFY(screens.click(screens.find(u"sessionActionRename"_s)));
        QCOMPARE(vm->actionMode(), SessionsViewModel::SessionActionMode::Rename);
        vm->setRenameTitle(u"Standup: mobile and web"_s);
        // Closed just before the submit, so the rename stops in the stub and the form stays busy.
        renameGate.isOpen = false;
        // Starts the rename and returns without waiting for it, so the busy form can be examined
        // here.
        vm->submitRename();
        QTRY_VERIFY(vm->isSessionActionBusy());
        QVERIFY(!screens.find(u"sessionActionSubmit"_s)->isEnabled());
        // The sheet can't be closed while the rename runs.
        QVERIFY(!screens.find(u"sessionActionClose"_s)->isEnabled());
        QVERIFY(shown(u"sessionActionSpinner"_s));
        QVERIFY(screens.screenshot(u"list-actions-busy"_s));
        // Lets the held rename finish, after which the busy state must end by itself.
        renameGate.open();
        QTRY_VERIFY(!vm->isSessionActionBusy());
    }
};

QTEST_MAIN(TestSessionsListScreens)
#include "tst_sessionslistscreens.moc"
