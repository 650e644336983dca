// The progress cards drawn offscreen: the capture card uploading, transcribing, waiting for
// internet, paused, and failed with "Try again" or "Remove from Sessions"; the card in its place
// on the session screen; the lecture-notes card running and waiting to try again. Each state
// goes to <build>/screenshots/sessions-<state>.png.
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "support/TempFolders.h"

#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/CaptureProgressCardModel.h"
#include "services/ScreenContext.h"
#include "sessions/SessionDetailViewModel.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>
#include <qcorosignal.h>

using namespace Qt::StringLiterals;
using Card = CaptureProgressCardModel;
using Status = NativeCaptureUploadStatus;

namespace {

// A wait that never ends: the card stays where the test put it.
class Never : public QObject
{
    Q_OBJECT
signals:
    // Nothing here emits this signal. It exists so that a coroutine has something to await, and
    // stays suspended there.
    void fired();
};

// The baseline for each test: a 47-minute recording (2,820,000 ms) that the server already has, so
// serverCaptureId is set and pendingCaptureId is empty. Tests change the copy in `record` before
// they build the card.
NativeSessionRecord meeting()
{
    NativeSessionRecord r;
    r.id = u"s1"_s;
    r.title = u"Weekly product review"_s;
    r.ownerUserId = u"me"_s;
    r.createdAt = u"2026-03-04T15:30:00Z"_s;
    r.durationMs = 47 * 60 * 1000;
    r.serverCaptureId = u"job-1"_s;
    return r;
}

} // namespace

class TestCaptureProgressScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{u"sessions"_s};
    // Declared ahead of card and vm, so it is destroyed after them and a wait suspended on its
    // signal still has its sender.
    Never never;
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> store;
    NativeSessionRecord record;
    std::optional<NativeCaptureProgress> local;
    std::unique_ptr<Card> card;
    std::unique_ptr<SessionDetailViewModel> vm;
    int jobRequests = 0;

    // The lambdas capture `this`, not copies, so they read `record` and `local` as they are at the
    // time of each call. The store and account go in as raw pointers owned by the fixture, so they
    // must outlive any card built from this.
    Card::Dependencies deps()
    {
        Card::Dependencies d;
        d.sessions = store.get();
        d.account = account.get();
        d.record = [this] { return std::optional(record); };
        d.sources.uploader = [this](QString) { return local; };
        d.sources.uploaderActive = [](QString) { return true; };
        d.captureJob = [this](QString) -> QCoro::Task<TovrinNativeCaptureAPI::StatusPayload> {
            ++jobRequests;
            co_return TovrinNativeCaptureAPI::StatusPayload{202, {}};
        };
        // The requested length is ignored. Code that waits between two requests gets no further
        // than its first wait, which keeps the polling from running on during a test.
        d.wait = [this](qint64) -> QCoro::Task<> { co_await qCoro(&never, &Never::fired); };
        return d;
    }
    // Set `record` and `local` before calling this, because the card is built and drawn here in
    // one go. The QML side gets a bare pointer to the card, which the `card` field goes on owning.
    // A failed load or a failed screenshot both give false.
    bool showCard(const QString &state)
    {
        card = std::make_unique<Card>(deps());
        if (!screens.load(u"Tovrin.Sessions"_s, u"CaptureProgressCard"_s,
                          {{u"model"_s, QVariant::fromValue<QObject *>(card.get())}}, {560, 360}))
            return false;
        return screens.screenshot(state);
    }
    // An item that is missing or hidden gives an empty string, so a check on the text also fails
    // when the item is not on screen. isVisible() takes hidden parents into account too.
    QString shownText(const QString &name)
    {
        QQuickItem *item = screens.find(name);
        return item && item->isVisible() ? item->property("text").toString() : QString();
    }
    // Reads the names from the model, not from drawn items. Each holds the step's title and its
    // state, such as "Transcribing: in progress".
    QStringList stepTitles() const
    {
        QStringList titles;
        for (const QVariant &step : card->stepsVariant())
            titles << step.toMap().value(u"accessibleName"_s).toString();
        return titles;
    }

private slots:
    // The Controls style has to be chosen before the first QML that imports Controls is loaded, so
    // it is set once ahead of all tests.
    void initTestCase() { QQuickStyle::setStyle(u"Basic"_s); }
    // Runs before each test, so no record, stored session or count carries over. The folders come
    // first because the defaults file and the store's cache live in them.
    void init()
    {
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path(u"defaults.ini"_s));
        account = std::make_unique<FakeAccount>();
        // The same id as ownerUserId in meeting(), so the record belongs to the signed-in account.
        account->id = u"me"_s;
        account->accessToken = u"token"_s;
        store = std::make_unique<NativeSessionStore>(Clock::shared(), *defaults, folders->path(u"ListCache"_s));
        store->setAccount(account.get());
        record = meeting();
        local.reset();
        jobRequests = 0;
    }
    // The screen goes first, because its QML holds bare pointers to the models that are freed
    // after it.
    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        vm.reset();
        card.reset();
    }

    void uploading()
    {
        // Trading the server id for a pending one makes this a capture the server has no job for
        // yet, which is why the request count must still be 0 at the end.
        record.serverCaptureId.reset();
        record.pendingCaptureId = u"cap-1"_s;
        local = NativeCaptureProgress{Status::uploading(0.42), NativeCaptureServerStage::unknown,
                                      NativeCapturePurpose::Meeting, true, std::nullopt};
        QVERIFY(showCard(u"progress-uploading"_s));
        QCOMPARE(card->wordsDetail(), u"42%"_s);
        QCOMPARE(stepTitles().first(), u"Uploading audio: in progress"_s);
        QVERIFY(screens.isShown(u"captureWords"_s));
        // The harness draws with the software renderer, which draws no masking effect: the word
        // stands whole instead of dimmed under a band that never shows.
        QQuickItem *word = screens.find(u"workingWord"_s);
        // The emptiness check also guards the first() call below, which needs a list with at least
        // one child.
        QVERIFY(word && !word->childItems().isEmpty());
        QTRY_VERIFY(!word->property("sweeps").toBool());
        QCOMPARE(word->childItems().first()->opacity(), 1.0);
        QVERIFY(screens.isShown(u"captureBackground"_s));
        QCOMPARE(jobRequests, 0);
    }

    void transcribing()
    {
        NativeProcessingLive live;
        live.completedParts = 3;
        live.totalParts = 5;
        // Only the start of the live line is compared further down, since the age of this
        // heartbeat keeps growing while the card is drawn.
        live.heartbeatAt = QDateTime::currentDateTimeUtc().addSecs(-12);
        local = NativeCaptureProgress{Status::processing(), NativeCaptureServerStage::transcribing,
                                      NativeCapturePurpose::Meeting, true, live};
        QVERIFY(showCard(u"progress-transcribing"_s));
        QCOMPARE(shownText(u"captureFact"_s), u"Part 3 of 5 transcribed"_s);
        QVERIFY(shownText(u"liveLine"_s).startsWith(u"Working · last update "_s));
        QVERIFY(!screens.isShown(u"captureBackground"_s));
        // The shimmer's band is loaded by this address where the masking effect is installed.
        QVERIFY(QFile::exists(u":/Tovrin/Uploads/resources/ShimmerBand.qml"_s));
        // Only the first two steps are compared. The first one's wording changes with its state,
        // from "Uploading audio" to "Audio uploaded".
        QCOMPARE(stepTitles().mid(0, 2), (QStringList{u"Audio uploaded: done"_s, u"Transcribing: in progress"_s}));
    }

    void waitingForInternet()
    {
        // The record still carries a server id here, yet the card shows the uploader's offline
        // state.
        local = NativeCaptureProgress{Status::waitingForNetwork(), NativeCaptureServerStage::unknown,
                                      NativeCapturePurpose::Meeting, true, std::nullopt};
        QVERIFY(showCard(u"progress-offline"_s));
        QVERIFY(screens.isShown(u"captureStatus"_s));
        QVERIFY(!screens.isShown(u"captureWords"_s));
        QCOMPARE(shownText(u"captureStalledExplanation"_s),
                 u"No internet connection. The upload continues automatically when you're back online."_s);
    }

    void paused()
    {
        NativeProcessingLive live;
        // 95 seconds reads as 1:35. The check below stops at "1:3", so it holds down to 1:30 and
        // leaves about five seconds for loading and drawing.
        live.resumeAt = QDateTime::currentDateTimeUtc().addSecs(95);
        live.resumeReason = u"retry"_s;
        live.attempt = 2;
        local = NativeCaptureProgress{Status::processing(), NativeCaptureServerStage::transcribing,
                                      NativeCapturePurpose::Lecture, true, live};
        record.capturePurpose = NativeCapturePurpose::Lecture;
        QVERIFY(showCard(u"progress-paused"_s));
        QCOMPARE(card->statusText(), u"Waiting to try again"_s);
        QVERIFY(shownText(u"liveLine"_s).startsWith(u"Trying again in 1:3"_s));
        QVERIFY(shownText(u"liveLine"_s).endsWith(u" · attempt 2"_s));
    }

    void failedWithRetry()
    {
        // The server id stays set, and this failure offers "Try again". The next test has only a
        // pending id and gets "Remove from Sessions" instead.
        record.captureFailure = u"The recording could not be processed."_s;
        QVERIFY(showCard(u"progress-failed-retry"_s));
        QVERIFY(screens.isShown(u"captureRetry"_s));
        QVERIFY(!screens.isShown(u"captureRemove"_s));
        QCOMPARE(shownText(u"captureFailureMessage"_s), u"The recording could not be processed."_s);
        QCOMPARE(screens.find(u"captureRetry"_s)->property("text").toString(), u"Try again"_s);
    }

    void failedWithRemove()
    {
        record.id = u"native-session-cap-1"_s;
        record.serverCaptureId.reset();
        record.pendingCaptureId = u"cap-1"_s;
        record.captureFailure = u"The upload was refused: the file is not audio."_s;
        record.capturePurpose = NativeCapturePurpose::Lecture;
        // The store needs to hold the record, or the closing check that it is empty would pass
        // without the button having removed anything.
        store->upsertPlaceholder(record);
        QVERIFY(showCard(u"progress-failed-remove"_s));
        QVERIFY(screens.isShown(u"captureRemove"_s));
        QVERIFY(!screens.isShown(u"captureRetry"_s));
        QCOMPARE(card->failureTitle(), u"Lecture not created"_s);
        QCOMPARE(card->wayOutHint(), u"It is sent again automatically."_s);
        // The spy is attached before the click so that a signal sent during the click is counted
        // as well.
        QSignalSpy dismissed(card.get(), &Card::dismissRequested);
        QVERIFY(screens.click(screens.find(u"captureRemove"_s)));
        QTRY_COMPARE(dismissed.size(), 1);
        QVERIFY(store->sessions().isEmpty());
    }

    void inTheSessionScreen()
    {
        store->upsert(record);
        SessionRowData row;
        row.id = record.id;
        row.title = record.title;
        row.nativeSession = record;
        ScreenContext::Parts parts;
        parts.account = account.get();
        parts.sessions = store.get();
        const ScreenContext context(parts);
        SessionDetailViewModel::Hooks hooks;
        hooks.applicationActive = [] { return false; };
        // The Dependencies object is a temporary, but the copied function stays usable because it
        // captured the fixture, not that object.
        hooks.services.captureJob = deps().captureJob;
        hooks.services.wait = deps().wait;
        vm = std::make_unique<SessionDetailViewModel>(row, std::nullopt, std::nullopt, &context, hooks);
        QVERIFY(screens.load(u"Tovrin.Sessions"_s, u"SessionDetailView"_s,
                             {{u"model"_s, QVariant::fromValue<QObject *>(vm.get())}}, {1180, 760}));
        QVERIFY(screens.screenshot(u"progress-in-session"_s));
        QVERIFY(screens.isShown(u"captureProgressCard"_s));
        // The card follows the job while it is on screen.
        QTRY_COMPARE(jobRequests, 1);
    }

    // This card takes plain properties in place of a model, so the record, the uploader state and
    // the store play no part in it.
    void lectureNotesRunning()
    {
        const QVariantMap props{{u"completed"_s, 3}, {u"total"_s, 7},
                                {u"heartbeatAt"_s, QDateTime::currentDateTimeUtc().addSecs(-8)},
                                {u"transcriptFacts"_s, u"4,210 words · 2 speakers"_s}};
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"LectureNotesProgressCard"_s, props, {560, 340}));
        QVERIFY(screens.screenshot(u"lecture-notes-running"_s));
        QVERIFY(!screens.isShown(u"lectureNotesPaused"_s));
        QVERIFY(!screens.isShown(u"lectureNotesBackground"_s));
        QVERIFY(shownText(u"liveLine"_s).startsWith(u"Working · last update "_s));
    }

    void lectureNotesWaiting()
    {
        // With 40 seconds to go the countdown starts near 0:40, and matching only "0:" accepts
        // whatever second is showing when the text is read.
        const QVariantMap props{{u"completed"_s, 2}, {u"total"_s, 7},
                                {u"resumeAt"_s, QDateTime::currentDateTimeUtc().addSecs(40)}};
        QVERIFY(screens.load(u"Tovrin.Classes"_s, u"LectureNotesProgressCard"_s, props, {560, 340}));
        QVERIFY(screens.screenshot(u"lecture-notes-waiting"_s));
        QVERIFY(screens.isShown(u"lectureNotesPaused"_s));
        // Paused without a heartbeat: the countdown, never an attempt number.
        QVERIFY(shownText(u"liveLine"_s).startsWith(u"Trying again in 0:"_s));
        QVERIFY(!shownText(u"liveLine"_s).contains(u"attempt"_s));
    }
};

// The tests draw Qt Quick items, so they need the GUI application that this macro creates, which
// the guiless variant would not provide.
QTEST_MAIN(TestCaptureProgressScreens)
#include "tst_captureprogressscreens.moc"
