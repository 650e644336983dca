// The transcript tab drawn offscreen: rows with search marks, the word being played and the row
// a jump landed on; a session without a transcript; the speaker names sheet; the return button
// shown after scrolling away from the playing row, and what pressing it does.
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "support/TempFolders.h"

#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "services/ScreenContext.h"
#include "sessions/SessionDetailViewModel.h"
#include "transcript/SessionPlaybackCoordinator.h"
#include "transcript/TranscriptCardModel.h"

#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

namespace {

// Loads the real session detail view over a fake account, a clock set by hand and a temporary
// store, then checks both the card model and the items found by object name. Each test opens a
// record through one helper, which builds the view model and hands it to the harness; init makes
// fresh collaborators and cleanup drops the screen before the model it shows. Much of the screen
// settles in the event loop, so checks that depend on it retry, while plain checks cover what must
// be true at once.
NativeTranscriptSegment seg(const QString &speaker, double start, double end, const QString &text, bool timed = false)
{
    NativeTranscriptSegment s;
    s.speaker = speaker;
    s.start = start;
    s.end = end;
    s.text = text;
    if (timed) {
        const QStringList words = text.split(' ');
        // Shares the time evenly among the words. Splitting even an empty text gives one entry, so
        // the divisor is not zero.
        const double step = (end - start) / words.size();
        for (int i = 0; i < words.size(); ++i)
            s.words.append({words[i], start + step * i, start + step * (i + 1)});
    }
    return s;
}

NativeSessionRecord meeting()
{
    NativeSessionRecord r;
    r.id = "s1";
    r.title = "Search research readout";
    r.ownerUserId = "me";
    r.createdAt = "2026-03-04T15:30:00Z";
    r.durationMs = 114'000;
    // Saved for the label without a section, so it also names "Section 1, Speaker 2" in the
    // segments below.
    r.speakerNames = QMap<QString, QString>{{"Speaker 2", "Maya"}};
    // The texts are chosen for the search test: "search" occurs in the first four rows, twice in
    // the first one, and not in the last. Only the second row has word times.
    r.transcriptSegments = {
        seg("Section 1, Speaker 1", 0, 8.5, "Welcome back. Today we go through the research findings on the new search."),
        seg("Section 1, Speaker 2", 8.5, 21, "We talked to nine people. Seven of them searched for a person's name first.", true),
        seg("Section 1, Speaker 3", 21, 29.5, "Two searched by date, and both wanted last week's meetings."),
        seg("Section 2, Speaker 1", 60, 71, "After the break: the résumé of decisions. Names go into search results."),
        seg("Section 2, Speaker 3", 71, 83.5, "I can have a first version by Friday, with the highlight on every match."),
    };
    return r;
}

} // namespace

class TestTranscriptScreens : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("sessions")};
    ManualClock clock;
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> store;
    // Declared last and so destroyed first: it is given plain pointers to the account, the store
    // and the clock, which must outlive it.
    std::unique_ptr<SessionDetailViewModel> vm;

    // Replaces the view model and loads the view with it. The result is whether loading worked, so
    // callers wrap it in QVERIFY; card() may be used only after this.
    bool open(const NativeSessionRecord &record, std::optional<TranscriptJump> jump = std::nullopt)
    {
        SessionRowData row;
        row.id = record.id;
        row.title = record.title;
        row.nativeSession = record;
        ScreenContext::Parts parts;
        parts.account = account.get();
        parts.sessions = store.get();
        parts.clock = &clock;
        const ScreenContext context(parts);
        SessionDetailViewModel::Hooks hooks;
        hooks.applicationActive = [] { return false; };
        // Completes at once with no recipients, so opening the view needs no service behind it.
        hooks.services.shareRecipients = [](NativeSessionRecord) -> QCoro::Task<QStringList> { co_return {}; };
        vm = std::make_unique<SessionDetailViewModel>(row, SessionDetailTab::Transcript, jump, &context, hooks);
        return screens.load(QStringLiteral("Tovrin.Sessions"), QStringLiteral("SessionDetailView"),
                            {{"model", QVariant::fromValue<QObject *>(vm.get())}}, {1180, 760});
    }
    TranscriptCardModel *card() const { return vm->transcript(); }

private slots:
    // The style has to be chosen before any Quick Controls are loaded, so it is set once ahead of
    // all tests.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Basic")); }
    void init()
    {
        // The folder comes first because the defaults file and the list cache live in it; the
        // store then takes the clock and the defaults just made.
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        account = std::make_unique<FakeAccount>();
        // The id equals the owner in meeting(), which is what makes the naming button available.
        account->signIn("me", "token-me", "me@example.com");
        store = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
    }
    void cleanup()
    {
        // The view was given a bare pointer to the view model, so the screen goes first. Any
        // warning raised while it was shown fails the test here.
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        vm.reset();
    }

    void marksAndFoundRow()
    {
        // 22 s falls in the segment from 21 to 29.5, so the jump should land on the third row.
        QVERIFY(open(meeting(), TranscriptJump::make("s1", 22)));
        QTRY_COMPARE(card()->foundRowId(), QStringLiteral("segment-2-21.0"));
        card()->setSearchText("search");
        // Time 12 lies in the second row: 12.5 s over 14 words is about 0.89 s each, and 3.5 s in,
        // the fourth word, "nine", is being spoken.
        vm->playback()->setCurrentTime(12);
        QVERIFY(screens.isShown("transcriptCard"));
        // The count is of rows, not of occurrences: the first row holds both "research" and
        // "search" yet adds one.
        QCOMPARE(screens.find("transcriptMatchCount")->property("text").toString(), QStringLiteral("4 matches"));
        QVERIFY(screens.isShown("transcriptSpeakerFilter"));
        QVERIFY(screens.isShown("transcriptNamingButton"));
        QVERIFY(!screens.isShown("transcriptReturnButton"));
        QTRY_VERIFY(screens.find("transcriptRow-segment-1-8.5"));
        // The row of Maya (named) carries the search marks and the word being played.
        const QVariantList marks = screens.find("transcriptText", screens.find("transcriptRow-segment-1-8.5"))
                                       ->property("marks").toList();
        // One mark for "search" inside "searched" and one for the spoken word, which comes last so
        // that it is drawn over search marks.
        QCOMPARE(marks.size(), 2);
        QVERIFY(marks.last().toMap().value("word").toBool());
        QVERIFY(screens.screenshot("transcript-marks-found"));
    }

    void emptyTranscript()
    {
        NativeSessionRecord r = meeting();
        // The record has no plain text either, so no rows remain and the controls that work on
        // them must all be hidden.
        r.transcriptSegments.clear();
        QVERIFY(open(r));
        QCOMPARE(screens.find("transcriptEmptyText")->property("text").toString(),
                 QStringLiteral("No transcript has been saved for this session yet."));
        QVERIFY(!screens.isShown("transcriptSpeakerFilter"));
        QVERIFY(!screens.isShown("transcriptNamingButton"));
        QVERIFY(!screens.isShown("transcriptMatchCount"));
        QVERIFY(screens.screenshot("transcript-empty"));
    }

    void namingSheet()
    {
        QVERIFY(open(meeting()));
        QVERIFY(screens.click(screens.find("transcriptNamingButton")));
        QTRY_VERIFY(screens.isShown("speakerNamesSheet"));
        // The field is found by the label without its section and starts with the name already
        // saved.
        QCOMPARE(screens.find("speakerName-Speaker 2")->property("text").toString(), QStringLiteral("Maya"));
        QVERIFY(screens.find("speakerName-Speaker 3"));
        QVERIFY(screens.screenshot("transcript-naming-sheet"));
        QVERIFY(screens.click(screens.find("speakerNamesCancel")));
        // Cancelling must also clear the sheet in the model, not just hide it on screen.
        QTRY_VERIFY(!card()->namesSheet());
    }

    void returnButton()
    {
        NativeSessionRecord r = meeting();
        // Adds rows from 100 to 500 s, enough to make the list far longer than the 760-pixel
        // window.
        for (int i = 0; i < 40; ++i)
            r.transcriptSegments.append(seg("Speaker 1", 100 + i * 10, 110 + i * 10,
                                            QStringLiteral("Line %1 of the long part of the meeting.").arg(i)));
        QVERIFY(open(r));
        // The rows are laid out (they are built apart from the screen) before playing starts:
        // following the playing row scrolls the list towards it.
        QTRY_VERIFY(screens.find("transcriptRow-segment-0-0.0"));
        // 495 lies in the last added row, from 490 to 500, which is index 44 after the five of
        // meeting().
        vm->playback()->setCurrentTime(495);
        vm->playback()->setPlaying(true);
        // The user drags away while the last row plays, before the follow scroll got there:
        // it stops, and the list keeps the rows above the playing one.
        card()->userDragged();
        // Reports the first row as the only one in sight. The playing row is then somewhere below,
        // which gives the direction 1 checked next.
        card()->setRowFrames({QVariantMap{{"id", "segment-0-0.0"}, {"top", 0.0}, {"bottom", 80.0}}});
        QTRY_VERIFY(card()->followOverlayVisible());
        QCOMPARE(card()->followOverlayDirectionValue(), 1);
        QTRY_VERIFY(screens.isShown("transcriptReturnButton"));
        QVERIFY(screens.screenshot("transcript-return-button"));
        QVERIFY(screens.click(screens.find("transcriptReturnButton")));
        // The press must hide the overlay and resume following at once in the model; only the
        // button on screen is given time to disappear.
        QVERIFY(!card()->followOverlayVisible());
        QVERIFY(card()->autoFollow());
        QTRY_VERIFY(!screens.isShown("transcriptReturnButton"));
    }
};

// Quick items need a GUI application, unlike the rule tests, which run without one.
QTEST_MAIN(TestTranscriptScreens)
#include "tst_transcriptscreens.moc"
