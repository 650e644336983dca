/*
 * Works out what a lecture's study page shows: from one set of inputs and the chosen tab it
 * derives the card, the kind of content, the text lines and the row lists. Inputs arrive through
 * setInputs() and tab changes through setTab(); both store the new value first, then reset or
 * update the page state, refill the lists and emit changed(). The getters compute from the stored
 * inputs when asked, with material() deciding between saved material and the notes made so far.
 * What the reader asks for leaves as signals or through the tutor router.
 */
#include "classes/LectureStudyViewModel.h"

#include "classes/LectureNotesModel.h"
#include "classes/LectureResourcesModel.h"
#include "classes/LectureStudyRegistry.h"
#include "classes/MacLectureMaterials.h"

#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "services/TutorStudyRouter.h"

#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString studyNotesTab = u"Study notes"_s;
const QString actionsTab = u"Actions"_s;
const QString examHintsTab = u"Exam hints"_s;
const QString practiceTab = u"Practice"_s;
const QString flashcardsTab = u"Flashcards"_s;

// Characters as the reader perceives them.
qsizetype graphemes(const QString &text)
{
    // The finder starts at position 0 and reports each later boundary, then -1. "ab" gives 1, 2,
    // -1 and so counts 2; an "e" followed by a combining accent counts 1, and an empty text 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString plural(qsizetype count, const QString &noun)
{
    // Adds a plain "s" for every count but 1: "0 hints", "1 hint", "2 hints". Nouns with another
    // plural do not fit.
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : u"s"_s);
}
} // namespace

LectureStudyViewModel::LectureStudyViewModel(QObject *parent)
    : QObject(parent),
      m_tab(studyNotesTab),
      m_sections([](const NativeLectureMaterial::Section &s) { return s.id; },
                 {{"sectionId", [](const NativeLectureMaterial::Section &s) { return QVariant(s.id); }},
                  {"title", [](const NativeLectureMaterial::Section &s) { return QVariant(s.title); }},
                  {"explanation", [](const NativeLectureMaterial::Section &s) { return QVariant(s.explanation); }},
                  {"evidence", [](const NativeLectureMaterial::Section &s) { return QVariant(s.evidence); }},
                  {"checking", [](const NativeLectureMaterial::Section &s) { return QVariant(s.checking); }}},
                 this),
      m_actions([](const ActionRow &r) { return r.action.id; },
                {{"actionId", [](const ActionRow &r) { return QVariant(r.action.id); }},
                 {"title", [](const ActionRow &r) { return QVariant(r.action.title); }},
                 {"instructions", [](const ActionRow &r) { return QVariant(r.action.instructions); }},
                 {"kind", [](const ActionRow &r) { return QVariant(capitalizedKind(r.action.kind)); }},
                 {"dueLine", [](const ActionRow &r) { return QVariant(r.dueLine); }},
                 {"conflictLine", [](const ActionRow &r) { return QVariant(r.conflictLine); }},
                 {"evidence", [](const ActionRow &r) { return QVariant(r.action.evidence); }},
                 {"done", [](const ActionRow &r) { return QVariant(r.action.done); }},
                 {"saving", [](const ActionRow &r) { return QVariant(r.saving); }},
                 {"toggleEnabled", [](const ActionRow &r) { return QVariant(r.enabled); }},
                 {"accessibleName",
                  [](const ActionRow &r) {
                      // The name tells what activating the toggle will do, so a finished action
                      // reads "Mark incomplete: ".
                      return QVariant((r.action.done ? u"Mark incomplete: "_s : u"Complete: "_s) + r.action.title);
                  }}},
                this),
      m_examHints([](const NativeLectureMaterial::ExamHint &h) { return h.id; },
                  {{"hintId", [](const NativeLectureMaterial::ExamHint &h) { return QVariant(h.id); }},
                   {"title", [](const NativeLectureMaterial::ExamHint &h) { return QVariant(h.title); }},
                   {"body", [](const NativeLectureMaterial::ExamHint &h) { return QVariant(h.body); }},
                   {"question", [](const NativeLectureMaterial::ExamHint &h) { return QVariant(h.question); }},
                   {"preparation", [](const NativeLectureMaterial::ExamHint &h) { return QVariant(h.preparation); }},
                   {"quote", [](const NativeLectureMaterial::ExamHint &h) { return QVariant(h.quote); }},
                   {"evidence", [](const NativeLectureMaterial::ExamHint &h) { return QVariant(h.evidence); }},
                   {"section", [](const NativeLectureMaterial::ExamHint &h) { return QVariant(h.section); }},
                   {"showsSource",
                    [](const NativeLectureMaterial::ExamHint &h) {
                        // The source is offered only when there is both a quote to show and
                        // evidence for it.
                        return QVariant(!h.quote.isEmpty() && !h.evidence.isEmpty());
                    }}},
                  this),
      m_reviewHints([](const NativeLectureMaterial::ExamHint &h) { return h.id; },
                    {{"hintId", [](const NativeLectureMaterial::ExamHint &h) { return QVariant(h.id); }},
                     {"quote",
                      [](const NativeLectureMaterial::ExamHint &h) {
                          // A hint under review has no summary to rely on, so its evidence stands
                          // in when the quote is empty.
                          return QVariant(h.quote.isEmpty() ? h.evidence : h.quote);
                      }},
                     {"section", [](const NativeLectureMaterial::ExamHint &h) { return QVariant(h.section); }}},
                    this),
      m_stressed([](const StressedRow &r) { return QString::number(r.index); },
                 {{"topicId", [](const StressedRow &r) { return QVariant(r.topic.id); }},
                  {"title", [](const StressedRow &r) { return QVariant(r.topic.title); }},
                  {"point", [](const StressedRow &r) { return QVariant(r.topic.point); }},
                  {"quote",
                   [](const StressedRow &r) {
                       // The quotation marks are added here only around real text; an empty quote
                       // stays empty and does not become a bare pair of marks.
                       return QVariant(r.topic.quote.isEmpty() ? QString() : u"“"_s + r.topic.quote + u"”"_s);
                   }},
                  {"section", [](const StressedRow &r) { return QVariant(r.topic.section); }}},
                 this)
{
    // Runs once the lists exist and creates the first notes model. From here on m_notes is never
    // null, which feedNotes() relies on.
    resetViewState();
}

void LectureStudyViewModel::setInputs(const Inputs &inputs)
{
    // Equal inputs change nothing and emit nothing, so a caller may pass them as often as it
    // likes.
    if (inputs == m_in)
        return;
    m_in = inputs;
    // m_identity still names the page as last reset, while identity() already reads the new
    // inputs. setTab() does its own reset, so a difference here comes from the session.
    if (identity() != m_identity) {
        // Another lecture: a fresh page.
        resetViewState();
    } else {
        // The page's watchers, in their order; none fires for the value the page started with.
        const Watched before = m_watched;
        // The new values are stored before any signal goes out, so a nested call compares with the
        // current state and does not react twice to the same change.
        const Watched now = watched();
        m_watched = now;
        // The notes tab takes the material first: it opens the first topic to arrive itself.
        refreshResources();
        feedNotes();
        // Other material has taken the place of the old, so sources opened for the old one are
        // closed.
        if (now.freshness != before.freshness) {
            m_openSources.clear();
            m_notes->resetForNewMaterial();
            emit viewStateChanged();
        }
        if (now.topicKeys != before.topicKeys)
            noteCheckedTopics();
    }
    // Repeated for both branches, so that the notes model and the lists match the new inputs and
    // marks before changed() is emitted.
    refreshResources();
    feedNotes();
    refreshLists();
    emit changed();
}

void LectureStudyViewModel::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    // Set before the reset, which stores identity() with the tab in it. In the other order the
    // next setInputs() would take the page for another one and reset it again.
    m_tab = tab;
    // Every tab is a fresh page.
    resetViewState();
    refreshLists();
    emit changed();
}

QString LectureStudyViewModel::identity() const
{
    // Session "s1" on the Actions tab gives "s1-Actions", so a change of either part makes a new
    // page.
    return sessionId() + u'-' + m_tab;
}

QString LectureStudyViewModel::freshnessKey() const
{
    // Reads the material on show, which may be the notes made so far. notesVersion() looks at
    // saved material only and stays empty until there is some.
    const NativeLectureMaterial shown = material();
    return shown.text(u"sourceFingerprint"_s) + shown.text(u"generatedAt"_s);
}

QString LectureStudyViewModel::notesVersion() const
{
    if (!hasSavedMaterial())
        return {};
    const NativeLectureMaterial saved = NativeLectureMaterial::fromData(m_in.record->studyMaterialData);
    return saved.text(u"sourceFingerprint"_s) + saved.text(u"generatedAt"_s);
}

QStringList LectureStudyViewModel::topicKeys() const
{
    QStringList keys;
    // A topic "t1" under check, with a title of 5 characters and an explanation of 120, gives
    // "t1|true|5|120". The flag is part of the key, so the end of a check changes the list even
    // when both lengths stay the same, and noteCheckedTopics() gets to run.
    for (const NativeLectureMaterial::Section &s : material().sections())
        keys << s.id + u'|' + (s.checking ? u"true"_s : u"false"_s) + u'|' + QString::number(graphemes(s.title))
                    + u'|' + QString::number(graphemes(s.explanation));
    return keys;
}

QStringList LectureStudyViewModel::sorted(const QSet<QString> &set)
{
    // A QSet has no dependable order; sorting gives the same list for the same members.
    QStringList list(set.cbegin(), set.cend());
    std::sort(list.begin(), list.end());
    return list;
}

LectureStudyViewModel::Watched LectureStudyViewModel::watched() const
{
    return {freshnessKey(), topicKeys()};
}

void LectureStudyViewModel::resetViewState()
{
    m_identity = identity();
    ++m_viewGeneration; // marks scheduled by the last page no longer touch this one
    m_openSources.clear();
    m_draftTopics.clear();
    m_correctedTopics.clear();
    // What the page starts with is the baseline: setInputs() reacts only to later differences, and
    // the first drafts are collected when the topic keys next change.
    m_watched = watched();
    // A fresh notes tab: its first material opens the first topic.
    if (m_notes)
        m_notes->deleteLater();
    // The old model is deleted later, from the event loop, because the reset may run while it or a
    // view is still in a call. The new one is connected and fed before notesChanged() tells views
    // to pick it up.
    m_notes = new LectureNotesModel(this);
    connect(m_notes, &LectureNotesModel::sourceRequested, this, &LectureStudyViewModel::sourceRequested);
    refreshResources();
    feedNotes();
    emit notesChanged();
    emit viewStateChanged();
}

void LectureStudyViewModel::feedNotes()
{
    // Resources, the partial flag and the marks go first, so they are in place when new material
    // arrives.
    m_notes->setResources(m_resources);
    m_notes->setPartial(contentKind() == ContentKind::PartialNotes);
    m_notes->setCorrectedTopics(correctedTopics());
    // This runs more than once for a single change of inputs; the comparison keeps the same
    // material from being set again.
    if (m_notes->material() != material())
        m_notes->setMaterial(material());
}

// A topic that the server finished checking and whose text changed meanwhile is marked for a
// while, so the reader sees what moved.
void LectureStudyViewModel::noteCheckedTopics()
{
    bool marked = false;
    for (const NativeLectureMaterial::Section &s : material().sections()) {
        // Title and explanation are compared as one text, so a change in either counts as a
        // correction.
        const QString snapshot = s.title + u'\n' + s.explanation;
        if (s.checking) {
            // Overwrites an earlier draft, so the finished topic is compared with the last text
            // seen during its check. For example, "Cells\nSmall units" followed by a finished
            // "Cells\nSmall living units" marks the topic; the same text again only drops the
            // draft.
            m_draftTopics.insert(s.id, snapshot);
            continue;
        }
        const auto draft = m_draftTopics.constFind(s.id);
        if (draft == m_draftTopics.cend())
            continue;
        // Compared before the erase, which ends the life of the entry the iterator points to.
        const bool differs = *draft != snapshot;
        m_draftTopics.erase(draft);
        if (!differs)
            continue;
        m_correctedTopics.insert(s.id);
        marked = true;
        // Captured by value for the delayed call. Each reset raises m_viewGeneration, so a mark
        // set in generation 4 is left to the reset and its timer does nothing in generation 5.
        const quint64 generation = m_viewGeneration;
        QPointer<LectureStudyViewModel> self = this;
        const QString id = s.id;
        auto unmark = [self, generation, id] {
            if (!self || self->m_viewGeneration != generation)
                return;
            // The mark may already be gone, for instance through an earlier timer for the same
            // topic; then there is nothing to announce.
            if (!self->m_correctedTopics.remove(id))
                return;
            self->m_notes->setCorrectedTopics(self->correctedTopics());
            emit self->viewStateChanged();
        };
        // A scheduler set from outside replaces the timer. It knows nothing of this object's
        // lifetime, hence the QPointer check in the closure; the timer has this object as its
        // context and is dropped with it.
        if (m_schedule)
            m_schedule(correctedMarkMs, unmark);
        else
            QTimer::singleShot(int(correctedMarkMs), this, unmark);
    }
    if (marked) {
        // Told once after the loop, however many topics were marked.
        m_notes->setCorrectedTopics(correctedTopics());
        emit viewStateChanged();
    }
}

void LectureStudyViewModel::toggleSource(const QString &id)
{
    // remove() returns false when the id was not in the set, which means the source was closed and
    // is to be opened.
    if (!m_openSources.remove(id))
        m_openSources.insert(id);
    emit viewStateChanged();
}

bool LectureStudyViewModel::hasSavedMaterial() const
{
    return m_in.record && m_in.record->studyMaterialData.has_value();
}

NativeLectureMaterial LectureStudyViewModel::material() const
{
    // Saved material wins over notes still being made, even while a new generation runs. With
    // neither, the result is an empty material, so callers can read it without a check.
    if (hasSavedMaterial())
        return NativeLectureMaterial::fromData(m_in.record->studyMaterialData);
    if (m_in.notesSoFar)
        return {*m_in.notesSoFar};
    return {};
}

bool LectureStudyViewModel::showsGenerationCard() const
{
    if (!m_in.record)
        return false;
    // The card goes away only when material is saved, the inputs do not call it stale and the
    // record holds it to be current.
    return !(hasSavedMaterial() && !m_in.materialIsStale && m_in.record->lectureMaterialIsCurrent());
}

bool LectureStudyViewModel::showsNotesProgress() const
{
    if (!m_in.record || hasSavedMaterial() || m_in.record->lectureNotesUnavailable() || !m_in.message.isEmpty())
        return false;
    if (m_in.isGenerating)
        return true;
    // Before a generation runs, progress is shown only to someone who can edit, with a transcript
    // that has text and no stored error. A message in the inputs has already ruled it out above.
    return m_in.canEdit && m_in.record->studyMaterialError.value_or(QString()).isEmpty()
           && !m_in.record->transcript.isBlank();
}

LectureStudyViewModel::CardKind LectureStudyViewModel::cardKind() const
{
    // showsNotesProgress() is false for a lecture whose notes are unavailable, so the first two
    // cases never compete. While such a lecture is generating, the Prepare card is used.
    if (showsNotesProgress())
        return CardKind::Progress;
    if (m_in.record && m_in.record->lectureNotesUnavailable() && !m_in.isGenerating)
        return CardKind::NoNotes;
    return CardKind::Prepare;
}

QString LectureStudyViewModel::noNotesText() const
{
    return m_in.record ? m_in.record->studyMaterialError.value_or(QString()) : QString();
}

QString LectureStudyViewModel::prepareTitle() const
{
    return hasSavedMaterial() ? u"Study material needs updating"_s : u"Prepare your lecture"_s;
}

QString LectureStudyViewModel::prepareText() const
{
    return hasSavedMaterial() ? u"The transcript changed since these notes were made."_s
                              : u"Notes, exam hints, practice and tasks from this lecture."_s;
}

QString LectureStudyViewModel::lastError() const
{
    if (!m_in.record)
        return {};
    const QString error = m_in.record->studyMaterialError.value_or(QString());
    // An error belonging to a stale verdict is held back, as it no longer speaks for the present
    // transcript.
    return !error.isEmpty() && !m_in.record->lectureVerdictIsStale() ? error : QString();
}

LectureStudyViewModel::ActionLine LectureStudyViewModel::actionLine() const
{
    // A blank transcript comes before the right to edit: a reader who cannot edit also gets
    // NeedsTranscript in that case.
    if (!m_in.record || m_in.record->transcript.isBlank())
        return ActionLine::NeedsTranscript;
    return m_in.canEdit ? ActionLine::Generate : ActionLine::ReadOnly;
}

QString LectureStudyViewModel::generateTitle() const
{
    if (m_in.isGenerating)
        return m_in.progress.isEmpty() ? u"Creating study material…"_s : m_in.progress;
    return hasSavedMaterial() ? u"Update study material"_s : u"Generate study material"_s;
}

bool LectureStudyViewModel::generateEnabled() const
{
    // Generating and saving an action exclude each other here; togglesEnabled() holds the other
    // side of the rule.
    return !m_in.isGenerating && m_in.savingActionID.isEmpty();
}

QString LectureStudyViewModel::transcriptFacts() const
{
    return m_in.record ? transcriptFacts(*m_in.record, QLocale::system()) : QString();
}

QString LectureStudyViewModel::transcriptFacts(const NativeSessionRecord &record, const QLocale &locale)
{
    // The Unicode option lets \s match spaces such as the no-break space too. Empty parts are
    // skipped below, so leading, trailing and double spaces add no words: "  a  b " counts 2.
    static const QRegularExpression spaces(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const qsizetype words = record.transcript.toString().split(spaces, Qt::SkipEmptyParts).size();
    if (words == 0)
        return {};
    QSet<QString> speakers;
    for (const NativeTranscriptSegment &segment : record.transcriptSegments) {
        if (!segment.speaker.isEmpty())
            speakers.insert(segment.speaker);
    }
    QLocale grouped = locale;
    // A locale may be set to leave out group separators; that option is cleared on a copy. With an
    // English locale, 1234 words and two speakers give "1,234 words · 2 speakers".
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString count = grouped.toString(qint64(words)) + u" words"_s;
    // Speakers are counted by distinct, non-empty name, and a count below two is not mentioned.
    if (speakers.size() < 2)
        return count;
    return count + u" · "_s + QString::number(speakers.size()) + u" speakers"_s;
}

LectureStudyViewModel::ContentKind LectureStudyViewModel::contentKind() const
{
    if (!m_in.record)
        return ContentKind::NoContent;
    if (!hasSavedMaterial()) {
        // Without saved material only the notes tab has something to show, and only while
        // generating with at least one section in hand. Other tabs stay empty until the material
        // is saved.
        const bool partial = m_tab == studyNotesTab && m_in.isGenerating && m_in.notesSoFar
                             && !NativeLectureMaterial{*m_in.notesSoFar}.sections().isEmpty();
        return partial ? ContentKind::PartialNotes : ContentKind::NoContent;
    }
    if (m_tab == actionsTab)
        return ContentKind::Actions;
    if (m_tab == examHintsTab)
        return ContentKind::ExamHints;
    if (m_tab == practiceTab)
        return ContentKind::Practice;
    if (m_tab == flashcardsTab)
        return ContentKind::Flashcards;
    // The notes tab, and any tab name not matched above. Every result but NoContent implies that a
    // record is set, which practice() and flashcards() depend on.
    return ContentKind::Notes;
}

bool LectureStudyViewModel::togglesEnabled() const
{
    return m_in.record && m_in.canEdit && !m_in.materialIsStale && m_in.record->lectureMaterialIsCurrent()
           && !m_in.isGenerating && m_in.savingActionID.isEmpty();
}

void LectureStudyViewModel::refreshLists()
{
    const NativeLectureMaterial shown = material();
    const ContentKind kind = contentKind();
    // Each list is filled only for its own kind of content and emptied otherwise, so no rows of
    // another tab or lecture remain.
    m_sections.setRecords(kind == ContentKind::Notes || kind == ContentKind::PartialNotes ? shown.sections()
                                                                            : QList<NativeLectureMaterial::Section>());
    QList<ActionRow> rows;
    if (kind == ContentKind::Actions) {
        // Read once, so all rows word their due dates against the same moment.
        const QDateTime now = (m_clock ? m_clock : &Clock::shared())->now();
        const bool enabled = togglesEnabled();
        for (const NativeLectureMaterial::Action &action : shown.actions()) {
            const QString label = action.dueLabel(now);
            // The saving flag belongs to one row, while the enabled flag is the same for all: one
            // save in progress blocks every toggle.
            ActionRow row{action, {}, {}, action.id == m_in.savingActionID, enabled};
            // The computed label comes first, then the lecture's own words, then a fixed sentence,
            // so the line is never empty.
            row.dueLine = !label.isEmpty()          ? label
                          : !action.dueText.isEmpty() ? action.dueText
                                                      : u"No deadline stated"_s;
            // Shown only beside a computed label. Without one, the words said in class are already
            // the due line and would appear twice.
            if (!label.isEmpty() && action.dueConflict)
                row.conflictLine = u"Said in class: “"_s + action.dueText + u"”. Check the day."_s;
            rows.append(row);
        }
    }
    m_actions.setRecords(rows);

    const bool hints = kind == ContentKind::ExamHints;
    m_examHints.setRecords(hints ? explicitHints() : QList<NativeLectureMaterial::ExamHint>());
    m_reviewHints.setRecords(hints ? hintsNeedingReview() : QList<NativeLectureMaterial::ExamHint>());
    QList<StressedRow> stressed;
    if (hints) {
        const QList<NativeLectureMaterial::StressedTopic> topics = shown.stressedTopics();
        // The position becomes the row's key, so two topics with the same id still make two rows.
        for (qsizetype i = 0; i < topics.size(); ++i)
            stressed.append({i, topics.at(i)});
    }
    m_stressed.setRecords(stressed);
}

QString LectureStudyViewModel::actionsCountLine() const
{
    const QList<NativeLectureMaterial::Action> actions = material().actions();
    if (actions.isEmpty())
        return {};
    const qsizetype done = std::count_if(actions.cbegin(), actions.cend(), [](const auto &a) { return a.done; });
    // With 5 actions, 2 of them done, this reads "3 open · 2 completed".
    return QString::number(actions.size() - done) + u" open · "_s + QString::number(done) + u" completed"_s;
}

QString LectureStudyViewModel::capitalizedKind(const QString &kind)
{
    QString out;
    out.reserve(kind.size());
    bool wordStart = true;
    for (const QChar c : kind) {
        // Anything but a letter or digit starts a new word, and the rest of a word is lowered:
        // "READING follow-up" becomes "Reading Follow-Up". A digit counts as the start, so "2nd"
        // keeps its small "n".
        if (c.isLetterOrNumber()) {
            out += wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        } else {
            out += c;
            wordStart = true;
        }
    }
    return out;
}

QList<NativeLectureMaterial::ExamHint> LectureStudyViewModel::explicitHints() const
{
    QList<NativeLectureMaterial::ExamHint> hints;
    for (const NativeLectureMaterial::ExamHint &h : material().examHints()) {
        // The category is compared without regard to case. A hint of another category that needs
        // no review appears in neither this list nor hintsNeedingReview().
        if (!h.needsReview && h.category.toLower() == u"explicit exam hint"_s)
            hints.append(h);
    }
    return hints;
}

QList<NativeLectureMaterial::ExamHint> LectureStudyViewModel::hintsNeedingReview() const
{
    QList<NativeLectureMaterial::ExamHint> hints;
    for (const NativeLectureMaterial::ExamHint &h : material().examHints()) {
        if (h.needsReview)
            hints.append(h);
    }
    return hints;
}

QString LectureStudyViewModel::hintsCountLine() const
{
    const qsizetype count = explicitHints().size();
    return count == 0 ? QString() : plural(count, u"hint"_s);
}

bool LectureStudyViewModel::showsHintsEmpty() const
{
    // Stressed topics do not count here; the page can be empty of hints and still list them.
    return explicitHints().isEmpty() && hintsNeedingReview().isEmpty();
}

QString LectureStudyViewModel::reviewTitle() const
{
    return explicitHints().isEmpty() ? u"Exam hints aren’t ready yet"_s : u"More instructions detected"_s;
}

QString LectureStudyViewModel::reviewText() const
{
    const qsizetype count = hintsNeedingReview().size();
    if (count == 0)
        return {};
    return plural(count, u"lecture passage"_s)
           + u" mention the exam but couldn’t be summarized reliably. Read the professor’s words below."_s;
}

void LectureStudyViewModel::askTutor(const QString &start)
{
    // Without a record or a router nothing is sent, and the caller is not told.
    if (!m_in.record || !m_router)
        return;
    TutorStudyRequest request;
    request.kind = TutorStudyRequest::Kind::lecture;
    request.targetID = m_in.record->id;
    request.ownerID = m_in.record->ownerUserId;
    request.title = m_in.record->title;
    request.mode = TutorStudyRequest::Mode::learn;
    request.start = start;
    m_router->setRequest(request);
}

void LectureStudyViewModel::practiceHint(const QString &hintId)
{
    // The record is checked here as well as in askTutor(), because its id is read before that
    // call.
    if (m_in.record)
        askTutor(TutorStudyRequest::hintItem(m_in.record->id, hintId));
}

void LectureStudyViewModel::learnStressedTopic(const QString &topicId)
{
    // Session "s1" and topic "t2" give the start "stressed:s1:t2".
    if (m_in.record)
        askTutor(u"stressed:"_s + m_in.record->id + u':' + topicId);
}

void LectureStudyViewModel::generate()
{
    // generateEnabled() does not look at the right to edit, so that is asked for here.
    if (generateEnabled() && m_in.canEdit)
        emit generateRequested();
}

void LectureStudyViewModel::toggle(const QString &actionId)
{
    if (!togglesEnabled())
        return;
    // The id is looked up in the present material, so one from an outdated row emits nothing. The
    // signal carries the action as it stands, with its done flag not yet changed.
    for (const NativeLectureMaterial::Action &action : material().actions()) {
        if (action.id == actionId) {
            emit toggleRequested(action);
            return;
        }
    }
}

void LectureStudyViewModel::source(const QString &text)
{
    emit sourceRequested(text);
}

void LectureStudyViewModel::ask(const QString &text)
{
    emit askRequested(text);
}

bool LectureStudyViewModel::managesMaterials(const NativeSessionRecord &record, const QString &profileId)
{
    return MacLectureMaterials::canManage(record, profileId);
}

bool LectureStudyViewModel::canManageMaterials() const
{
    // The right to edit is needed on top of the rule for record and profile.
    return m_in.record && m_in.canEdit && managesMaterials(*m_in.record, m_in.profileId);
}

void LectureStudyViewModel::setResourcesRegistry(LectureResourcesRegistry *registry)
{
    m_registry = registry;
    refreshResources();
    emit changed();
}

// The lecture's one materials model, shared with the side panel and every slide view.
void LectureStudyViewModel::refreshResources()
{
    LectureResourcesModel *model = nullptr;
    // A record without an id gets no model, and one held from an earlier lecture is let go.
    if (m_registry && m_in.record && !m_in.record->id.isEmpty())
        model = m_registry->model(m_in.record->id, m_in.record->ownerUserId);
    m_resources = model;
}

void LectureStudyViewModel::setStudyRegistry(LectureStudyRegistry *registry)
{
    m_studyRegistry = registry;
    emit changed();
}

LecturePracticeModel *LectureStudyViewModel::practice() const
{
    // The registry makes a model on first request, so asking only on this tab avoids making one
    // for a lecture merely looked at. The kind also guarantees the record read below.
    if (!m_studyRegistry || contentKind() != ContentKind::Practice)
        return nullptr;
    return m_studyRegistry->practice(m_in.record->id);
}

LectureFlashcardsModel *LectureStudyViewModel::flashcards() const
{
    // The same rule as in practice(): no deck model exists until the Flashcards tab is shown with
    // saved material.
    if (!m_studyRegistry || contentKind() != ContentKind::Flashcards)
        return nullptr;
    return m_studyRegistry->flashcards(m_in.record->id);
}

QString LectureStudyViewModel::materialsLoadKey() const
{
    return m_in.record ? LectureResourcesModel::loadKey(*m_in.record) : QString();
}

void LectureStudyViewModel::showMaterials()
{
    if (m_in.record && m_notices)
        emit m_notices->showLectureMaterials(m_in.record->id);
}
