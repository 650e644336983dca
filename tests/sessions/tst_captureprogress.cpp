// The capture progress card's rules without a window: the merged progress and its bar, steps and
// texts as tables; following "/api/jobs/<id>" against a scripted server with injected waits (the
// 404 count, the 200 rules, no request for another owner or while a local queue reports, a retry
// with a fresh count); the failure's way out.
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "support/WaitTask.h"

#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "sessions/CaptureProgressCardModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using Card = CaptureProgressCardModel;
using Status = NativeCaptureUploadStatus;
using Stage = NativeCaptureServerStage;
using Step = NativeCaptureStep;

Q_DECLARE_METATYPE(NativeCaptureProgress)

namespace {

// One fixed instant for the tables and the start of the manual clock. Relative times are built
// from it, so no result depends on the real time of day.
const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

// An empty status means that neither a local queue nor a server id has anything to report. The
// other defaults describe a reachable server that has named no stage, so a row spells out only
// what it is about.
NativeCaptureProgress progress(std::optional<Status> status, Stage stage = Stage::unknown,
                               std::optional<NativeProcessingLive> live = {}, bool reachable = true)
{
    NativeCaptureProgress p;
    p.status = status;
    p.stage = stage;
    p.live = live;
    p.serverReachable = reachable;
    return p;
}

NativeProcessingLive parts(int completed, int total)
{
    NativeProcessingLive l;
    l.completedParts = completed;
    l.totalParts = total;
    return l;
}

// A negative number puts the resume time in the past, and 0 puts it exactly at the fixed instant;
// the pause rows need both edges.
NativeProcessingLive resumingIn(qint64 seconds)
{
    NativeProcessingLive l;
    l.resumeAt = now.addSecs(seconds);
    l.resumeReason = u"retry"_s;
    return l;
}

} // namespace

// The table tests call the card's static rules with hand-made progress and need no card. The
// following tests build a Fixture, script the server's replies and let a real card run against it,
// then compare requests, waits and list reloads.
class TestCaptureProgress : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // The order of these members matters. The defaults and the store use paths inside the
        // folder, the bundle keys need the server's address, and the card holds pointers to the
        // store, account and clock. The card is declared last and so is destroyed first, while
        // everything it points to still exists.
        QTemporaryDir dir;
        ManualClock clock{now};
        Defaults defaults{dir.filePath(u"defaults.ini"_s)};
        FakeAccount account;
        NativeSessionStore store{clock, defaults, dir.filePath(u"cache"_s)};
        FakeServer server;
        BundleKeys bundleKeys{server.baseUrl()};
        NativeSessionRecord record;
        // Empty means that no local queue knows the capture. The card's source lambda reads this
        // field when called, so a test can change the report after the card exists.
        std::optional<NativeCaptureProgress> uploaderReports;
        QList<qint64> waits;
        // The number of waits after which a run that would go on forever is stopped. A test of an
        // endless case lowers it to the number of cycles it wants to see.
        int waitLimit = 8;
        int reloads = 0;
        std::unique_ptr<Card> card;

        explicit Fixture(NativeSessionRecord r) : record(std::move(r))
        {
            account.signIn(u"u1"_s, unsignedToken(u"u1"_s));
            store.setAccount(&account);
            // Counts the list loads and answers with the record as it is now, so a reload keeps
            // the followed session in the list.
            store.services().loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
                ++reloads;
                co_return QList<NativeSessionRecord>{record};
            };
            Card::Dependencies deps;
            deps.sessions = &store;
            deps.account = &account;
            deps.clock = &clock;
            // Read anew at each call, so a test can give the record a server id, or take it away,
            // while the card is in use.
            deps.record = [this] { return std::optional(record); };
            deps.sources.uploader = [this](QString) { return uploaderReports; };
            // Stands in for sleeping: the wait is noted, the clock jumps by its length and the run
            // goes on at once. Minutes of polling thus take almost no real time, and the list of
            // waits shows which interval the card chose.
            deps.wait = [this](qint64 ms) -> QCoro::Task<> {
                waits.append(ms);
                clock.advance(ms);
                // Enough cycles: the card leaves the screen, which ends the run.
                if (waits.size() >= waitLimit)
                    card->disappeared();
                // With nothing to await in the body, this statement is what makes the lambda a
                // coroutine.
                co_return;
            };
            card = std::make_unique<Card>(deps);
        }
        // Counts by the path's start, so a request for a wrong job id is counted too and cannot
        // slip past a test that expects none.
        int jobRequests() const
        {
            int n = 0;
            for (const RecordedRequest &r : server.requests())
                n += r.path().startsWith(u"/api/jobs/"_s) ? 1 : 0;
            return n;
        }
        // Shows the card and waits until its run has ended.
        void follow()
        {
            card->appeared();
            // Runs the event loop while it waits, which the replies need to arrive. A run that
            // neither fails nor reaches its wait limit is reported after 20 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(runEnded(), 20000);
        }
        // A run ends in one of two ways: the card has a failure to show, or the wait hook has
        // reached its limit and taken the card off the screen. Tests tell the two apart by looking
        // at serverFailure.
        bool runEnded() const
        {
            return card->serverFailure().has_value() || waits.size() >= waitLimit;
        }
    };

    // A record with a server id, no pending capture and the owner that the fixture signs in, so by
    // default the card is allowed to ask the server about it.
    static NativeSessionRecord processing(const QString &jobId = u"job-1"_s, const QString &owner = u"u1"_s)
    {
        NativeSessionRecord r;
        r.id = u"s1"_s;
        r.title = u"Weekly review"_s;
        r.ownerUserId = owner;
        r.serverCaptureId = jobId;
        return r;
    }

private slots:
    // ---- Tables ---------------------------------------------------------------------------------
    void fraction_data()
    {
        // The figures follow two slopes. An upload runs from 0.05 to 0.45, so half sent is 0.05 +
        // 0.4 * 0.5 = 0.25. Transcribing in parts runs from 0.45 to 0.65, so 3 of 4 is 0.45 + 0.2
        // * 0.75 = 0.6.
        QTest::addColumn<NativeCaptureProgress>("p");
        QTest::addColumn<double>("expected");
        QTest::newRow("done") << progress(Status::processing(), Stage::done) << 1.0;
        QTest::newRow("saving") << progress(Status::processing(), Stage::saving) << 0.94;
        QTest::newRow("summarizing") << progress({}, Stage::summarizing) << 0.78;
        QTest::newRow("notes") << progress({}, Stage::notes) << 0.78;
        QTest::newRow("transcribing, no figures") << progress({}, Stage::transcribing) << 0.55;
        // A single part says nothing about how far the work is, so the bar stays at the same 0.55
        // as without figures.
        QTest::newRow("transcribing, one part") << progress({}, Stage::transcribing, parts(1, 1)) << 0.55;
        QTest::newRow("transcribing, 3 of 4") << progress({}, Stage::transcribing, parts(3, 4)) << 0.6;
        // More parts done than the total counts as all done: the share stops at 1 and the bar at
        // 0.65, below the next stage's 0.78.
        QTest::newRow("parts beyond the total") << progress({}, Stage::transcribing, parts(9, 4)) << 0.65;
        QTest::newRow("processing, unknown stage") << progress(Status::processing(), Stage::unknown, parts(0, 4)) << 0.45;
        QTest::newRow("processing, failed stage") << progress(Status::processing(), Stage::failed) << 0.55;
        QTest::newRow("uploading half") << progress(Status::uploading(0.5)) << 0.25;
        // A failed stage does not move the bar by itself; the upload's own share still decides,
        // here 0.05 + 0.4 = 0.45.
        QTest::newRow("uploading, failed stage") << progress(Status::uploading(1.0), Stage::failed) << 0.45;
        QTest::newRow("waiting for network") << progress(Status::waitingForNetwork()) << 0.05;
        QTest::newRow("nothing") << progress({}) << 0.05;
    }
    void fraction()
    {
        QFETCH(NativeCaptureProgress, p);
        QFETCH(double, expected);
        // Compared with a small tolerance, because sums such as 0.45 + 0.15 need not give the same
        // double as 0.6. The message prints the value that the card returned.
        QVERIFY2(qAbs(Card::fraction(p) - expected) < 1e-9, qPrintable(QString::number(Card::fraction(p))));
    }

    void stalledAndPaused_data()
    {
        QTest::addColumn<NativeCaptureProgress>("p");
        QTest::addColumn<bool>("stalled");
        QTest::addColumn<bool>("paused");
        // Waiting for the network and retrying soon are stalls even when the server is marked
        // reachable. An unreachable server is a stall only while nothing has been sent: at upload
        // 0 it is, at 0.2 or in processing it is not.
        QTest::newRow("waiting for network") << progress(Status::waitingForNetwork()) << true << false;
        QTest::newRow("retrying soon") << progress(Status::retryingSoon()) << true << false;
        QTest::newRow("reachable, nothing") << progress({}) << false << false;
        QTest::newRow("unreachable, nothing") << progress({}, Stage::unknown, {}, false) << true << false;
        QTest::newRow("unreachable, upload at 0") << progress(Status::uploading(0), Stage::unknown, {}, false) << true << false;
        QTest::newRow("unreachable, upload under way")
            << progress(Status::uploading(0.2), Stage::unknown, {}, false) << false << false;
        QTest::newRow("unreachable, processing") << progress(Status::processing(), Stage::unknown, {}, false) << false << false;
        QTest::newRow("resume ahead") << progress(Status::processing(), Stage::transcribing, resumingIn(30)) << false << true;
        // The pause needs a resume time strictly later than the given instant: 30 seconds ahead is
        // paused, 0 and -1 are not.
        QTest::newRow("resume now") << progress(Status::processing(), Stage::transcribing, resumingIn(0)) << false << false;
        QTest::newRow("resume past") << progress(Status::processing(), Stage::transcribing, resumingIn(-1)) << false << false;
    }
    void stalledAndPaused()
    {
        QFETCH(NativeCaptureProgress, p);
        QFETCH(bool, stalled);
        QFETCH(bool, paused);
        QCOMPARE(Card::stalled(p), stalled);
        QCOMPARE(Card::paused(p, now), paused);
    }

    void steps_data()
    {
        QTest::addColumn<NativeCaptureProgress>("p");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("states"); // d(one) a(ctive) w(aiting) for the four steps
        QTest::newRow("uploading") << progress(Status::uploading(0.3)) << int(Step::upload) << u"awww"_s;
        // Processing without a known stage already counts as transcribing, because the upload is
        // over. Without that status the same unknown stage leaves the card on the upload step, as
        // the next row shows.
        QTest::newRow("queued at the server") << progress(Status::processing()) << int(Step::transcribe) << u"daww"_s;
        QTest::newRow("unknown stage, no status") << progress({}) << int(Step::upload) << u"awww"_s;
        QTest::newRow("transcribing") << progress({}, Stage::transcribing) << int(Step::transcribe) << u"daww"_s;
        QTest::newRow("notes") << progress({}, Stage::notes) << int(Step::generate) << u"ddaw"_s;
        QTest::newRow("saving") << progress({}, Stage::saving) << int(Step::save) << u"ddda"_s;
        // Save remains the current step when all is done, but its state turns from active to done;
        // saving and done differ only in that last letter.
        QTest::newRow("done") << progress({}, Stage::done) << int(Step::save) << u"dddd"_s;
    }
    void steps()
    {
        QFETCH(NativeCaptureProgress, p);
        QFETCH(int, current);
        QFETCH(QString, states);
        QCOMPARE(int(Card::currentStep(p)), current);
        QString got;
        // Walks the steps in display order and adds one letter for each, so a whole card is
        // compared as one short string. Whatever is neither done nor active is written as waiting.
        for (Step s : {Step::upload, Step::transcribe, Step::generate, Step::save}) {
            const Card::StepState st = Card::stepState(s, p);
            got += st == Card::StepState::Done ? u'd' : st == Card::StepState::Active ? u'a' : u'w';
        }
        QCOMPARE(got, states);
    }

    void labelsAndTexts()
    {
        using S = Card::StepState;
        const auto lecture = NativeCapturePurpose::Lecture;
        const auto meeting = NativeCapturePurpose::Meeting;
        QCOMPARE(Card::label(Step::upload, S::Done, meeting), u"Audio uploaded"_s);
        QCOMPARE(Card::label(Step::upload, S::Waiting, meeting), u"Uploading audio"_s);
        QCOMPARE(Card::label(Step::transcribe, S::Active, meeting), u"Transcribing"_s);
        // Of the four steps, this one is checked for both purposes: a lecture gets study notes, a
        // meeting a summary and tasks.
        QCOMPARE(Card::label(Step::generate, S::Done, lecture), u"Study notes written"_s);
        QCOMPARE(Card::label(Step::generate, S::Active, lecture), u"Writing study notes"_s);
        QCOMPARE(Card::label(Step::generate, S::Waiting, meeting), u"Writing summary and tasks"_s);
        QCOMPARE(Card::label(Step::generate, S::Done, meeting), u"Summary and tasks written"_s);
        QCOMPARE(Card::label(Step::save, S::Done, meeting), u"Saved to Sessions"_s);
        QCOMPARE(Card::label(Step::save, S::Active, meeting), u"Saving to Sessions"_s);

        // Each kind of stall has its own text, chosen by the status. The last case has no status
        // at all, and there the unreachable server alone gives the reason.
        QCOMPARE(Card::stalledExplanation(progress(Status::waitingForNetwork())),
                 u"No internet connection. The upload continues automatically when you're back online."_s);
        QCOMPARE(Card::stalledExplanation(progress(Status::retryingSoon())),
                 u"Saving paused. The recording is safe on this computer and is sent again shortly."_s);
        QCOMPARE(Card::stalledExplanation(progress({}, Stage::unknown, {}, false)),
                 u"Tovrin is not answering right now. The recording is safe on this computer and the upload resumes by "
                 u"itself."_s);

        QCOMPARE(Card::pausedText(resumingIn(5)), u"Waiting to try again"_s);
        // The same resume time with another reason gives another text, so the reason alone
        // decides. Without live figures the card speaks of a free slot.
        NativeProcessingLive restart = resumingIn(5);
        restart.resumeReason = u"restart"_s;
        QCOMPARE(Card::pausedText(restart), u"Paused for a server update"_s);
        QCOMPARE(Card::pausedText(std::nullopt), u"Waiting for a free slot"_s);

        // The percentage shows only above 0, tested before rounding.
        QCOMPARE(Card::uploadPercent(progress(Status::uploading(0))), QString());
        // 0.4 percent is above 0, so a figure is shown, although it rounds to 0. An upload at
        // exactly 0 shows none.
        QCOMPARE(Card::uploadPercent(progress(Status::uploading(0.004))), u"0%"_s);
        // 12.5 percent rounds up to 13.
        QCOMPARE(Card::uploadPercent(progress(Status::uploading(0.125))), u"13%"_s);
        // A known server stage hides the percentage even while the status still says uploading.
        QCOMPARE(Card::uploadPercent(progress(Status::uploading(0.5), Stage::transcribing)), QString());
    }

    void factLine_data()
    {
        QTest::addColumn<NativeCaptureProgress>("p");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<bool>("stalled");
        QTest::addColumn<QString>("expected");
        // Started 75 seconds before the fixed instant, which the clock row shows as 1:15. The
        // paused copy differs only by a resume time ahead, so it shows what a pause alone changes.
        NativeProcessingLive since;
        since.transcribingSince = now.addSecs(-75);
        NativeProcessingLive pausedSince = since;
        pausedSince.resumeAt = now.addSecs(30);
        QTest::newRow("parts") << progress({}, Stage::transcribing, parts(3, 7)) << qint64(0) << false
                               << u"Part 3 of 7 transcribed"_s;
        // The count is held at the total, so 9 of 7 reads as 7 of 7.
        QTest::newRow("parts beyond") << progress({}, Stage::transcribing, parts(9, 7)) << qint64(0) << false
                                      << u"Part 7 of 7 transcribed"_s;
        // One part would only ever read as 0 of 1 or 1 of 1, so the length is shown instead:
        // 120000 ms are 2 minutes.
        QTest::newRow("one part shows minutes") << progress({}, Stage::transcribing, parts(0, 1)) << qint64(120000)
                                                << false << u"2 min of audio"_s;
        // 29999 ms round to 0 minutes, and the line then shows its least value, 1. In the next row
        // 90000 ms are 1.5 minutes and round up to 2.
        QTest::newRow("29 999 ms is a minute") << progress(Status::processing()) << qint64(29999) << false
                                               << u"1 min of audio"_s;
        QTest::newRow("half a minute rounds away") << progress(Status::processing()) << qint64(90000) << false
                                                   << u"2 min of audio"_s;
        QTest::newRow("no length") << progress({}, Stage::transcribing) << qint64(0) << false << QString();
        QTest::newRow("with the clock") << progress({}, Stage::transcribing, since) << qint64(600000) << false
                                        << u"10 min of audio · 1:15"_s;
        QTest::newRow("paused: no clock") << progress({}, Stage::transcribing, pausedSince) << qint64(600000) << false
                                          << u"10 min of audio"_s;
        // The last three rows have a length but no line: a stall hides it, and it belongs to
        // transcribing, not to uploading or to writing notes.
        QTest::newRow("stalled") << progress({}, Stage::transcribing) << qint64(600000) << true << QString();
        QTest::newRow("uploading") << progress(Status::uploading(0.4)) << qint64(600000) << false << QString();
        QTest::newRow("writing notes") << progress({}, Stage::summarizing) << qint64(600000) << false << QString();
    }
    void factLine()
    {
        QFETCH(NativeCaptureProgress, p);
        QFETCH(qint64, durationMs);
        QFETCH(bool, stalled);
        QFETCH(QString, expected);
        // The pause flag comes from the card's own rule for the same instant, so the rows need no
        // column for it and the two cannot disagree.
        QCOMPARE(Card::factLine(p, durationMs, stalled, Card::paused(p, now), now), expected);
    }

    void endedFailure_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QString>("expected"); // "-" for done
        // A reply with nothing in it counts as done: only an error, or a job marked failed, makes
        // an ended job a failure.
        QTest::newRow("empty body") << QJsonObject() << u"-"_s;
        QTest::newRow("neither session nor error") << QJsonObject{{u"job"_s, QJsonObject{{u"status"_s, u"done"_s}}}} << u"-"_s;
        QTest::newRow("session") << QJsonObject{{u"session"_s, QJsonValue::Null}} << u"-"_s;
        // A session in the reply means that there is a result, so the error beside it is ignored.
        // Only a job whose status is failed outranks the session, as a later row shows.
        QTest::newRow("session wins over error") << QJsonObject{{u"session"_s, QJsonObject()}, {u"error"_s, u"x"_s}} << u"-"_s;
        QTest::newRow("error without session") << QJsonObject{{u"error"_s, u"Audio was silent."_s}} << u"Audio was silent."_s;
        // When the job failed but the error has no text, the card falls back on its general
        // sentence rather than showing an empty message.
        QTest::newRow("failed job, empty error")
            << QJsonObject{{u"job"_s, QJsonObject{{u"status"_s, u"failed"_s}}}, {u"error"_s, u""_s}} << Card::notProcessedText;
        QTest::newRow("failed job with a session")
            << QJsonObject{{u"job"_s, QJsonObject{{u"status"_s, u"failed"_s}}}, {u"session"_s, QJsonObject()}}
            << Card::notProcessedText;
        QTest::newRow("error object") << QJsonObject{{u"error"_s, QJsonObject{{u"message"_s, u"Too long."_s}}}} << u"Too long."_s;
        QTest::newRow("blank error") << QJsonObject{{u"error"_s, u"  "_s}} << Card::notProcessedText;
        // The key counts even when its value is null: this is a failure with the general text,
        // while the empty body in the first row, which lacks the key, is done.
        QTest::newRow("null error") << QJsonObject{{u"error"_s, QJsonValue::Null}} << Card::notProcessedText;
    }
    void endedFailure()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(QString, expected);
        // An empty optional means done. It is turned into a dash so that done and an empty failure
        // text could not be mistaken for each other.
        QCOMPARE(Card::endedFailure(payload).value_or(u"-"_s), expected);
    }

    void mergedProgress()
    {
        NativeSessionRecord r = processing();
        r.capturePurpose = NativeCapturePurpose::Lecture;
        Fixture f(r);
        // With a server id and no local queue: processing at the stage the card read.
        NativeCaptureProgress p = f.card->progress();
        // The status is checked before it is read, since it is an optional. The card has not asked
        // the server yet, so processing here follows from the server id alone.
        QVERIFY(p.status && p.status->kind == Status::Kind::processing);
        QCOMPARE(p.purpose, NativeCapturePurpose::Lecture);
        QCOMPARE(f.card->currentStep(), Step::transcribe);
        QCOMPARE(f.card->words().first(), u"Transcribing"_s);
        // A local queue's report wins.
        f.uploaderReports = progress(Status::waitingForNetwork());
        QVERIFY(f.card->stalled());
        QCOMPARE(f.card->statusKind(), Card::StatusKind::Stalled);
        QCOMPARE(f.card->statusText(), u"Waiting for internet"_s);
        QCOMPARE(f.card->statusIcon(), u"wifi.slash"_s);
        // Neither id: nothing at all.
        f.uploaderReports.reset();
        // With the local report gone too, no source is left for a status, and the bar falls back
        // to its starting 0.05.
        f.record.serverCaptureId.reset();
        QVERIFY(!f.card->progress().status);
        QCOMPARE(f.card->fraction(), 0.05);
    }

    // ---- Following ------------------------------------------------------------------------------
    void notFoundCountIsNeverReset()
    {
        Fixture f(processing());
        // Running replies are put between the 404s to show that they do not set the count back.
        // The third 404, at the fifth request, ends the run, so the sixth reply is not fetched.
        const QJsonObject running{{u"job"_s, QJsonObject{{u"status"_s, u"running"_s}, {u"stage"_s, u"transcribing"_s}}}};
        f.server.on("GET", "/api/jobs/job-1")
            .reply(FakeReply::json(QJsonObject{{u"error"_s, u"Job not found."_s}}, 404))
            .reply(FakeReply::json(running, 202))
            .reply(FakeReply::json(QJsonObject(), 404))
            .reply(FakeReply::json(running, 202))
            .reply(FakeReply::json(QJsonObject(), 404))
            .reply(FakeReply::json(running, 202));
        f.follow();
        QCOMPARE(f.card->serverFailure(), std::optional(Card::goneText));
        QCOMPARE(f.jobRequests(), 5);
        // Four waits for five requests: the last reply ends the run without another wait. The
        // count is also below the limit of 8, so the card ended the run and not the fixture.
        QCOMPARE(f.waits, (QList<qint64>{5000, 5000, 5000, 5000}));
        QCOMPARE(f.card->failureText(), Card::goneText);
        QCOMPARE(f.card->wayOut(), Card::WayOut::Retry);
        QCOMPARE(f.server.lastRequest().header("Authorization"), "Bearer " + unsignedToken(u"u1"_s).toUtf8());
        // An ended run does not start again by itself when the list changes.
        f.store.upsert(f.record);
        // Gives the event loop time to send a request that the list change might wrongly have
        // started; without it the count below would prove nothing.
        QTest::qWait(50);
        QCOMPARE(f.jobRequests(), 5);
    }

    void doneReloadsEveryTenSeconds()
    {
        Fixture f(processing());
        f.waitLimit = 3;
        // A 200 with an empty body is enough to count as done, by the same rule as in the
        // endedFailure table.
        f.server.on("GET", "/api/jobs/job-1").reply(FakeReply::withStatus(200, {}, "application/json"));
        f.follow();
        QCOMPARE(f.card->serverStage(), Stage::done);
        QVERIFY(!f.card->serverFailure());
        // Being done does not end the run: the card goes on reloading the list, once for each
        // ten-second wait, until it leaves the screen.
        QCOMPARE(f.waits, (QList<qint64>{10000, 10000, 10000}));
        QCOMPARE(f.reloads, 3);
        QCOMPARE(f.card->fraction(), 1.0);
        QCOMPARE(f.card->factText(now), QString());
    }

    void failedJobShowsItsError()
    {
        Fixture f(processing());
        f.server.on("GET", "/api/jobs/job-1")
            .reply(FakeReply::json(QJsonObject{{u"job"_s, QJsonObject{{u"status"_s, u"failed"_s}}},
                                               {u"error"_s, u"The audio was silent."_s}}));
        f.follow();
        QCOMPARE(f.card->failureText(), u"The audio was silent."_s);
        // A failed job is final at the first reply: no second request, no wait and no reload of
        // the list.
        QCOMPARE(f.jobRequests(), 1);
        QVERIFY(f.waits.isEmpty());
        QCOMPARE(f.reloads, 0);
    }

    void runningRepliesKeepWhatTheyLack()
    {
        Fixture f(processing());
        // One wait for each of the four scripted replies, so the card leaves the screen after the
        // last of them.
        f.waitLimit = 4;
        const QJsonObject withLive{
            {u"job"_s, QJsonObject{{u"status"_s, u"running"_s}, {u"stage"_s, u"transcribing"_s}}},
            {u"processing"_s, QJsonObject{{u"completedChunks"_s, 2}, {u"totalChunks"_s, 5},
                                          {u"live"_s, QJsonObject{{u"heartbeatAt"_s, u"2026-03-01T11:59:50Z"_s}}}}}};
        f.server.on("GET", "/api/jobs/job-1")
            .reply(FakeReply::json(withLive, 202))
            // No stage and no figures: both stay.
            .reply(FakeReply::json(QJsonObject{{u"job"_s, QJsonObject{{u"status"_s, u"running"_s}}}}, 202))
            .reply(FakeReply::json(QJsonObject{{u"job"_s, QJsonObject{{u"stage"_s, u""_s}}}}, 202))
            // A stage that names none.
            .reply(FakeReply::json(QJsonObject{{u"job"_s, QJsonObject{{u"stage"_s, u"polishing"_s}}}}, 202));
        QList<Stage> stages;
        QList<int> totals;
        // Notes the stage and total at each change, because the end state alone could not show
        // that the replies in the middle kept them. -1 stands for no figures at all.
        connect(f.card.get(), &Card::changed, this, [&] {
            stages << f.card->serverStage();
            totals << (f.card->serverLive() ? f.card->serverLive()->totalParts : -1);
        });
        f.follow();
        QCOMPARE(f.jobRequests(), 4);
        QCOMPARE(stages.first(), Stage::transcribing);
        QCOMPARE(stages.at(stages.size() - 2), Stage::transcribing);
        // A missing or empty stage leaves the old one in place, but a name the card does not know
        // replaces it with unknown. The part figures are kept through all of this.
        QCOMPARE(f.card->serverStage(), Stage::unknown);
        QCOMPARE(totals.last(), 5);
        // Unknown with a server id: transcribing is the current step; the live line shows.
        QCOMPARE(f.card->currentStep(), Step::transcribe);
        QVERIFY(f.card->showsLiveLine());
        QCOMPARE(f.card->factText(now), u"Part 2 of 5 transcribed"_s);
    }

    void noRequestForAnotherOwner()
    {
        Fixture f(processing(u"job-1"_s, u"someone-else"_s));
        f.waitLimit = 2;
        // A reply is ready, so a request sent by mistake would be answered and counted.
        f.server.on("GET", "/api/jobs/job-1").reply(FakeReply::json(QJsonObject(), 202));
        f.follow();
        QCOMPARE(f.jobRequests(), 0);
        // For another owner's session the card polls the list instead of the job: one reload for
        // each wait, at 15 seconds rather than 5.
        QCOMPARE(f.waits, (QList<qint64>{15000, 15000}));
        QCOMPARE(f.reloads, 2);
    }

    void noRequestWhileALocalQueueReports()
    {
        Fixture f(processing());
        f.waitLimit = 3;
        f.uploaderReports = progress(Status::uploading(0.4));
        f.server.on("GET", "/api/jobs/job-1").reply(FakeReply::json(QJsonObject(), 202));
        f.follow();
        QCOMPARE(f.jobRequests(), 0);
        // While the local queue reports, there is nothing to gain from the server: neither the job
        // nor the list is asked for. The card still looks again every 5 seconds, so it notices
        // when the queue falls silent.
        QCOMPARE(f.reloads, 0);
        QCOMPARE(f.waits, (QList<qint64>{5000, 5000, 5000}));
    }

    void noTokenNoRequest()
    {
        Fixture f(processing());
        f.waitLimit = 2;
        // Cleared after the fixture signed in, so the owner still matches and the missing token
        // alone holds the request back. The run keeps waiting instead of failing.
        f.account.accessToken.clear();
        f.follow();
        QCOMPARE(f.jobRequests(), 0);
        QCOMPARE(f.waits, (QList<qint64>{5000, 5000}));
    }

    void pendingCaptureAloneNeverAsks()
    {
        NativeSessionRecord r = processing();
        r.serverCaptureId.reset();
        r.pendingCaptureId = u"cap-1"_s;
        Fixture f(r);
        f.card->appeared();
        QTest::qWait(50);
        QCOMPARE(f.jobRequests(), 0);
        // No waits either: without a server id the run does not start, unlike the cases above,
        // which poll without asking for the job.
        QVERIFY(f.waits.isEmpty());
        // Gaining a server id starts following.
        f.server.on("GET", "/api/jobs/job-9").reply(FakeReply::json(QJsonObject{{u"error"_s, u"Broken."_s}}));
        f.record.serverCaptureId = u"job-9"_s;
        // The record was changed behind the card's back, so the card has to be told to look at it
        // again.
        f.card->refresh();
        QTRY_COMPARE(f.card->serverFailure(), std::optional(u"Broken."_s));
        QCOMPARE(f.jobRequests(), 1);
        // Both ids: the way out is taking the row off the list, never a retry.
        QCOMPARE(f.card->wayOut(), Card::WayOut::Remove);
        QCOMPARE(f.card->wayOutHint(), u"Import the file again to retry."_s);
    }

    void retryStartsAFreshCount()
    {
        Fixture f(processing());
        int retries = 0;
        // Replaces the store's call to the server with an answer of status code and body, and
        // counts how often the card makes it.
        f.store.services().retryCaptureJob = [&retries](QString, QString) -> QCoro::Task<std::pair<int, QJsonObject>> {
            ++retries;
            co_return std::pair<int, QJsonObject>{200, QJsonObject{{u"job"_s, QJsonObject{{u"status"_s, u"queued"_s}}}}};
        };
        // The single reply is given to all requests of the first run, so three 404s in a row end
        // it.
        f.server.on("GET", "/api/jobs/job-1").reply(FakeReply::json(QJsonObject(), 404));
        f.follow();
        QCOMPARE(f.jobRequests(), 3);
        QCOMPARE(f.card->failureText(), Card::goneText);

        // The retry clears the failure and follows again from a count of 0.
        f.waits.clear();
        f.server.on("GET", "/api/jobs/job-1")
            .reply(FakeReply::json(QJsonObject(), 404))
            .reply(FakeReply::json(QJsonObject(), 404))
            .reply(FakeReply::json(QJsonObject{{u"job"_s, QJsonObject{{u"stage"_s, u"saving"_s}}}}, 202));
        waitTask(f.card->retryServerJob());
        QCOMPARE(retries, 1);
        // The round goes up by one with the accepted retry and is part of the key. The job id
        // stays the same, so only the round tells the new run from the ended one.
        QCOMPARE(f.card->followRound(), 1);
        QCOMPARE(f.card->followKey(), u"job-1#1"_s);
        // follow is not used here, because the card is already on screen and the retry itself
        // starts the run.
        QTRY_VERIFY_WITH_TIMEOUT(f.waits.size() >= f.waitLimit, 20000);
        QVERIFY(!f.card->serverFailure());
        QCOMPARE(f.card->serverStage(), Stage::saving);
        // One request before each wait of the new run: two 404s no longer end it.
        QCOMPARE(f.jobRequests(), 3 + f.waitLimit);
    }

    void failedRetryKeepsTheFailure()
    {
        Fixture f(processing());
        f.store.services().retryCaptureJob = [](QString, QString) -> QCoro::Task<std::pair<int, QJsonObject>> {
            co_return std::pair<int, QJsonObject>{409, QJsonObject{{u"error"_s, u"This job cannot be retried."_s}}};
        };
        f.server.on("GET", "/api/jobs/job-1").reply(FakeReply::json(QJsonObject{{u"error"_s, u"Broken."_s}}));
        f.follow();
        waitTask(f.card->retryServerJob());
        // The server's refusal is shown next to the old failure and does not replace it. The round
        // stays at 0, so no new run begins.
        QCOMPARE(f.card->retryError(), u"This job cannot be retried."_s);
        QCOMPARE(f.card->failureText(), u"Broken."_s);
        QVERIFY(!f.card->retrying());
        QCOMPARE(f.card->followRound(), 0);
    }

    void removeFromSessions()
    {
        NativeSessionRecord r = processing();
        // The row's id is built from the pending capture id, here cap-1. There is no server id, so
        // the card depends on what the record itself holds.
        r.id = u"native-session-cap-1"_s;
        r.serverCaptureId.reset();
        r.pendingCaptureId = u"cap-1"_s;
        r.captureFailure = u"The upload was refused."_s;
        Fixture f(r);
        f.store.upsertPlaceholder(r);
        // A second session that has to survive: the removal must take out the card's own row and
        // nothing else.
        NativeSessionRecord other = processing(u"job-2"_s);
        other.id = u"s2"_s;
        f.store.upsert(other);
        QCOMPARE(f.store.sessions().size(), 2);
        // The failure is read from the record, so it shows without the card having appeared or
        // asked the server.
        QCOMPARE(f.card->failureText(), u"The upload was refused."_s);
        QCOMPARE(f.card->failureTitle(), u"Meeting not created"_s);
        // The spy is set up before the call, since a signal sent during the call would otherwise
        // be missed.
        QSignalSpy dismissed(f.card.get(), &Card::dismissRequested);
        f.card->removeFromSessions();
        QCOMPARE(dismissed.size(), 1);
        QCOMPARE(f.store.sessions().size(), 1);
        QCOMPARE(f.store.sessions().first().id, u"s2"_s);
    }
};

// Runs the tests with a core application only: there is an event loop for the replies and timers,
// but no window system is needed.
QTEST_GUILESS_MAIN(TestCaptureProgress)
#include "tst_captureprogress.moc"
