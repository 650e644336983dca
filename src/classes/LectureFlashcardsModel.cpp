/*
 * Keeps a lecture's flashcard deck and runs a review pass over it. A load reply reaches apply()
 * through the loader's callback, which replaces cards, progress and statistics and starts a new
 * pass. A rating sends the card on show, applies the reply with the pass left alone, and then
 * moves the queue itself. The pass is a list of card ids that current() looks up in the deck, so
 * deck and pass can change separately. Display texts and form() are computed on each read, so
 * views depend on the change signals to read them again.
 */
#include "classes/LectureFlashcardsModel.h"

#include "backend/AccountSession.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/classes/LectureStudyReply.h"
#include "platform/Tasks.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;
namespace Reply = LectureStudyReply;

std::optional<LectureFlashcard> LectureFlashcard::read(const QJsonObject &object)
{
    const QJsonValue id = object.value("id"_L1);
    const QJsonValue front = object.value("front"_L1);
    const QJsonValue back = object.value("back"_L1);
    if (!id.isString() || !front.isString() || !back.isString())
        return std::nullopt;
    LectureFlashcard card;
    card.id = id.toString();
    card.front = front.toString();
    card.back = back.toString();
    card.kind = Reply::text(object.value("kind"_L1), u"concept"_s);
    card.topic = Reply::text(object.value("topic"_L1));
    // Only a JSON true counts; the text "true" or the number 1 leaves the hint off.
    const QJsonValue hint = object.value("examHint"_L1);
    card.examHint = hint.isBool() && hint.toBool();
    return card;
}

// An exam hint hides the card's kind: a "concept" card reads "CONCEPT", or "EXAM HINT" once
// examHint is set. The list rows and toMap() both take their badge from here, so they agree.
static QString badgeOf(const LectureFlashcard &card)
{
    return (card.examHint ? u"exam hint"_s : card.kind).toUpper();
}

QVariantMap LectureFlashcard::toMap() const
{
    return {{u"id"_s, id},       {u"front"_s, front},       {u"back"_s, back},          {u"kind"_s, kind},
            {u"topic"_s, topic}, {u"examHint"_s, examHint}, {u"badge"_s, badgeOf(*this)}};
}

// The loader is handed the same m_requests object that rate() uses, so m_requests must stay
// declared before m_loader: members are built in declaration order, and the loader would otherwise
// be given an empty pointer.
LectureFlashcardsModel::LectureFlashcardsModel(QString sessionId, AccountSession *account,
                                               LectureStudyServices services, QObject *parent)
    : QObject(parent),
      m_sessionId(std::move(sessionId)),
      m_requests(std::make_shared<LectureStudyRequests>(account, std::move(services))),
      m_loader(this, m_requests, {ClassesClient::StudyCall::Flashcards, loadTimeout, u"Flashcards could not load. Try again."_s},
               {.apply = [this](const QJsonObject &reply) { apply(reply, true); },
                .message = [this](const QString &message) { m_message = message; },
                .stateChanged = [this] { emit stateChanged(); }}),
      m_cards([](const LectureFlashcard &card) { return card.id; },
              {
                  {"cardId", [](const LectureFlashcard &c) { return QVariant(c.id); }},
                  {"front", [](const LectureFlashcard &c) { return QVariant(c.front); }},
                  {"back", [](const LectureFlashcard &c) { return QVariant(c.back); }},
                  {"kind", [](const LectureFlashcard &c) { return QVariant(c.kind); }},
                  {"topic", [](const LectureFlashcard &c) { return QVariant(c.topic); }},
                  {"examHint", [](const LectureFlashcard &c) { return QVariant(c.examHint); }},
                  {"badge", [](const LectureFlashcard &c) { return QVariant(badgeOf(c)); }},
              })
{
    // form() reads the cards, the pass, the browsing flag, the loading state and the message. Each
    // of these four signals can therefore change its answer and is passed on as formChanged.
    for (auto changed : {&LectureFlashcardsModel::deckChanged, &LectureFlashcardsModel::passChanged,
                         &LectureFlashcardsModel::browsingChanged, &LectureFlashcardsModel::stateChanged})
        connect(this, changed, this, &LectureFlashcardsModel::formChanged);
}

LectureFlashcardsModel::~LectureFlashcardsModel() = default;

// An empty queue has no card at index 0, which is how a finished pass shows up. A queued id that
// the deck does not hold gives none as well.
std::optional<LectureFlashcard> LectureFlashcardsModel::current() const
{
    if (m_index < 0 || m_index >= m_queue.size())
        return std::nullopt;
    const QString id = m_queue.at(m_index);
    for (const LectureFlashcard &card : m_cards.records())
        if (card.id == id)
            return card;
    return std::nullopt;
}

QVariantMap LectureFlashcardsModel::currentMap() const
{
    const auto card = current();
    return card ? card->toMap() : QVariantMap();
}

void LectureFlashcardsModel::setFlipped(bool flipped)
{
    if (m_flipped == flipped)
        return;
    m_flipped = flipped;
    emit passChanged();
}

void LectureFlashcardsModel::setBrowsing(bool browsing)
{
    if (m_browsing == browsing)
        return;
    m_browsing = browsing;
    emit browsingChanged();
}

// A deck that is present wins over loading and over an error, so a reload or a failed rating
// leaves the cards on screen. Writing and Failed can appear only while the deck is empty.
LectureFlashcardsModel::Form LectureFlashcardsModel::form() const
{
    if (!m_cards.records().isEmpty()) {
        if (m_browsing)
            return Form::Browse;
        return current() ? Form::Review : Form::Summary;
    }
    if (m_loader.loading())
        return Form::Writing;
    return m_message.isEmpty() ? Form::NotLoaded : Form::Failed;
}

QString LectureFlashcardsModel::countsLine() const
{
    if (m_cards.records().isEmpty())
        return {};
    // A statistic that is missing or not a whole number counts as 0.
    const qint64 due = Reply::wholeNumber(m_stats.value("due"_L1)).value_or(0);
    const qint64 mastered = Reply::wholeNumber(m_stats.value("mastered"_L1)).value_or(0);
    return u"%1 cards \u00B7 %2 due \u00B7 %3 mastered"_s.arg(cardCount()).arg(due).arg(mastered);
}

// Rated cards leave the queue, so the total is what is done plus what is left: 15 cards with 4
// done leave 11, which reads "5 of 15". A card rated "again" goes back into the queue and changes
// neither number.
QString LectureFlashcardsModel::positionText() const
{
    return u"%1 of %2"_s.arg(m_done + 1).arg(m_done + m_queue.size());
}

// Nothing done means the pass began without a card to review. Cards rated "again" are not in the
// count until they get another rating.
QString LectureFlashcardsModel::summaryTitle() const
{
    if (m_done < 1)
        return u"All caught up."_s;
    return u"Done: %1 card%2 reviewed."_s.arg(m_done).arg(m_done == 1 ? QString() : u"s"_s);
}

QString LectureFlashcardsModel::nextReviewLine() const
{
    const QJsonValue next = m_stats.value("nextDue"_L1);
    if (!next.isString() || next.toString().isEmpty())
        return {};
    // The first ten characters are the date part of an ISO timestamp; the time after it is cut
    // off.
    return u"Next review "_s + next.toString().left(10) + u"."_s;
}

QString LectureFlashcardsModel::freshLine() const
{
    const qint64 fresh = Reply::wholeNumber(m_stats.value("fresh"_L1)).value_or(0);
    return fresh > 0 ? u"%1 new cards are waiting."_s.arg(fresh) : QString();
}

QString LectureFlashcardsModel::studyTitle() const
{
    const qint64 fresh = Reply::wholeNumber(m_stats.value("fresh"_L1)).value_or(0);
    return fresh >= 1 ? u"Study new cards"_s : u"Study again"_s;
}

void LectureFlashcardsModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit stateChanged();
}

// Entries that read() rejects are skipped, so the deck can be smaller than the reply's list. With
// resetQueue false the queue, position, answer side and done count stay, because rate() adjusts
// them afterwards.
void LectureFlashcardsModel::apply(const QJsonObject &reply, bool resetQueue)
{
    QList<LectureFlashcard> cards;
    const QJsonObject deck = reply.value("deck"_L1).toObject();
    for (const QJsonObject &object : Reply::objects(deck, u"cards"_s))
        if (auto card = LectureFlashcard::read(object))
            cards.append(*card);
    m_cards.setRecords(std::move(cards));

    m_progress.clear();
    for (const auto &[id, entry] : Reply::objectMap(reply, u"progress"_s))
        m_progress.insert(id, entry);
    m_stats = reply.value("stats"_L1).toObject();

    if (resetQueue) {
        m_queue = Reply::texts(reply, u"queue"_s);
        m_index = 0;
        m_flipped = false;
        m_done = 0;
    }
    // Emitted after every field is set, so a slot never reads new cards beside old statistics or
    // an old queue.
    emit deckChanged();
    emit passChanged();
}

QCoro::Task<> LectureFlashcardsModel::loadIfNeeded(QString sessionId, QString notesVersion)
{
    return m_loader.loadIfNeeded(std::move(sessionId), std::move(notesVersion));
}

QCoro::Task<> LectureFlashcardsModel::load(QString sessionId, bool regenerate)
{
    return m_loader.load(std::move(sessionId), regenerate);
}

// The texts are taken by value because the coroutine outlives the call: references could dangle
// once it is suspended at co_await.
QCoro::Task<> LectureFlashcardsModel::rate(QString sessionId, QString rating)
{
    if (m_rating)
        co_return;
    // A copy, since the deck and the queue may be replaced while the request is on its way. The id
    // in this copy is what gets removed from the queue later.
    const std::optional<LectureFlashcard> card = current();
    if (!card)
        co_return;
    m_rating = true;
    emit stateChanged();
    Tasks::Guard guard(this);
    const QJsonObject body{{u"sessionId"_s, sessionId}, {u"cardId"_s, card->id}, {u"rating"_s, rating}};
    QCoro::Task<LectureStudyRequests::Sent> sending = LectureStudyRequests::send(
        m_requests, ClassesClient::StudyCall::FlashcardReview, body, reviewTimeout, u"The review could not be saved."_s, false);
    const LectureStudyRequests::Sent sent = co_await guard(std::move(sending));
    m_rating = false;
    // A stale reply ends quietly, a failed one leaves its message. In both cases the queue stays
    // as it was, so the same card can be rated again.
    if (sent.stale || !sent.reply) {
        if (!sent.stale)
            m_message = Tasks::messageFor(sent.error);
        emit stateChanged();
        co_return;
    }
    apply(*sent.reply, false);
    // The rated card leaves the pass: at the position on show when it is still there, else
    // wherever the pass now holds it; a pass replaced meanwhile without it stays as it is.
    const qsizetype at =
        (m_index < m_queue.size() && m_queue.at(m_index) == card->id) ? m_index : m_queue.indexOf(card->id);
    if (at >= 0) {
        // Removing the card moves the next one into its place, so m_index need not advance. Rating
        // a as "again" in a, b, c gives b, c, a with b on show; any other rating gives b, c and
        // one more done.
        m_queue.removeAt(at);
        if (rating == "again"_L1)
            m_queue.append(card->id);
        else
            ++m_done;
    }
    // Past the end the pass goes on from the front. If the queue is now empty, index 0 finds no
    // card and form() turns to the summary.
    if (m_index >= m_queue.size())
        m_index = 0;
    m_flipped = false;
    m_message.clear();
    emit passChanged();
    emit stateChanged();
}

// Never reviewed means that the backend's progress has no entry for the card. The pass is built
// here without a request, and it replaces a pass that is still running.
void LectureFlashcardsModel::startNew()
{
    QStringList fresh;
    for (const LectureFlashcard &card : m_cards.records())
        if (!m_progress.contains(card.id) && fresh.size() < newPassSize)
            fresh.append(card.id);
    if (fresh.isEmpty())
        for (const LectureFlashcard &card : m_cards.records())
            if (fresh.size() < newPassSize)
                fresh.append(card.id);
    m_queue = fresh;
    m_index = 0;
    m_flipped = false;
    m_done = 0;
    m_browsing = false;
    emit passChanged();
    emit browsingChanged();
}

// Estimates the interval locally from the card's progress entry. A card without an entry counts as
// 0 repetitions, 0 days and an ease of 2.5. The first two repetitions use fixed steps, later ones
// multiply the last interval.
QString LectureFlashcardsModel::intervalLabel(const LectureFlashcard &card, const QString &rating) const
{
    if (rating == "again"_L1)
        return u"10 min"_s;
    const QJsonObject entry = m_progress.value(card.id);
    const qint64 reps = Reply::wholeNumber(entry.value("reps"_L1)).value_or(0);
    const QJsonValue intervalValue = entry.value("intervalDays"_L1);
    const double interval = intervalValue.isDouble() ? intervalValue.toDouble() : 0;
    const QJsonValue easeValue = entry.value("ease"_L1);
    const double ease = easeValue.isDouble() ? easeValue.toDouble() : 2.5;

    const auto daysText = [](qint64 days) { return u"%1 days"_s.arg(days); };
    if (reps == 0) {
        if (rating == "hard"_L1)
            return u"1 day"_s;
        return daysText(rating == "easy"_L1 ? 4 : 2);
    }
    if (reps == 1)
        return daysText(rating == "hard"_L1 ? 3 : rating == "easy"_L1 ? 10 : 6);

    // With 20 days and an ease of 2.5, "hard" gives 24 days and "good" gives 50, shown as "2 mo"
    // because 50 / 30 rounds to 2.
    const double factor = rating == "hard"_L1 ? 1.2 : rating == "easy"_L1 ? ease * 1.3 : ease;
    const double days = std::round(interval * factor); // halves away from zero
    // NaN needs its own test: it compares false with everything, so it would pass the check for
    // less than 1 and reach the integer conversion.
    if (std::isnan(days) || days < 1)
        return u"1 day"_s;
    // The cap makes "6 mo" the longest label.
    const double capped = std::min(days, 180.0);
    if (capped == 1)
        return u"1 day"_s;
    if (capped < 30)
        return daysText(qint64(capped));
    return u"%1 mo"_s.arg(qint64(std::round(capped / 30)));
}

QString LectureFlashcardsModel::intervalLabel(const QString &rating) const
{
    const auto card = current();
    return card ? intervalLabel(*card, rating) : QString();
}

void LectureFlashcardsModel::startLoadIfNeeded(const QString &sessionId, const QString &notesVersion)
{
    Tasks::launch(loadIfNeeded(sessionId, notesVersion), this);
}

void LectureFlashcardsModel::startLoad(const QString &sessionId, bool regenerate)
{
    Tasks::launch(load(sessionId, regenerate), this);
}

void LectureFlashcardsModel::startRate(const QString &sessionId, const QString &rating)
{
    Tasks::launch(rate(sessionId, rating), this);
}

// Loads and ratings share this object, so one call covers both. A rating still waiting clears
// m_rating when its stale result comes back.
void LectureFlashcardsModel::forgetAccount()
{
    m_requests->forgetAccount();
}
