// The flashcards and practice models of a lecture: reading the replies (collections whole or
// not at all, scores cut), the interval captions, the review queue, the texts the tabs show,
// joined automatic loads, one rating and one grade at a time, drafts kept over reloads, and
// replies dropped once the account changed. Requests go to the fake server through the real
// backend client.

#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "WaitTask.h"
#include "backend/classes/ClassesClient.h"
#include "classes/LectureStudyRegistry.h"

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Entries in extra are inserted after the defaults, and an insert under an existing key replaces
// its value. A test can therefore override front or back as well as add kind or topic.
QJsonObject card(const QString &id, const QJsonObject &extra = {})
{
    QJsonObject out{{"id", id}, {"front", "Front " + id}, {"back", "Back " + id}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// Ids run from c1 to c followed by count, in deck order, so expected queues can be written out by
// hand. A count of 0 gives an empty array, which the empty deck row of startNew relies on.
QJsonArray cards(int count)
{
    QJsonArray out;
    for (int i = 1; i <= count; ++i)
        out.append(card(u"c%1"_s.arg(i)));
    return out;
}

// The queue is a QJsonValue rather than an array so that a test can send a wrong type in its
// place, as reviewPass does with a plain string.
QJsonObject deckReply(const QJsonArray &deck, const QJsonValue &queue = QJsonArray{}, const QJsonObject &progress = {},
                      const QJsonObject &stats = {})
{
    return QJsonObject{{"deck", QJsonObject{{"cards", deck}}}, {"progress", progress}, {"stats", stats}, {"queue", queue}};
}

// The question text carries the id, so a test can tell which question a text was built from;
// askText for q1 has to contain "What is q1?".
QJsonObject question(const QString &id)
{
    return QJsonObject{{"id", id}, {"question", "What is " + id + "?"}, {"answer", "Model " + id}};
}

// canRegenerate is fixed to true here, so a model that reports it as true has read it from the
// reply.
QJsonObject practiceReply(const QJsonArray &items, const QJsonObject &attempts = {}, const QJsonObject &stats = {})
{
    return QJsonObject{{"items", items}, {"attempts", attempts}, {"stats", stats}, {"canRegenerate", true}};
}

// The reply is taken by value so that the coroutine frame owns a copy. There is nothing to await,
// so the task is already finished when the caller gets it.
QCoro::Task<QJsonObject> answerWith(QJsonObject reply)
{
    co_return reply;
}

// A model whose every request answers `reply` at once, for the rules that need no server.
LectureStudyServices answering(const QJsonObject &reply)
{
    LectureStudyServices services;
    // The lambda ignores the call, body, timeout and token, so tests built on it say nothing about
    // what is sent. It is not a coroutine itself: it passes its captured copy on to answerWith, so
    // no suspended code depends on the closure staying alive.
    services.request = [reply](ClassesClient::StudyCall, QJsonObject, double, QString) { return answerWith(reply); };
    return services;
}

// The load is finished before the model is returned, so callers can check its state at once. The
// model keeps using the account it was given, so the account must outlive it. Later calls such as
// rate get the same fixed reply as the load did.
std::unique_ptr<LectureFlashcardsModel> loadedDeck(FakeAccount &account, const QJsonObject &reply)
{
    auto model = std::make_unique<LectureFlashcardsModel>(u"s1"_s, &account, answering(reply));
    waitTask(model->load(u"s1"_s, false));
    return model;
}

} // namespace

// Tests reach the models by two routes. answering() hands back a fixed reply with no network,
// which suits reading and text rules; road() sends through studyClient to the fake server, which
// is needed where request counts, bodies, headers or timing matter. Qt Test runs init and cleanup
// around each data row too, so no row sees the requests of an earlier one.
class TestLectureStudyModels : public QObject
{
    Q_OBJECT
    FakeServer *server = nullptr;
    // Optional because the address is known only once init has started a server. Each emplace
    // destroys the previous object before building the next.
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    // Must stay above studyClient: members are initialised in declaration order, and the client is
    // built with this object's address.
    FakeAccount account;
    ClassesClient studyClient{&account};

    // The model's requests go through the account's client.
    LectureStudyServices road()
    {
        LectureStudyServices services;
        // Only the client is set and request stays empty, the reverse of answering(), so calls
        // take the real path to the fake server.
        services.client = &studyClient;
        return services;
    }

private slots:
    void init()
    {
        server = new FakeServer(this);
        bundleKeys.emplace(server->baseUrl());
        // Signing in again for each test matters because accountChangeDropsReplies ends signed
        // out. The token t1 is the one reviewPass expects in the Authorization header.
        account.signIn(u"u1"_s, u"t1"_s);
    }
    void cleanup()
    {
        // Deleted by hand because its parent is the test object, which lives until the whole run
        // ends; otherwise one server per test and data row would pile up.
        delete server;
        server = nullptr;
    }

    // The rows cover three stages: a new card (reps 0 or unreadable), a card reviewed once, and
    // from two reps on a product of the stored interval. The products are rounded to whole days,
    // and from 30 days on the caption changes to months.
    void intervalLabel_data()
    {
        QTest::addColumn<QJsonValue>("progress"); // the card's entry; null: none
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("label");
        // Worked through for this entry: hard is 10 x 1.2 = 12 days, good is 10 x 2.5 = 25 days,
        // and easy is 25 x 1.3 = 32.5 days, which is shown as one month.
        const QJsonObject seasoned{{"reps", 2}, {"intervalDays", 10}, {"ease", 2.5}};
        QTest::newRow("again, any card") << QJsonValue(seasoned) << "again" << "10 min";
        QTest::newRow("new, hard") << QJsonValue() << "hard" << "1 day";
        QTest::newRow("new, good") << QJsonValue(QJsonObject{{"reps", 0}}) << "good" << "2 days";
        QTest::newRow("new, easy") << QJsonValue() << "easy" << "4 days";
        QTest::newRow("once, hard") << QJsonValue(QJsonObject{{"reps", 1}}) << "hard" << "3 days";
        QTest::newRow("once, good") << QJsonValue(QJsonObject{{"reps", 1}}) << "good" << "6 days";
        QTest::newRow("once, easy") << QJsonValue(QJsonObject{{"reps", 1}}) << "easy" << "10 days";
        // A count that is not a whole number is not cut to 2 but treated as absent, so the card
        // gets the caption of a new one.
        QTest::newRow("fractional reps count as none") << QJsonValue(QJsonObject{{"reps", 2.5}}) << "good" << "2 days";
        QTest::newRow("text reps count as none") << QJsonValue(QJsonObject{{"reps", "3"}}) << "good" << "2 days";
        // With no stored interval there is nothing to multiply, and the caption stops at the lower
        // bound of one day.
        QTest::newRow("no interval") << QJsonValue(QJsonObject{{"reps", 2}}) << "good" << "1 day";
        QTest::newRow("hard x1.2") << QJsonValue(seasoned) << "hard" << "12 days";
        QTest::newRow("good x ease") << QJsonValue(seasoned) << "good" << "25 days";
        QTest::newRow("easy 32.5 rounds up to a month") << QJsonValue(seasoned) << "easy" << "1 mo";
        // 1.5 x 3 = 4.5, and the expected 5 tells rounding away from zero apart from rounding to
        // even, which would give 4.
        QTest::newRow("half a day rounds away from zero")
            << QJsonValue(QJsonObject{{"reps", 3}, {"intervalDays", 1.5}, {"ease", 3}}) << "good" << "5 days";
        // 0.4 x 2.5 = 1.0 with the default ease; the caption uses the singular "day".
        QTest::newRow("rounds to exactly one day")
            << QJsonValue(QJsonObject{{"reps", 3}, {"intervalDays", 0.4}}) << "good" << "1 day";
        // 11.6 x 2.5 = 29, the last whole number of days before the month captions begin; the next
        // row reaches 30 with 12 x 2.5.
        QTest::newRow("29 days") << QJsonValue(QJsonObject{{"reps", 3}, {"intervalDays", 11.6}}) << "good" << "29 days";
        QTest::newRow("30 days is a month") << QJsonValue(QJsonObject{{"reps", 3}, {"intervalDays", 12}}) << "good"
                                            << "1 mo";
        QTest::newRow("35 days") << QJsonValue(QJsonObject{{"reps", 2}, {"intervalDays", 14}, {"ease", 2.5}})
                                 << "good" << "1 mo";
        // 18 x 2.5 = 45 days, and 45 / 30 = 1.5 rounds up to 2, while the 35 days of the row
        // before give 1.17 and stay at 1.
        QTest::newRow("45 days: 1.5 months round to 2")
            << QJsonValue(QJsonObject{{"reps", 2}, {"intervalDays", 18}, {"ease", 2.5}}) << "good" << "2 mo";
        // Shows the upper bound: 100 x 2.5 is 250 days before the easy bonus is even applied, yet
        // the caption stops at 6 months.
        QTest::newRow("beyond half a year")
            << QJsonValue(QJsonObject{{"reps", 5}, {"intervalDays", 100}, {"ease", 2.5}}) << "easy" << "6 mo";
        QTest::newRow("missing ease is 2.5") << QJsonValue(QJsonObject{{"reps", 4}, {"intervalDays", 4}}) << "good"
                                             << "10 days";
        // -8 x 2.5 = -20 is raised to the same lower bound of one day.
        QTest::newRow("negative interval") << QJsonValue(QJsonObject{{"reps", 4}, {"intervalDays", -8}}) << "good"
                                           << "1 day";
    }
    void intervalLabel()
    {
        QFETCH(QJsonValue, progress);
        QFETCH(QString, rating);
        QFETCH(QString, label);
        QJsonObject entries;
        // A null row adds no entry at all, which is how a card that was not reviewed yet looks in
        // a reply.
        if (progress.isObject())
            entries.insert("c1", progress);
        // The card has to be in the queue as well as in the deck, because current() takes its id
        // from the queue.
        const auto model = loadedDeck(account, deckReply(cards(1), QJsonArray{"c1"}, entries));
        QVERIFY(model->current());
        QCOMPARE(model->intervalLabel(*model->current(), rating), label);
        // The short form works on the card on show and has to agree with the form that names the
        // card.
        QCOMPARE(model->intervalLabel(rating), label);
    }

    // Two strictness rules are told apart here. An object that lacks a needed field is left out
    // alone, while an element of the wrong JSON type empties the collection it is in. The three
    // collections are read independently, so one being emptied leaves the others as they were.
    void deckReading_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QStringList>("cardIds");
        QTest::addColumn<QStringList>("progressIds");
        QTest::addColumn<QStringList>("queue");
        const QJsonObject progress{{"c1", QJsonObject{{"reps", 1}}}};
        QTest::newRow("whole") << deckReply(cards(2), QJsonArray{"c2", "c1"}, progress) << QStringList{"c1", "c2"}
                               << QStringList{"c1"} << QStringList{"c2", "c1"};
        // c2 has no front, c3 has no back, and the last card has a number as its id, which counts
        // as missing. Only c1 is left.
        QTest::newRow("card without front or back left out")
            << deckReply(QJsonArray{card("c1"), QJsonObject{{"id", "c2"}, {"back", "b"}},
                                    QJsonObject{{"id", "c3"}, {"front", "f"}}, QJsonObject{{"id", 4}, {"front", "f"}, {"back", "b"}}})
            << QStringList{"c1"} << QStringList{} << QStringList{};
        // The deck is empty, yet progress and queue still hold c1: neither is checked against the
        // cards that were read.
        QTest::newRow("one string among the cards empties the deck")
            << deckReply(QJsonArray{card("c1"), "c2"}, QJsonArray{"c1"}, progress) << QStringList{}
            << QStringList{"c1"} << QStringList{"c1"};
        QTest::newRow("one progress value that is not an object empties progress")
            << deckReply(cards(2), QJsonArray{}, QJsonObject{{"c1", QJsonObject{}}, {"c2", 3}}) << QStringList{"c1", "c2"}
            << QStringList{} << QStringList{};
        QTest::newRow("a number in the queue empties it")
            << deckReply(cards(2), QJsonArray{"c1", 2}) << QStringList{"c1", "c2"} << QStringList{} << QStringList{};
        // Members of the wrong type are read as empty ones and, as the test body checks, do not
        // produce an error message.
        QTest::newRow("members of another type")
            << QJsonObject{{"deck", "x"}, {"progress", QJsonArray{}}, {"queue", "c1"}} << QStringList{} << QStringList{}
            << QStringList{};
    }
    void deckReading()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QStringList, cardIds);
        QFETCH(QStringList, progressIds);
        QFETCH(QStringList, queue);
        const auto model = loadedDeck(account, reply);
        QStringList ids;
        for (const LectureFlashcard &c : model->cards())
            ids.append(c.id);
        QCOMPARE(ids, cardIds);
        QStringList keys = model->progress().keys();
        // Sorted so that the comparison does not depend on the order in which the container
        // returns its keys.
        keys.sort();
        QCOMPARE(keys, progressIds);
        QCOMPARE(model->queue(), queue);
        QCOMPARE(model->message(), "");
    }

    void cardFields()
    {
        // Only id, front and back are needed; a missing kind becomes "concept", a missing topic
        // stays empty and examHint is false.
        const auto plain = LectureFlashcard::read(card("c1"));
        QVERIFY(plain);
        QCOMPARE(plain->kind, "concept");
        QCOMPARE(plain->topic, "");
        QCOMPARE(plain->examHint, false);
        const auto hint = LectureFlashcard::read(card("c2", {{"kind", "formula"}, {"topic", "Pumps"}, {"examHint", true}}));
        QVERIFY(hint);
        // The exam hint wins over the kind: this card is a formula, but its badge does not say so.
        // Without the hint the badge is the kind in capitals.
        QCOMPARE(hint->toMap().value("badge").toString(), "EXAM HINT");
        QCOMPARE(plain->toMap().value("badge").toString(), "CONCEPT");
        // A queue id that names no card shows nothing.
        const auto model = loadedDeck(account, deckReply(cards(1), QJsonArray{"gone", "c1"}));
        // The lookup does not skip ahead to c1, although c1 is queued and in the deck. With no
        // current card the form is the summary.
        QVERIFY(!model->current());
        QCOMPARE(model->form(), LectureFlashcardsModel::Form::Summary);
    }

    // The fields follow different rules. A fractional score is cut, but a fractional bestScore or
    // attempts counts as missing. A missing best score falls back to the score that was read, and
    // a missing number of attempts to 1.
    void attemptReading_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<qint64>("score");
        QTest::addColumn<qint64>("best");
        QTest::addColumn<qint64>("attempts");
        QTest::addColumn<QString>("label");
        QTest::newRow("score cut toward zero") << QJsonObject{{"score", 72.9}} << 72ll << 72ll << 1ll << "Not yet";
        QTest::newRow("empty") << QJsonObject{} << 0ll << 0ll << 1ll << "Not yet";
        // 80.5 is not cut to 80: it is dropped, so the best score becomes the score of 60, and 2.5
        // attempts become 1.
        QTest::newRow("fractional best and tries count as missing")
            << QJsonObject{{"score", 60}, {"bestScore", 80.5}, {"attempts", 2.5}, {"verdict", "correct"}} << 60ll << 60ll
            << 1ll << "Correct";
        QTest::newRow("whole") << QJsonObject{{"score", 40}, {"bestScore", 90}, {"attempts", 3}, {"verdict", "partially_correct"}}
                               << 40ll << 90ll << 3ll << "Partly correct";
        // A double this large does not fit in qint64, and a plain cast would be undefined
        // behaviour in C++. The expected value is the largest qint64, and the best score follows
        // it.
        QTest::newRow("score beyond 64 bits") << QJsonObject{{"score", 1e30}} << std::numeric_limits<qint64>::max()
                                              << std::numeric_limits<qint64>::max() << 1ll << "Not yet";
        // Text is not converted to a number, so "80" reads as 0. A verdict that is not a string
        // falls back to "incorrect", which is shown as "Not yet".
        QTest::newRow("text score") << QJsonObject{{"score", "80"}, {"verdict", 3}} << 0ll << 0ll << 1ll << "Not yet";
    }
    void attemptReading()
    {
        QFETCH(QJsonObject, object);
        QFETCH(qint64, score);
        QFETCH(qint64, best);
        QFETCH(qint64, attempts);
        QFETCH(QString, label);
        const LecturePracticeAttempt attempt(object);
        QCOMPARE(attempt.score, score);
        QCOMPARE(attempt.bestScore, best);
        QCOMPARE(attempt.attempts, attempts);
        QCOMPARE(attempt.verdictLabel(), label);
        if (!object.contains("verdict") || !object.value("verdict").isString())
            QCOMPARE(attempt.verdict, "incorrect");
        // None of the rows contains these lists, so absent ones have to read as empty.
        QVERIFY(attempt.correctPoints.isEmpty() && attempt.missingPoints.isEmpty() && attempt.misconceptions.isEmpty());
    }

    void practiceReading()
    {
        QJsonObject noQuestion = question("q2");
        // An item without its question text is left out by itself, as a card without a front is,
        // and q1 beside it is kept.
        noQuestion.remove("question");
        LecturePracticeModel model(u"s1"_s, &account,
                                   answering(practiceReply(QJsonArray{question("q1"), noQuestion},
                                                           QJsonObject{{"q1", QJsonObject{{"score", 50}}}})));
        waitTask(model.load(u"s1"_s, false));
        QCOMPARE(model.items().size(), 1);
        // Unlike a flashcard, whose kind falls back to "concept", a practice item without a kind
        // keeps it empty, and kindLine can then leave it out.
        QCOMPARE(model.items().first().kind, "");
        QCOMPARE(model.attempts().value("q1").score, 50);
        QVERIFY(model.canRegenerate());
        QVERIFY(model.loaded());

        // The number 7 empties the items and the string "x" empties the attempts, although q1 is
        // valid in both. The load still succeeds, so the state line reports that no practice was
        // found instead of an error.
        LecturePracticeModel broken(u"s1"_s, &account,
                                    answering(practiceReply(QJsonArray{question("q1"), 7},
                                                            QJsonObject{{"q1", QJsonObject{}}, {"q2", "x"}})));
        waitTask(broken.load(u"s1"_s, false));
        QVERIFY(broken.items().isEmpty());
        QVERIFY(broken.attempts().isEmpty());
        QCOMPARE(broken.stateLine(), "No exam-style practice was found for this lecture.");

        LecturePracticeItem item;
        // The mixed case shows that each word is rebuilt, first letter large and the rest small,
        // not just given a capital at the front.
        item.kind = u"short ANSWER"_s;
        item.difficulty = u"hard"_s;
        QCOMPARE(item.kindLine(), u"Short Answer \u00B7 Hard"_s);
        // With one part empty the separator has to go as well, leaving "Hard" with no dot before
        // it.
        item.kind.clear();
        QCOMPARE(item.kindLine(), "Hard");
    }

    void flashcardTexts_data()
    {
        QTest::addColumn<QJsonObject>("stats");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("nextReview");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("study");
        // Only the date part of the timestamp is shown.
        QTest::newRow("full") << QJsonObject{{"due", 3}, {"mastered", 1}, {"fresh", 3}, {"nextDue", "2025-03-14T09:30:00Z"}}
                              << u"2 cards \u00B7 3 due \u00B7 1 mastered"_s << "Next review 2025-03-14."
                              << "3 new cards are waiting." << "Study new cards";
        // "3" as text and 1.5 both count as 0, not as 3 and 1. A nextDue that is not a timestamp
        // is still shown, and a missing fresh count reads as no new cards.
        QTest::newRow("missing or text entries") << QJsonObject{{"due", "3"}, {"mastered", 1.5}, {"nextDue", "soon"}}
                                                 << u"2 cards \u00B7 0 due \u00B7 0 mastered"_s << "Next review soon."
                                                 << "" << "Study again";
        QTest::newRow("nothing new") << QJsonObject{{"fresh", 0}, {"nextDue", ""}}
                                     << u"2 cards \u00B7 0 due \u00B7 0 mastered"_s << "" << "" << "Study again";
    }
    void flashcardTexts()
    {
        QFETCH(QJsonObject, stats);
        // The "2 cards" in the expected lines comes from the deck built here; the stats carry no
        // total.
        const auto model = loadedDeck(account, deckReply(cards(2), QJsonArray{}, {}, stats));
        // QTEST fetches the named column itself, which is why only stats needs a QFETCH.
        QTEST(model->countsLine(), "counts");
        QTEST(model->nextReviewLine(), "nextReview");
        QTEST(model->freshLine(), "fresh");
        QTEST(model->studyTitle(), "study");
    }

    void emptyDeckForms()
    {
        LectureFlashcardsModel model(u"s1"_s, &account, road());
        QCOMPARE(model.form(), LectureFlashcardsModel::Form::NotLoaded);
        QCOMPARE(model.countsLine(), "");
        // Browsing needs a deck, so switching it on before a load does not change the form.
        model.setBrowsing(true);
        QCOMPARE(model.form(), LectureFlashcardsModel::Form::NotLoaded);
        // The server's own error text becomes the message, and with no deck to fall back on the
        // form is Failed.
        server->on("POST", "/api/lecture-flashcards", FakeReply::json(QJsonObject{{"error", "No notes yet."}}, 422));
        waitTask(model.load(u"s1"_s, false));
        QCOMPARE(model.message(), "No notes yet.");
        QCOMPARE(model.form(), LectureFlashcardsModel::Form::Failed);
    }

    // A review pass over the server: "again" goes to the end, other ratings count, the last
    // card ends the pass; a refused rating leaves the card on show.
    void reviewPass()
    {
        const QJsonObject deck = deckReply(cards(3), QJsonArray{"c1", "c2", "c3"});
        server->on("POST", "/api/lecture-flashcards", FakeReply::json(deck));
        // The queue in this reply is not even an array, and the pass goes on regardless: the order
        // of cards is kept by the model, and a rating's reply does not replace it.
        server->on("POST", "/api/lecture-flashcard-review", FakeReply::json(deckReply(cards(3), "ignored")));
        LectureFlashcardsModel model(u"s1"_s, &account, road());
        waitTask(model.load(u"s1"_s, false));
        QCOMPARE(server->lastRequest().json().object(), (QJsonObject{{"sessionId", "s1"}, {"regenerate", false}}));
        QCOMPARE(server->lastRequest().header("Authorization"), "Bearer t1");
        QCOMPARE(model.positionText(), "1 of 3");

        model.setFlipped(true);
        waitTask(model.rate(u"s1"_s, u"again"_s));
        QCOMPARE(server->lastRequest().json().object(),
                 (QJsonObject{{"sessionId", "s1"}, {"cardId", "c1"}, {"rating", "again"}}));
        // "again" moves c1 behind c3 and does not count as done, so the total on show stays at 3.
        QCOMPARE(model.queue(), (QStringList{"c2", "c3", "c1"}));
        QCOMPARE(model.current()->id, "c2");
        QCOMPARE(model.done(), 0);
        QVERIFY(!model.flipped());

        waitTask(model.rate(u"s1"_s, u"good"_s));
        QCOMPARE(model.queue(), (QStringList{"c3", "c1"}));
        QCOMPARE(model.done(), 1);
        // One card is done and two are queued, which keeps the total at 3 while the position moves
        // from 1 to 2.
        QCOMPARE(model.positionText(), "2 of 3");

        server->on("POST", "/api/lecture-flashcard-review", FakeReply::json(QJsonObject{{"error", "Try later."}}, 500));
        // Turned over first so that the check after the refusal means something: a successful
        // rating turns the next card face down, a refused one must leave this side showing.
        model.setFlipped(true);
        waitTask(model.rate(u"s1"_s, u"easy"_s));
        QCOMPARE(model.message(), "Try later.");
        QCOMPARE(model.current()->id, "c3");
        QVERIFY(model.flipped());

        // This reply carries an empty queue, yet c1 is still on show afterwards, which again shows
        // that the model keeps its own order. The success also clears the earlier message.
        server->on("POST", "/api/lecture-flashcard-review", FakeReply::json(deckReply(cards(3))));
        waitTask(model.rate(u"s1"_s, u"hard"_s));
        QCOMPARE(model.message(), "");
        // With one card in the queue the end is also the front, so c1 comes straight back and done
        // stays at 2.
        waitTask(model.rate(u"s1"_s, u"again"_s)); // the only card left stays on show
        QCOMPARE(model.queue(), QStringList{"c1"});
        QCOMPARE(model.current()->id, "c1");
        waitTask(model.rate(u"s1"_s, u"good"_s));
        QVERIFY(model.queue().isEmpty());
        QCOMPARE(model.index(), 0);
        QCOMPARE(model.done(), 3);
        QVERIFY(!model.current());
        QCOMPARE(model.form(), LectureFlashcardsModel::Form::Summary);
        QCOMPARE(model.summaryTitle(), "Done: 3 cards reviewed.");
        // Counted before the extra call, so the check holds however many ratings were sent above.
        const int sent = server->requestsTo("POST", "/api/lecture-flashcard-review").size();
        waitTask(model.rate(u"s1"_s, u"good"_s)); // nothing on show: no request
        QCOMPARE(server->requestsTo("POST", "/api/lecture-flashcard-review").size(), sent);
    }

    void summaryTitle()
    {
        const auto model = loadedDeck(account, deckReply(cards(2), QJsonArray{"c1", "c2"}));
        // Two cards are queued here, but the title depends on the number done, which is still 0.
        QCOMPARE(model->summaryTitle(), "All caught up.");
        waitTask(model->rate(u"s1"_s, u"good"_s));
        QCOMPARE(model->summaryTitle(), "Done: 1 card reviewed.");
    }

    // A pass takes at most 15 cards. Cards without a progress entry are chosen, and only when
    // there are none does the pass fall back to the deck in its own order.
    void startNew_data()
    {
        QTest::addColumn<int>("deckSize");
        QTest::addColumn<QStringList>("reviewed");
        QTest::addColumn<QStringList>("queued");
        QStringList first15;
        for (int i = 1; i <= 15; ++i)
            first15.append(u"c%1"_s.arg(i));
        QStringList all20;
        for (int i = 1; i <= 20; ++i)
            all20.append(u"c%1"_s.arg(i));
        QTest::newRow("20 new cards") << 20 << QStringList{} << first15;
        // With c1 and c3 reviewed the pass is c2 and c4 alone; reviewed cards are not added to
        // fill it up to 15.
        QTest::newRow("new ones first") << 4 << QStringList{"c1", "c3"} << QStringList{"c2", "c4"};
        QTest::newRow("all reviewed") << 20 << all20 << first15;
        QTest::newRow("empty deck") << 0 << QStringList{} << QStringList{};
    }
    void startNew()
    {
        QFETCH(int, deckSize);
        QFETCH(QStringList, reviewed);
        QFETCH(QStringList, queued);
        QJsonObject progress;
        // An entry under the card's id is what makes the card count as reviewed.
        for (const QString &id : reviewed)
            progress.insert(id, QJsonObject{{"reps", 1}});
        const auto model = loadedDeck(account, deckReply(cards(deckSize), QJsonArray{}, progress));
        // Both flags are switched on first so that the checks below prove startNew clears them.
        model->setBrowsing(true);
        model->setFlipped(true);
        model->startNew();
        QCOMPARE(model->queue(), queued);
        QCOMPARE(model->index(), 0);
        QCOMPARE(model->done(), 0);
        QVERIFY(!model->flipped());
        QVERIFY(!model->browsing());
    }

    // Presses while a rating is on its way are ignored; the rated card leaves the pass even
    // when the pass changed meanwhile.
    void oneRatingAtATime()
    {
        server->on("POST", "/api/lecture-flashcards", FakeReply::json(deckReply(cards(3), QJsonArray{"c1", "c2", "c3"})));
        // While the gate is shut the server holds back the reply, which keeps the first rating in
        // progress for as long as the test needs.
        auto gate = std::make_shared<ReplyGate>();
        server->on("POST", "/api/lecture-flashcard-review", FakeReply::json(deckReply(cards(3))).heldBy(gate));
        LectureFlashcardsModel model(u"s1"_s, &account, road());
        waitTask(model.load(u"s1"_s, false));
        model.startRate(u"s1"_s, u"good"_s);
        QVERIFY(model.rating());
        model.startRate(u"s1"_s, u"good"_s);
        model.startRate(u"s1"_s, u"again"_s);
        // Two requests are the load and one rating; the two presses after the first add none.
        QVERIFY(server->waitForRequests(2));
        // Meanwhile the pass moved: the rated card is no longer at the position on show.
        model.startNew();
        // The deck came without progress, so all three cards count as new and c1 is queued again
        // although its rating is still on its way.
        QCOMPARE(model.queue(), (QStringList{"c1", "c2", "c3"}));
        gate->open();
        // startRate returns no task to wait on, so the test runs the event loop until the flag
        // clears.
        QTRY_VERIFY(!model.rating());
        QCOMPARE(server->requestsTo("POST", "/api/lecture-flashcard-review").size(), 1);
        // The reply takes c1 out by its id. startNew had set done back to 0, so the 1 checked next
        // is this rating.
        QCOMPARE(model.queue(), (QStringList{"c2", "c3"}));
        QCOMPARE(model.done(), 1);
    }

    // Automatic loads with one key share one request; a new notes version waits, then loads
    // again; a failed load leaves the key unrecorded.
    void loadsJoinByKey()
    {
        auto gate = std::make_shared<ReplyGate>();
        server->on("POST", "/api/lecture-flashcards", FakeReply::json(deckReply(cards(2), QJsonArray{"c1"})).heldBy(gate));
        LectureFlashcardsModel model(u"s1"_s, &account, road());
        auto first = model.loadIfNeeded(u"s1"_s, u"v1"_s);
        auto second = model.loadIfNeeded(u"s1"_s, u"v1"_s);
        // A different key cannot join the running request, because that one may answer for older
        // notes.
        auto newer = model.loadIfNeeded(u"s1"_s, u"v2"_s);
        QVERIFY(server->waitForRequests(1));
        // Even a forced rebuild gives way to a running load, and the call returns although the
        // gate is still shut.
        waitTask(model.load(u"s1"_s, true)); // a load runs already: nothing is sent
        QCOMPARE(server->requests().size(), 1);
        gate->open();
        // QCoro tasks can be moved but not copied, so each is handed over to the wait.
        waitTask(std::move(first));
        waitTask(std::move(second));
        waitTask(std::move(newer));
        // Three calls made two requests: one shared by both v1 calls and one for v2.
        QCOMPARE(server->requests().size(), 2);
        QCOMPARE(model.cards().size(), 2);
        waitTask(model.loadIfNeeded(u"s1"_s, u"v2"_s));
        QCOMPARE(server->requests().size(), 2);

        // The body holds no error text, so the model's own message is expected below.
        server->on("POST", "/api/lecture-flashcards", FakeReply::json(QJsonObject{}, 500));
        waitTask(model.loadIfNeeded(u"s1"_s, u"v3"_s));
        QCOMPARE(model.message(), "Flashcards could not load. Try again.");
        QCOMPARE(model.cards().size(), 2); // the earlier deck stays
        // The failure did not record v3, so the same key sends again: two requests before, the
        // failed one, and this one make 4.
        waitTask(model.loadIfNeeded(u"s1"_s, u"v3"_s));
        QCOMPARE(server->requests().size(), 4);
    }

    // A caller that stops waiting leaves the request running; its reply is applied.
    void abandonedWaitStillLoads()
    {
        auto gate = std::make_shared<ReplyGate>();
        server->on("POST", "/api/lecture-practice", FakeReply::json(practiceReply(QJsonArray{question("q1")})).heldBy(gate));
        LecturePracticeModel model(u"s1"_s, &account, road());
        {
            // The inner scope ends the task's life before the gate opens, so the reply arrives
            // when no caller is waiting.
            auto waiting = model.loadIfNeeded(u"s1"_s, u"v1"_s);
            QVERIFY(server->waitForRequests(1));
        } // the waiting task is dropped
        gate->open();
        QTRY_VERIFY(model.loaded());
        QCOMPARE(model.items().size(), 1);
        // The key was recorded even though the first caller was gone, so this call is answered
        // from what is already loaded.
        waitTask(model.loadIfNeeded(u"s1"_s, u"v1"_s));
        QCOMPARE(server->requests().size(), 1);
    }

    void practiceLoads()
    {
        server->on("POST", "/api/lecture-practice", FakeReply::json(QJsonObject{}, 503));
        LecturePracticeModel model(u"s1"_s, &account, road());
        // Before the first load the state line already says it is loading, so a newly opened tab
        // is not blank.
        QCOMPARE(model.stateLine(), u"Loading\u2026"_s);
        waitTask(model.loadIfNeeded(u"s1"_s, u"v1"_s));
        QVERIFY(!model.loaded());
        QCOMPARE(model.message(), "Practice could not load. Try again.");
        // After a failure the state line goes empty and the message takes its place, so the two
        // are not shown together.
        QCOMPARE(model.stateLine(), "");
        QVERIFY(model.offerRetry());

        server->on("POST", "/api/lecture-practice", FakeReply::json(practiceReply(
            QJsonArray{question("q1")}, {}, QJsonObject{{"total", 8}, {"answered", 3}, {"average", 72}, {"mastered", 1}})));
        waitTask(model.loadIfNeeded(u"s1"_s, u"v1"_s));
        QVERIFY(model.loaded());
        QVERIFY(!model.offerRetry());
        QCOMPARE(model.statsLine(), u"8 questions \u00B7 3 answered \u00B7 avg 72% \u00B7 1 mastered"_s);
        waitTask(model.loadIfNeeded(u"s1"_s, u"v1"_s));
        waitTask(model.loadIfNeeded(u"s1"_s, u"v2"_s));
        // The failed v1, the repeated v1 and v2 make 3; the call for v1 after its success sent
        // nothing.
        QCOMPARE(server->requests().size(), 3);
    }

    // The line depends on the total: without a whole number above 0 it is empty, even if answers
    // are reported. The later parts appear only once something is answered.
    void practiceStatsLine_data()
    {
        QTest::addColumn<QJsonObject>("stats");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QJsonObject{} << "";
        QTest::newRow("total zero") << QJsonObject{{"total", 0}, {"answered", 2}} << "";
        QTest::newRow("fractional total") << QJsonObject{{"total", 4.5}} << "";
        QTest::newRow("nothing answered") << QJsonObject{{"total", 4}, {"answered", 0}} << "4 questions";
        // 55.5 is not rounded or cut but read as missing, so the average shows as 0, like the
        // absent mastered count.
        QTest::newRow("average missing") << QJsonObject{{"total", 4}, {"answered", 1}, {"average", 55.5}}
                                         << u"4 questions \u00B7 1 answered \u00B7 avg 0% \u00B7 0 mastered"_s;
    }
    void practiceStatsLine()
    {
        QFETCH(QJsonObject, stats);
        LecturePracticeModel model(u"s1"_s, &account, answering(practiceReply(QJsonArray{}, {}, stats)));
        waitTask(model.load(u"s1"_s, false));
        QTEST(model.statsLine(), "line");
    }

    // One answer graded at a time; a blank draft never; a graded retry leaves the retry set and
    // keeps its draft; a refusal keeps everything.
    void grading()
    {
        const QJsonArray items{question("q1"), question("q2")};
        server->on("POST", "/api/lecture-practice", FakeReply::json(practiceReply(items)));
        LecturePracticeModel model(u"s1"_s, &account, road());
        waitTask(model.load(u"s1"_s, false));
        const LecturePracticeItem q1 = model.items().at(0);
        const LecturePracticeItem q2 = model.items().at(1);

        model.setDraft(q1.id, u"  \n\t "_s);
        waitTask(model.grade(u"s1"_s, q1));
        QCOMPARE(model.grading(), "");
        // The one request is the load, so the blank draft was turned away before anything was
        // sent.
        QCOMPARE(server->requests().size(), 1);

        auto gate = std::make_shared<ReplyGate>();
        // The graded answer differs from the draft on purpose, so the draft after retry shows
        // which of the two it came from.
        const QJsonObject graded = practiceReply(items, QJsonObject{{"q1", QJsonObject{{"score", 80}, {"verdict", "correct"},
                                                                                      {"answer", "Pumps"}}}});
        server->on("POST", "/api/lecture-practice-grade", FakeReply::json(graded).heldBy(gate));
        model.setDraft(q1.id, u"\n Pumps use ATP \n"_s);
        model.setDraft(q2.id, u"Something"_s);
        auto grading = model.grade(u"s1"_s, q1);
        // The mark is set before the request is answered, so a second call made right away already
        // sees it.
        QCOMPARE(model.grading(), q1.id);
        // q2 has a usable draft, so the grade still running is the only thing that can stop this
        // call.
        waitTask(model.grade(u"s1"_s, q2)); // another question meanwhile: nothing sent
        QVERIFY(server->waitForRequests(2));
        gate->open();
        waitTask(std::move(grading));
        QCOMPARE(server->requestsTo("POST", "/api/lecture-practice-grade").size(), 1);
        QCOMPARE(server->lastRequest().json().object(),
                 (QJsonObject{{"sessionId", "s1"}, {"questionId", "q1"}, {"answer", "Pumps use ATP"}}));
        QCOMPARE(model.grading(), "");
        QVERIFY(!model.retrying().contains(q1.id));
        // Only the text that was sent is trimmed; the draft keeps the spaces and line breaks as
        // typed.
        QCOMPARE(model.draft(q1.id), u"\n Pumps use ATP \n"_s);
        QCOMPARE(model.attempts().value(q1.id).score, 80);

        model.retry(q1.id);
        // retry starts from the answer that was graded and replaces the draft that was there.
        QCOMPARE(model.draft(q1.id), "Pumps");
        QVERIFY(model.retrying().contains(q1.id));
        server->on("POST", "/api/lecture-practice-grade", FakeReply::json(QJsonObject{{"error", "The grader is busy."}}, 500));
        waitTask(model.grade(u"s1"_s, q1));
        QCOMPARE(model.message(), "The grader is busy.");
        QVERIFY(model.retrying().contains(q1.id));
        QCOMPARE(model.draft(q1.id), "Pumps");
        server->on("POST", "/api/lecture-practice-grade", FakeReply::json(QJsonObject{}, 500));
        waitTask(model.grade(u"s1"_s, q1));
        QCOMPARE(model.message(), "The answer could not be graded.");
    }

    // Drafts and open panels survive a reload with new questions, matched by id.
    void draftsSurviveReload()
    {
        server->on("POST", "/api/lecture-practice", FakeReply::json(practiceReply(QJsonArray{question("q1")})));
        LecturePracticeModel model(u"s1"_s, &account, road());
        waitTask(model.load(u"s1"_s, false));
        model.setDraft(u"q1"_s, u"half an answer"_s);
        model.toggleRevealed(u"q1"_s);
        // Toggled twice, so the source panel ends up closed, while the answer, toggled once, stays
        // revealed.
        model.toggleSource(u"q1"_s);
        model.toggleSource(u"q1"_s);
        // q0 is put in front so that q1 changes position; state kept by index would end up on the
        // wrong question.
        server->on("POST", "/api/lecture-practice", FakeReply::json(practiceReply(QJsonArray{question("q0"), question("q1")})));
        waitTask(model.load(u"s1"_s, true));
        QCOMPARE(model.items().size(), 2);
        QCOMPARE(model.draft(u"q1"_s), "half an answer");
        QVERIFY(model.revealed().contains(u"q1"_s));
        QVERIFY(!model.openSources().contains(u"q1"_s));
        QCOMPARE(model.askText(u"q1"_s),
                 u"Help me work through this practice question: What is q1?\nGive me a hint first, then wait for my answer."_s);
    }

    // A reply whose request began under another account is dropped; the registry hands out
    // fresh models after the change.
    void accountChangeDropsReplies()
    {
        ClassesClient client(&account);
        LectureStudyRegistry registry(&client);
        LectureFlashcardsModel *cardsModel = registry.flashcards(u"s1"_s);
        LecturePracticeModel *practice = registry.practice(u"s1"_s);
        // Asking again for the same lecture returns the same model, so views that ask separately
        // share one state.
        QCOMPARE(registry.flashcards(u"s1"_s), cardsModel);
        QVERIFY(registry.flashcards(u"s2"_s) != cardsModel);

        auto gate = std::make_shared<ReplyGate>();
        server->on("POST", "/api/lecture-flashcards", FakeReply::json(deckReply(cards(2), QJsonArray{"c1"})).heldBy(gate));
        server->on("POST", "/api/lecture-practice", FakeReply::json(practiceReply(QJsonArray{question("q1")})).heldBy(gate));
        cardsModel->startLoad(u"s1"_s, false);
        practice->startLoad(u"s1"_s, false);
        QVERIFY(server->waitForRequests(2));
        // The change comes after both requests have left under the first account and before the
        // gate lets the replies go.
        account.signIn(u"u2"_s, u"t2"_s);
        gate->open();
        // The replies are dropped, but the loading flags still have to clear, or later loads would
        // be held off. The old models are read after the account change, so they must still exist
        // here.
        QTRY_VERIFY(!cardsModel->loading() && !practice->loading());
        QVERIFY(cardsModel->cards().isEmpty());
        QVERIFY(practice->items().isEmpty());
        QVERIFY(!practice->loaded());
        QVERIFY(registry.flashcards(u"s1"_s) != cardsModel);
        QVERIFY(registry.practice(u"s1"_s) != practice);

        // A model used directly drops a reply that comes back for another user as well.
        LectureFlashcardsModel direct(u"s1"_s, &account, road());
        // A new gate is needed because the first one is already open and would let this reply
        // through at once.
        auto held = std::make_shared<ReplyGate>();
        server->on("POST", "/api/lecture-flashcards", FakeReply::json(deckReply(cards(2))).heldBy(held));
        auto loading = direct.load(u"s1"_s, false);
        // The third request on this server: the first two were the registry models' loads.
        QVERIFY(server->waitForRequests(3));
        QCOMPARE(server->lastRequest().header("Authorization"), "Bearer t2");
        // Signing out counts as a change too: the reply now comes back with no user signed in.
        account.signOut();
        held->open();
        waitTask(std::move(loading));
        QVERIFY(direct.cards().isEmpty());
        QVERIFY(!direct.loading());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc source has to be included after
// it; without that the program would not link.
QTEST_MAIN(TestLectureStudyModels)
#include "tst_lecturestudymodels.moc"
