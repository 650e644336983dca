// A lecture's flashcards and practice questions. The deck ("/api/lecture-flashcards") is written
// from the lecture's study material on first request (or anew with "regenerate", by the owner
// only) and scheduled per user: every rating ("/api/lecture-flashcard-review") moves the card's
// review state on a simple spaced-repetition rule, and every reply holds the whole deck, the
// caller's progress, the statistics and, for a deck load, the cards due now. The practice
// questions ("/api/lecture-practice") come from the same material; an answer
// ("/api/lecture-practice-grade") is graded by the key words of the model answer it names.
// Only whoever may read the lecture reaches either.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

// The one access check behind all the routes below; lectureFor calls it on the stored session
// before anything of the lecture is read or written.
bool lectureSessionReadable(LocalBackend &b, const QJsonObject &session, const Request &req);

namespace {

// Caps the list of card ids to review now, not the counts: the statistics still report all due and
// new cards.
constexpr int queueLimit = 20;
// Interval in days from which a card counts as mastered. Rated "good" from new with an ease of
// 2.5, a card gets intervals of 2, 6, 15 and 38 days, so it passes this mark on the fourth rating.
constexpr double masteredDays = 21;

// Decks and practice sets are shared by everyone who may read the lecture, one row under the
// session id; progress and attempts have one row for a lecture and a user, under progressKey.
const QString decks = QStringLiteral("tovrin_lecture_flashcards");
const QString progressTable = QStringLiteral("tovrin_lecture_flashcard_progress");
const QString practiceTable = QStringLiteral("tovrin_lecture_practice");
const QString attemptsTable = QStringLiteral("tovrin_lecture_practice_attempts");

// A missing key or a value that is not a string comes back as an empty string, so callers test
// isEmpty() and need no separate check for presence.
QString text(const QJsonObject &row, const char *key)
{
    return row.value(QLatin1String(key)).toString().trimmed();
}

// Carries either a session or a refusal. When refusal is set the session is an empty object, so a
// route must return the refusal before it touches session.
struct Lecture
{
    QJsonObject session;
    std::optional<Reply> refusal;
};

// The lecture named by the body's "sessionId", checked against the caller's right to read it.
Lecture lectureFor(LocalBackend &b, const Request &req)
{
    const QString sessionId = req.json().value(QStringLiteral("sessionId")).toString().trimmed();
    // An absent or blank id skips the lookup and falls into the same refusal as an unknown one.
    const auto session = sessionId.isEmpty()
                             ? std::nullopt
                             : b.state().table(QStringLiteral("tovrin_sessions")).find(sessionId);
    // An unknown lecture and one the caller may not read give the same 404, so the reply does not
    // tell which of the two it was. The null test must come first, as the second test dereferences
    // the session.
    if (!session || !lectureSessionReadable(b, *session, req))
        return {{}, Reply::error(404, QStringLiteral("Lecture not found."))};
    return {*session, std::nullopt};
}

// Guards "regenerate" in both loading routes and sets "canRegenerate" in the practice replies.
// Reading needs no ownership.
bool isOwner(const Lecture &lecture, const Request &req)
{
    return text(lecture.session, "user_id") == req.userId;
}

// Missing levels turn into empty objects, so a lecture without notes yields empty material, then
// an empty deck or question list, and in the end the 422 reply.
QJsonObject materialOf(const QJsonObject &session)
{
    return session.value(QStringLiteral("data")).toObject().value(QStringLiteral("studyMaterial")).toObject();
}

// An exam hint's "detail": its first line without the bold marks and the label, then the rest.
QPair<QString, QString> hintParts(const QString &detail)
{
    // The label is anchored to the start of the line, so the bold marks and leading blanks have to
    // be gone before it is removed. "**Exam topic: Entropy**" followed by a line "Know the sign."
    // gives the pair "Entropy" and "Know the sign."
    static const QRegularExpression label(QStringLiteral("^(explicit exam hint|exam topic)\\s*:\\s*"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString first = detail.section(QLatin1Char('\n'), 0, 0);
    first.remove(QStringLiteral("**"));
    first = first.trimmed().remove(label).trimmed();
    return {first, detail.section(QLatin1Char('\n'), 1).trimmed()};
}

// ---- Flashcards

QJsonArray writeDeck(const QJsonObject &material, int generation)
{
    // Cards are taken in a fixed order: exam hints, sections, stressed topics, the professor's
    // questions. That order is kept in the stored deck and decides which cards come first in the
    // review queue.
    QJsonArray cards;
    const QJsonArray parts = material.value(QStringLiteral("parts")).toArray();
    const auto add = [&](const QString &front, const QString &back, const QString &kind, const QString &topic,
                         bool examHint) {
        // A card needs both sides. One that is skipped does not use up a number, since the id is
        // counted from the cards already added.
        if (front.isEmpty() || back.isEmpty())
            return;
        // The generation in the id separates a rebuilt deck from the one before it: "g1-card-3"
        // and "g2-card-3" are different cards, so progress saved for the old one does not attach
        // to new text in the same position.
        cards.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("g%1-card-%2").arg(generation).arg(cards.size() + 1)},
                                 {QStringLiteral("front"), front},
                                 {QStringLiteral("back"), back},
                                 {QStringLiteral("kind"), kind},
                                 {QStringLiteral("topic"), topic},
                                 {QStringLiteral("examHint"), examHint}});
    };
    for (const QJsonValue &value : material.value(QStringLiteral("examHints")).toArray()) {
        const auto [front, back] = hintParts(text(value.toObject(), "detail"));
        // A hint of a single line has no rest to serve as the back, so its evidence takes that
        // place; with neither, add drops the card.
        add(front, back.isEmpty() ? text(value.toObject(), "evidence") : back, QStringLiteral("concept"), {}, true);
    }
    for (const QJsonValue &value : material.value(QStringLiteral("sections")).toArray()) {
        const QJsonObject section = value.toObject();
        const QString kind = text(section, "kind");
        // Sections about organisation hold nothing to learn and make no cards; writeQuestions
        // skips the same two kinds.
        if (kind == QLatin1String("logistics") || kind == QLatin1String("afterClass"))
            continue;
        const QJsonValue part = section.value(QStringLiteral("part"));
        // "part" is a zero-based index into the names in "parts". A missing index, or one outside
        // the array, leaves the topic empty and the card is still made.
        const QString topic = part.isDouble() ? parts.at(part.toInt()).toString() : QString();
        add(text(section, "title"), text(section, "explanation"), QStringLiteral("concept"), topic, false);
    }
    for (const QJsonValue &value : material.value(QStringLiteral("stressedTopics")).toArray())
        add(text(value.toObject(), "title"), text(value.toObject(), "point"), QStringLiteral("definition"), {}, false);
    for (const QJsonValue &value : material.value(QStringLiteral("professorQuestions")).toArray())
        add(text(value.toObject(), "question"), text(value.toObject(), "answer"), QStringLiteral("question"), {}, false);
    return cards;
}

// The stored deck of the lecture, written when missing or asked anew; none without material.
std::optional<QJsonObject> deckOf(LocalBackend &b, const QJsonObject &session, bool regenerate)
{
    const QString sessionId = text(session, "id");
    const auto known = b.state().table(decks).find(sessionId);
    // A stored deck is returned as it is, even if the study material has changed since; a rewrite
    // happens only when it is asked for.
    if (known && !regenerate)
        return known;
    // Counting on from the stored generation keeps the card ids of a rebuilt deck apart from those
    // of the deck it replaces. A first deck is generation 1.
    const int generation = known ? int(known->value(QStringLiteral("generation")).toInteger()) + 1 : 1;
    const QJsonArray cards = writeDeck(materialOf(session), generation);
    // Returning before the upsert means that a rebuild without usable material leaves the stored
    // deck untouched, although this caller gets no deck back.
    if (cards.isEmpty())
        return std::nullopt;
    return b.state().table(decks).upsert(QJsonObject{{QStringLiteral("id"), sessionId},
                                                     {QStringLiteral("generation"), generation},
                                                     {QStringLiteral("cards"), cards},
                                                     {QStringLiteral("updatedAt"), b.nowText()}});
}

// Key of a user's row for one lecture, used for both the progress and the attempts table. Reading
// and writing must build it the same way, or saved state is no longer found.
QString progressKey(const QString &sessionId, const QString &userId)
{
    return sessionId + QLatin1Char('|') + userId;
}

// Maps card ids to review states. No row yet gives an empty object, which deckReply reads as a
// deck of new cards.
QJsonObject progressOf(LocalBackend &b, const QString &sessionId, const QString &userId)
{
    const auto row = b.state().table(progressTable).find(progressKey(sessionId, userId));
    return row ? row->value(QStringLiteral("cards")).toObject() : QJsonObject();
}

// The bound is inclusive: a card is due from the very second stored in it. Due times are written
// in UTC with their zone mark, so the comparison is between instants and not between local clock
// times.
bool isDue(LocalBackend &b, const QJsonObject &entry)
{
    return QDateTime::fromString(text(entry, "due"), Qt::ISODate) <= b.now();
}

// The deck reply: the whole deck, the caller's progress on its cards, the statistics and, for
// a deck load, the cards to review now (due ones first, then new ones).
QJsonObject deckReply(LocalBackend &b, const QJsonObject &deck, const QString &userId, bool withQueue)
{
    // The loop runs over the deck and not over the saved progress, so entries left from an earlier
    // generation stay stored but are neither returned nor counted.
    const QJsonArray cards = deck.value(QStringLiteral("cards")).toArray();
    const QJsonObject all = progressOf(b, text(deck, "id"), userId);
    QJsonObject progress;
    QStringList due;
    QStringList fresh;
    int mastered = 0;
    QDateTime nextDue;
    for (const QJsonValue &value : cards) {
        const QString id = text(value.toObject(), "id");
        // A card without an entry has not been rated yet and counts as new. It has no due time, so
        // it must skip the date handling below.
        if (!all.contains(id)) {
            fresh.append(id);
            continue;
        }
        const QJsonObject entry = all.value(id).toObject();
        progress.insert(id, entry);
        // Counted apart from being due: a card with an interval of 30 days whose time has come
        // adds to both "mastered" and "due".
        if (entry.value(QStringLiteral("intervalDays")).toDouble() >= masteredDays)
            ++mastered;
        if (isDue(b, entry)) {
            due.append(id);
        } else {
            const QDateTime when = QDateTime::fromString(text(entry, "due"), Qt::ISODate);
            // Keeps the earliest time among the cards that are not due yet. The invalid starting
            // value stands for none found so far, and "nextDue" is then left out of the
            // statistics.
            if (!nextDue.isValid() || when < nextDue)
                nextDue = when;
        }
    }
    QJsonObject stats{{QStringLiteral("total"), cards.size()},
                      {QStringLiteral("due"), due.size()},
                      {QStringLiteral("fresh"), fresh.size()},
                      {QStringLiteral("mastered"), mastered}};
    if (nextDue.isValid())
        stats.insert(QStringLiteral("nextDue"), nextDue.toUTC().toString(Qt::ISODate));
    QJsonObject reply{{QStringLiteral("deck"), QJsonObject{{QStringLiteral("cards"), cards}}},
                      {QStringLiteral("progress"), progress},
                      {QStringLiteral("stats"), stats}};
    // Due and new cards each keep deck order, and the cut falls on the joined list: 15 due and 10
    // new cards give the 15 due ones and the first 5 new ones. With 20 or more due, no new card is
    // offered.
    if (withQueue)
        reply.insert(QStringLiteral("queue"), QJsonArray::fromStringList((due + fresh).mid(0, queueLimit)));
    return reply;
}

// The next review state of a card after a rating.
QJsonObject reviewed(LocalBackend &b, const QJsonObject &entry, const QString &rating)
{
    // "reps" counts the ratings since the last "again" and picks the step: 0 and 1 use fixed
    // intervals, later ones multiply the previous interval. An empty entry, as for a new card,
    // reads as 0 reps and an interval of 0.
    const qint64 reps = entry.value(QStringLiteral("reps")).toInteger();
    const double interval = entry.value(QStringLiteral("intervalDays")).toDouble();
    // The ease is the growth factor of the interval. The test with contains lets a card without
    // one start at 2.5 and not at 0.
    double ease = entry.contains(QStringLiteral("ease")) ? entry.value(QStringLiteral("ease")).toDouble() : 2.5;
    QJsonObject next = entry;
    if (rating == QLatin1String("again")) {
        // The ease does not sink below 1.3, so intervals keep growing under "good" even after many
        // failures: 1.4 becomes 1.3, not 1.2.
        ease = std::max(1.3, ease - 0.2);
        next.insert(QStringLiteral("reps"), 0);
        // With reps and interval back at 0 the card stops counting as mastered and climbs the
        // fixed steps again; the lowered ease is what remains of its history. It comes back in 600
        // seconds, that is ten minutes.
        next.insert(QStringLiteral("intervalDays"), 0);
        next.insert(QStringLiteral("ease"), ease);
        next.insert(QStringLiteral("due"), b.now().addSecs(600).toUTC().toString(Qt::ISODate));
        next.insert(QStringLiteral("lastRating"), rating);
        return next;
    }
    double days = 0;
    if (rating == QLatin1String("hard")) {
        // Four "hard" ratings from new give 1, 3, 4 and 5 days, as 3 * 1.2 = 3.6 and 4 * 1.2 = 4.8
        // are rounded. The ease plays no part in this interval; lowering it takes effect from a
        // later "good" or "easy".
        days = reps == 0 ? 1 : reps == 1 ? 3 : std::round(interval * 1.2);
        ease = std::max(1.3, ease - 0.15);
    } else if (rating == QLatin1String("easy")) {
        // The interval is worked out with the ease from before this rating, which is raised
        // afterwards. With 10 days and an ease of 2.5 the next interval is 32.5, rounded to 33
        // days, and the ease becomes 2.65.
        days = reps == 0 ? 4 : reps == 1 ? 10 : std::round(interval * ease * 1.3);
        ease += 0.15;
    } else {
        // Any rating other than the three named above lands here, so the caller has to check the
        // rating first. "good" leaves the ease as it is.
        days = reps == 0 ? 2 : reps == 1 ? 6 : std::round(interval * ease);
    }
    // Keeps the interval between one day and one year: 200 days at an ease of 2.5 would be 500 and
    // becomes 365, while a stored interval of 0 is lifted to 1.
    days = std::clamp(days, 1.0, 365.0);
    next.insert(QStringLiteral("reps"), reps + 1);
    next.insert(QStringLiteral("intervalDays"), days);
    next.insert(QStringLiteral("ease"), ease);
    next.insert(QStringLiteral("due"), b.now().addSecs(qint64(days * 86400)).toUTC().toString(Qt::ISODate));
    next.insert(QStringLiteral("lastRating"), rating);
    return next;
}

// ---- Practice

const QSet<QString> &stopWords()
{
    // Common words to leave out of the key words. They are in lower case because keyWords lowers
    // the answer first, and shorter words need no entry as its pattern does not match them.
    static const QSet<QString> words{QStringLiteral("about"), QStringLiteral("after"), QStringLiteral("their"),
                                     QStringLiteral("there"), QStringLiteral("these"), QStringLiteral("those"),
                                     QStringLiteral("which"), QStringLiteral("while"), QStringLiteral("where"),
                                     QStringLiteral("other"), QStringLiteral("every"), QStringLiteral("thing"),
                                     QStringLiteral("because"), QStringLiteral("through"), QStringLiteral("straight"),
                                     QStringLiteral("before"), QStringLiteral("would"), QStringLiteral("could")};
    return words;
}

// The key words of a model answer: words of five letters or more, each once, in order, at most six.
QStringList keyWords(const QString &answer)
{
    // A hyphen belongs to the word, so "low-pass" is one key word of eight characters. Digits
    // count as well.
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}-]{5,}"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList out;
    auto it = word.globalMatch(answer.toLower());
    // The limit applies to the words kept, not to the matches. "Entropy of a closed system rises
    // because entropy spreads" gives entropy, closed, system, rises and spreads: "because" is a
    // stop word and the second "entropy" a duplicate.
    while (it.hasNext() && out.size() < 6) {
        const QString w = it.next().captured(0);
        if (!stopWords().contains(w) && !out.contains(w))
            out.append(w);
    }
    return out;
}

QJsonArray writeQuestions(const QJsonObject &material, int generation)
{
    QJsonArray items;
    // Difficulty follows the position in the list and not the content: questions 1, 2 and 3 are
    // easy, medium and hard, and question 4 is easy again.
    static const QStringList levels{QStringLiteral("easy"), QStringLiteral("medium"), QStringLiteral("hard")};
    const auto add = [&](const QString &question, const QString &answer, const QString &explanation,
                         const QString &evidence, const QString &kind) {
        // Unlike a flashcard, a question is kept without a model answer; graded has a rule for
        // that case.
        if (question.isEmpty())
            return;
        items.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("g%1-q-%2").arg(generation).arg(items.size() + 1)},
                                 {QStringLiteral("question"), question},
                                 {QStringLiteral("kind"), kind},
                                 {QStringLiteral("difficulty"), levels.at(items.size() % levels.size())},
                                 {QStringLiteral("answer"), answer},
                                 {QStringLiteral("explanation"), explanation},
                                 {QStringLiteral("evidence"), evidence}});
    };
    for (const QJsonValue &value : material.value(QStringLiteral("sections")).toArray()) {
        const QJsonObject section = value.toObject();
        const QString kind = text(section, "kind");
        if (kind == QLatin1String("logistics") || kind == QLatin1String("afterClass"))
            continue;
        add(QStringLiteral("Explain %1 in your own words.").arg(text(section, "title").toLower()),
            text(section, "explanation"), QStringLiteral("Name the idea, then say why it matters."),
            text(section, "evidence"), QStringLiteral("short answer"));
    }
    for (const QJsonValue &value : material.value(QStringLiteral("professorQuestions")).toArray())
        add(text(value.toObject(), "question"), text(value.toObject(), "answer"), {}, {},
            QStringLiteral("exam question"));
    for (const QJsonValue &value : material.value(QStringLiteral("examHints")).toArray()) {
        const QString detail = text(value.toObject(), "detail");
        // A hint becomes a question only if its detail holds this marker, matched with exactly
        // this case.
        const qsizetype at = detail.indexOf(QStringLiteral("Possible question:"));
        if (at < 0)
            continue;
        const auto [topic, rest] = hintParts(detail);
        // 18 is the length of the marker, so the question is all the text after it. From "Exam
        // topic: Entropy", "It rises in a closed system." and "Possible question: Why?" on three
        // lines come the question "Why?" and the model answer "It rises in a closed system."
        add(detail.mid(at + 18).trimmed(), rest.section(QLatin1Char('\n'), 0, 0).trimmed(), {},
            text(value.toObject(), "evidence"), QStringLiteral("exam question"));
    }
    return items;
}

// Works as deckOf does, but with a generation of its own: rebuilding the flashcards leaves the
// questions and their attempts alone, and the other way round.
std::optional<QJsonObject> questionsOf(LocalBackend &b, const QJsonObject &session, bool regenerate)
{
    const QString sessionId = text(session, "id");
    const auto known = b.state().table(practiceTable).find(sessionId);
    if (known && !regenerate)
        return known;
    const int generation = known ? int(known->value(QStringLiteral("generation")).toInteger()) + 1 : 1;
    const QJsonArray items = writeQuestions(materialOf(session), generation);
    if (items.isEmpty())
        return std::nullopt;
    return b.state().table(practiceTable).upsert(QJsonObject{{QStringLiteral("id"), sessionId},
                                                            {QStringLiteral("generation"), generation},
                                                            {QStringLiteral("items"), items},
                                                            {QStringLiteral("updatedAt"), b.nowText()}});
}

// Maps question ids to the latest graded attempt, or is empty before the first answer.
QJsonObject attemptsOf(LocalBackend &b, const QString &sessionId, const QString &userId)
{
    const auto row = b.state().table(attemptsTable).find(progressKey(sessionId, userId));
    return row ? row->value(QStringLiteral("questions")).toObject() : QJsonObject();
}

QJsonObject practiceReply(LocalBackend &b, const QJsonObject &practice, const QString &userId, bool owner)
{
    // As in deckReply, the current questions lead, so attempts at questions of an earlier
    // generation drop out of the reply and the statistics.
    const QJsonArray items = practice.value(QStringLiteral("items")).toArray();
    const QJsonObject all = attemptsOf(b, text(practice, "id"), userId);
    QJsonObject attempts;
    qint64 sum = 0;
    int mastered = 0;
    for (const QJsonValue &value : items) {
        const QString id = text(value.toObject(), "id");
        if (!all.contains(id))
            continue;
        const QJsonObject attempt = all.value(id).toObject();
        attempts.insert(id, attempt);
        // The average takes the latest score while mastery takes the best one. After 80 and then
        // 50, the question adds 50 to the average and still counts as mastered.
        sum += attempt.value(QStringLiteral("score")).toInteger();
        if (attempt.value(QStringLiteral("bestScore")).toInteger() >= 75)
            ++mastered;
    }
    const qsizetype answered = attempts.size();
    // The average covers answered questions only, and is 0 when there are none, which also avoids
    // dividing by zero. Scores of 67 and 100 give 83.5, rounded to 84.
    return QJsonObject{{QStringLiteral("items"), items},
                       {QStringLiteral("attempts"), attempts},
                       {QStringLiteral("stats"),
                        QJsonObject{{QStringLiteral("total"), items.size()},
                                    {QStringLiteral("answered"), answered},
                                    {QStringLiteral("average"), answered > 0 ? qint64(std::llround(double(sum) / answered)) : 0},
                                    {QStringLiteral("mastered"), mastered}}},
                       {QStringLiteral("upgradeNeeded"), false},
                       {QStringLiteral("canRegenerate"), owner}};
}

// Grades an answer by the key words of the model answer it names.
QJsonObject graded(const QJsonObject &item, const QString &answer, const QJsonObject &earlier)
{
    const QStringList keys = keyWords(text(item, "answer"));
    const QString lower = answer.toLower();
    QJsonArray got;
    QJsonArray missing;
    // A key counts as used when it occurs anywhere in the answer, even inside a longer word:
    // "system" is found in "systems". Both sides are in lower case by now.
    for (const QString &key : keys)
        (lower.contains(key) ? got : missing).append(key);
    // Four of six keys give 67 and "partially_correct", three of four give 75 and "correct". A
    // model answer without key words has nothing to miss and scores 100.
    const qint64 score = keys.isEmpty() ? 100 : qint64(std::llround(100.0 * got.size() / keys.size()));
    const QString verdict = score >= 75 ? QStringLiteral("correct")
                            : score >= 40 ? QStringLiteral("partially_correct")
                                          : QStringLiteral("incorrect");
    const QString feedback = verdict == QLatin1String("correct")
                                 ? QStringLiteral("Your answer covers the key ideas.")
                             : verdict == QLatin1String("partially_correct")
                                 ? QStringLiteral("You are on the right track; some key ideas are missing.")
                                 : QStringLiteral("Your answer misses the main ideas of the model answer.");
    QJsonArray misconceptions;
    if (got.isEmpty() && !keys.isEmpty())
        misconceptions.append(QStringLiteral("The answer does not use any of the lecture's key terms."));
    // An empty earlier attempt makes this the first one, with the best score equal to this score.
    // Count and best score are all that carries over; the other fields describe the new answer
    // alone.
    const qint64 attempts = earlier.value(QStringLiteral("attempts")).toInteger() + 1;
    const qint64 best = std::max(score, earlier.value(QStringLiteral("bestScore")).toInteger());
    return QJsonObject{{QStringLiteral("answer"), answer},
                       {QStringLiteral("score"), score},
                       {QStringLiteral("verdict"), verdict},
                       {QStringLiteral("feedback"), feedback},
                       {QStringLiteral("nextStep"), missing.isEmpty()
                                                        ? QStringLiteral("Try the next question.")
                                                        : QStringLiteral("Reread the source passage and add what is missing.")},
                       {QStringLiteral("correctPoints"), got},
                       {QStringLiteral("missingPoints"), missing},
                       {QStringLiteral("misconceptions"), misconceptions},
                       {QStringLiteral("attempts"), attempts},
                       {QStringLiteral("bestScore"), best}};
}

const QString noNotes = QStringLiteral("This lecture has no study notes yet. Create the notes first.");

} // namespace

// The demo's study state of one lecture: its deck and questions written, and for the user a
// deck studied before: every card reviewed, in turn one due again, one mastered and one coming
// back in a few days (so the cards to review now are the due ones), and one answer graded.
void lectureStudyDemo(LocalBackend &b, const QJsonObject &session, const QString &userId)
{
    // Existing decks and questions are reused, but the user's progress and attempts are built from
    // nothing, without reading what was saved before.
    const QString sessionId = text(session, "id");
    const auto deck = deckOf(b, session, false);
    if (deck) {
        const QJsonArray cards = deck->value(QStringLiteral("cards")).toArray();
        const auto entry = [&b](qint64 reps, double interval, double ease, qint64 dueInDays) {
            return QJsonObject{{QStringLiteral("reps"), reps},
                               {QStringLiteral("intervalDays"), interval},
                               {QStringLiteral("ease"), ease},
                               {QStringLiteral("due"), b.now().addDays(dueInDays).toUTC().toString(Qt::ISODate)}};
        };
        // The entries repeat along the deck. Seven cards give three due since yesterday, two
        // mastered with 30 days and two returning in three days, which is then the "nextDue" of
        // the statistics.
        const QList<QJsonObject> entries{entry(2, 10, 2.5, -1), entry(3, 30, 2.6, 20), entry(1, 6, 2.5, 3)};
        QJsonObject progress;
        for (qsizetype i = 0; i < cards.size(); ++i)
            progress.insert(text(cards.at(i).toObject(), "id"), entries.at(i % entries.size()));
        b.state().table(progressTable).upsert(QJsonObject{{QStringLiteral("id"), progressKey(sessionId, userId)},
                                                          {QStringLiteral("cards"), progress}});
    }
    const auto practice = questionsOf(b, session, false);
    if (practice && !practice->value(QStringLiteral("items")).toArray().isEmpty()) {
        const QJsonObject first = practice->value(QStringLiteral("items")).toArray().first().toObject();
        const QStringList keys = keyWords(text(first, "answer"));
        // Uses at most three key words, so the sample grade depends on the model answer: with five
        // keys it is 60 and partially correct, with three or fewer it is 100.
        const QString answer = keys.isEmpty() ? text(first, "answer")
                                              : QStringLiteral("Something about ") + keys.mid(0, 3).join(QStringLiteral(", ")) + QLatin1Char('.');
        b.state().table(attemptsTable).upsert(QJsonObject{
            {QStringLiteral("id"), progressKey(sessionId, userId)},
            {QStringLiteral("questions"), QJsonObject{{text(first, "id"), graded(first, answer, {})}}}});
    }
}

// Constructing this static object hands over the function that adds the four routes. The handlers
// keep a reference to the backend, which therefore has to outlive them.
static RouteRegistration reg("lecture-study", [](LocalBackend &b) {
    b.route("POST", QStringLiteral("/api/lecture-flashcards"), b.signedIn([&b](Request &req) {
        const Lecture lecture = lectureFor(b, req);
        if (lecture.refusal)
            return *lecture.refusal;
        const bool regenerate = req.json().value(QStringLiteral("regenerate")).toBool();
        // Must stand before deckOf, which replaces the deck for all readers of the lecture and not
        // just for the caller.
        if (regenerate && !isOwner(lecture, req))
            return Reply::error(403, QStringLiteral("Only the lecture's owner can rebuild its flashcards."));
        const auto deck = deckOf(b, lecture.session, regenerate);
        if (!deck)
            return Reply::error(422, noNotes);
        return Reply::json(deckReply(b, *deck, req.userId, true));
    }));
    b.route("POST", QStringLiteral("/api/lecture-flashcard-review"), b.signedIn([&b](Request &req) {
        const Lecture lecture = lectureFor(b, req);
        if (lecture.refusal)
            return *lecture.refusal;
        const QJsonObject body = req.json();
        const QString rating = body.value(QStringLiteral("rating")).toString();
        static const QStringList ratings{QStringLiteral("again"), QStringLiteral("hard"), QStringLiteral("good"),
                                         QStringLiteral("easy")};
        // reviewed treats an unknown rating as "good", so this check is what keeps a misspelt one
        // from moving the card.
        if (!ratings.contains(rating))
            return Reply::error(400, QStringLiteral("Choose again, hard, good or easy."));
        const auto deck = deckOf(b, lecture.session, false);
        if (!deck)
            return Reply::error(422, noNotes);
        const QString cardId = body.value(QStringLiteral("cardId")).toString();
        bool known = false;
        for (const QJsonValue &value : deck->value(QStringLiteral("cards")).toArray())
            known = known || text(value.toObject(), "id") == cardId;
        // Catches a page still showing a deck that has been rebuilt since. Without it, progress
        // would be saved under an id that no card of the deck has.
        if (!known)
            return Reply::error(404, QStringLiteral("That card is no longer part of this deck."));
        const QString sessionId = text(lecture.session, "id");
        QJsonObject progress = progressOf(b, sessionId, req.userId);
        // A card not rated before passes an empty object and starts from the defaults. The row
        // holds the user's progress on all cards, so it is read, changed in one place and written
        // back whole.
        progress.insert(cardId, reviewed(b, progress.value(cardId).toObject(), rating));
        b.state().table(progressTable).upsert(QJsonObject{{QStringLiteral("id"), progressKey(sessionId, req.userId)},
                                                          {QStringLiteral("cards"), progress}});
        // deckReply reads the progress again from the table, so the upsert has to come first for
        // the statistics to include this rating.
        return Reply::json(deckReply(b, *deck, req.userId, false));
    }));
    b.route("POST", QStringLiteral("/api/lecture-practice"), b.signedIn([&b](Request &req) {
        const Lecture lecture = lectureFor(b, req);
        if (lecture.refusal)
            return *lecture.refusal;
        const bool regenerate = req.json().value(QStringLiteral("regenerate")).toBool();
        // The questions are shared like the deck, so ownership is checked before questionsOf can
        // replace them.
        if (regenerate && !isOwner(lecture, req))
            return Reply::error(403, QStringLiteral("Only the lecture's owner can write new questions."));
        const auto practice = questionsOf(b, lecture.session, regenerate);
        if (!practice)
            return Reply::error(422, noNotes);
        return Reply::json(practiceReply(b, *practice, req.userId, isOwner(lecture, req)));
    }));
    b.route("POST", QStringLiteral("/api/lecture-practice-grade"), b.signedIn([&b](Request &req) {
        const Lecture lecture = lectureFor(b, req);
        if (lecture.refusal)
            return *lecture.refusal;
        const QJsonObject body = req.json();
        const QString answer = body.value(QStringLiteral("answer")).toString().trimmed();
        // Tested after trimming, so an answer of blanks is refused and does not use up an attempt.
        if (answer.isEmpty())
            return Reply::error(400, QStringLiteral("Write an answer first."));
        const auto practice = questionsOf(b, lecture.session, false);
        if (!practice)
            return Reply::error(422, noNotes);
        const QString questionId = body.value(QStringLiteral("questionId")).toString();
        std::optional<QJsonObject> item;
        for (const QJsonValue &value : practice->value(QStringLiteral("items")).toArray())
            if (text(value.toObject(), "id") == questionId)
                item = value.toObject();
        // A question from a replaced set has no model answer to grade against and is refused
        // before anything is stored.
        if (!item)
            return Reply::error(404, QStringLiteral("That question is no longer part of this lecture."));
        const QString sessionId = text(lecture.session, "id");
        QJsonObject attempts = attemptsOf(b, sessionId, req.userId);
        // The earlier attempt is passed in so that graded can carry on its count and best score;
        // its result then takes the place of that attempt.
        attempts.insert(questionId, graded(*item, answer, attempts.value(questionId).toObject()));
        b.state().table(attemptsTable).upsert(QJsonObject{{QStringLiteral("id"), progressKey(sessionId, req.userId)},
                                                          {QStringLiteral("questions"), attempts}});
        return Reply::json(practiceReply(b, *practice, req.userId, isOwner(lecture, req)));
    }));
});
