// The Flashcards and Practice tabs shown offscreen through the screen harness: a card's front,
// its back with the four ratings and their captions, the summary, the whole deck, the empty
// deck being written and failed; practice questions unanswered, graded with their result,
// model answer and source, being graded, and a failed first load. Each state goes to
// <build>/screenshots/classes-<state>.png.

#include "FakeAccount.h"
#include "Gate.h"
#include "ScreenHarness.h"
#include "WaitTask.h"
#include "backend/NativeCaptureError.h"
#include "classes/LectureStudyRegistry.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The reply for the flashcards tab, with counts that agree with its cards: c1 is the one card with
// progress, so it is the one due, while c2 and c3 have none and make up the two fresh ones. Tests
// compare the screen with these literals, so changing a number here means changing the expected
// texts too.
QJsonObject deck()
{
    const auto card = [](const char *id, const char *front, const char *back, const char *kind, const char *topic,
                         bool hint) {
        return QJsonObject{{"id", id},     {"front", front}, {"back", back},
                           {"kind", kind}, {"topic", topic}, {"examHint", hint}};
    };
    // The queue sets the review order, which the tests rely on when they expect c2 after c1. The
    // interval of 10 days and ease of 2.5 on c1 lie behind the rating captions checked in
    // flashcardReview. c3 has an empty topic, so the deck also covers a card without one.
    return QJsonObject{
        {"deck", QJsonObject{{"cards", QJsonArray{
            card("c1", "What does the sodium-potassium pump move?", "Three sodium ions out and two potassium ions in, using one ATP.",
                 "concept", "Active transport", true),
            card("c2", "Passive transport", "Small uncharged molecules diffuse straight through the bilayer.", "concept",
                 "Transport", false),
            card("c3", "Receptors", "Membrane proteins pass signals into the cell.", "definition", "", false)}}}},
        {"progress", QJsonObject{{"c1", QJsonObject{{"reps", 2}, {"intervalDays", 10}, {"ease", 2.5}}}}},
        {"stats", QJsonObject{{"due", 1}, {"mastered", 0}, {"fresh", 2}, {"nextDue", "2025-03-14T09:30:00Z"}}},
        {"queue", QJsonArray{"c1", "c2", "c3"}}};
}

// Builds the practice reply in two states from the same two questions. With `graded` set, q1
// carries an attempt and the stats count one answer; otherwise the attempts object is present but
// empty. q2 never has an attempt.
QJsonObject practice(bool graded)
{
    const auto item = [](const char *id, const char *question, const char *kind, const char *difficulty,
                         const char *answer, const char *explanation, const char *evidence) {
        return QJsonObject{{"id", id},         {"question", question},       {"kind", kind},        {"difficulty", difficulty},
                           {"answer", answer}, {"explanation", explanation}, {"evidence", evidence}};
    };
    QJsonObject attempts;
    // The latest score of 67 differs from the best score of 80, so the two can be told apart. The
    // 67 is also the average in the stats, as q1 is the only answered question.
    if (graded)
        attempts.insert("q1", QJsonObject{{"answer", "Pumps move ions using energy."},
                                          {"score", 67},
                                          {"verdict", "partially_correct"},
                                          {"feedback", "You are on the right track; some key ideas are missing."},
                                          {"nextStep", "Reread the source passage and add what is missing."},
                                          {"correctPoints", QJsonArray{"pumps"}},
                                          {"missingPoints", QJsonArray{"gradient"}},
                                          {"misconceptions", QJsonArray{"Pumps do not need a channel."}},
                                          {"attempts", 2},
                                          {"bestScore", 80}});
    // q2 has an empty explanation and evidence to cover a question with no source to show. The
    // average stays 67 even when nothing is answered; the ungraded screen is still expected to
    // read just "2 questions".
    return QJsonObject{
        {"items", QJsonArray{item("q1", "Explain active transport in your own words.", "short answer", "medium",
                                  "Pumps use ATP to move ions against their gradient.",
                                  "Name the idea, then say why it matters.",
                                  "Pumps use ATP to move ions against their gradient."),
                             item("q2", "Why can't ions cross the bilayer?", "exam question", "hard", "They are charged.", "", "")}},
        {"attempts", attempts},
        {"stats", QJsonObject{{"total", 2}, {"answered", graded ? 1 : 0}, {"average", 67}, {"mastered", 0}}},
        {"canRegenerate", true}};
}

// The coroutine takes everything by value because its parameters are copied into its own frame and
// so survive the suspension at the gate. References to a caller's locals could dangle by the time
// it resumes.
QCoro::Task<QJsonObject> afterGate(QPointer<TestGate> gate, QJsonObject reply, bool fail)
{
    // The pointer is null when no gate was given or when the gate was destroyed before this point;
    // either way the reply comes without a wait.
    if (gate)
        co_await gate->wait();
    // Thrown after the wait, so a test can look at the waiting screen first and then release the
    // failure. The exception is kept in the task and reaches whoever awaits it. When `fail` is
    // set, `reply` is never used.
    if (fail)
        throw NativeCaptureError::server(u"The backend is unavailable."_s);
    co_return reply;
}

// Requests that answer `reply` (or fail) once the gate opens; at once without a gate.
LectureStudyServices scripted(QJsonObject reply, TestGate *gate = nullptr, bool fail = false)
{
    LectureStudyServices services;
    // Every call gets the same answer, whatever the kind of request or its arguments. The lambda
    // is a plain function that hands copies to afterGate; were it a coroutine itself, its captures
    // would live in the closure and not in the coroutine frame.
    services.request = [reply, gate = QPointer<TestGate>(gate), fail](ClassesClient::StudyCall, QJsonObject, double, QString) {
        return afterGate(gate, reply, fail);
    };
    return services;
}

} // namespace

// Each test drives a model of its own through scripted services and checks both sides: the model's
// state and the items on the screen. The harness and the account are members shared by all tests,
// so init and cleanup bring them to a known state around each one.
class TestLectureStudyScreens : public QObject
{
    Q_OBJECT
    ScreenHarness screens{u"classes"_s};
    FakeAccount account;

    // The view gets a pointer to the test's own model, so a click on the screen and a call from
    // the test act on the same object. An empty `sessionId` shows the view before it has a
    // session.
    bool showCards(LectureFlashcardsModel &model, const QString &sessionId = u"s1"_s)
    {
        return screens.load(u"Tovrin.Classes"_s, u"LectureFlashcardsView"_s,
                            {{u"sessionId"_s, sessionId}, {u"model"_s, QVariant::fromValue(&model)}, {u"notesVersion"_s, u"v1"_s}},
                            {600, 560});
    }
    bool showPractice(LecturePracticeModel &model)
    {
        return screens.load(u"Tovrin.Classes"_s, u"LecturePracticeView"_s,
                            {{u"sessionId"_s, u"s1"_s}, {u"model"_s, QVariant::fromValue(&model)}, {u"notesVersion"_s, u"v1"_s}},
                            {640, 1100});
    }
    // A missing item yields a marker with its name, so a failed comparison says what was not found
    // instead of crashing on a null pointer. An item that has no text property gives an empty
    // string.
    QString text(const QString &name)
    {
        QQuickItem *item = screens.find(name);
        return item ? item->property("text").toString() : u"<missing %1>"_s.arg(name);
    }

private slots:
    void init() { account.signIn(u"u1"_s, u"t1"_s); }
    // Runs after each test function, including one that failed early, and a failure here counts
    // against that test.
    void cleanup() { QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)"); }

    void flashcardReview()
    {
        LectureFlashcardsModel model(u"s1"_s, &account, scripted(deck()));
        QVERIFY(showCards(model));
        QTRY_COMPARE(model.form(), LectureFlashcardsModel::Form::Review); // the tab asked for the deck on showing
        // These figures come from the reply's stats, where c1 is due and nothing is mastered.
        QCOMPARE(text("flashcardCounts"), u"3 cards \u00B7 1 due \u00B7 0 mastered"_s);
        QCOMPARE(text("flashcardPosition"), "1 of 3");
        QVERIFY(screens.isShown("flashcardShowAnswer"));
        QVERIFY(!screens.isShown("flashcardRatings"));
        QVERIFY(screens.screenshot("flashcards-front"));

        QVERIFY(screens.click(screens.find("flashcardShowAnswer")));
        QTRY_VERIFY(screens.isShown("flashcardRatings"));
        QVERIFY(screens.isShown("flashcardBack"));
        QVERIFY(!screens.isShown("flashcardShowAnswer"));
        // The captions follow from c1's progress: "good" is the 10 day interval times the ease of
        // 2.5, which gives 25 days.
        QCOMPARE(text("flashcardCaption-again"), "10 min");
        QCOMPARE(text("flashcardCaption-hard"), "12 days");
        QCOMPARE(text("flashcardCaption-good"), "25 days");
        QCOMPARE(text("flashcardCaption-easy"), "1 mo");
        // The answer fades in; the picture waits for the fade's end, however slow the frames come.
        QTRY_COMPARE(screens.find("flashcardBack")->opacity(), 1.0);
        QVERIFY(screens.screenshot("flashcards-back"));

        // Pressing the face turns it back to the front.
        QVERIFY(screens.click(screens.find("flashcardFace")));
        QTRY_VERIFY(!model.flipped());
        QVERIFY(screens.click(screens.find("flashcardFace")));
        QTRY_VERIFY(model.flipped());
        QVERIFY(screens.click(screens.find("flashcardRate-good")));
        QTRY_COMPARE(model.done(), 1);
        QCOMPARE(model.current()->id, "c2");
        QCOMPARE(text("flashcardPosition"), "2 of 3");
        QVERIFY(screens.isShown("flashcardShowAnswer"));
    }

    void flashcardSummaryAndBrowse()
    {
        LectureFlashcardsModel model(u"s1"_s, &account, scripted(deck()));
        QVERIFY(showCards(model));
        QTRY_COMPARE(model.form(), LectureFlashcardsModel::Form::Review);
        // One rating for each of the three queued cards empties the queue, which brings up the
        // summary. Each task is waited for before the next begins, so every rating lands on a new
        // card.
        for (int i = 0; i < 3; ++i)
            waitTask(model.rate(u"s1"_s, u"easy"_s));
        QTRY_VERIFY(screens.isShown("flashcardSummary"));
        QVERIFY(screens.isShown("flashcardStudy"));
        QCOMPARE(text("flashcardStudy"), "Study new cards");
        QVERIFY(screens.screenshot("flashcards-summary"));

        QVERIFY(screens.click(screens.find("flashcardBrowse")));
        QTRY_VERIFY(model.browsing());
        QTRY_VERIFY(screens.isShown("flashcardBrowse-c3"));
        QVERIFY(!screens.isShown("flashcardSummary"));
        // Exactly one row per card; a second match would mean the list was built twice.
        QCOMPARE(screens.findAll("flashcardBrowse-c1").size(), 1);
        QVERIFY(screens.click(screens.find("flashcardBrowse-c1")));
        QVERIFY(screens.screenshot("flashcards-browse"));
        model.setBrowsing(false);
        QTRY_VERIFY(screens.isShown("flashcardSummary"));
        QVERIFY(screens.click(screens.find("flashcardStudy")));
        QTRY_COMPARE(model.form(), LectureFlashcardsModel::Form::Review);
    }

    void flashcardEmptyDeck()
    {
        TestGate gate;
        // The gate starts closed, which holds the request open so that the writing state can be
        // checked and pictured. The gate is declared before the model and therefore outlives it.
        LectureFlashcardsModel writing(u"s1"_s, &account, scripted({}, &gate, true));
        QVERIFY(showCards(writing));
        QTRY_VERIFY(screens.isShown("flashcardWriting"));
        QVERIFY(screens.isShown("flashcardsSpinner"));
        QVERIFY(!screens.isShown("flashcardCounts"));
        QVERIFY(screens.screenshot("flashcards-writing"));
        gate.open();
        QTRY_VERIFY(screens.isShown("flashcardRetry"));
        QCOMPARE(text("flashcardMessage"), "The backend is unavailable.");
        QVERIFY(screens.screenshot("flashcards-failed"));
        // Takes the first screen down before the second model is shown, and checks it for warnings
        // separately.
        QVERIFY(screens.reset());

        LectureFlashcardsModel idle(u"s1"_s, &account);
        QVERIFY(showCards(idle, QString())); // no session yet: nothing is asked
        QVERIFY(screens.isShown("flashcardNotLoaded"));
        QVERIFY(screens.screenshot("flashcards-notloaded"));
    }

    void practiceQuestions()
    {
        LecturePracticeModel model(u"s1"_s, &account, scripted(practice(false)));
        QVERIFY(showPractice(model));
        QTRY_VERIFY(model.loaded());
        QTRY_VERIFY(screens.isShown("practiceCard-q2"));
        QCOMPARE(text("practiceStats"), "2 questions");
        QVERIFY(screens.isShown("practiceAnswer-q1"));
        QVERIFY(!screens.find("practice-check-q1")->isEnabled()); // a blank draft
        QVERIFY(screens.isShown("practiceSource-q1"));
        QVERIFY(!screens.isShown("practiceSource-q2")); // no evidence
        QVERIFY(!screens.isShown("practiceTryAgain-q1"));
        QVERIFY(screens.screenshot("practice-unanswered"));

        // The signal is named as a string because the root object's static C++ type does not
        // declare it; it is looked up at run time. The spy has to exist before the click or it
        // would miss the signal.
        QSignalSpy asks(screens.rootObject(), SIGNAL(ask(QString)));
        QVERIFY(screens.click(screens.find("practiceAsk-q2")));
        QCOMPARE(asks.size(), 1);
        QCOMPARE(asks.first().first().toString(),
                 u"Help me work through this practice question: Why can't ions cross the bilayer?\n"
                 u"Give me a hint first, then wait for my answer."_s);
    }

    void practiceGraded()
    {
        // This gate starts open, so the first load passes straight through. It is there to be
        // closed later, for the grading request.
        TestGate gate(true);
        LecturePracticeModel model(u"s1"_s, &account, scripted(practice(true), &gate));
        QVERIFY(showPractice(model));
        QTRY_VERIFY(model.loaded());
        QTRY_VERIFY(screens.isShown("practiceResult-q1"));
        QCOMPARE(text("practiceStats"), u"2 questions \u00B7 1 answered \u00B7 avg 67% \u00B7 0 mastered"_s);
        QVERIFY(!screens.isShown("practiceAnswer-q1"));
        QVERIFY(screens.isShown("practiceTryAgain-q1"));
        QVERIFY(screens.click(screens.find("practiceReveal-q1")));
        QVERIFY(screens.click(screens.find("practiceSource-q1")));
        QTRY_VERIFY(screens.isShown("practiceModelAnswer-q1"));
        QTRY_VERIFY(screens.isShown("practiceEvidence-q1"));
        QCOMPARE(text("practiceReveal-q1"), "Hide answer");
        QVERIFY(screens.click(screens.find("practiceYourAnswer-q1")));
        QVERIFY(screens.screenshot("practice-graded"));

        // Another try: the graded answer comes back into the field; checking it shows the wait.
        QVERIFY(screens.click(screens.find("practiceTryAgain-q1")));
        QTRY_VERIFY(screens.isShown("practiceAnswer-q1"));
        QCOMPARE(text("practiceAnswer-q1"), "Pumps move ions using energy.");
        // Closed only now, after the load. With the gate still open, grading could finish before
        // the waiting state was seen.
        gate.isOpen = false;
        QVERIFY(screens.click(screens.find("practice-check-q1")));
        QTRY_COMPARE(model.grading(), "q1");
        QTRY_COMPARE(text("practice-check-q1"), u"Checking\u2026"_s);
        QVERIFY(!screens.find("practiceAnswer-q1")->isEnabled());
        QVERIFY(screens.screenshot("practice-grading"));
        gate.open();
        // The grading request is answered with the same scripted reply as the load, in which q1
        // has an attempt, so the result card returns.
        QTRY_COMPARE(model.grading(), "");
        QTRY_VERIFY(screens.isShown("practiceResult-q1"));
    }

    void practiceFailedFirstLoad()
    {
        // With the gate open the failure arrives without a hold, and the screen goes on to its
        // retry state.
        TestGate gate(true);
        LecturePracticeModel model(u"s1"_s, &account, scripted({}, &gate, true));
        QVERIFY(showPractice(model));
        QTRY_VERIFY(screens.isShown("practiceRetry"));
        QVERIFY(!screens.isShown("practiceState"));
        QVERIFY(screens.screenshot("practice-failed"));
    }
};

// Supplies main() with an application object and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLectureStudyScreens)
#include "tst_lecturestudyscreens.moc"
