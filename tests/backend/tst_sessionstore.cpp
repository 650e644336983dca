// The session store: reload rules, per-account cache and removed rows.
#include "SessionStoreFixture.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

// QObject has to stay the first base, as moc requires. The fixture supplies the store, a clock
// moved by hand, and a backend whose answers are queued with answer() or fail() and counted in
// loads.
class TestSessionStore : public QObject, protected SessionStoreFixture
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and each data row, so queued
    // answers, files and the clock do not carry over.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // The list model follows the store: a reload that changes one session changes one row,
    // a removal removes one, and the rows keep the store's order.
    void listModelFollowsTheStore()
    {
        SessionListModel model(store.get(), clock.get());
        // Watches the model's signals and indexes during every change below and fails the test
        // when they contradict each other, for example rows announced but not inserted.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto rowIds = [&] {
            QStringList out;
            for (int row = 0; row < model.rowCount(); ++row)
                out << model.data(model.index(row), Qt::UserRole + 1).value<NativeSessionRecord>().id;
            return out;
        };
        // Answered oldest first, while the rows are expected as c, b, a: the order is made by the
        // store and not taken from the answer.
        QList<NativeSessionRecord> list{session("a", now().addSecs(-300)), session("b", now().addSecs(-200)),
                                        session("c", now().addSecs(-100))};
        answer(list);
        await(store->reload(currentToken, true));
        QCOMPARE(rowIds(), ids(store->sessions()));
        QCOMPARE(rowIds(), (QStringList{"c", "b", "a"}));

        list[1].title = "Renamed";
        answer(list);
        // The spies are set up after the first load, so its inserted rows are not counted and the
        // numbers below belong to the changes alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        await(store->reload(currentToken, true));
        QCOMPARE(changed.size(), 1);
        // "b" lies between the newer "c" and the older "a", so its row is 1.
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), model.roleNames().key("row")).value<SessionRowData>().title,
                 QStringLiteral("Renamed"));
        // The reload hands over a whole new list, yet the model must find the one difference. A
        // reset or a remove and insert would show the same rows but make a view lose its place.
        QCOMPARE(inserted.size() + removed.size() + reset.size(), 0);

        // A row compares what it shows and the session's revision: a new transcript under a
        // new revision changes its row (and the row hands out the new session); the same list
        // again changes none.
        list[0].transcript = "Fresh words";
        // The new revision is what makes the row differ, since a transcript alone is not compared.
        // "a" is still expected in row 2 afterwards: a newer updatedAt must not move it to the top
        // here.
        list[0].updatedAt = nativeTimestamp(now());
        answer(list);
        changed.clear();
        await(store->reload(currentToken, true));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
        QCOMPARE(model.data(model.index(2), Qt::UserRole + 1).value<NativeSessionRecord>().transcript,
                 QStringLiteral("Fresh words"));
        QCOMPARE(model.session("a")->transcript, QStringLiteral("Fresh words"));
        answer(list);
        changed.clear();
        await(store->reload(currentToken, true));
        QCOMPARE(changed.size(), 0);

        store->removeSession("c");
        QCOMPARE(removed.size(), 1);
        QCOMPARE(rowIds(), (QStringList{"b", "a"}));
        // Clearing takes the rows away as removals too. The reset spy has counted since the
        // rename, so its zero covers the clear as well as the reloads.
        store->clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.size(), 0);
    }

    void emptyTokenClearsAndLoadsNothing()
    {
        answer({session("a", now())});
        await(store->reload(currentToken, false));
        // Read after the first load, so the difference below counts only what the blank token
        // causes.
        const quint64 epoch = store->accountEpoch();
        // White space alone counts as no token. The store empties the list, moves on to a new
        // account epoch and does not ask the server: loads stays at the 1 of the first reload.
        await(store->reload("  \n", false));
        QVERIFY(store->sessions().isEmpty());
        QCOMPARE(store->message(), QStringLiteral("Sign in to load your sessions."));
        QCOMPARE(store->accountEpoch(), epoch + 1);
        QCOMPARE(backend->loads, 1);
    }

    void tokenOfAnotherAccountChangesNothing()
    {
        // The token handed in must be the signed-in account's own. One that is not is ignored
        // without a message, and forcing the reload does not get past this check.
        await(store->reload(token("someone-else"), true));
        QCOMPARE(backend->loads, 0);
        QVERIFY(store->message().isEmpty());
    }

    // Two answers are queued and the fake clock moves by hand. At 10 s the unforced reload is
    // skipped and leaves the second answer in the queue; at 16 s it loads and takes it, which
    // gives two sessions.
    void unforcedReloadsWithinFifteenSeconds()
    {
        answer({session("a", now())});
        answer({session("a", now()), session("b", now())});
        await(store->reload(currentToken, false));
        QCOMPARE(store->message(), QStringLiteral("Sessions synced."));
        clock->advance(10'000);
        await(store->reload(currentToken, false));
        QCOMPARE(backend->loads, 1);
        clock->advance(6'000);
        await(store->reload(currentToken, false));
        QCOMPARE(backend->loads, 2);
        QCOMPARE(store->sessions().size(), 2);
        // An empty list always loads.
        answer({});
        answer({});
        // This forced load leaves the list empty. The unforced one right after it, at the same
        // clock time, still goes to the server, so the count rises from 2 to 4.
        await(store->reload(currentToken, true));
        await(store->reload(currentToken, false));
        QCOMPARE(backend->loads, 4);
    }

    void forcedReloadDuringRefreshWaitsForOneMoreLoad()
    {
        answer({session("first", now())});
        answer({session("second", now())});
        // The closed gate holds the first load at the backend, so the forced reload is certain to
        // arrive while a refresh is running.
        backend->gate.isOpen = false;
        bool firstDone = false, forcedDone = false;
        Tasks::launch(store->reload(currentToken, false), nullptr, [&] { firstDone = true; });
        QTRY_COMPARE(backend->loads, 1);
        QVERIFY(store->isLoading());
        Tasks::launch(store->reload(currentToken, true), nullptr, [&] { forcedDone = true; });
        // Gives the event loop time to finish the forced reload wrongly. It must not end along
        // with the running load, whose answer may be older than the change that made the caller
        // force it.
        QTest::qWait(20);
        QVERIFY(!forcedDone);
        backend->gate.open();
        QTRY_VERIFY(forcedDone);
        QVERIFY(firstDone);
        // One load for the first call and one for the forced call. The list then holds the second
        // answer, so the later load has the last word.
        QCOMPARE(backend->loads, 2);
        QCOMPARE(ids(store->sessions()), QStringList{"second"});
        QVERIFY(!store->isRefreshing());
        QVERIFY(!store->isLoading());
    }

    void resultArrivingAfterClearIsDropped()
    {
        answer({session("late", now())});
        backend->gate.isOpen = false;
        Tasks::launch(store->reload(currentToken, false), nullptr);
        QTRY_COMPARE(backend->loads, 1);
        store->clear();
        // clear() ends the refreshing state at once, without waiting for the load still held at
        // the gate.
        QVERIFY(!store->isRefreshing());
        // The answer now arrives for a list that was cleared meanwhile. It must leave no trace: no
        // rows, no message and no refreshing state.
        backend->gate.open();
        QTest::qWait(20);
        QVERIFY(store->sessions().isEmpty());
        QVERIFY(!store->isRefreshing());
        QVERIFY(store->message().isEmpty());
    }

    void failedRefreshKeepsRows()
    {
        // With no rows to fall back on, the server's own text becomes the message.
        fail(std::make_shared<NativeCaptureError>(NativeCaptureError::server("The server is busy.")));
        await(store->reload(currentToken, true));
        QCOMPARE(store->lastLoadError(), QStringLiteral("The server is busy."));
        QCOMPARE(store->message(), store->lastLoadError());

        answer({session("a", now())});
        await(store->reload(currentToken, true));
        QCOMPARE(store->lastLoadError(), QString());
        // Now there is a row to keep, so the message says that saved sessions are shown, while
        // lastLoadError() still holds the failure itself. The success in between had emptied that
        // error.
        fail(std::make_shared<NativeURLError>(NativeURLError::notConnectedToInternet));
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), QStringList{"a"});
        QCOMPARE(store->message(), QStringLiteral("Using saved sessions. Refresh failed."));
        QVERIFY(!store->lastLoadError().isEmpty());
    }

    void removedRowStaysAwayFor180Seconds()
    {
        const auto a = session("a", now()), b = session("b", now().addSecs(-60));
        // One answer for each of the three reloads. The server goes on listing "a" throughout, so
        // it is the store alone that keeps the removed row away.
        for (int i = 0; i < 3; ++i)
            answer({a, b});
        await(store->reload(currentToken, true));
        store->removeSession("a");
        QCOMPARE(ids(store->sessions()), QStringList{"b"});
        // At 179 s the removed row is still held back; one second later, at exactly 180 s, it is
        // shown again. The reloads are forced because the last one comes only 1 s after the one
        // before it.
        clock->advance(179'000);
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), QStringList{"b"});
        clock->advance(1'000);
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), (QStringList{"a", "b"}));
        // A screen that merges the row again brings it back at once.
        store->removeSession("a");
        // No time passes between the removal and this upsert, so the row can only be back because
        // upsert lifts the hold.
        store->upsert(a);
        QCOMPARE(ids(store->sessions()), (QStringList{"a", "b"}));
    }

    void listIsNewestFirstAndMergeReplacesById()
    {
        answer({session("old", now().addDays(-3)), session("new", now()), session("mid", now().addDays(-1))});
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), (QStringList{"new", "mid", "old"}));
        // Index 2 is "old", the last row. Merging the renamed copy must replace it where it
        // stands: still three rows, and the new title at index 2.
        NativeSessionRecord renamed = store->sessions().at(2).renamed("Renamed");
        store->upsert(renamed);
        QCOMPARE(store->sessions().size(), 3);
        QCOMPARE(store->sessions().at(2).title, QStringLiteral("Renamed"));
        // A session is found by its id; none for an id the list does not hold.
        QVERIFY(store->session("old"));
        QCOMPARE(store->session("old")->title, QStringLiteral("Renamed"));
        // Compares addresses: session() points into the store's own list and does not copy. Such a
        // pointer is for use at once, not for keeping across a change of the list.
        QCOMPARE(store->session("mid"), &store->sessions().at(1));
        QVERIFY(!store->session("gone"));
        QVERIFY(!store->session(QString()));
        // Signed out: upsert does nothing.
        currentToken.clear();
        store->upsert(session("x", now()));
        QCOMPARE(store->sessions().size(), 3);
    }

    // A loaded list is shown as it came unless a session repeats (the later copy takes the
    // earlier one's place) or was deleted here a moment ago (it stays away).
    void loadedListKeepsOneRowPerSessionAndNoneJustDeleted_data()
    {
        QTest::addColumn<QStringList>("answered");
        QTest::addColumn<QString>("deletedFirst");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("titleOfB");
        QTest::newRow("as it came") << QStringList{"a", "b", "c"} << QString() << QStringList{"a", "b", "c"}
                                    << "Session b";
        QTest::newRow("a session twice") << QStringList{"a", "b", "c", "b"} << QString() << QStringList{"a", "b", "c"}
                                         << "Session b, again";
        QTest::newRow("one just deleted") << QStringList{"a", "b", "c"} << "c" << QStringList{"a", "b"} << "Session b";
    }
    void loadedListKeepsOneRowPerSessionAndNoneJustDeleted()
    {
        QFETCH(QStringList, answered);
        QFETCH(QString, deletedFirst);
        QFETCH(QStringList, shown);
        QFETCH(QString, titleOfB);
        if (!deletedFirst.isEmpty()) {
            // The session is loaded first so that there is a row to delete. The real answer then
            // lists it again, and the forced reload must leave it out.
            answer({session(deletedFirst, now())});
            await(store->reload(currentToken, true));
            store->removeSession(deletedFirst);
        }
        QList<NativeSessionRecord> list;
        bool seenB = false;
        for (int i = 0; i < answered.size(); ++i) {
            // The time comes from the first position of the id, so both copies of "b" are 60 s old
            // and sorting by time cannot favour either one. The other ids step back a minute each,
            // which makes the answered order the newest-first order.
            NativeSessionRecord r = session(answered[i], now().addSecs(-60 * answered.indexOf(answered[i])));
            // std::exchange returns the old flag and sets it, so the first "b" yields false and
            // keeps its title while a later one is renamed. The id test comes first, so other
            // sessions do not touch the flag.
            if (r.id == QLatin1String("b") && std::exchange(seenB, true))
                r = r.renamed(QStringLiteral("Session b, again"));
            list.append(r);
        }
        answer(list);
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), shown);
        QVERIFY(store->session("b"));
        QCOMPARE(store->session("b")->title, titleOfB);
    }

    void cacheIsPrivateAndRestoresWithoutNetwork()
    {
        answer({session("a", now()), session("b", now().addSecs(-5))});
        await(store->reload(currentToken, true));
        // Cache writes finish after the reload has returned, so the file may be looked at only
        // once they are through.
        store->waitForCacheWrites();
        const QString file = store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.json";
        QVERIFY(QFile::exists(file));
        // The mask 0x0077 covers the read, write and execute bits of group and others; none may be
        // set. Owner and user bits lie above it and are checked on the next line, where Qt reports
        // both for a file of the current user.
        QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        const auto folderPerms = QFile::permissions(store->listCacheFolder());
        QVERIFY(!(folderPerms & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther)));
        // The time of the load is kept in the settings and not in the cache file, so waiting for
        // the file writes does not cover it; hence the retry.
        QTRY_VERIFY(defaults->contains("vantoq.native.sessions.loadedAt.u1"));

        // A new start with no network: the list comes from the device.
        store = makeStore();
        fail(std::make_shared<NativeURLError>(NativeURLError::notConnectedToInternet));
        await(store->reload(currentToken, false));
        QCOMPARE(ids(store->sessions()), (QStringList{"a", "b"}));
        QCOMPARE(store->message(), QStringLiteral("Using saved sessions. Refresh failed."));
        // Compares the whole record, so a field lost on the way to the file and back would show
        // here and not only a missing row.
        QCOMPARE(store->sessions().at(0), session("a", now()));
    }

    void cacheWritesLandInOrder()
    {
        answer({session("a", now())});
        await(store->reload(currentToken, true));
        // Fifty changes are made without waiting in between, so their writes pile up behind each
        // other. If an older one landed last, the file would hold fewer sessions than the store or
        // still contain "a".
        for (int i = 0; i < 50; ++i)
            store->upsert(session(QStringLiteral("n%1").arg(i), now().addSecs(i)));
        store->removeSession("a");
        store->waitForCacheWrites();
        const auto cached = SessionListCacheFile::read(store->listCacheFolder(), "vantoq.native.sessions.cache.u1.json");
        QVERIFY(cached);
        QCOMPARE(cached->records, store->sessions());
        // A list this short is written whole each time, so nothing is left in a journal.
        QCOMPARE(cached->journalBytes, 0);
    }

    // A long list: a change of one session appends that session to the journal and leaves the
    // base alone; a new start reads both back exactly, and a journal cut at its last line
    // yields the list before that line and takes the next change after the cut.
    void longListChangesAreJournaled()
    {
        QList<NativeSessionRecord> list;
        for (int i = 0; i < 24; ++i) {
            NativeSessionRecord r = session(QStringLiteral("s%1").arg(i), now().addSecs(-60 * i));
            // Makes the list long enough for the journal: "Speaker 1: word 0 " is 18 characters,
            // 14,400 when repeated 800 times, and the 24 transcripts together come to 356,800.
            r.transcript = QStringLiteral("Speaker 1: word %1 ").arg(i).repeated(800);
            list << r;
        }
        answer(list);
        await(store->reload(currentToken, true));
        store->waitForCacheWrites();
        const QString base = store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.json";
        const QString journal = store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.journal";
        QFile baseFile(base);
        QVERIFY(baseFile.open(QIODevice::ReadOnly));
        const QByteArray baseBytes = baseFile.readAll();
        baseFile.close();
        // Guards the test's own premise: below this size changes would rewrite the base file and
        // the checks on the journal would mean nothing.
        QVERIFY(baseBytes.size() >= SessionListCacheFile::Writer::journalFrom);
        QVERIFY(!QFile::exists(journal));

        NativeSessionRecord renamed = store->sessions().at(3);
        renamed.title = "Renamed";
        store->upsert(renamed);
        // Kept for the cut further down. The journal receives the rename, the new session and the
        // removal in this order, so losing the last line must give this list with "new" in front.
        const QList<NativeSessionRecord> afterRename = store->sessions();
        store->upsert(session("new", now().addSecs(30)));
        store->removeSession("s5");
        store->waitForCacheWrites();
        QVERIFY(baseFile.open(QIODevice::ReadOnly));
        // Compared byte by byte: the three changes must not have rewritten the base.
        QCOMPARE(baseFile.readAll(), baseBytes);
        baseFile.close();
        QVERIFY(QFileInfo(journal).size() > 0);
        // The rename writes one of 24 long sessions, and the other two changes are small, so the
        // journal stays well under an eighth of the base. A journal that repeated the whole list
        // would not.
        QVERIFY(QFileInfo(journal).size() < baseBytes.size() / 8);
        QCOMPARE(QFile::permissions(journal) & 0x0077, QFileDevice::Permissions());
        const QList<NativeSessionRecord> expected = store->sessions();

        // A fresh store on the same folder stands for the next start; what it shows can come only
        // from the base and the journal.
        store = makeStore();
        store->restoreCached(currentToken);
        QCOMPARE(store->sessions(), expected);

        // Cut inside the last line (the removal), as a write stopped halfway leaves it.
        {
            QFile cut(journal);
            QVERIFY(cut.open(QIODevice::ReadWrite));
            const QByteArray bytes = cut.readAll();
            // The search starts before the final newline, so it finds the end of the line before
            // the last one. With "aa\nbbbb\n" it starts at 6, finds 2 and gives 3 as the start of
            // the last line; the file is then cut to 3 + 5 / 2 = 5 bytes, "aa\nbb".
            const qsizetype lastLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
            QVERIFY(cut.resize(lastLine + (bytes.size() - lastLine) / 2));
        }
        const auto read = SessionListCacheFile::read(store->listCacheFolder(), NativeSessionStore::cacheFileName("vantoq.native.sessions.cache.u1"));
        QVERIFY(read);
        // The halved line was the removal of "s5", so that session is back, while the two whole
        // lines before it still count.
        QCOMPARE(ids(read->records), QStringList{"new"} + ids(afterRename));
        store = makeStore();
        // The background restore must reach the same list from the cut journal as the direct read
        // above.
        QVERIFY(await(store->restoreCachedInBackground(currentToken)));
        QCOMPARE(store->sessions(), read->records);
        // The next change must not be joined to the half line left in the file. If it were, the
        // restore below would miss the removal and show "s7" again.
        store->removeSession("s7");
        store->waitForCacheWrites();
        const QList<NativeSessionRecord> afterCut = store->sessions();
        store = makeStore();
        store->restoreCached(currentToken);
        QCOMPARE(store->sessions(), afterCut);
        QVERIFY(!ids(afterCut).contains("s7"));
    }

    // Changes after a removal (the later sessions move up a place) and a session put back as it
    // was are journaled: the next start reads the list as it was left.
    void changesAfterRemovalAreReadBack()
    {
        QList<NativeSessionRecord> list;
        for (int i = 0; i < 24; ++i) {
            NativeSessionRecord r = session(QStringLiteral("s%1").arg(i), now().addSecs(-60 * i));
            r.transcript = QStringLiteral("Speaker 1: word %1 ").arg(i).repeated(800);
            list << r;
        }
        answer(list);
        await(store->reload(currentToken, true));
        store->waitForCacheWrites();
        const QString base = store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.json";
        // Reads the file afresh at each call, so the comparison at the end sees what is on disk
        // then. A file that cannot be opened gives empty bytes.
        const auto readBase = [&base] {
            QFile file(base);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray baseBytes = readBase();
        const NativeSessionRecord gone = store->sessions().at(5);
        store->removeSession(gone.id);
        store->waitForCacheWrites();
        QVERIFY(!ids(store->sessions()).contains(gone.id));
        // With "s5" gone, index 10 holds "s11", which stood at 11 in the base. A change recorded
        // by its place in the old list would land on the wrong session when read back.
        NativeSessionRecord renamed = store->sessions().at(10);
        renamed.title = "Renamed after the removal";
        store->upsert(renamed);
        store->waitForCacheWrites();
        // The session returns with exactly the content the base still holds for it. It must be
        // journaled all the same, or the earlier removal would win at the next start.
        store->upsert(gone);
        store->waitForCacheWrites();
        const QList<NativeSessionRecord> expected = store->sessions();
        QVERIFY(ids(expected).contains(gone.id));
        QCOMPARE(readBase(), baseBytes); // both changes went to the journal

        store = makeStore();
        store->restoreCached(currentToken);
        QCOMPARE(store->sessions(), expected);
    }

    // A read of the saved list begun at the top of the start lands by itself once it ends, when
    // it is the signed-in account's own file and the account answers at once; otherwise it
    // waits for the restore the screens ask for, which shows the account's list either way.
    void readAheadLandsWhenItIsTheAccountsOwn_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<bool>("answersAtOnce");
        QTest::addColumn<bool>("landsByItself");
        // Only the first row meets both conditions. In the second the file is right but the
        // account cannot yet say whose it is; in the third the account answers but the file
        // belongs to someone else.
        QTest::newRow("own file") << "u1" << true << true;
        QTest::newRow("own file, token still being read") << "u1" << false << false;
        QTest::newRow("another user's file") << "u2" << true << false;
    }
    void readAheadLandsWhenItIsTheAccountsOwn()
    {
        QFETCH(QString, owner);
        QFETCH(bool, answersAtOnce);
        QFETCH(bool, landsByItself);
        answer({session("a", now()), session("b", now().addSecs(-5))});
        await(store->reload(currentToken, true));
        store->waitForCacheWrites();
        const QString folder = store->listCacheFolder();
        const QString ownName = NativeSessionStore::cacheFileName("vantoq.native.sessions.cache.u1");
        const QString readName = NativeSessionStore::cacheFileName("vantoq.native.sessions.cache." + owner);
        // The other user's file is a copy of this account's list. If the store showed it by
        // mistake, the list would not be empty and the check after the read would fail.
        if (readName != ownName)
            QVERIFY(QFile::copy(folder + "/" + ownName, folder + "/" + readName));

        store = makeStore();
        account.atOnce = answersAtOnce;
        // Folder and name are captured by value because the read runs on a pool thread.
        const NativeSessionStore::DeviceCopyRead read =
            QtConcurrent::run([folder, readName] { return SessionListCacheFile::read(folder, readName); });
        store->takeReadAhead(readName, read);
        // Told after the store's own watch of the same read.
        QFutureWatcher<std::optional<SessionListCacheFile::Contents>> handled;
        // The spy is connected before the future is set, so the signal cannot slip by. It may
        // already have been counted when the next check runs, which is why that check looks at the
        // count before it waits.
        QSignalSpy ended(&handled, &QFutureWatcherBase::finished);
        handled.setFuture(read);
        QVERIFY(!ended.isEmpty() || ended.wait(hangGuardMs));
        // In the two cases that do not land, the read has ended and its result has been handled,
        // yet nothing is shown until a restore asks for it.
        QCOMPARE(ids(store->sessions()), landsByItself ? (QStringList{"a", "b"}) : QStringList{});

        // The account's own read, landed or waiting, is not read again from the file.
        if (readName == ownName)
            QVERIFY(QFile::remove(folder + "/" + ownName));
        // From here the account answers in every row, so the restore can settle whose list to
        // show. In the own-file rows the file is gone and the list must come from the read already
        // made; in the other row the account's own file is still there to be read.
        account.atOnce = true;
        QVERIFY(await(store->restoreCachedInBackground(currentToken)));
        QCOMPARE(ids(store->sessions()), (QStringList{"a", "b"}));
    }

    // The saved copy is read off the main thread: a sign-out meanwhile keeps it out of the
    // list, and the reload ends without asking the server.
    void savedCopyReadDuringSignOutIsDropped()
    {
        answer({session("a", now())});
        await(store->reload(currentToken, true));
        store->waitForCacheWrites();
        store = makeStore();
        // The backend and its count outlive the store, and the first store has already loaded
        // once, so the check compares with this number and not with zero.
        const int loadsBefore = backend->loads;
        // Not awaited yet: the call runs up to its first wait and returns, which leaves the store
        // loading while clear() is called.
        auto reloading = store->reload(currentToken, false);
        QVERIFY(store->isLoading());
        store->clear();
        // The task is moved because it has a single owner. Awaiting it shows that the interrupted
        // reload does end instead of hanging.
        await(std::move(reloading));
        QVERIFY(store->sessions().isEmpty());
        QCOMPARE(backend->loads, loadsBefore);
        QVERIFY(!store->isLoading());
    }

    void unreadableCacheIsIgnored()
    {
        QVERIFY(QDir().mkpath(store->listCacheFolder()));
        QFile file(store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // This is valid JSON, but its record has nothing except an id, so the copy is refused as a
        // whole. The account's cache key is set all the same, ready for the next save.
        file.write(R"([{"id": "x"}])");
        file.close();
        store->restoreCached(currentToken);
        QVERIFY(store->sessions().isEmpty());
        QVERIFY(store->message().isEmpty());
        QCOMPARE(store->activeCacheKey(), QStringLiteral("vantoq.native.sessions.cache.u1"));
    }

    void accountSwitchShowsOnlyTheNewAccount()
    {
        answer({session("mine", now())});
        await(store->reload(currentToken, true));
        // Second account: cached list on disk from an earlier sign-in.
        currentToken = token("u2");
        // The user id changes together with the token, so that the fixture's account and the token
        // name the same user.
        userId = "u2";
        answer({session("theirs", now())});
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), QStringList{"theirs"});
        // The first account's list must be on disk before it is restored below, since the store by
        // now holds only the second account's rows.
        store->waitForCacheWrites();

        currentToken = token("u1");
        store->restoreCached(currentToken);
        QCOMPARE(ids(store->sessions()), QStringList{"mine"});
        QCOMPARE(store->message(), QStringLiteral("Sessions loaded from device."));
        // Restoring the shown account again reads nothing.
        QFile::remove(store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.json");
        store->restoreCached(currentToken);
        QCOMPARE(ids(store->sessions()), QStringList{"mine"});

        // A third account without a cache: the list stays empty.
        currentToken = token("u3");
        store->restoreCached(currentToken);
        QVERIFY(store->sessions().isEmpty());
    }

    void lateResultOfASignedOutAccountIsDropped()
    {
        answer({session("u1-row", now())});
        // Holds the first account's load at the backend until the other account has signed in.
        backend->gate.isOpen = false;
        Tasks::launch(store->reload(currentToken, true), nullptr);
        QTRY_COMPARE(backend->loads, 1);
        // Sign-out and a second account signing in before the first load answers.
        account.signOut();
        account.signIn("u2", token("u2"));
        answer({session("u2-row", now())});
        backend->gate.open();
        // Lets the held answer arrive before the second account's reload starts, so a store that
        // accepted it would have the chance to show or save it.
        QTest::qWait(10);
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), QStringList{"u2-row"});
        store->waitForCacheWrites();
        // The list on screen could be right while the late rows were still written to disk, so the
        // first account's file is checked as well.
        QVERIFY(!QFile::exists(store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.json"));
    }

    // The store hears sign-out through the account: every account's copy goes, while a change
    // that leaves someone signed in keeps the list.
    void signOutRemovesEveryAccountsCache()
    {
        // Set at the start and read at the very end: the ids of deleted captures are not part of
        // an account's cache and must survive the sign-out.
        store->setDeletedCaptureIds({"kept"});
        answer({session("a", now())});
        await(store->reload(currentToken, true));
        currentToken = token("u2");
        answer({session("b", now())});
        await(store->reload(currentToken, true));
        // A foreign file in the cache folder. The clean-up has to pick files by name, as removing
        // the whole folder would take this one too.
        QFile other(store->listCacheFolder() + "/unrelated.json");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        store->waitForCacheWrites();
        QTRY_VERIFY(defaults->contains("vantoq.native.sessions.loadedAt.u2"));

        // Signing in again as the same user also reports an account change. Someone is signed in
        // afterwards, so the list must stay.
        account.signIn("u2", currentToken);
        QCOMPARE(ids(store->sessions()), QStringList{"b"});
        account.signOut();
        QVERIFY(store->sessions().isEmpty());
        // The files are removed through the same queue as the writes, so the folder may be listed
        // only after waiting. The settings are cleared in their own time and are retried for.
        store->waitForCacheWrites();
        QTRY_VERIFY(!defaults->contains("vantoq.native.sessions.loadedAt.u1"));
        QVERIFY(!defaults->contains("vantoq.native.sessions.loadedAt.u2"));
        QCOMPARE(QDir(store->listCacheFolder()).entryList(QDir::Files), QStringList{"unrelated.json"});
        QCOMPARE(store->deletedCaptureIds(), QSet<QString>{"kept"});
    }

    void jwtSubjects_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("subject"); // "-": none
        QTest::newRow("plain") << token("u1") << "u1";
        // The base64 of such characters can contain "+" and "/", which a token writes as "-" and
        // "_". A decoder for the plain alphabet only would lose the payload.
        QTest::newRow("url alphabet") << token("?>?~") << "?>?~";
        // The payload is readable but names no subject, which gives an empty string and not
        // "none". It is encoded with ordinary padding, "==" for its 7 bytes, and must be read in
        // spite of it.
        QTest::newRow("no sub claim") << "a." + QString::fromLatin1(QByteArray("{\"x\":1}").toBase64()) + ".c" << "";
        QTest::newRow("one piece") << "abc" << "-";
        QTest::newRow("not json") << "a.bm90IGpzb24.c" << "-";
        // Empty pieces do not count, so the payload is the second piece that has content and not
        // the second between the dots.
        QTest::newRow("empty pieces dropped") << ".." + token("u5") << "u5";
    }
    void jwtSubjects()
    {
        QFETCH(QString, token);
        QFETCH(QString, subject);
        const auto s = NativeSessionStore::jwtSubject(token);
        // "-" in the table stands for std::nullopt. It keeps "no readable token" apart from the
        // empty subject of a token that merely lacks the claim.
        QCOMPARE(s, subject == "-" ? std::nullopt : std::optional<QString>(subject));
    }

    void tokenWithoutSubjectLoadsButIsNotCached()
    {
        // With no subject there is no user to file the list under. The sessions still load, but
        // the cache key stays empty and no file is written.
        currentToken = "not-a-jwt";
        answer({session("a", now())});
        await(store->reload(currentToken, false));
        QCOMPARE(store->sessions().size(), 1);
        QVERIFY(store->activeCacheKey().isEmpty());
        store->waitForCacheWrites();
        QVERIFY(QDir(store->listCacheFolder()).entryList(QDir::Files).isEmpty());
        // Both keys empty: the 15-second rule still holds.
        await(store->reload(currentToken, false));
        // The unforced reload comes at the same clock time and the list is not empty, so it must
        // be skipped. An empty key must not be taken for a change of account, which would load
        // again.
        QCOMPARE(backend->loads, 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
