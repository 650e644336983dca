// A lecture's flashcards and practice against the real local backend: the demo deck loads with
// the account's progress, a whole review pass schedules every card and moves the statistics,
// a written answer is graded and counted, a rebuild keeps the pass usable, and another account
// may neither read nor rate the lecture's cards nor have answers graded.

#include "FakeAccount.h"
#include "WaitTask.h"
#include "backend/classes/ClassesClient.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "classes/LectureStudyRegistry.h"
#include "LocalBackendFixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestLectureStudyEndToEnd : public QObject
{
    Q_OBJECT
    LocalBackendFixture backend;
    FakeAccount account;
    ClassesClient studyClient{&account};

    // The model's requests go through the account's client.
    LectureStudyServices road()
    {
        LectureStudyServices services;
        services.client = &studyClient;
        return services;
    }
    QString lectureId; // the demo class's lecture with full study material
    QString bareLectureId; // a lecture without study material

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(account);
        for (const NativeSessionRecord &r : waitTask(TovrinNativeCaptureAPI::loadSessions(account.accessToken))) {
            if (!r.isLecture() || r.sharedWithMe)
                continue;
            if (r.title == "Membrane transport"_L1)
                lectureId = r.id;
            else if (r.title == "Cell biology: membranes"_L1)
                bareLectureId = r.id;
        }
        QVERIFY(!lectureId.isEmpty());
        QVERIFY(!bareLectureId.isEmpty());
    }

    void reviewPass()
    {
        ClassesClient client(&account);
        LectureStudyRegistry registry(&client);
        LectureFlashcardsModel *model = registry.flashcards(lectureId);
        waitTask(model->loadIfNeeded(lectureId, u"v1"_s));
        QCOMPARE(model->message(), "");
        QVERIFY(model->cards().size() >= 5);
        QVERIFY(model->cards().first().examHint); // exam hints lead the deck
        // The demo account studied the deck before: every card reviewed, in turn one due again,
        // one mastered and one back soon. The pass holds the due cards, so the counts line and
        // the position count the same cards.
        const int cards = int(model->cards().size());
        QCOMPARE(model->progress().size(), cards);
        const int due = (cards + 2) / 3;
        QCOMPARE(model->stats().value("fresh").toInteger(), 0);
        QCOMPARE(model->stats().value("mastered").toInteger(), (cards + 1) / 3);
        QCOMPARE(model->stats().value("due").toInteger(), due);
        QVERIFY(!model->nextReviewLine().isEmpty());
        const int passSize = int(model->queue().size());
        QCOMPARE(passSize, due);
        QCOMPARE(model->countsLine(), u"%1 cards \u00B7 %2 due \u00B7 %3 mastered"_s.arg(cards).arg(due).arg((cards + 1) / 3));
        QCOMPARE(model->positionText(), u"1 of %1"_s.arg(due));
        QCOMPARE(model->intervalLabel(*model->current(), u"good"_s), "25 days"); // reps 2, 10 days, ease 2.5

        const QString againId = model->current()->id;
        waitTask(model->rate(lectureId, u"again"_s));
        QCOMPARE(model->queue().last(), againId);
        QCOMPARE(model->progress().value(againId).value("reps").toInteger(), 0);
        QCOMPARE(model->intervalLabel(*std::find_if(model->cards().begin(), model->cards().end(),
                                                    [&](const LectureFlashcard &c) { return c.id == againId; }),
                                      u"hard"_s),
                 "1 day");
        int guard = 0;
        while (model->current() && guard++ < 100) {
            waitTask(model->rate(lectureId, u"good"_s));
            QCOMPARE(model->message(), "");
        }
        QVERIFY(!model->current());
        QCOMPARE(model->done(), passSize);
        QCOMPARE(model->stats().value("fresh").toInteger(), 0);
        QCOMPARE(model->stats().value("due").toInteger(), 0);
        QCOMPARE(model->form(), LectureFlashcardsModel::Form::Summary);

        // The schedule is the server's: a fresh load finds nothing due.
        LectureFlashcardsModel again(lectureId, &account, road());
        waitTask(again.load(lectureId, false));
        QVERIFY(again.queue().isEmpty());
        QCOMPARE(again.progress().size(), model->cards().size());
    }

    void gradedAnswer()
    {
        LecturePracticeModel model(lectureId, &account, road());
        waitTask(model.loadIfNeeded(lectureId, u"v1"_s));
        QCOMPARE(model.message(), "");
        QVERIFY(model.loaded());
        QVERIFY(model.canRegenerate());
        QVERIFY(model.items().size() >= 3);
        QCOMPARE(model.attempts().size(), 1); // the demo's graded answer
        const LecturePracticeItem item = model.items().at(1);
        QVERIFY(!item.answer.isEmpty());
        QVERIFY(!item.evidence.isEmpty());

        model.setDraft(item.id, u"I am not sure."_s);
        waitTask(model.grade(lectureId, item));
        QCOMPARE(model.message(), "");
        const LecturePracticeAttempt first = model.attempts().value(item.id);
        QCOMPARE(first.verdict, "incorrect");
        QVERIFY(!first.missingPoints.isEmpty());

        model.retry(item.id);
        QCOMPARE(model.draft(item.id), "I am not sure.");
        model.setDraft(item.id, item.answer);
        waitTask(model.grade(lectureId, item));
        const LecturePracticeAttempt second = model.attempts().value(item.id);
        QCOMPARE(second.verdict, "correct");
        QCOMPARE(second.score, 100);
        QCOMPARE(second.attempts, 2);
        QCOMPARE(second.bestScore, 100);
        QVERIFY(!model.retrying().contains(item.id));
        QCOMPARE(model.stats().value("answered").toInteger(), 2);
        QVERIFY(model.statsLine().contains(u"2 answered"_s));
    }

    void rebuildAndMissingNotes()
    {
        LectureFlashcardsModel model(lectureId, &account, road());
        waitTask(model.load(lectureId, false));
        const QString firstId = model.cards().first().id;
        waitTask(model.load(lectureId, true));
        QCOMPARE(model.message(), "");
        QVERIFY(model.cards().first().id != firstId);
        QVERIFY(model.current()); // a new deck: every card new again
        QVERIFY(model.progress().isEmpty());

        LectureFlashcardsModel bare(bareLectureId, &account, road());
        waitTask(bare.load(bareLectureId, false));
        QCOMPARE(bare.message(), "This lecture has no study notes yet. Create the notes first.");
        QCOMPARE(bare.form(), LectureFlashcardsModel::Form::Failed);
    }

    void anotherAccountIsRefused()
    {
        const auto created = backend.request(
            "POST", "/auth/v1/signup",
            QJsonDocument(QJsonObject{{"email", "learner@example.com"}, {"password", "another-pass-1"}}).toJson(),
            {{"apikey", backend.anonKey.toUtf8()}});
        FakeAccount other;
        other.signIn(created.json().value("user").toObject().value("id").toString(),
                     created.json().value("access_token").toString());
        QVERIFY(!other.accessToken.isEmpty());

        ClassesClient otherClient(&other);
        LectureStudyServices otherRoad;
        otherRoad.client = &otherClient;
        LectureFlashcardsModel cards(lectureId, &other, otherRoad);
        waitTask(cards.load(lectureId, false));
        QCOMPARE(cards.message(), "Lecture not found.");
        QVERIFY(cards.cards().isEmpty());

        LecturePracticeModel practice(lectureId, &other, otherRoad);
        waitTask(practice.load(lectureId, false));
        QCOMPARE(practice.message(), "Lecture not found.");
        QVERIFY(!practice.loaded());

        // Asked directly, rating and grading are refused the same way.
        for (const auto &[path, body] :
             {std::pair{u"/api/lecture-flashcard-review"_s,
                        QJsonObject{{"sessionId", lectureId}, {"cardId", "g1-card-1"}, {"rating", "good"}}},
              std::pair{u"/api/lecture-practice-grade"_s,
                        QJsonObject{{"sessionId", lectureId}, {"questionId", "g1-q-1"}, {"answer", "ATP"}}}}) {
            const auto answer = backend.request("POST", path, QJsonDocument(body).toJson(),
                                                {{"Authorization", ("Bearer " + other.accessToken).toUtf8()},
                                                 {"Content-Type", "application/json"}});
            QCOMPARE(answer.status, 404);
        }
    }
};

QTEST_MAIN(TestLectureStudyEndToEnd)
#include "tst_lecturestudy_e2e.moc"
