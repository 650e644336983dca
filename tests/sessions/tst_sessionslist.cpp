// The sessions page's rules without a window, at a fixed time in a fixed zone (Tokyo, noon on
// 4 March 2026): the day split, type filter, counts and search; the row mapping and owner
// tests; the content states; a reload that changes one row; the action sheet's rename and
// share roads; the capture entry's record and import roads.
#include "FakeAccount.h"
#include "support/Gate.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/SessionsViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <qcorosignal.h>

#include <ctime>

using namespace Qt::StringLiterals;
using VM = SessionsViewModel;

namespace {

// Noon in Tokyo; 2026-03-03T16:00:00Z is already 1:00 on 4 March there.
const QDateTime noonInTokyo = QDateTime::fromString(u"2026-03-04T03:00:00Z"_s, Qt::ISODate);

// Without arguments beyond the id this gives a record that shows under "Today" and counts as the
// user's own: 01:00Z is 10:00 in Tokyo on 4 March, and the owner "me" is the account id that init
// sets. updatedAt follows createdAt, so a test that wants a newer revision has to set it by hand.
NativeSessionRecord rec(const QString &id, const QString &createdAt = u"2026-03-04T01:00:00Z"_s,
                        std::optional<NativeCapturePurpose> purpose = std::nullopt)
{
    NativeSessionRecord r;
    r.id = id;
    r.title = id;
    r.createdAt = createdAt;
    r.updatedAt = createdAt;
    r.ownerUserId = u"me"_s;
    r.capturePurpose = purpose;
    r.transcript = u"Some words."_s;
    r.summary = {u"A summary."_s};
    return r;
}

QStringList ids(const QList<SessionRowData> &rows)
{
    QStringList out;
    for (const SessionRowData &r : rows)
        out.append(r.id);
    return out;
}

} // namespace

// Qt Test runs init before and cleanup after each test function, and for a data-driven test around
// each data row, so the account, store and view model are new each time. The object itself lives
// through the whole run, which is why init also resets the plain members. The view model talks to
// a real store whose load function is replaced; renames, shares and recordings end in the lambdas
// below.
class TestSessionsList : public QObject
{
    Q_OBJECT

    ManualClock clock{noonInTokyo};
    // Declared in the order in which they depend on one another: the defaults file lies in the
    // folders, the store uses the defaults and the account, and the view model has plain pointers
    // to store and account. Members are destroyed in reverse, so a user goes before what it uses.
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> store;
    std::unique_ptr<VM> vm;
    // What the replaced load function returns. It is read when a load passes the gate, not when
    // the load starts.
    QList<NativeSessionRecord> server;
    // While open, loads run straight through. A test sets isOpen to false to hold a load halfway,
    // checks the state in between, then calls open() to let it finish.
    TestGate loadGate{true};
    // Counted on entry to a load, before the gate, so a held load is already visible here.
    int loads = 0;
    // One line per request that reached the default rename or share reply. An empty list therefore
    // shows that the view model stopped the request itself.
    QStringList calls;
    // The view model reaches both replies through these members at the time of the call, so a test
    // can replace one after init has made the view model.
    std::function<QCoro::Task<NativeSessionRecord>(QString, QString)> renameReply;
    std::function<QCoro::Task<QString>(NativeSessionRecord, QString)> shareReply;
    QList<NativeCapturePurpose> recordings;

    // Makes the records the server's list and returns when the store has reloaded. Needs an open
    // loadGate, since the load it waits for stops there otherwise.
    void put(const QList<NativeSessionRecord> &records)
    {
        server = records;
        waitTask(store->reload(account->accessToken, true));
    }
    // The view model gets raw pointers and lambdas that capture this test object, so it has to go
    // before the store and the account do. False for rootTab makes the pushed page, which shares
    // the store and the recordings list with the page made in init.
    std::unique_ptr<VM> make(bool rootTab = true)
    {
        VM::Dependencies d;
        d.account = account.get();
        d.sessions = store.get();
        d.clock = &clock;
        d.startRecording = [this](NativeCapturePurpose p) { recordings.append(p); };
        // Calls renameReply by name instead of copying it in, which is what lets
        // renameFailureKeepsTheForm swap the reply later.
        d.renameSession = [this](QString id, QString title) { return renameReply(id, title); };
        d.shareSession = [this](NativeSessionRecord r, QString email) { return shareReply(r, email); };
        d.mediaDurationMs = [](QString) -> QCoro::Task<double> { co_return 0.0; };
        return std::make_unique<VM>(rootTab, d);
    }
    // Reads the rows through visibleRows, "Today" first, so a row hidden by the type filter or the
    // search is not found either and gives nullopt.
    std::optional<SessionRowData> rowOf(const QString &id)
    {
        for (const SessionRowData &r : vm->visibleRows(true) + vm->visibleRows(false))
            if (r.id == id)
                return r;
        return std::nullopt;
    }

private slots:
    // The order matters: folders before the files inside them, the account before the store is
    // given it, and the load function before the view model is made, so that a load started by the
    // view model meets the replacement.
    void init()
    {
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        account = std::make_unique<FakeAccount>();
        account->id = u"me"_s;
        account->email = u"me@example.com"_s;
        account->accessToken = unsignedToken(u"me"_s);
        store = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
        store->setAccount(account.get());
        loads = 0;
        // The count goes up before the wait and the list is copied after it. A test can thus wait
        // for loads to rise while the gate is shut, and a change to server made meanwhile is still
        // what the load returns.
        store->services().loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            ++loads;
            co_await loadGate.wait();
            co_return QList<NativeSessionRecord>(server);
        };
        server.clear();
        calls.clear();
        recordings.clear();
        loadGate.isOpen = true;
        // Echoes the title it was given, with an updatedAt one minute before the clock's noon and
        // later than the 01:00Z of rec, so the answer counts as newer. It leaves server alone: a
        // reload after a rename brings the old title back, so a test has to check the new title
        // before it opens the gate.
        renameReply = [this](QString id, QString title) -> QCoro::Task<NativeSessionRecord> {
            calls << u"rename "_s + id + u" ["_s + title + u"]"_s;
            NativeSessionRecord r = rec(id);
            r.title = title;
            r.updatedAt = u"2026-03-04T02:59:00Z"_s;
            co_return r;
        };
        shareReply = [this](NativeSessionRecord r, QString email) -> QCoro::Task<QString> {
            calls << u"share "_s + r.id + u" ["_s + email + u"]"_s;
            co_return u"Shared with "_s + email + u"."_s;
        };
        vm = make();
    }
    void cleanup()
    {
        // The view model goes first because it points into the store. The gate is then opened so
        // that a load still held can end, and the store is kept until it has: a load left waiting
        // would otherwise outlive the store that started it.
        vm.reset();
        loadGate.open();
        QTRY_VERIFY(!store->isRefreshing());
        store.reset();
    }

    // Both sides of midnight in Tokyo are covered: 16:00Z on 3 March is 01:00 on the 4th and
    // belongs to "Today", while 14:59Z is 23:59 on the 3rd and belongs to "Earlier". The day comes
    // from createdAt, then from occurredAt when createdAt is empty; with no readable date the row
    // goes to "Earlier".
    void daySplitReadsCreatedAtFirstInTheLocalZone()
    {
        NativeSessionRecord occurredOnly = rec(u"occurredOnly"_s, QString());
        occurredOnly.occurredAt = u"2026-03-04T00:30:00Z"_s;
        // Created at 11:00 on 3 March in Tokyo but occurred at 09:30 on the 4th. Landing in
        // "Earlier" shows that createdAt decides when both are present.
        NativeSessionRecord createdWins = rec(u"createdWins"_s, u"2026-03-03T02:00:00Z"_s);
        createdWins.occurredAt = u"2026-03-04T00:30:00Z"_s;
        NativeSessionRecord noDates = rec(u"noDates"_s, QString());
        // A space in place of the T and no zone. The text names the current day, yet the record is
        // expected under "Earlier", as if it had no date.
        NativeSessionRecord unreadable = rec(u"unreadable"_s, u"2026-03-04 01:00:00"_s);
        put({rec(u"morning"_s), rec(u"afterMidnightThere"_s, u"2026-03-03T16:00:00Z"_s),
             rec(u"beforeMidnightThere"_s, u"2026-03-03T14:59:00Z"_s), occurredOnly, createdWins, noDates, unreadable});
        const QStringList today = ids(vm->visibleRows(true));
        QVERIFY(today.contains(u"morning"_s));
        QVERIFY(today.contains(u"afterMidnightThere"_s));
        QVERIFY(today.contains(u"occurredOnly"_s));
        // Together with the three checks above, the size rules out any further row in "Today".
        QCOMPARE(today.size(), 3);
        const QStringList earlier = ids(vm->visibleRows(false));
        for (const QString &id : {u"beforeMidnightThere"_s, u"createdWins"_s, u"noDates"_s, u"unreadable"_s})
            QVERIFY2(earlier.contains(id), qPrintable(id));
        QCOMPARE(rowOf(u"occurredOnly"_s)->time, NativeSessionRecord::formatTime(occurredOnly.occurredAt, clock.now()));
        QCOMPARE(rowOf(u"noDates"_s)->time, u"Recent"_s);
        // The page keeps the store's order (newest first) in both sections.
        QCOMPARE(vm->rows()->today().size(), 3);
        QCOMPARE(ids(vm->rows()->today()), today);
    }

    // A record without a purpose counts as a meeting: 4 meetings and 2 records without purpose
    // give 6, next to 3 lectures. none1 is the one such record under "Today", so it shows that the
    // filter treats it the same way as the count does.
    void filterAndCountsOverTheWholeList()
    {
        QList<NativeSessionRecord> list;
        for (int i = 0; i < 3; ++i)
            list << rec(u"lecture%1"_s.arg(i), u"2026-03-04T01:0%1:00Z"_s.arg(i), NativeCapturePurpose::Lecture);
        for (int i = 0; i < 4; ++i)
            list << rec(u"meeting%1"_s.arg(i), u"2026-03-01T01:0%1:00Z"_s.arg(i), NativeCapturePurpose::Meeting);
        list << rec(u"none0"_s, u"2026-03-02T01:00:00Z"_s) << rec(u"none1"_s, u"2026-03-04T02:00:00Z"_s);
        put(list);
        QCOMPARE(vm->lectureCount(), 3);
        QCOMPARE(vm->meetingCount(), 6);
        vm->setTypeFilterText(u"lectures"_s);
        QCOMPARE(vm->visibleRows(true).size() + vm->visibleRows(false).size(), 3);
        QVERIFY(!ids(vm->visibleRows(true)).contains(u"none1"_s));
        vm->setTypeFilterText(u"meetings"_s);
        QCOMPARE(vm->visibleRows(true).size() + vm->visibleRows(false).size(), 6);
        QVERIFY(ids(vm->visibleRows(true)).contains(u"none1"_s));
        vm->setTypeFilterText(u"nonsense"_s); // not a filter: nothing changes
        QCOMPARE(vm->typeFilterText(), u"meetings"_s);
        // The query fits one lecture, yet the counts stay 3 and 6, with the "meetings" filter
        // still set: they cover the whole list, whatever the filter and the search hide.
        vm->setSearchText(u"lecture1"_s);
        QCOMPARE(vm->lectureCount(), 3);
        QCOMPARE(vm->meetingCount(), 6);
    }

    // Qt Test pairs this function with searchKey by its name and runs that test once per row.
    void searchKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("case and trim") << u"  Budget Review \n"_s << u"budget review"_s;
        QTest::newRow("accents dropped") << u"Café Über"_s << u"cafe uber"_s;
        // The ligature becomes the two letters f and i, and the circled digit a plain 1.
        QTest::newRow("compatibility forms") << u"ﬁnal ①"_s << u"final 1"_s;
        // Only the ends are trimmed. Runs of spaces inside a query are dealt with when it is cut
        // into pieces, as the "many spaces between" row of the search test shows.
        QTest::newRow("inner spaces stay") << u"a  b"_s << u"a  b"_s;
    }
    void searchKey()
    {
        QFETCH(QString, text);
        QTEST(VM::searchKey(text), "key");
    }

    // A query is cut at spaces, and each piece has to occur somewhere in the record, in any order
    // and not necessarily in the same field. "budget quarterly" matches with budget from the
    // summary and quarterly from the title; "budget zebra" fails because nothing holds zebra.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty") << u""_s << true;
        QTest::newRow("padded word") << u"   budget   "_s << true;
        QTest::newRow("capitals") << u"BUDGET"_s << true;
        // Query and record text are both folded: here the accent is in the query, in the next row
        // it is in the record's preview.
        QTest::newRow("accented letter") << u"büdget"_s << true;
        QTest::newRow("accented text, plain query") << u"cafe"_s << true;
        QTest::newRow("two fields") << u"quarterly budget"_s << true;
        QTest::newRow("two fields swapped") << u"budget quarterly"_s << true;
        QTest::newRow("many spaces between") << u"budget     quarterly"_s << true;
        QTest::newRow("prefix") << u"bud"_s << true;
        QTest::newRow("action owner") << u"priya"_s << true;
        QTest::newRow("action evidence") << u"whiteboard"_s << true;
        QTest::newRow("deadline") << u"thursday"_s << true;
        QTest::newRow("topic") << u"onboarding"_s << true;
        QTest::newRow("one piece missing") << u"budget zebra"_s << false;
        // A tab does not cut the query, so the whole text is one piece, and no field contains it.
        QTest::newRow("a tab stays inside the piece") << u"quarterly\tbudget"_s << false;
    }
    void search()
    {
        QFETCH(QString, query);
        // Each searchable word is put into a different field, so a matching row shows that its own
        // field is searched.
        NativeSessionRecord r = rec(u"s"_s);
        r.title = u"Quarterly planning"_s;
        r.summary = {u"The budget needs review."_s};
        r.deadlines = {u"Fix by Thursday"_s};
        r.topics = {u"Onboarding"_s};
        r.preview = u"Meeting at the café"_s;
        NativeInsightAction a;
        a.title = u"Send notes"_s;
        a.owner = u"Priya"_s;
        a.evidence = u"Whiteboard photo"_s;
        r.actions = {a};
        put({r});
        vm->setSearchText(query);
        QTEST(vm->matchesSearch(r), "matches");
        QFETCH(bool, matches);
        // Checks the same answer through the list. The record falls on the current day by its
        // default date, so it is one row under "Today" or none.
        QCOMPARE(vm->visibleRows(true).size(), matches ? 1 : 0);
    }

    void rowMappingAndOwnerTests()
    {
        // The spaces around the date must not spoil it: the row's time is compared below with that
        // of the trimmed text.
        NativeSessionRecord untitledLecture = rec(u"untitled"_s, u" 2026-03-04T01:00:00Z "_s, NativeCapturePurpose::Lecture);
        untitledLecture.title = u"  \n"_s;
        // 65,000 ms is one minute and five seconds, shown as 01:05.
        untitledLecture.durationMs = 65'000;
        NativeSessionRecord others = rec(u"others"_s);
        others.ownerUserId = u"you"_s;
        NativeSessionRecord noOwner = rec(u"noOwner"_s);
        noOwner.ownerUserId.clear();
        NativeSessionRecord noOwnerShared = rec(u"noOwnerShared"_s);
        noOwnerShared.ownerUserId.clear();
        noOwnerShared.sharedWithMe = true;
        NativeSessionRecord noOwnerStatus = rec(u"noOwnerStatus"_s);
        noOwnerStatus.ownerUserId.clear();
        noOwnerStatus.shareStatus = u"accepted"_s;
        put({untitledLecture, others, noOwner, noOwnerShared, noOwnerStatus});

        const SessionRowData untitled = *rowOf(u"untitled"_s);
        QCOMPARE(untitled.title, u"Untitled meeting"_s);
        QCOMPARE(untitled.duration, u"01:05"_s);
        QCOMPARE(untitled.time, NativeSessionRecord::formatTime(u"2026-03-04T01:00:00Z"_s, clock.now()));
        QCOMPARE(untitled.metaText(), u"Lecture · 01:05 · "_s + untitled.time);
        QVERIFY(!untitled.isShared);

        // Another user's id as owner makes the session shared: it can be removed from the list but
        // not managed.
        QVERIFY(rowOf(u"others"_s)->isShared);
        QVERIFY(!vm->canManage(rowOf(u"others"_s)));
        QVERIFY(vm->canRemove(rowOf(u"others"_s)));
        // With no owner id and no sign of sharing, the session is taken for the user's own.
        QVERIFY(!rowOf(u"noOwner"_s)->isShared);
        QVERIFY(vm->canManage(rowOf(u"noOwner"_s)));
        QVERIFY(!vm->canRemove(rowOf(u"noOwner"_s)));
        // With no owner id, either sign is enough to make the row shared, sharedWithMe or a share
        // status. Such a row can be neither managed nor removed, unlike one with another user's
        // id.
        for (const QString &id : {u"noOwnerShared"_s, u"noOwnerStatus"_s}) {
            QVERIFY(rowOf(id)->isShared);
            QVERIFY(!vm->canManage(rowOf(id)));
            QVERIFY(!vm->canRemove(rowOf(id)));
        }
        // A row without its record is found in the store; one the store lacks cannot be managed.
        SessionRowData bare;
        bare.id = u"noOwner"_s;
        QVERIFY(vm->canManage(bare));
        bare.id = u"gone"_s;
        QVERIFY(!vm->canManage(bare));
        QVERIFY(!vm->canRemove(bare));
    }

    void contentStates()
    {
        // Signed in with an empty cache: loading from the first drawing, before any sync.
        QCOMPARE(vm->contentState(), SessionsViewModel::ContentState::Loading);
        QVERIFY(vm->isLoadingList());
        // Shut before appear, so that the load it starts stays unfinished while the state is
        // checked.
        loadGate.isOpen = false;
        vm->appear();
        QCOMPARE(vm->contentState(), SessionsViewModel::ContentState::Loading);
        loadGate.open();
        QTRY_COMPARE(vm->contentState(), SessionsViewModel::ContentState::Sections);
        QVERIFY(vm->showsTodaySection()); // "No sessions yet" under "Today"
        QVERIFY(!vm->showsEarlierSection());

        put({rec(u"old"_s, u"2026-02-01T01:00:00Z"_s, NativeCapturePurpose::Meeting)});
        // Once "Earlier" has rows, an empty "Today" is no longer drawn. The filter check below
        // brings it back, as then both sections are empty.
        QVERIFY(!vm->showsTodaySection());
        QVERIFY(vm->showsEarlierSection());
        // No lecture and no query: "Today" with its empty card, not "No matching sessions".
        vm->setTypeFilterText(u"lectures"_s);
        QCOMPARE(vm->contentState(), SessionsViewModel::ContentState::Sections);
        QVERIFY(vm->showsTodaySection());

        vm->setTypeFilterText(u"all"_s);
        vm->setSearchText(u"old"_s);
        QCOMPARE(vm->contentState(), SessionsViewModel::ContentState::Sections);
        // A query with a match hides the empty "Today" section too.
        QVERIFY(!vm->showsTodaySection());
        QVERIFY(vm->showsEarlierSection());
        vm->setSearchText(u"nothing like it"_s);
        QCOMPARE(vm->contentState(), SessionsViewModel::ContentState::NoMatch);

        // Signed out: the card, even with rows left in the store.
        account->signedIn = false;
        // The query that matches nothing is still set, so this also shows that being signed out
        // goes before NoMatch.
        QCOMPARE(vm->contentState(), SessionsViewModel::ContentState::SignedOut);
    }

    void aLoadOfAnEmptyListShowsLoadingNotNoSessionsYet()
    {
        // Lets the first load finish, so that the Loading state seen later belongs to the second
        // load and not to a list that was never read.
        vm->appear();
        QTRY_VERIFY(!store->isLoading());
        server = {};
        loadGate.isOpen = false;
        store->clear();
        store->startReload(account->accessToken, true);
        // The reload runs as its own task, so the test waits until the store reports it before it
        // reads the state.
        QTRY_VERIFY(store->isLoading());
        QCOMPARE(vm->contentState(), SessionsViewModel::ContentState::Loading);
        loadGate.open();
        QTRY_VERIFY(!store->isLoading());
        QCOMPARE(vm->contentState(), SessionsViewModel::ContentState::Sections);
        QVERIFY(vm->showsTodaySection());
    }

    // Compares revisions, not whole records: s1 gets a new transcript but keeps its updatedAt and
    // gives no signal, while s3 gets a new title and a later updatedAt and gives one dataChanged.
    void aReloadThatChangesOneRowUpdatesOnlyThatRow()
    {
        QList<NativeSessionRecord> list;
        for (int i = 0; i < 5; ++i)
            list << rec(u"s%1"_s.arg(i), u"2026-03-04T01:0%1:00Z"_s.arg(i));
        put(list);
        SessionSectionRowsModel *rows = vm->rows();
        QCOMPARE(rows->count(), 5);
        // The spies are made after the first put, so the insertions of the initial five rows are
        // not counted.
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        // A new transcript without a new revision is the same row; a new title is not.
        list[1].transcript = u"Longer now"_s;
        list[3].title = u"Renamed"_s;
        list[3].updatedAt = u"2026-03-04T02:30:00Z"_s;
        put(list);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(removed.size(), 0);
        // No removal or insertion also means that the later updatedAt did not move the row.
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(changed.size(), 1);
        // The row number comes from the signal, because the store decides the order and index 3 of
        // the list here need not be row 3.
        const int row = changed.first().at(0).toModelIndex().row();
        QCOMPARE(rows->at(row).title, u"Renamed"_s);
    }

    void presentingActions()
    {
        NativeSessionRecord untitled = rec(u"untitled"_s);
        untitled.title.clear();
        NativeSessionRecord others = rec(u"others"_s);
        others.ownerUserId = u"you"_s;
        put({untitled, others});
        vm->presentSessionActions(u"untitled"_s);
        QVERIFY(vm->hasActionSession());
        // The sheet's heading shows the placeholder, but the rename form starts from the record's
        // empty title, so the placeholder is not offered as a name to save.
        QCOMPARE(vm->actionTitle(), u"Untitled meeting"_s);
        QCOMPARE(vm->renameTitle(), QString()); // the record's own title
        QCOMPARE(vm->actionMessage(), QString());
        QCOMPARE(vm->actionMode(), SessionsViewModel::SessionActionMode::Menu);
        QVERIFY(vm->canManageAction());

        // Presenting another session while the sheet is open replaces the first one; no close is
        // needed in between.
        vm->presentSessionActions(u"others"_s);
        QCOMPARE(vm->actionMessage(), QString::fromLatin1(VM::sharedNotice));
        QVERIFY(!vm->canManageAction());
        QVERIFY(vm->canRemoveAction());
        vm->showRename(); // disabled for someone else's session
        QCOMPARE(vm->actionMode(), SessionsViewModel::SessionActionMode::Menu);
        vm->requestDelete();
        QVERIFY(vm->hasPendingDelete());
        // The same request has two meanings: for someone else's session it takes the row off the
        // user's list, for an own session it deletes the session, as the second half checks.
        QCOMPARE(vm->pendingDeleteTitle(), u"Remove from my list?"_s);
        QCOMPARE(vm->pendingDeleteButton(), u"Remove"_s);
        vm->cancelDelete(); // the sheet stays as it was
        QVERIFY(!vm->hasPendingDelete());
        QVERIFY(vm->hasActionSession());

        vm->presentSessionActions(u"untitled"_s);
        vm->requestDelete();
        QCOMPARE(vm->pendingDeleteTitle(), u"Delete session?"_s);
        QCOMPARE(vm->pendingDeleteMessage(),
                 u"This removes the session from your account and the web app. Shared copies will lose access."_s);
        QCOMPARE(vm->pendingDeleteButton(), u"Delete"_s);
        vm->cancelDelete();
        vm->closeSessionActions();
        QVERIFY(!vm->hasActionSession());
    }

    void renameIsBusyUntilTheForcedReload()
    {
        put({rec(u"s1"_s)});
        vm->presentSessionActions(u"s1"_s);
        vm->showRename();
        QCOMPARE(vm->actionMode(), SessionsViewModel::SessionActionMode::Rename);

        vm->setRenameTitle(u" \t \n"_s);
        // A title of nothing but white space is refused with a message, before the rename service
        // is called.
        waitTask(vm->renameActionSession());
        QCOMPARE(vm->actionMessage(), u"Add a session title first."_s);
        QVERIFY(calls.isEmpty());

        // The ends are trimmed and each run of white space, tabs included, becomes one space,
        // which gives "Budget review 2026".
        vm->setRenameTitle(u" Budget  review\t2026\n"_s);
        // Holds the reload that follows the rename, so the busy state in between can be checked.
        loadGate.isOpen = false;
        const int loadsBefore = loads;
        // Starts the rename without waiting for it. Waiting on renameActionSession here would not
        // end, as its reload stops at the shut gate.
        vm->submitRename();
        QTRY_COMPARE(calls, QStringList{u"rename s1 [Budget review 2026]"_s});
        // The new load marks the point where the rename has been answered and the reload is under
        // way.
        QTRY_COMPARE(loads, loadsBefore + 1);
        // Renamed, and still busy while the forced reload runs: closing does nothing.
        QVERIFY(vm->isSessionActionBusy());
        QCOMPARE(vm->actionMessage(), u"Renamed. Web will show the same title after refresh."_s);
        QCOMPARE(vm->capture()->captureStatusText(), u"Session renamed."_s);
        QCOMPARE(vm->actionTitle(), u"Budget review 2026"_s);
        QCOMPARE(vm->actionMode(), SessionsViewModel::SessionActionMode::Menu);
        QCOMPARE(vm->renameTitle(), u"Budget review 2026"_s);
        vm->closeSessionActions();
        QVERIFY(vm->hasActionSession());
        loadGate.open();
        QTRY_VERIFY(!vm->isSessionActionBusy());
    }

    void renameFailureKeepsTheForm()
    {
        put({rec(u"s1"_s)});
        // The co_return after the throw is not reached, but it makes the lambda a coroutine, so
        // the error is kept in the task and appears when the task is awaited, as with a failed
        // request.
        renameReply = [](QString, QString) -> QCoro::Task<NativeSessionRecord> {
            throw NativeCaptureError::server(u"Session could not be renamed."_s);
            co_return NativeSessionRecord();
        };
        vm->presentSessionActions(u"s1"_s);
        vm->showRename();
        vm->setRenameTitle(u"New"_s);
        waitTask(vm->renameActionSession());
        QCOMPARE(vm->actionMessage(), u"Session could not be renamed."_s);
        QCOMPARE(vm->actionMode(), SessionsViewModel::SessionActionMode::Rename);
        QCOMPARE(vm->renameTitle(), u"New"_s);
        QVERIFY(!vm->isSessionActionBusy());
        // A failure is told in the sheet only; the page's status line stays empty and the store
        // keeps the old title.
        QCOMPARE(vm->capture()->captureStatusText(), QString());
        QCOMPARE(store->sessions().first().title, u"s1"_s);
    }

    void share()
    {
        NativeSessionRecord others = rec(u"others"_s);
        others.ownerUserId = u"you"_s;
        put({rec(u"s1"_s), others});
        vm->presentSessionActions(u"others"_s);
        // Ownership is checked before the address: no address was entered, yet the message is
        // about the owner.
        waitTask(vm->shareActionSession());
        QCOMPARE(vm->actionMessage(), u"Only the owner can share this session."_s);

        vm->presentSessionActions(u"s1"_s);
        vm->showShare();
        vm->setShareEmail(u"   "_s);
        waitTask(vm->shareActionSession());
        QCOMPARE(vm->actionMessage(), u"Enter an email address."_s);
        QVERIFY(calls.isEmpty());

        // The address is trimmed and put in lower case before it goes to the service.
        vm->setShareEmail(u"  Ann@Example.COM \n"_s);
        waitTask(vm->shareActionSession());
        QCOMPARE(calls, QStringList{u"share s1 [ann@example.com]"_s});
        // The text returned by the service is shown as it is, both in the sheet and in the status
        // line.
        QCOMPARE(vm->actionMessage(), u"Shared with ann@example.com."_s);
        QCOMPARE(vm->capture()->captureStatusText(), u"Shared with ann@example.com."_s);
        QCOMPARE(vm->shareEmail(), QString());
        QCOMPARE(vm->actionMode(), SessionsViewModel::SessionActionMode::Menu);
        QVERIFY(!vm->isSessionActionBusy());
    }

    // Recording takes three steps: beginCapture asks for a purpose, choosePurpose stores the
    // answer and clears the pending action, and purposeSheetDismissed acts on that answer. A
    // dismissal without an answer drops the request.
    void recordRoad()
    {
        put({rec(u"s1"_s)});
        // Dismissed without an answer: nothing happens.
        vm->capture()->beginCapture(u"record"_s);
        QCOMPARE(vm->capture()->captureActionText(), u"record"_s);
        vm->capture()->purposeSheetDismissed();
        QCOMPARE(vm->capture()->captureActionText(), QString());
        QVERIFY(recordings.isEmpty());

        QSignalSpy home(vm.get(), &VM::homeTabRequested);
        vm->capture()->beginCapture(u"record"_s);
        vm->capture()->choosePurpose(u"lecture"_s);
        QCOMPARE(vm->capture()->captureActionText(), QString());
        vm->capture()->purposeSheetDismissed();
        vm->capture()->purposeSheetDismissed(); // the close handler runs once per choice
        QCOMPARE(recordings, QList<NativeCapturePurpose>{NativeCapturePurpose::Lecture});
        QCOMPARE(home.size(), 1);

        // The pushed page starts the recorder and stays where it is.
        auto pushed = make(false);
        QSignalSpy pushedHome(pushed.get(), &VM::homeTabRequested);
        pushed->capture()->beginCapture(u"record"_s);
        pushed->capture()->choosePurpose(u"meeting"_s);
        pushed->capture()->purposeSheetDismissed();
        // Two, because the pushed page adds to the same list as the first page.
        QCOMPARE(recordings.size(), 2);
        QCOMPARE(pushedHome.size(), 0);

        // Signed out: only the status line.
        account->signedIn = false;
        vm->capture()->beginCapture(u"upload"_s);
        QCOMPARE(vm->capture()->captureStatusText(), u"Sign in before recording or uploading audio."_s);
        // The request stops before an action is set, so no purpose is asked for.
        QCOMPARE(vm->capture()->captureActionText(), QString());
    }

    void importGuards()
    {
        // handleAudioImport takes either a path or an exception. The error's own text, "x", is not
        // shown; the status line says cancelled.
        waitTask(vm->capture()->handleAudioImport(std::make_exception_ptr(NativeCaptureError::server(u"x"_s))));
        QCOMPARE(vm->capture()->captureStatusText(), u"Audio upload cancelled."_s);

        // The upload road: the importer opens on a later turn, after the sheet has gone.
        vm->capture()->beginCapture(u"upload"_s);
        vm->capture()->choosePurpose(u"meeting"_s);
        vm->capture()->purposeSheetDismissed();
        // Must be checked before control returns to the event loop. The QTRY_VERIFY that follows
        // runs the loop, and the importer opens there.
        QVERIFY(!vm->capture()->showFileImporter());
        QTRY_VERIFY(vm->capture()->showFileImporter());
        vm->capture()->beginCapture(u"record"_s); // refused while the importer is shown
        QCOMPARE(vm->capture()->captureActionText(), QString());
        // Tells the view model that the importer has gone, since no real one is there to report
        // it.
        vm->capture()->fileImporterClosed();

        account->signedIn = false;
        waitTask(vm->capture()->handleAudioImport(u"/tmp/none.m4a"_s));
        QCOMPARE(vm->capture()->captureStatusText(), u"Sign in before uploading audio."_s);
    }
};

// Written out instead of using a QTEST macro so that the time zone is set before the application
// and the first local-time conversion. noonInTokyo is built even earlier, but from a text in UTC,
// so the zone does not affect it.
int main(int argc, char **argv)
{
    qputenv("TZ", "Asia/Tokyo");
    // Makes the C library take up the changed TZ value; without the two lines the day split would
    // follow the zone of the machine.
    tzset();
    QCoreApplication app(argc, argv);
    TestSessionsList test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionslist.moc"
