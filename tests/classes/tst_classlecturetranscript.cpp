// The class page's lecture transcript over a class shown from its copy: the card follows the
// chosen lecture (the session list's record first), reveals a time link of that lecture only,
// finds a quoted text, and the playback stops when the lecture, the tab or the page changes.
#include "FakeAccount.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/ClassSeriesWorkspaceModel.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "classes/ClassLectureTranscriptModel.h"
#include "transcript/SessionPlaybackCoordinator.h"
#include "transcript/TranscriptCardModel.h"
#include "support/TempFolders.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

NativeTranscriptSegment seg(const QString &speaker, double start, const QString &text)
{
    NativeTranscriptSegment s;
    s.speaker = speaker;
    s.start = start;
    s.end = start + 10;
    s.text = text;
    return s;
}

// Three rows of ten seconds each.
NativeSessionRecord lectureRecord(const QString &id, const QString &topic)
{
    NativeSessionRecord r;
    r.id = id;
    r.title = u"Lecture "_s + id;
    r.ownerUserId = u"me"_s;
    r.capturePurpose = NativeCapturePurpose::Lecture;
    r.createdAt = u"2026-12-01T10:00:00Z"_s;
    r.transcriptSegments = {seg(u"Speaker 1"_s, 0, u"Welcome to "_s + topic),
                            seg(u"Speaker 1"_s, 10, u"The mean is the balance point"_s),
                            seg(u"Speaker 2"_s, 20, u"What about the median?"_s)};
    return r;
}

NativeClassSeriesResponse twoLectures()
{
    NativeClassSeriesResponse r;
    r.revision = 1;
    r.canEdit = true;
    r.canManage = true;
    r.lectures = {{lectureRecord(u"a"_s, u"statistics"_s), false, {}},
                  {lectureRecord(u"b"_s, u"probability"_s), false, {}}};
    return r;
}

ProjectRowData classProject()
{
    ProjectRowData p;
    p.id = u"class-1"_s;
    p.title = u"Statistics"_s;
    p.projectType = u"class_series"_s;
    ProjectCloudSnapshot snap;
    snap.ownerUserId = u"me"_s;
    p.cloud = snap;
    return p;
}

} // namespace

class TestClassLectureTranscript : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    ManualClock clock;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<NativeSessionStore> store;
    std::unique_ptr<NotificationCenter> notices;
    std::unique_ptr<ClassSeriesWorkspaceModel> page;
    std::unique_ptr<ClassLectureTranscriptModel> transcript;

    void make()
    {
        ClassSeriesWorkspaceModel::Dependencies deps;
        deps.account = account.get();
        deps.sessions = store.get();
        deps.notices = notices.get();
        page = std::make_unique<ClassSeriesWorkspaceModel>(std::move(deps), classProject(), twoLectures());
        page->appeared();
        QTRY_COMPARE(page->focus()->selected(), u"a"_s);
        ClassLectureTranscriptModel::Dependencies td;
        td.account = account.get();
        td.sessions = store.get();
        transcript = std::make_unique<ClassLectureTranscriptModel>(page.get(), std::move(td));
    }

    // The card once its rows, built off the main thread, have landed.
    TranscriptCardModel *built() const
    {
        TranscriptCardModel *card = transcript->card();
        if (card && !QTest::qWaitFor([card] { return !card->isBuilding(); }, hangGuardMs))
            qWarning("the transcript rows never landed");
        return card;
    }

    QStringList rowTexts() const
    {
        QStringList texts;
        for (const TranscriptRow &row : built()->allRows())
            texts << row.text;
        return texts;
    }

    // Plays the chosen lecture from 12 seconds.
    void play()
    {
        transcript->playback()->setPlaying(true);
        transcript->playback()->setCurrentTime(12);
    }

private slots:
    void init()
    {
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path(u"defaults.ini"_s));
        account = std::make_unique<FakeAccount>();
        account->id = u"me"_s;
        account->email = u"me@example.com"_s;
        account->accessToken = u"token"_s;
        store = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path(u"ListCache"_s));
        store->setAccount(account.get());
        notices = std::make_unique<NotificationCenter>();
        make();
    }

    void cleanup()
    {
        transcript.reset();
        page.reset();
        store.reset();
    }

    // The card shows the chosen lecture; another lecture gets a new card (fresh search), and the
    // session list's copy of a lecture wins over the class's.
    void cardFollowsTheChosenLecture()
    {
        TranscriptCardModel *first = transcript->card();
        QVERIFY(first);
        QCOMPARE(transcript->sessionId(), u"a"_s);
        QCOMPARE(rowTexts().first(), u"Welcome to statistics"_s);
        first->setSearchText(u"median"_s);

        QSignalSpy cards(transcript.get(), &ClassLectureTranscriptModel::cardChanged);
        page->focus()->openLecture(u"b"_s);
        QCOMPARE(cards.size(), 1);
        QVERIFY(transcript->card() && transcript->card() != first);
        QCOMPARE(transcript->sessionId(), u"b"_s);
        QCOMPARE(rowTexts().first(), u"Welcome to probability"_s);
        QVERIFY(transcript->card()->searchText().isEmpty());

        // The session list holds a newer copy of lecture b: the same card shows it.
        NativeSessionRecord renamed = lectureRecord(u"b"_s, u"probability"_s);
        renamed.transcriptSegments[0].text = u"Welcome back to probability"_s;
        store->upsert(renamed);
        QCOMPARE(rowTexts().first(), u"Welcome back to probability"_s);
        QCOMPARE(cards.size(), 1);

        // Tab and busy changes of the page leave the card alone.
        page->focus()->setTab(u"Transcript"_s);
        page->focus()->setTab(u"Flashcards"_s);
        QCOMPARE(cards.size(), 1);
    }

    // A followed time link opens its lecture's transcript at that time; another lecture's link
    // is not passed to this lecture's card.
    void timeLinkRevealsItsLecture()
    {
        emit notices->transcriptTimeLinkTapped(TranscriptJump::make(u"b"_s, 21));
        QCOMPARE(page->focus()->selected(), u"b"_s);
        QCOMPARE(page->focus()->tab(), u"Transcript"_s);
        QCOMPARE(transcript->sessionId(), u"b"_s);
        const TranscriptCardModel *card = built();
        QCOMPARE(card->foundRowId(), card->allRows().at(2).id);
        QVERIFY(!card->autoFollow());

        // Back to lecture a: the link of b does not reach a's card.
        page->focus()->openLecture(u"a"_s);
        QCOMPARE(transcript->sessionId(), u"a"_s);
        QVERIFY(built()->foundRowId().isEmpty());

        // A link of a session outside the class changes nothing.
        emit notices->transcriptTimeLinkTapped(TranscriptJump::make(u"elsewhere"_s, 5));
        QCOMPARE(page->focus()->selected(), u"a"_s);
        QVERIFY(transcript->card()->foundRowId().isEmpty());

        // The same lecture again with a new link: revealed at its time.
        emit notices->transcriptTimeLinkTapped(TranscriptJump::make(u"a"_s, 10));
        QCOMPARE(built()->foundRowId(), transcript->card()->allRows().at(1).id);
    }

    // A quoted moment of the exam sheet searches the lecture's transcript for the text.
    void quotedMomentSearchesTheTranscript()
    {
        page->focus()->openMoment(u"b"_s, u"The mean is the balance point"_s);
        QCOMPARE(page->focus()->tab(), u"Transcript"_s);
        QCOMPARE(transcript->sessionId(), u"b"_s);
        QCOMPARE(transcript->card()->searchText(), u"The mean is the balance point"_s);
        QCOMPARE(built()->matchCountText(), u"1 match"_s);
    }

    // Playback ends when another lecture or tab is chosen, when the page goes, and not when
    // the transcript tab is chosen again.
    void playbackStops_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("stops");
        QTest::newRow("another lecture") << u"lecture"_s << true;
        QTest::newRow("another tab") << u"tab"_s << true;
        QTest::newRow("page disappears") << u"gone"_s << true;
        QTest::newRow("transcript tab again") << u"same"_s << false;
    }
    void playbackStops()
    {
        QFETCH(QString, change);
        QFETCH(bool, stops);
        page->focus()->setTab(u"Transcript"_s);
        play();
        QVERIFY(transcript->playback()->isPlaying());
        if (change == "lecture"_L1)
            page->focus()->openLecture(u"b"_s);
        else if (change == "tab"_L1)
            page->focus()->setTab(u"Practice"_s);
        else if (change == "gone"_L1)
            page->disappeared();
        else
            page->focus()->setTab(u"Transcript"_s);
        QCOMPARE(transcript->playback()->isPlaying(), !stops);
        QCOMPARE(transcript->playback()->currentTime(), stops ? 0.0 : 12.0);
    }
};

QTEST_MAIN(TestClassLectureTranscript)
#include "tst_classlecturetranscript.moc"
