/*
 * Turns the class on show and the sessions offered by the library into rows for three keyed list
 * models that QML reads. rebuild() drives it: the row builders work out plain structs from their
 * arguments, and each finished list replaces its model's records in one call. The exam sheet takes
 * the most work, since its guide cards only point at hints by lecture id and index and must be
 * resolved against the lectures first. The text helpers keep no state; the sheet's cards and
 * header lines are put together from them.
 */
#include "classes/ClassSeriesWorkspaceRows.h"
#include "classes/ClassWorkspacePage.h"

#include "backend/stores/SessionRowData.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;
using namespace ClassWorkspacePage;

// Each model takes a function giving a row's key, then a table from role name to value. The role
// names are plain strings that QML looks up at run time, so the compiler does not catch a renamed
// one. `kind` goes out as an int, so the order of CardKind's values matters to whoever compares it
// with a number.
ClassSeriesWorkspaceRows::ClassSeriesWorkspaceRows(Dates dates, QObject *parent)
    : QObject(parent)
    , m_dates(std::move(dates))
    , m_libraryRows([](const LibraryRow &r) { return r.id; },
                    {{"sessionId", [](const LibraryRow &r) { return r.id; }},
                     {"title", [](const LibraryRow &r) { return r.title; }},
                     {"time", [](const LibraryRow &r) { return r.time; }},
                     {"toolTip", [](const LibraryRow &r) { return r.toolTip; }}})
    , m_allActionRows([](const ActionRow &r) { return r.key; },
                      {{"lectureId", [](const ActionRow &r) { return r.lectureId; }},
                       {"lectureTitle", [](const ActionRow &r) { return r.lectureTitle; }},
                       {"heading", [](const ActionRow &r) { return r.heading; }},
                       {"actionId", [](const ActionRow &r) { return r.actionId; }},
                       {"title", [](const ActionRow &r) { return r.title; }},
                       {"due", [](const ActionRow &r) { return r.due; }},
                       {"done", [](const ActionRow &r) { return r.done; }}})
    , m_examCards([](const ExamCard &c) { return c.key; },
                  {{"lectureId", [](const ExamCard &c) { return c.lectureId; }},
                   {"title", [](const ExamCard &c) { return c.title; }},
                   {"body", [](const ExamCard &c) { return c.body; }},
                   {"quote", [](const ExamCard &c) { return c.quote; }},
                   {"searchText", [](const ExamCard &c) { return c.searchText; }},
                   {"sourceLine", [](const ExamCard &c) { return c.sourceLine; }},
                   {"question", [](const ExamCard &c) { return c.question; }},
                   {"preparation", [](const ExamCard &c) { return c.preparation; }},
                   {"start", [](const ExamCard &c) { return c.start; }},
                   {"kind", [](const ExamCard &c) { return QVariant(int(c.kind)); }},
                   {"count", [](const ExamCard &c) { return c.count; }}})
{
}

// `shown` may be null: the actions and exam cards are then emptied, while the library rows are
// still built. Nothing is emitted here, so bindings on stressedCount are read again only when
// pageChanged is emitted.
void ClassSeriesWorkspaceRows::rebuild(const NativeClassSeriesResponse *shown,
                                       const QList<NativeSessionRecord> &library, const QDateTime &now)
{
    m_libraryRows.setRecords(libraryRowsOf(library, now));
    m_allActionRows.setRecords(shown ? actionRowsOf(*shown) : QList<ActionRow>());
    m_examCards.setRecords(shown ? examCardsOf(*shown) : QList<ExamCard>());
}

QList<ClassSeriesWorkspaceRows::LibraryRow>
ClassSeriesWorkspaceRows::libraryRowsOf(const QList<NativeSessionRecord> &library, const QDateTime &now) const
{
    QList<LibraryRow> rows;
    for (const NativeSessionRecord &r : library) {
        LibraryRow row{r.id, r.title.isEmpty() ? u"Untitled lecture"_s : r.title, {}, {}};
        // Taken from the row, not the record, so an untitled lecture has the substitute title in
        // its hover text too.
        row.toolTip = row.title;
        // Each date function is tested before its call because calling an empty std::function
        // throws. A time that gives no date leaves `time` empty and the tooltip with the title
        // alone.
        if (const auto date = m_dates.rowDate ? m_dates.rowDate(r.createdAt) : std::nullopt) {
            row.time = m_dates.rowShortDate ? m_dates.rowShortDate(*date, now) : QString();
            if (m_dates.rowFullDate)
                row.toolTip += u'\n' + m_dates.rowFullDate(*date);
        }
        rows.append(row);
    }
    return rows;
}

// The actions of every lecture, each lecture's title first.
QList<ClassSeriesWorkspaceRows::ActionRow> ClassSeriesWorkspaceRows::actionRowsOf(const NativeClassSeriesResponse &c)
{
    QList<ActionRow> rows;
    for (const NativeClassLecture &l : c.lectures) {
        // A lecture without actions is skipped before its heading is added, so no heading stands
        // over nothing.
        const QList<NativeLectureMaterial::Action> actions = actionsOf(l.record);
        if (actions.isEmpty())
            continue;
        const QString title = l.record.rowData().title;
        // The heading is keyed by the bare lecture id and its actions by lecture and action:
        // lecture "L1" with action "a2" gives the keys "L1" and "L1/a2". The lecture prefix keeps
        // equal action ids in two lectures apart.
        rows.append({l.record.id, l.record.id, title, true, {}, {}, {}, false});
        for (const NativeLectureMaterial::Action &a : actions)
            rows.append({l.record.id + u'/' + a.id, l.record.id, title, false, a.id, a.title, a.dueText, a.done});
    }
    return rows;
}

// The exam sheet: the guide's sections and cards, then the topics the professor stressed.
QList<ClassSeriesWorkspaceRows::ExamCard> ClassSeriesWorkspaceRows::examCardsOf(const NativeClassSeriesResponse &c)
{
    QList<ExamCard> cards;
    // Each lecture id's hints and 1-based number; a repeated id resolves to its first lecture.
    QHash<QString, QList<NativeLectureMaterial::ExamHint>> hints;
    QHash<QString, qsizetype> number;
    for (qsizetype n = 0; n < c.lectures.size(); ++n) {
        const NativeSessionRecord &r = c.lectures.at(n).record;
        // The number is the place in the list, and skipped repeats still use up places: ids A, A,
        // B give A number 1 and B number 3.
        if (number.contains(r.id))
            continue;
        number.insert(r.id, n + 1);
        hints.insert(r.id, NativeLectureMaterial::fromData(r.studyMaterialData).examHints());
    }
    // A guide with a single section shows its cards without a heading.
    const bool headers = c.examGuide.sections.size() >= 2;
    for (const NativeClassExamGuide::Section &section : c.examGuide.sections) {
        if (headers) {
            ExamCard head;
            head.key = u"section:"_s + section.key;
            head.kind = CardKind::Section;
            head.title = section.label;
            head.count = int(section.cards.size());
            cards.append(head);
        }
        for (const NativeClassExamGuide::Card &guideCard : section.cards) {
            const auto list = hints.constFind(guideCard.lectureId);
            // The missing-lecture test must come first, since the later ones read through `list`.
            // With three hints, indexes 0 to 2 pass; a card pointing elsewhere is left out of the
            // sheet.
            if (list == hints.cend() || guideCard.index < 0 || guideCard.index >= list->size())
                continue;
            const NativeLectureMaterial::ExamHint &hint = list->at(guideCard.index);
            // Safe from a miss only because `hints` and `number` are filled together: a lecture
            // found in one is in the other. An unknown id would give 0 here, and so position -1.
            const NativeSessionRecord &r = c.lectures.at(number.value(guideCard.lectureId) - 1).record;
            ExamCard card;
            // The section's key in front keeps a guide card listed under two sections from giving
            // the same key twice.
            card.key = section.key + u'/' + guideCard.id();
            card.kind = CardKind::Hint;
            card.lectureId = r.id;
            card.title = hint.title;
            card.body = hint.body;
            card.quote = cleanQuote(hint.quote);
            // Reads the quote cleaned just above, so the two assignments must stay in this order.
            card.searchText = searchText(card.quote, hint.evidence);
            QStringList source{u"Lecture "_s + QString::number(number.value(r.id))};
            if (const QString time = r.rowData().time; !time.isEmpty())
                source << time;
            card.sourceLine = source.join(u" · "_s);
            card.question = hint.question;
            card.preparation = hint.preparation;
            // Names the hint by lecture and index: index 0 of lecture "L1" gives "hint:L1:0".
            // Stressed topics use the prefix "stressed:" in the same way.
            card.start = u"hint:"_s + r.id + u':' + QString::number(guideCard.index);
            cards.append(card);
        }
    }
    const QList<NativeClassStressedTopic> topics = NativeClassStressedTopic::merged(c.lectures);
    // Unlike the guide's sections, the stressed topics get their heading even when there is just
    // one.
    if (!topics.isEmpty()) {
        ExamCard head;
        head.key = u"stressed"_s;
        head.kind = CardKind::StressedHeader;
        head.title = u"Professor stressed"_s;
        head.count = int(topics.size());
        cards.append(head);
    }
    for (const NativeClassStressedTopic &topic : topics) {
        ExamCard card;
        card.key = u"topic:"_s + topic.id();
        card.kind = CardKind::Stressed;
        card.lectureId = topic.lectureId;
        card.title = topic.title;
        card.body = topic.point;
        card.count = int(topic.lectures);
        card.start = u"stressed:"_s + topic.lectureId + u':' + topic.topicId;
        cards.append(card);
    }
    return cards;
}

// Counts the rows now in the model, so the answer is that of the last rebuild. The heading has its
// own kind and is not counted.
int ClassSeriesWorkspaceRows::stressedCount() const
{
    int n = 0;
    for (const ExamCard &card : m_examCards.records())
        n += card.kind == CardKind::Stressed ? 1 : 0;
    return n;
}

// The plural only appends an "s", so `word` must be a noun that forms it that way. Zero takes the
// plural: "0 lectures".
QString ClassSeriesWorkspaceRows::countPhrase(int n, const QString &word)
{
    return QString::number(n) + u' ' + word + (n == 1 ? QString() : u"s"_s);
}

QString ClassSeriesWorkspaceRows::cleanQuote(const QString &quote)
{
    // A label goes only at the start of the quote or right after an ellipsis; "Speaker 2:" in the
    // middle of a sentence stays. The first group puts the ellipsis back: "Section 3, Speaker 1:
    // Know this … Speaker 2: and that" becomes "Know this … and that".
    static const QRegularExpression labels(u"(^|…\\s*)(?:Section\\s+\\d+,\\s*)?Speaker\\s+\\d+:\\s*"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = quote;
    out.replace(labels, u"\\1"_s);
    return out.trimmed();
}

QString ClassSeriesWorkspaceRows::searchText(const QString &cleanQuote, const QString &evidence)
{
    // The words on either side of an ellipsis need not be adjacent in the source, so only the
    // first stretch is searched for: "Know this … and that" gives "Know this". An ellipsis without
    // a space on both sides does not cut.
    const qsizetype cut = cleanQuote.indexOf(u" … "_s);
    const QString head = (cut < 0 ? cleanQuote : cleanQuote.left(cut)).trimmed();
    return head.isEmpty() ? evidence : head;
}

QString ClassSeriesWorkspaceRows::missingNotes(const NativeClassSeriesResponse &c)
{
    int missing = 0;
    for (const NativeClassLecture &l : c.lectures)
        missing += l.record.studyMaterialData ? 0 : 1;
    return missing > 0 ? countPhrase(missing, u"lecture"_s) + u" without study notes"_s : QString();
}

QString ClassSeriesWorkspaceRows::headerLine(const NativeClassSeriesResponse &c)
{
    const int total = int(c.examGuide.total);
    // Without hints the whole line is empty, even when some lectures lack study notes.
    if (total < 1)
        return {};
    const QString missing = missingNotes(c);
    return countPhrase(total, u"hint"_s) + u" from "_s + countPhrase(int(c.examGuide.lectureCount), u"lecture"_s)
        + (missing.isEmpty() ? QString() : u" · "_s + missing);
}

QString ClassSeriesWorkspaceRows::cramLine(int hints, int stressed)
{
    // A part below 1 drops out together with its joining word: 3 and 0 give "3 exam hints", and 0
    // and 0 give an empty text.
    QStringList parts;
    if (hints >= 1)
        parts << countPhrase(hints, u"exam hint"_s);
    if (stressed >= 1)
        parts << countPhrase(stressed, u"topic"_s) + u" the professor stressed"_s;
    return parts.join(u" and "_s);
}
