// The session store: reload rules, per-account cache, removed rows and captures in flight.
#include "Gate.h"
#include "FakeAccount.h"
#include "backend/NativeCaptureError.h"
#include "backend/models/NativeLenientReaders.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionListModel.h"
#include "backend/stores/SessionRowData.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>

namespace {
QString token(const QString &subject)
{
    const QByteArray payload = QJsonDocument(QJsonObject{{"sub", subject}, {"exp", 1}}).toJson(QJsonDocument::Compact);
    return "eyJhbGciOiJIUzI1NiJ9." + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + ".sig";
}

NativeSessionRecord session(const QString &id, const QDateTime &created, const QString &owner = {})
{
    NativeSessionRecord r = NativeSessionRecord::fromBackendSession(
        QJsonObject{{"id", id}, {"title", "Session " + id}, {"createdAt", nativeTimestamp(created)}, {"ownerUserId", owner}});
    return r;
}

QStringList ids(const QList<NativeSessionRecord> &list)
{
    QStringList out;
    for (const auto &r : list)
        out << r.id;
    return out;
}

// A scripted backend: each load takes the next answer (a list or an error).
struct Backend
{
    struct Answer
    {
        QList<NativeSessionRecord> sessions;
        std::shared_ptr<std::exception> error;
    };
    std::deque<Answer> answers;
    int loads = 0;
    TestGate gate{true};
    QStringList deleted;
    bool deleteFails = false;
    std::pair<int, QJsonObject> retryReply{200, {}};
    QStringList retried;

    QCoro::Task<QList<NativeSessionRecord>> load(QString)
    {
        ++loads;
        co_await gate.wait();
        Answer a = answers.empty() ? Answer{} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (a.error) {
            if (auto *url = dynamic_cast<NativeURLError *>(a.error.get()))
                throw *url;
            throw *static_cast<NativeCaptureError *>(a.error.get());
        }
        co_return a.sessions;
    }
};

template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
} // namespace

class TestSessionStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<Backend> backend;
    FakeAccount account;
    QString &currentToken = account.accessToken;
    QString &userId = account.id;
    std::unique_ptr<NativeSessionStore> store;

    std::unique_ptr<NativeSessionStore> makeStore()
    {
        auto s = std::make_unique<NativeSessionStore>(*clock, *defaults, dir->filePath("support/ListCache"));
        NativeSessionStore::Services services;
        services.loadSessions = [this](QString t) { return backend->load(t); };
        services.deleteSession = [this](QString id, QString) -> QCoro::Task<void> {
            if (backend->deleteFails)
                throw NativeCaptureError::server("no");
            backend->deleted << id;
            co_return;
        };
        services.retryCaptureJob = [this](QString job, QString) -> QCoro::Task<std::pair<int, QJsonObject>> {
            backend->retried << job;
            co_return backend->retryReply;
        };
        s->setServices(services);
        s->setAccount(&account);
        return s;
    }

    void answer(QList<NativeSessionRecord> list) { backend->answers.push_back({std::move(list), nullptr}); }
    void fail(std::shared_ptr<std::exception> e) { backend->answers.push_back({{}, std::move(e)}); }
    QDateTime now() const { return clock->now(); }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 6, 10), QTime(12, 0), Qt::UTC));
        Clock::setShared(clock.get());
        defaults = std::make_unique<Defaults>(dir->filePath("config/defaults.ini"));
        backend = std::make_unique<Backend>();
        account.onCurrent = nullptr;
        account.signedIn.reset();
        currentToken = token("u1");
        userId = "u1";
        store = makeStore();
    }
    void cleanup()
    {
        store.reset();
        Clock::setShared(nullptr);
    }

    // The list model follows the store: a reload that changes one session changes one row,
    // a removal removes one, and the rows keep the store's order.
    void listModelFollowsTheStore()
    {
        SessionListModel model(store.get(), clock.get());
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto rowIds = [&] {
            QStringList out;
            for (int row = 0; row < model.rowCount(); ++row)
                out << model.data(model.index(row), Qt::UserRole + 1).value<NativeSessionRecord>().id;
            return out;
        };
        QList<NativeSessionRecord> list{session("a", now().addSecs(-300)), session("b", now().addSecs(-200)),
                                        session("c", now().addSecs(-100))};
        answer(list);
        await(store->reload(currentToken, true));
        QCOMPARE(rowIds(), ids(store->sessions()));
        QCOMPARE(rowIds(), (QStringList{"c", "b", "a"}));

        list[1].title = "Renamed";
        answer(list);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        await(store->reload(currentToken, true));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(model.data(model.index(1), model.roleNames().key("row")).value<SessionRowData>().title,
                 QStringLiteral("Renamed"));
        QCOMPARE(inserted.size() + removed.size() + reset.size(), 0);

        // A row compares what it shows and the session's revision: a new transcript under a
        // new revision changes its row (and the row hands out the new session); the same list
        // again changes none.
        list[0].transcript = "Fresh words";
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
        store->clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.size(), 0);
    }

    void emptyTokenClearsAndLoadsNothing()
    {
        answer({session("a", now())});
        await(store->reload(currentToken, false));
        const quint64 epoch = store->accountEpoch();
        await(store->reload("  \n", false));
        QVERIFY(store->sessions().isEmpty());
        QCOMPARE(store->message(), QStringLiteral("Sign in to load your sessions."));
        QCOMPARE(store->accountEpoch(), epoch + 1);
        QCOMPARE(backend->loads, 1);
    }

    void tokenOfAnotherAccountChangesNothing()
    {
        await(store->reload(token("someone-else"), true));
        QCOMPARE(backend->loads, 0);
        QVERIFY(store->message().isEmpty());
    }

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
        await(store->reload(currentToken, true));
        await(store->reload(currentToken, false));
        QCOMPARE(backend->loads, 4);
    }

    void forcedReloadDuringRefreshWaitsForOneMoreLoad()
    {
        answer({session("first", now())});
        answer({session("second", now())});
        backend->gate.isOpen = false;
        bool firstDone = false, forcedDone = false;
        Tasks::launch(store->reload(currentToken, false), nullptr, [&] { firstDone = true; });
        QTRY_COMPARE(backend->loads, 1);
        QVERIFY(store->isLoading());
        Tasks::launch(store->reload(currentToken, true), nullptr, [&] { forcedDone = true; });
        QTest::qWait(20);
        QVERIFY(!forcedDone);
        backend->gate.open();
        QTRY_VERIFY(forcedDone);
        QVERIFY(firstDone);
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
        QVERIFY(!store->isRefreshing());
        backend->gate.open();
        QTest::qWait(20);
        QVERIFY(store->sessions().isEmpty());
        QVERIFY(!store->isRefreshing());
        QVERIFY(store->message().isEmpty());
    }

    void failedRefreshKeepsRows()
    {
        fail(std::make_shared<NativeCaptureError>(NativeCaptureError::server("The server is busy.")));
        await(store->reload(currentToken, true));
        QCOMPARE(store->lastLoadError(), QStringLiteral("The server is busy."));
        QCOMPARE(store->message(), store->lastLoadError());

        answer({session("a", now())});
        await(store->reload(currentToken, true));
        QCOMPARE(store->lastLoadError(), QString());
        fail(std::make_shared<NativeURLError>(NativeURLError::notConnectedToInternet));
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), QStringList{"a"});
        QCOMPARE(store->message(), QStringLiteral("Using saved sessions. Refresh failed."));
        QVERIFY(!store->lastLoadError().isEmpty());
    }

    void removedRowStaysAwayFor180Seconds()
    {
        const auto a = session("a", now()), b = session("b", now().addSecs(-60));
        for (int i = 0; i < 3; ++i)
            answer({a, b});
        await(store->reload(currentToken, true));
        store->removeSession("a");
        QCOMPARE(ids(store->sessions()), QStringList{"b"});
        clock->advance(179'000);
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), QStringList{"b"});
        clock->advance(1'000);
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), (QStringList{"a", "b"}));
        // A screen that merges the row again brings it back at once.
        store->removeSession("a");
        store->upsert(a);
        QCOMPARE(ids(store->sessions()), (QStringList{"a", "b"}));
    }

    void listIsNewestFirstAndMergeReplacesById()
    {
        answer({session("old", now().addDays(-3)), session("new", now()), session("mid", now().addDays(-1))});
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), (QStringList{"new", "mid", "old"}));
        NativeSessionRecord renamed = store->sessions().at(2).renamed("Renamed");
        store->upsert(renamed);
        QCOMPARE(store->sessions().size(), 3);
        QCOMPARE(store->sessions().at(2).title, QStringLiteral("Renamed"));
        // A session is found by its id; none for an id the list does not hold.
        QVERIFY(store->session("old"));
        QCOMPARE(store->session("old")->title, QStringLiteral("Renamed"));
        QCOMPARE(store->session("mid"), &store->sessions().at(1));
        QVERIFY(!store->session("gone"));
        QVERIFY(!store->session(QString()));
        // Signed out: upsert does nothing.
        currentToken.clear();
        store->upsert(session("x", now()));
        QCOMPARE(store->sessions().size(), 3);
    }

    void cacheIsPrivateAndRestoresWithoutNetwork()
    {
        answer({session("a", now()), session("b", now().addSecs(-5))});
        await(store->reload(currentToken, true));
        store->waitForCacheWrites();
        const QString file = store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.json";
        QVERIFY(QFile::exists(file));
        QCOMPARE(QFileInfo(file).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        const auto folderPerms = QFile::permissions(store->listCacheFolder());
        QVERIFY(!(folderPerms & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther)));
        QTRY_VERIFY(defaults->contains("vantoq.native.sessions.loadedAt.u1"));

        // A new start with no network: the list comes from the device.
        store = makeStore();
        fail(std::make_shared<NativeURLError>(NativeURLError::notConnectedToInternet));
        await(store->reload(currentToken, false));
        QCOMPARE(ids(store->sessions()), (QStringList{"a", "b"}));
        QCOMPARE(store->message(), QStringLiteral("Using saved sessions. Refresh failed."));
        QCOMPARE(store->sessions().at(0), session("a", now()));
    }

    void cacheWritesLandInOrder()
    {
        answer({session("a", now())});
        await(store->reload(currentToken, true));
        for (int i = 0; i < 50; ++i)
            store->upsert(session(QStringLiteral("n%1").arg(i), now().addSecs(i)));
        store->removeSession("a");
        store->waitForCacheWrites();
        QFile file(store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto cached = NativeSessionRecord::decodeList(file.readAll());
        QVERIFY(cached);
        QCOMPARE(*cached, store->sessions());
    }

    // A long list: a change of one session appends that session to the journal and leaves the
    // base alone; a new start reads both back exactly, and a journal cut at its last line
    // yields the list before that line and takes the next change after the cut.
    void longListChangesAreJournaled()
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
        const QString journal = store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.journal";
        QFile baseFile(base);
        QVERIFY(baseFile.open(QIODevice::ReadOnly));
        const QByteArray baseBytes = baseFile.readAll();
        baseFile.close();
        QVERIFY(baseBytes.size() >= SessionListCacheFile::Writer::journalFrom);
        QVERIFY(!QFile::exists(journal));

        NativeSessionRecord renamed = store->sessions().at(3);
        renamed.title = "Renamed";
        store->upsert(renamed);
        const QList<NativeSessionRecord> afterRename = store->sessions();
        store->upsert(session("new", now().addSecs(30)));
        store->removeSession("s5");
        store->waitForCacheWrites();
        QVERIFY(baseFile.open(QIODevice::ReadOnly));
        QCOMPARE(baseFile.readAll(), baseBytes);
        baseFile.close();
        QVERIFY(QFileInfo(journal).size() > 0);
        QVERIFY(QFileInfo(journal).size() < baseBytes.size() / 8);
        QCOMPARE(QFile::permissions(journal) & 0x0077, QFileDevice::Permissions());
        const QList<NativeSessionRecord> expected = store->sessions();

        store = makeStore();
        store->restoreCached(currentToken);
        QCOMPARE(store->sessions(), expected);

        // Cut inside the last line (the removal), as a write stopped halfway leaves it.
        {
            QFile cut(journal);
            QVERIFY(cut.open(QIODevice::ReadWrite));
            const QByteArray bytes = cut.readAll();
            const qsizetype lastLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
            QVERIFY(cut.resize(lastLine + (bytes.size() - lastLine) / 2));
        }
        const auto read = SessionListCacheFile::read(store->listCacheFolder(), NativeSessionStore::cacheFileName("vantoq.native.sessions.cache.u1"));
        QVERIFY(read);
        QCOMPARE(ids(read->records), QStringList{"new"} + ids(afterRename));
        store = makeStore();
        QVERIFY(await(store->restoreCachedInBackground(currentToken)));
        QCOMPARE(store->sessions(), read->records);
        store->removeSession("s7");
        store->waitForCacheWrites();
        const QList<NativeSessionRecord> afterCut = store->sessions();
        store = makeStore();
        store->restoreCached(currentToken);
        QCOMPARE(store->sessions(), afterCut);
        QVERIFY(!ids(afterCut).contains("s7"));
    }

    // The saved copy is read off the main thread: a sign-out meanwhile keeps it out of the
    // list, and the reload ends without asking the server.
    void savedCopyReadDuringSignOutIsDropped()
    {
        answer({session("a", now())});
        await(store->reload(currentToken, true));
        store->waitForCacheWrites();
        store = makeStore();
        const int loadsBefore = backend->loads;
        auto reloading = store->reload(currentToken, false);
        QVERIFY(store->isLoading());
        store->clear();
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
        userId = "u2";
        answer({session("theirs", now())});
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), QStringList{"theirs"});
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
        backend->gate.isOpen = false;
        Tasks::launch(store->reload(currentToken, true), nullptr);
        QTRY_COMPARE(backend->loads, 1);
        // Sign-out and a second account signing in before the first load answers.
        account.signOut();
        account.signIn("u2", token("u2"));
        answer({session("u2-row", now())});
        backend->gate.open();
        QTest::qWait(10);
        await(store->reload(currentToken, true));
        QCOMPARE(ids(store->sessions()), QStringList{"u2-row"});
        store->waitForCacheWrites();
        QVERIFY(!QFile::exists(store->listCacheFolder() + "/vantoq.native.sessions.cache.u1.json"));
    }

    // The store hears sign-out through the account: every account's copy goes, while a change
    // that leaves someone signed in keeps the list.
    void signOutRemovesEveryAccountsCache()
    {
        store->setDeletedCaptureIds({"kept"});
        answer({session("a", now())});
        await(store->reload(currentToken, true));
        currentToken = token("u2");
        answer({session("b", now())});
        await(store->reload(currentToken, true));
        QFile other(store->listCacheFolder() + "/unrelated.json");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        store->waitForCacheWrites();
        QTRY_VERIFY(defaults->contains("vantoq.native.sessions.loadedAt.u2"));

        account.signIn("u2", currentToken);
        QCOMPARE(ids(store->sessions()), QStringList{"b"});
        account.signOut();
        QVERIFY(store->sessions().isEmpty());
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
        QTest::newRow("url alphabet") << token("?>?~") << "?>?~";
        QTest::newRow("no sub claim") << "a." + QString::fromLatin1(QByteArray("{\"x\":1}").toBase64()) + ".c" << "";
        QTest::newRow("one piece") << "abc" << "-";
        QTest::newRow("not json") << "a.bm90IGpzb24.c" << "-";
        QTest::newRow("empty pieces dropped") << ".." + token("u5") << "u5";
    }
    void jwtSubjects()
    {
        QFETCH(QString, token);
        QFETCH(QString, subject);
        const auto s = NativeSessionStore::jwtSubject(token);
        QCOMPARE(s, subject == "-" ? std::nullopt : std::optional<QString>(subject));
    }

    void tokenWithoutSubjectLoadsButIsNotCached()
    {
        currentToken = "not-a-jwt";
        answer({session("a", now())});
        await(store->reload(currentToken, false));
        QCOMPARE(store->sessions().size(), 1);
        QVERIFY(store->activeCacheKey().isEmpty());
        store->waitForCacheWrites();
        QVERIFY(QDir(store->listCacheFolder()).entryList(QDir::Files).isEmpty());
        // Both keys empty: the 15-second rule still holds.
        await(store->reload(currentToken, false));
        QCOMPARE(backend->loads, 1);
    }

    // ---- Captures in flight ----

    void placeholdersAreRefusedForOtherAccountsDeletedCapturesAndSavedSessions()
    {
        NativePlaceholderSource job{"cap-1", "", 0, NativeCapturePurpose::Meeting, now(), "a.m4a", std::nullopt};
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "someone-else"));
        QVERIFY(store->sessions().isEmpty());
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, ""));
        QCOMPARE(ids(store->sessions()), QStringList{"native-session-cap-1"});

        job.captureId = "cap-2";
        store->markCaptureDeleted("cap-2");
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(store->sessions().size(), 1);

        // The saved session has arrived: a late placeholder for it is ignored.
        job.captureId = "cap-3";
        NativeSessionRecord saved = session("native-session-cap-3", now(), "u1");
        store->upsertCapture(saved, "Saved.");
        QCOMPARE(store->message(), QStringLiteral("Saved."));
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        const auto row = std::find_if(store->sessions().begin(), store->sessions().end(),
                                      [](const auto &r) { return r.id == "native-session-cap-3"; });
        QVERIFY(row != store->sessions().end() && !row->pendingCaptureId);
    }

    void captureIdNeedsSixteenCharacters()
    {
        const QString fifteen = "0123456789abcde", sixteen = "0123456789abcdef";
        store->setDeletedCaptureIds({fifteen, sixteen});
        store->upsertCapture(session("native-session-" + fifteen, now()), "ok");
        QCOMPARE(store->sessions().size(), 1);
        store->upsertCapture(session("native-session-" + sixteen, now()), "ok");
        QTRY_COMPARE(backend->deleted, QStringList{"native-session-" + sixteen});
        QCOMPARE(store->sessions().size(), 1);
        // The server deletion succeeded: the id leaves the deleted list.
        QCOMPARE(store->deletedCaptureIds(), QSet<QString>{fifteen});
    }

    void failedServerDeletionKeepsTheCaptureRefused()
    {
        const QString capture = "fedcba9876543210";
        store->markCaptureDeleted(capture);
        backend->deleteFails = true;
        store->upsertCapture(session("native-session-" + capture, now()), "ok");
        QTest::qWait(20);
        QVERIFY(store->sessions().isEmpty());
        QVERIFY(store->deletedCaptureIds().contains(capture));
        // A placeholder result (by pendingCaptureId) of a deleted capture is dropped silently.
        NativePlaceholderSource job{capture, "", 0, NativeCapturePurpose::Meeting, now(), "", std::nullopt};
        backend->deleteFails = false;
        store->upsertCapture(NativeSessionRecord::placeholder(job, ""), "ok");
        QTest::qWait(20);
        QVERIFY(backend->deleted.isEmpty());
        QVERIFY(store->sessions().isEmpty());
    }

    void captureStartedAgainAfterAnEarlierDeletionIsKept()
    {
        // The same file saved twice has the same capture id. Deleting the first capture must not
        // swallow (and delete on the server) the capture the user starts again on purpose.
        const QString capture = "00112233445566778899aabbccddeeff";
        NativePlaceholderSource job{capture, "Standup", 1000, NativeCapturePurpose::Meeting, now(), "a.m4a", std::nullopt};
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        store->markCaptureDeleted(capture);
        QVERIFY(store->sessions().isEmpty());

        store->allowCapture(capture);
        QVERIFY(!store->deletedCaptureIds().contains(capture));
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(store->sessions().size(), 1);
        store->upsertCapture(session("native-session-" + capture, now(), "u1"), "Standup saved.");
        QTest::qWait(20);
        QVERIFY(backend->deleted.isEmpty());
        QCOMPARE(store->sessions().size(), 1);
        QVERIFY(!store->sessions().first().pendingCaptureId);
    }

    // The backend's row of a capture in flight (it carries the capture id) takes the place of
    // that capture's placeholder, and the placeholder does not come back; a new start of the
    // same capture shows its placeholder again.
    void backendRowOfACaptureReplacesItsPlaceholder()
    {
        NativePlaceholderSource job{"cap-streamed", "", 0, NativeCapturePurpose::Meeting, now(), "", std::nullopt};
        const NativeSessionRecord placeholder = NativeSessionRecord::placeholder(job, "u1");
        store->upsertPlaceholder(placeholder);
        NativeSessionRecord processing = session("srv-7", now(), "u1");
        processing.serverCaptureId = "cap-streamed";
        store->upsertCapture(processing, QString());
        QCOMPARE(store->sessions().size(), 1);
        QCOMPARE(store->sessions().first().id, QString("srv-7"));
        QCOMPARE(store->savedSessionFor(placeholder.id), QString("srv-7"));
        store->upsertPlaceholder(placeholder);
        QCOMPARE(store->sessions().size(), 1);
        // Another capture's placeholder stays.
        job.captureId = "cap-other";
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(store->sessions().size(), 2);

        store->allowCapture("cap-streamed");
        QVERIFY(store->savedSessionFor(placeholder.id).isEmpty());
    }

    void deletedCapturesAreStoredSorted()
    {
        store->markCaptureDeleted("b");
        store->markCaptureDeleted("a");
        QCOMPARE(defaults->value("vantoq.native.sessions.deletedCaptures").toStringList(), (QStringList{"a", "b"}));
        defaults->setValue("vantoq.native.sessions.deletedCaptures", QVariant());
        QVERIFY(store->deletedCaptureIds().isEmpty());
    }

    void markCaptureFailedChangesTheFirstRowOnly()
    {
        NativePlaceholderSource job{"dup", "", 0, NativeCapturePurpose::Meeting, now(), "", std::nullopt};
        auto first = NativeSessionRecord::placeholder(job, "");
        auto second = first;
        second.id = "native-session-dup-2";
        store->upsertPlaceholder(first);
        store->upsertPlaceholder(second);
        store->markCaptureFailed("dup", "Upload failed.");
        int failed = 0;
        for (const auto &r : store->sessions())
            failed += r.captureFailure.has_value();
        QCOMPARE(failed, 1);
        QCOMPARE(store->sessions().first().status(), SessionRowStatus::NeedsRetry);
        store->removePlaceholder("dup");
        QVERIFY(store->sessions().isEmpty());
    }

    void refreshKeepsOnlyLivePlaceholders()
    {
        auto placeholderAged = [this](const QString &capture, int minutes) {
            NativePlaceholderSource job{capture, "", 0, NativeCapturePurpose::Meeting, now().addSecs(-60 * minutes), "",
                                        std::nullopt};
            return NativeSessionRecord::placeholder(job, "");
        };
        store->upsertPlaceholder(placeholderAged("old", 120));
        store->upsertPlaceholder(placeholderAged("young", 30));
        store->upsertPlaceholder(placeholderAged("failed", 120));
        store->markCaptureFailed("failed", "x");
        store->upsertPlaceholder(placeholderAged("queued", 120));
        store->upsertPlaceholder(placeholderAged("unsaved", 120));
        store->upsertPlaceholder(placeholderAged("arrived", 5));
        store->services().captureIsQueued = [](QString c) { return c == "queued"; };
        store->services().hasUnsavedRecording = [](QString c) { return c == "unsaved"; };
        answer({session("native-session-arrived", now())});
        await(store->reload(currentToken, true));
        QStringList shown = ids(store->sessions());
        shown.sort();
        QCOMPARE(shown, (QStringList{"native-session-arrived", "native-session-failed", "native-session-queued",
                                     "native-session-unsaved", "native-session-young"}));
        // The backend's record took the place of its placeholder.
        for (const auto &r : store->sessions())
            if (r.id == "native-session-arrived")
                QVERIFY(!r.pendingCaptureId);
    }

    // The backend lists a capture under its own session id while it processes it; that row
    // names the capture and takes the placeholder's place, so the capture is one row throughout.
    void oneCaptureIsOneRowFromStartToProcessed()
    {
        const QString capture = "00112233445566778899aabbccddeeff";
        NativePlaceholderSource job{capture, "Standup", 1000, NativeCapturePurpose::Meeting, now(), "a.m4a", std::nullopt};
        store->services().captureIsQueued = [&capture](QString c) { return c == capture; };
        auto backendRow = [this, &capture](bool processed) {
            QJsonObject data{{"id", "planned-1"}, {"title", "Standup"}, {"createdAt", nativeTimestamp(now())},
                             {"ownerUserId", "u1"}};
            if (processed)
                data.insert("transcript", "Hello everyone.");
            else
                data.insert("captureProcessing", true), data.insert("captureJobId", capture);
            return NativeSessionRecord::fromBackendSession(data);
        };
        auto shown = [this] {
            QStringList out;
            for (const auto &r : store->sessions())
                out << r.id + (r.pendingCaptureId ? "*" : "");
            return out;
        };

        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(shown(), QStringList{"native-session-" + capture + "*"});

        // A refresh while the backend processes it: its row replaces the (still live) placeholder.
        answer({backendRow(false), session("other", now().addSecs(-60))});
        await(store->reload(currentToken, true));
        QCOMPARE(shown(), (QStringList{"planned-1", "other"}));

        // The upload road reports progress again: the backend's row stays the only one.
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(shown(), (QStringList{"planned-1", "other"}));

        // An unrelated capture's placeholder is not touched by that row.
        job.captureId = "ffeeddccbbaa99887766554433221100";
        store->upsertPlaceholder(NativeSessionRecord::placeholder(job, "u1"));
        QCOMPARE(store->sessions().size(), 3);
        store->removePlaceholder(job.captureId);

        // The finished result arrives (by the upload road, then by a refresh).
        store->upsertCapture(backendRow(true), "Standup saved.");
        QCOMPARE(shown(), (QStringList{"planned-1", "other"}));
        QVERIFY(!store->sessions().first().serverCaptureId);
        answer({backendRow(true), session("other", now().addSecs(-60))});
        await(store->reload(currentToken, true));
        QCOMPARE(shown(), (QStringList{"planned-1", "other"}));
    }

    void retryCaptureJob_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("expected"); // "-": nothing (accepted)
        QTest::newRow("empty job id") << "" << 200 << "{}" << "Could not try again.";
        QTest::newRow("job failed with error") << "j" << 200 << R"({"job": {"status": "failed"}, "error": "Too many retries"})"
                                               << "Too many retries";
        QTest::newRow("job failed, no text") << "j" << 200 << R"({"job": {"status": "failed"}})" << "Could not try again.";
        QTest::newRow("other job status") << "j" << 200 << R"({"job": {"status": "queued"}})" << "-";
        QTest::newRow("no job object") << "j" << 202 << "{}" << "-";
        QTest::newRow("http failure") << "j" << 409 << R"({"message": "Already running"})" << "Already running";
        QTest::newRow("error object") << "j" << 500 << R"({"error": {"message": "Boom"}})" << "Boom";
    }
    void retryCaptureJob()
    {
        QFETCH(QString, job);
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QString, expected);
        backend->retryReply = {status, QJsonDocument::fromJson(reply.toUtf8()).object()};
        answer({session("reloaded", now())});
        const auto result = await(store->retryCaptureJob(job));
        QCOMPARE(result, expected == "-" ? std::nullopt : std::optional<QString>(expected));
        QCOMPARE(backend->retried.size(), job.isEmpty() ? 0 : 1);
        QCOMPARE(backend->loads, expected == "-" ? 1 : 0);
    }

    void retryWithoutTokenOrConnection()
    {
        currentToken.clear();
        QCOMPARE(await(store->retryCaptureJob("j")), std::optional<QString>("Sign in again to retry."));
        currentToken = token("u1");
        account.onCurrent = []() -> QCoro::Task<QString> {
            throw NativeURLError(NativeURLError::notConnectedToInternet);
            co_return QString();
        };
        QCOMPARE(await(store->retryCaptureJob("j")),
                 std::optional<QString>("No internet. Try again when you're back online."));
        account.onCurrent = nullptr;
        store->services().retryCaptureJob = [](QString, QString) -> QCoro::Task<std::pair<int, QJsonObject>> {
            throw NativeCaptureError::server("x");
            co_return {};
        };
        QCOMPARE(await(store->retryCaptureJob("j")), std::optional<QString>("Could not reach Tovrin. Try again."));
    }
};

QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_sessionstore.moc"
