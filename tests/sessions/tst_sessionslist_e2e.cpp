// The sessions page against the real local backend, through the session store, the capture
// upload queue and the session removal as the application wires them: the demo list fills the
// page (a second lecture, a session shared by another account); rename, share, delete and
// "Remove from my list" change the backend; an imported file shows a placeholder at once,
// becomes the real session and leaves no copy behind; a zero-byte file is refused.
#include "FakeAccount.h"
#include "recorder/CaptureTestAudio.h"
#include "TempFolders.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/MacSessionDelete.h"
#include "sessions/SessionsViewModel.h"
#include "support/WaitTask.h"
#include "uploads/NativeCaptureUploader.h"

#include <QCoroTimer>
#include <QDir>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A row counts as a placeholder exactly while its pendingCaptureId is set; its title and id are
// not looked at. One placeholder anywhere in the store is enough for true, and an empty store
// gives false.
bool hasPlaceholder(const NativeSessionStore &store)
{
    for (const NativeSessionRecord &row : store.sessions())
        if (row.pendingCaptureId)
            return true;
    return false;
}

} // namespace

class TestSessionsListEndToEnd : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;
    TempFolders temp;
    // The objects below are handed raw pointers to the ones above them. Members are destroyed in
    // reverse order, so each user goes before what it uses as long as this order is kept.
    FakeAccount account;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<NativeSessionStore> sessions;
    std::unique_ptr<NativeCaptureUploader> queue;
    std::unique_ptr<CaptureClient> captures;
    std::unique_ptr<MacSessionDelete> removal;
    std::unique_ptr<SessionsViewModel> page;
    // Ids from sessionOpened, in the order they arrive. The list is shared by all the slots, so a
    // slot that checks it clears it first.
    QStringList opened;

    // Asks the backend anew on every call and bypasses the store, so a check on the result shows
    // that a change reached the backend and not just the page.
    QList<NativeSessionRecord> serverSessions()
    {
        return waitTask(TovrinNativeCaptureAPI::loadSessions(account.accessToken));
    }
    // Gives the first session with exactly this title. The empty result is how the tests see that
    // a session was deleted or that a title is no longer in use.
    std::optional<NativeSessionRecord> serverSession(const QString &title)
    {
        for (const NativeSessionRecord &r : serverSessions())
            if (r.title == title)
                return r;
        return std::nullopt;
    }
    // Joins both halves of the page's visible rows, so a title is found whichever half holds it.
    // The result is a copy, so tests call this again after each change.
    std::optional<SessionRowData> row(const QString &title)
    {
        for (const SessionRowData &r : page->visibleRows(true) + page->visibleRows(false))
            if (r.title == title)
                return r;
        return std::nullopt;
    }

private slots:
    // Runs once, so all the slots work on one backend and one page, in the order they are
    // declared. "Standup: mobile team" is renamed by the second slot, for example, so the check
    // for that title has to come before it.
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(account);
        // A refresh yields the token the account already holds, so no second sign-in is needed.
        account.onRefreshed = [this]() -> QCoro::Task<QString> { co_return QString(account.accessToken); };

        defaults = std::make_unique<Defaults>(temp.path("defaults.ini"));
        sessions = std::make_unique<NativeSessionStore>(Clock::shared(), *defaults, temp.path("ListCache"));
        // Set before the account is attached, so that any load from then on goes to the local
        // backend.
        sessions->services().loadSessions = [](QString t) { return TovrinNativeCaptureAPI::loadSessions(std::move(t)); };
        sessions->setAccount(&account);

        // The queue as the application builds it, with its waits at a short real pace.
        NativeCaptureUploader::Services s = NativeCaptureUploader::sessionListServices(*sessions);
        // The requested number of seconds is ignored: every wait of the queue lasts 100 ms. It is
        // still a real timer, so the event loop keeps running between the queue's steps. The timer
        // lives in the coroutine's frame and so outlasts the co_await.
        s.sleep = [](double) -> QCoro::Task<> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(100);
            co_await qCoro(timer).waitForTimeout();
        };
        queue = std::make_unique<NativeCaptureUploader>(temp.path("CaptureUploads"), Clock::shared(), nullptr, &account,
                                                        s);
        // The capture client gets the same store the page reads, which is how a placeholder made
        // by an import turns up among the page's rows.
        captures = std::make_unique<CaptureClient>(CaptureClient::Parts{&account, queue.get(), nullptr, sessions.get()});

        MacSessionDelete::Dependencies removalDeps;
        removalDeps.account = &account;
        removalDeps.sessions = sessions.get();
        removal = std::make_unique<MacSessionDelete>(removalDeps);

        SessionsViewModel::Dependencies deps;
        deps.account = &account;
        deps.sessions = sessions.get();
        deps.sessionDelete = removal.get();
        deps.beginCapture = CaptureClient::starter(captures.get());
        page = std::make_unique<SessionsViewModel>(true, deps);
        connect(page.get(), &SessionsViewModel::sessionOpened, this, [this](const QString &id) { opened << id; });
        page->appear();
        QTRY_COMPARE(page->contentState(), SessionsViewModel::ContentState::Sections);
        // The first load must have ended before a slot reads rows or changes sessions.
        QTRY_VERIFY(!sessions->isRefreshing());
    }

    // Users go before what they use: the page holds a starter for the capture client, and the
    // client points to the queue. All three end while the store, the account and the backend still
    // exist.
    void cleanupTestCase()
    {
        page.reset();
        captures.reset();
        queue.reset();
    }

    void theDemoListFillsThePage()
    {
        // Lower bounds only, so further demo sessions do not break the test.
        QVERIFY(page->lectureCount() >= 2);
        QVERIFY(page->meetingCount() >= 3);
        QVERIFY(row(u"Standup: mobile team"_s));
        QVERIFY(row(u"Linear algebra: eigenvalues"_s));
        const auto shared = row(u"Partner call: Helio Logistics"_s);
        QVERIFY(shared);
        QVERIFY(shared->isShared);
        QCOMPARE(shared->pill()->text, u"Shared"_s);
        // A session of another account can't be managed but can be taken off the list;
        // deleteAndRemove relies on the second part.
        QVERIFY(!page->canManage(shared));
        QVERIFY(page->canRemove(shared));
    }

    void renameAndShare()
    {
        const auto standup = row(u"Standup: mobile team"_s);
        QVERIFY(standup);
        page->presentSessionActions(standup->id);
        page->showRename();
        // The ends are trimmed and the inner run of three spaces becomes one, which gives
        // "Standup: mobile and web" below.
        page->setRenameTitle(u"  Standup:   mobile and web \n"_s);
        waitTask(page->renameActionSession());
        QCOMPARE(page->actionMessage(), u"Renamed. Web will show the same title after refresh."_s);
        QVERIFY(!page->isSessionActionBusy());
        QVERIFY(serverSession(u"Standup: mobile and web"_s));
        QVERIFY(row(u"Standup: mobile and web"_s));

        // The sheet is still open on the same session after the rename, so it is not presented
        // again.
        page->showShare();
        page->setShareEmail(u"not-an-address"_s);
        waitTask(page->shareActionSession());
        QCOMPARE(page->actionMessage(), u"Use a valid email address."_s);
        // A refused address leaves the form in Share mode, where it can be corrected and sent
        // again.
        QCOMPARE(page->actionMode(), SessionsViewModel::SessionActionMode::Share);
        page->setShareEmail(u" Ann@Example.com "_s);
        waitTask(page->shareActionSession());
        QVERIFY2(page->actionMessage().contains(u"ann@example.com"_s), qPrintable(page->actionMessage()));
        QCOMPARE(page->capture()->captureStatusText(), page->actionMessage());
        NativeSessionRecord r = *serverSession(u"Standup: mobile and web"_s);
        QVERIFY(waitTask(TovrinNativeCaptureAPI::sessionShareRecipients(r, account.accessToken))
                    .contains(u"ann@example.com"_s));
        page->closeSessionActions();
    }

    void deleteAndRemove()
    {
        const auto owned = row(u"Linear algebra: eigenvalues"_s);
        QVERIFY(owned);
        page->presentSessionActions(owned->id);
        waitTask(page->deleteSession(owned));
        QCOMPARE(page->capture()->captureStatusText(), u"Session deleted."_s);
        QVERIFY(!page->hasActionSession());
        QVERIFY(!serverSession(u"Linear algebra: eigenvalues"_s));
        QVERIFY(!row(u"Linear algebra: eigenvalues"_s));

        const auto shared = row(u"Partner call: Helio Logistics"_s);
        QVERIFY(shared);
        page->presentSessionActions(shared->id);
        // The same call serves both cases. For a shared session it takes the row off this
        // account's list and sets no status text, so the message from the deletion above is still
        // there.
        waitTask(page->deleteSession(shared));
        QVERIFY(!page->hasActionSession());
        QCOMPARE(page->capture()->captureStatusText(), u"Session deleted."_s); // left as it was
        QVERIFY(!serverSession(u"Partner call: Helio Logistics"_s));
        QVERIFY(!row(u"Partner call: Helio Logistics"_s));
    }

    void zeroByteImportIsRefused()
    {
        const QString empty = temp.path("Empty note.m4a");
        // Opening for writing creates the file, and closing it with nothing written leaves it at
        // zero bytes.
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        opened.clear();
        waitTask(page->capture()->handleAudioImport(empty));
        QCOMPARE(page->capture()->captureStatusText(), u"No audio was recorded."_s);
        QVERIFY(!page->capture()->isUploadingAudio());
        QVERIFY(opened.isEmpty());
        QVERIFY(!hasPlaceholder(*sessions));
        QCOMPARE(QDir(TovrinNativeCaptureAPI::pendingCaptureDirectory()).entryList(QDir::Files), QStringList());
    }

    void queuedImportBecomesTheRealSession()
    {
        const QString wav = temp.path("Hallway chat.wav");
        QVERIFY(CaptureTestAudio::writeToneWav(wav, 440, 1.0, 0.25, 16000, 0, 0));
        opened.clear();
        // The steps a user takes: start an upload, choose a purpose, let the sheet close. The file
        // importer is awaited after the sheet reports its dismissal.
        page->capture()->beginCapture(u"upload"_s);
        page->capture()->choosePurpose(u"lecture"_s);
        page->capture()->purposeSheetDismissed();
        QTRY_VERIFY(page->capture()->showFileImporter());
        page->capture()->fileImporterAccepted(QUrl::fromLocalFile(wav));
        // The checks that follow must come straight after this, as the queue is already working
        // and will replace the placeholder.
        QTRY_COMPARE(opened.size(), 1);

        // At once: the placeholder row, "Creating…", the status line, the session opened.
        QCOMPARE(page->capture()->captureStatusText(), u"Creating your lecture in the background."_s);
        QVERIFY(!page->capture()->isUploadingAudio());
        QVERIFY(opened.first().startsWith(u"native-session-"_s));
        const auto placeholder = row(u"New lecture"_s);
        QVERIFY(placeholder);
        QCOMPARE(placeholder->pill()->text, u"Creating…"_s);

        // Later: the real session takes its place and the private copy is gone.
        QTRY_VERIFY_WITH_TIMEOUT(!hasPlaceholder(*sessions), 30000);
        // Waited for separately, because the private copy may go a little after the placeholder
        // does.
        QTRY_COMPARE(QDir(TovrinNativeCaptureAPI::pendingCaptureDirectory()).entryList(QDir::Files), QStringList());
        QVERIFY(QFile::exists(wav)); // the picked file stays where it was
        // The real session may carry the title "New lecture" too, so a row of that name is
        // accepted if it has no pending capture.
        QVERIFY(!row(u"New lecture"_s) || !row(u"New lecture"_s)->nativeSession->pendingCaptureId);
    }
};

QTEST_GUILESS_MAIN(TestSessionsListEndToEnd)
#include "tst_sessionslist_e2e.moc"
