/*
 * Keeps the practice questions of one lecture with their graded attempts, and turns both, together
 * with the user's marks, into rows for a list. Replies arrive through the loader or through
 * grade(), and both hand them to apply(), which replaces the server's part of the state. The
 * user's part (drafts, reopened questions, shown answers and sources) is kept by question id and
 * outlives a reply. After a change to either part, refreshRows() must run, because the rows are
 * copies and do not follow the fields by themselves.
 */
#include "classes/LecturePracticeModel.h"

#include "backend/AccountSession.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/classes/LectureStudyReply.h"
#include "platform/Tasks.h"

using namespace Qt::Literals::StringLiterals;
namespace Reply = LectureStudyReply;

// Strict about the two fields a row cannot do without, lenient about the others: an object with a
// numeric id is refused, one without a difficulty is still read.
std::optional<LecturePracticeItem> LecturePracticeItem::read(const QJsonObject &object)
{
    const QJsonValue id = object.value("id"_L1);
    const QJsonValue question = object.value("question"_L1);
    if (!id.isString() || !question.isString())
        return std::nullopt;
    LecturePracticeItem item;
    item.id = id.toString();
    item.question = question.toString();
    item.kind = Reply::text(object.value("kind"_L1));
    item.difficulty = Reply::text(object.value("difficulty"_L1));
    item.answer = Reply::text(object.value("answer"_L1));
    item.explanation = Reply::text(object.value("explanation"_L1));
    item.evidence = Reply::text(object.value("evidence"_L1));
    return item;
}

// Every word's first letter upper case, the other letters lower case.
static QString capitalised(const QString &text)
{
    // Lower-casing comes first, so that only word starts are touched afterwards: "MULTIPLE choice"
    // becomes "Multiple Choice". Words are split at white space only, so "multi-part" becomes
    // "Multi-part".
    QString out = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isSpace()) {
            wordStart = true;
        } else {
            if (wordStart)
                out[i] = c.toUpper();
            wordStart = false;
        }
    }
    return out;
}

QString LecturePracticeItem::kindLine() const
{
    QStringList parts;
    // A kind of "short answer" with the difficulty "hard" gives "Short Answer · Hard"; with an
    // empty difficulty only "Short Answer" is left, with no separator.
    for (const QString &part : {kind, difficulty})
        if (!part.isEmpty())
            parts.append(capitalised(part));
    return parts.join(u" \u00B7 "_s);
}

// Each field has a fallback, so an incomplete grading still gives an attempt that can be shown.
LecturePracticeAttempt::LecturePracticeAttempt(const QJsonObject &object)
{
    answer = Reply::text(object.value("answer"_L1));
    score = Reply::truncated(object.value("score"_L1)).value_or(0);
    verdict = Reply::text(object.value("verdict"_L1), u"incorrect"_s);
    feedback = Reply::text(object.value("feedback"_L1));
    nextStep = Reply::text(object.value("nextStep"_L1));
    correctPoints = Reply::textList(object.value("correctPoints"_L1));
    missingPoints = Reply::textList(object.value("missingPoints"_L1));
    misconceptions = Reply::textList(object.value("misconceptions"_L1));
    attempts = Reply::wholeNumber(object.value("attempts"_L1)).value_or(1);
    // Must stay after the score is read: without a best score of its own, an attempt's score
    // counts as its best.
    bestScore = Reply::wholeNumber(object.value("bestScore"_L1)).value_or(score);
}

QString LecturePracticeAttempt::verdictLabel() const
{
    if (verdict == "correct"_L1)
        return u"Correct"_s;
    if (verdict == "partially_correct"_L1)
        return u"Partly correct"_s;
    // Any other verdict ends here too, including one this code does not know.
    return u"Not yet"_s;
}

namespace {
using Row = LecturePracticeRow;
// Wraps a getter of the attempt as a role of the row. A question without an attempt yields an
// invalid QVariant, so the getter never sees an empty optional.
template<typename F>
KeyedListModel<Row>::Role attemptRole(const char *name, F value)
{
    return {name, [value](const Row &r) { return r.attempt ? QVariant(value(*r.attempt)) : QVariant(); }};
}
} // namespace

// The loader's callbacks and the role getters are set up here. m_requests has to be declared
// before m_loader, since the loader is built from it. A loaded reply is applied before m_loaded is
// set, and the rows are rebuilt last, from the new items.
LecturePracticeModel::LecturePracticeModel(QString sessionId, AccountSession *account,
                                           LectureStudyServices services, QObject *parent)
    : QObject(parent),
      m_sessionId(std::move(sessionId)),
      m_requests(std::make_shared<LectureStudyRequests>(account, std::move(services))),
      m_loader(this, m_requests, {ClassesClient::StudyCall::Practice, loadTimeout, u"Practice could not load. Try again."_s},
               {.apply =
                    [this](const QJsonObject &reply) {
                        apply(reply);
                        m_loaded = true;
                        refreshRows();
                    },
                .message = [this](const QString &message) { m_message = message; },
                .stateChanged = [this] { emit stateChanged(); }}),
      m_rows([](const Row &row) { return row.item.id; },
             {
                 {"questionId", [](const Row &r) { return QVariant(r.item.id); }},
                 {"question", [](const Row &r) { return QVariant(r.item.question); }},
                 {"kind", [](const Row &r) { return QVariant(r.item.kind); }},
                 {"difficulty", [](const Row &r) { return QVariant(r.item.difficulty); }},
                 {"kindLine", [](const Row &r) { return QVariant(r.item.kindLine()); }},
                 {"answer", [](const Row &r) { return QVariant(r.item.answer); }},
                 {"explanation", [](const Row &r) { return QVariant(r.item.explanation); }},
                 {"evidence", [](const Row &r) { return QVariant(r.item.evidence); }},
                 {"answering", [](const Row &r) { return QVariant(r.answering); }},
                 {"grading", [](const Row &r) { return QVariant(r.grading); }},
                 {"revealed", [](const Row &r) { return QVariant(r.revealed); }},
                 {"sourceOpen", [](const Row &r) { return QVariant(r.sourceOpen); }},
                 {"hasAttempt", [](const Row &r) { return QVariant(r.attempt.has_value()); }},
                 attemptRole("attemptAnswer", [](const LecturePracticeAttempt &a) { return a.answer; }),
                 attemptRole("score", [](const LecturePracticeAttempt &a) { return a.score; }),
                 attemptRole("verdict", [](const LecturePracticeAttempt &a) { return a.verdict; }),
                 attemptRole("verdictLabel", [](const LecturePracticeAttempt &a) { return a.verdictLabel(); }),
                 attemptRole("feedback", [](const LecturePracticeAttempt &a) { return a.feedback; }),
                 attemptRole("nextStep", [](const LecturePracticeAttempt &a) { return a.nextStep; }),
                 attemptRole("correctPoints", [](const LecturePracticeAttempt &a) { return a.correctPoints; }),
                 attemptRole("missingPoints", [](const LecturePracticeAttempt &a) { return a.missingPoints; }),
                 attemptRole("misconceptions", [](const LecturePracticeAttempt &a) { return a.misconceptions; }),
                 attemptRole("triesLine",
                             [](const LecturePracticeAttempt &a) {
                                 // A best score of 80 after 3 attempts reads "best 80% · 3 tries";
                                 // a single attempt gives an empty line.
                                 return a.attempts > 1 ? u"best %1% \u00B7 %2 tries"_s.arg(a.bestScore).arg(a.attempts)
                                                       : QString();
                             }),
             })
{
}

LecturePracticeModel::~LecturePracticeModel() = default;

// Reads the counts from the reply's statistics and not from m_items. Missing counts read as 0, and
// without any answered question only the total is shown, since an average would say nothing.
QString LecturePracticeModel::statsLine() const
{
    const qint64 total = Reply::wholeNumber(m_stats.value("total"_L1)).value_or(0);
    if (total <= 0)
        return {};
    const qint64 answered = Reply::wholeNumber(m_stats.value("answered"_L1)).value_or(0);
    if (answered <= 0)
        return u"%1 questions"_s.arg(total);
    const qint64 average = Reply::wholeNumber(m_stats.value("average"_L1)).value_or(0);
    const qint64 mastered = Reply::wholeNumber(m_stats.value("mastered"_L1)).value_or(0);
    // The lone % after %3 is followed by a space, not a digit, so arg() leaves it in the text as
    // the percent sign.
    return u"%1 questions \u00B7 %2 answered \u00B7 avg %3% \u00B7 %4 mastered"_s.arg(total)
        .arg(answered)
        .arg(average)
        .arg(mastered);
}

// Until the first reply is applied, the line tells a running load from one not yet started, and
// gives way to m_message after a failure. Once loaded, it speaks only when the list is empty, so a
// later reload does not bring the loading text back.
QString LecturePracticeModel::stateLine() const
{
    if (!m_loaded) {
        if (m_loader.loading())
            return u"Creating exam-style practice from your notes\u2026"_s;
        return m_message.isEmpty() ? u"Loading\u2026"_s : QString();
    }
    return m_items.isEmpty() ? u"No exam-style practice was found for this lecture."_s : QString();
}

bool LecturePracticeModel::offerRetry() const
{
    return !m_loaded && !m_loader.loading() && !m_message.isEmpty();
}

// Builds the rows anew from the items, the attempts and the marks. Marks whose question is no
// longer among the items stay in their sets and simply find no row.
void LecturePracticeModel::refreshRows()
{
    QList<Row> rows;
    rows.reserve(m_items.size());
    for (const LecturePracticeItem &item : std::as_const(m_items)) {
        Row row;
        row.item = item;
        const auto found = m_attempts.constFind(item.id);
        if (found != m_attempts.cend())
            row.attempt = *found;
        // The answer field shows for a question never graded, and for a graded one the user has
        // reopened with retry().
        row.answering = !row.attempt || m_retrying.contains(item.id);
        row.grading = m_grading == item.id;
        row.revealed = m_revealed.contains(item.id);
        row.sourceOpen = m_openSources.contains(item.id);
        rows.append(std::move(row));
    }
    m_rows.setRecords(std::move(rows));
}

// No rows are rebuilt here: a draft is not part of a row, so typing does not disturb the list.
void LecturePracticeModel::setDraft(const QString &questionId, const QString &text)
{
    m_drafts.insert(questionId, text);
}

void LecturePracticeModel::retry(const QString &questionId)
{
    const auto found = m_attempts.constFind(questionId);
    // The graded answer replaces whatever draft was there; a question without an attempt starts
    // with an empty one.
    m_drafts.insert(questionId, found != m_attempts.cend() ? found->answer : QString());
    m_retrying.insert(questionId);
    refreshRows();
}

void LecturePracticeModel::toggleRevealed(const QString &questionId)
{
    // remove() reports whether the id was in the set, so one call both tests and hides; only when
    // nothing was removed is the id added.
    if (!m_revealed.remove(questionId))
        m_revealed.insert(questionId);
    refreshRows();
}

void LecturePracticeModel::toggleSource(const QString &questionId)
{
    if (!m_openSources.remove(questionId))
        m_openSources.insert(questionId);
    refreshRows();
}

QString LecturePracticeModel::askText(const QString &questionId) const
{
    for (const LecturePracticeItem &item : m_items)
        if (item.id == questionId)
            return u"Help me work through this practice question: "_s + item.question +
                   u"\nGive me a hint first, then wait for my answer."_s;
    return {};
}

// Replaces items, attempts, statistics and flags as a whole; nothing of the previous reply is
// merged in. It leaves the rows alone, so the caller updates its own marks first and then calls
// refreshRows() once.
void LecturePracticeModel::apply(const QJsonObject &reply)
{
    m_items.clear();
    // An item that cannot be read is skipped, and the others are still shown.
    for (const QJsonObject &object : Reply::objects(reply, u"items"_s))
        if (auto item = LecturePracticeItem::read(object))
            m_items.append(*item);
    m_attempts.clear();
    for (const auto &[id, object] : Reply::objectMap(reply, u"attempts"_s))
        m_attempts.insert(id, LecturePracticeAttempt(object));
    m_stats = reply.value("stats"_L1).toObject();
    const QJsonValue upgrade = reply.value("upgradeNeeded"_L1);
    // Only a real JSON true counts: a 1 or the text "true" leaves the flag off.
    m_upgradeNeeded = upgrade.isBool() && upgrade.toBool();
    const QJsonValue regenerate = reply.value("canRegenerate"_L1);
    m_canRegenerate = regenerate.isBool() && regenerate.toBool();
    emit practiceChanged();
}

QCoro::Task<> LecturePracticeModel::loadIfNeeded(QString sessionId, QString notesVersion)
{
    return m_loader.loadIfNeeded(std::move(sessionId), std::move(notesVersion));
}

QCoro::Task<> LecturePracticeModel::load(QString sessionId, bool regenerate)
{
    return m_loader.load(std::move(sessionId), regenerate);
}

// The item is taken by value because apply() clears m_items while this coroutine still needs the
// id.
QCoro::Task<> LecturePracticeModel::grade(QString sessionId, LecturePracticeItem item)
{
    const QString answer = m_drafts.value(item.id).trimmed();
    // m_grading doubles as the lock: as long as it names a question, a further call returns. It is
    // set before the first await, so two quick calls cannot both pass.
    if (answer.isEmpty() || !m_grading.isEmpty())
        co_return;
    m_grading = item.id;
    refreshRows();
    emit stateChanged();
    Tasks::Guard guard(this);
    const QJsonObject body{{u"sessionId"_s, sessionId}, {u"questionId"_s, item.id}, {u"answer"_s, answer}};
    QCoro::Task<LectureStudyRequests::Sent> sending = LectureStudyRequests::send(
        m_requests, ClassesClient::StudyCall::PracticeGrade, body, gradeTimeout, u"The answer could not be graded."_s, false);
    const LectureStudyRequests::Sent sent = co_await guard(std::move(sending));
    // Cleared for a stale reply too, otherwise no question could be graded again.
    m_grading.clear();
    if (!sent.stale) {
        if (sent.reply) {
            apply(*sent.reply);
            // The question leaves the answering state only on success. After a failure, the draft
            // and the retry mark stay, so the user can send the same answer again.
            m_retrying.remove(item.id);
            m_message.clear();
        } else {
            m_message = Tasks::messageFor(sent.error);
        }
    }
    refreshRows();
    emit stateChanged();
}

void LecturePracticeModel::startLoadIfNeeded(const QString &sessionId, const QString &notesVersion)
{
    Tasks::launch(loadIfNeeded(sessionId, notesVersion), this);
}

void LecturePracticeModel::startLoad(const QString &sessionId, bool regenerate)
{
    Tasks::launch(load(sessionId, regenerate), this);
}

// Looks the question up by id and starts grading with a copy of it; an unknown id does nothing.
void LecturePracticeModel::startGrade(const QString &sessionId, const QString &questionId)
{
    for (const LecturePracticeItem &item : std::as_const(m_items))
        if (item.id == questionId) {
            Tasks::launch(grade(sessionId, item), this);
            return;
        }
}

void LecturePracticeModel::forgetAccount()
{
    m_requests->forgetAccount();
}
