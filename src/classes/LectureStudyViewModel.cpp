#include "classes/LectureStudyViewModel.h"

#include "classes/MacLectureMaterials.h"

#include "design/NotificationCenter.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
const QString studyNotesTab = u"Study notes"_s;
const QString actionsTab = u"Actions"_s;
const QString examHintsTab = u"Exam hints"_s;
const QString practiceTab = u"Practice"_s;
const QString flashcardsTab = u"Flashcards"_s;

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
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
                 {"detail",
                  [](const ActionRow &r) {
                      QStringList parts;
                      if (!r.action.instructions.isEmpty())
                          parts << r.action.instructions;
                      if (!r.action.dueText.isEmpty())
                          parts << r.action.dueText;
                      return QVariant(parts.join(u'\n'));
                  }},
                 {"done", [](const ActionRow &r) { return QVariant(r.action.done); }},
                 {"saving", [](const ActionRow &r) { return QVariant(r.saving); }},
                 {"toggleEnabled", [](const ActionRow &r) { return QVariant(r.enabled); }}},
                this)
{
}

void LectureStudyViewModel::setInputs(const Inputs &inputs)
{
    if (inputs == m_in)
        return;
    m_in = inputs;
    refreshLists();
    emit changed();
}

void LectureStudyViewModel::setTab(const QString &tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    refreshLists();
    emit changed();
}

bool LectureStudyViewModel::hasSavedMaterial() const
{
    return m_in.record && m_in.record->studyMaterialData.has_value();
}

NativeLectureMaterial LectureStudyViewModel::material() const
{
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
    return !(hasSavedMaterial() && !m_in.materialIsStale && m_in.record->lectureMaterialIsCurrent());
}

bool LectureStudyViewModel::showsNotesProgress() const
{
    if (!m_in.record || hasSavedMaterial() || m_in.record->lectureNotesUnavailable() || !m_in.message.isEmpty())
        return false;
    if (m_in.isGenerating)
        return true;
    return m_in.canEdit && m_in.record->studyMaterialError.value_or(QString()).isEmpty()
           && !blank(m_in.record->transcript);
}

QString LectureStudyViewModel::cardKind() const
{
    if (showsNotesProgress())
        return u"progress"_s;
    if (m_in.record && m_in.record->lectureNotesUnavailable() && !m_in.isGenerating)
        return u"noNotes"_s;
    return u"prepare"_s;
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
    return !error.isEmpty() && !m_in.record->lectureVerdictIsStale() ? error : QString();
}

QString LectureStudyViewModel::actionLine() const
{
    if (!m_in.record || blank(m_in.record->transcript))
        return u"needsTranscript"_s;
    return m_in.canEdit ? u"generate"_s : u"readOnly"_s;
}

QString LectureStudyViewModel::generateTitle() const
{
    if (m_in.isGenerating)
        return m_in.progress.isEmpty() ? u"Creating study material…"_s : m_in.progress;
    return hasSavedMaterial() ? u"Update study material"_s : u"Generate study material"_s;
}

bool LectureStudyViewModel::generateEnabled() const
{
    return !m_in.isGenerating && m_in.savingActionID.isEmpty();
}

QString LectureStudyViewModel::transcriptFacts() const
{
    return m_in.record ? transcriptFacts(*m_in.record, QLocale::system()) : QString();
}

QString LectureStudyViewModel::transcriptFacts(const NativeSessionRecord &record, const QLocale &locale)
{
    static const QRegularExpression spaces(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const qsizetype words = record.transcript.split(spaces, Qt::SkipEmptyParts).size();
    if (words == 0)
        return {};
    QSet<QString> speakers;
    for (const NativeTranscriptSegment &segment : record.transcriptSegments) {
        if (!segment.speaker.isEmpty())
            speakers.insert(segment.speaker);
    }
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    const QString count = grouped.toString(qint64(words)) + u" words"_s;
    if (speakers.size() < 2)
        return count;
    return count + u" · "_s + QString::number(speakers.size()) + u" speakers"_s;
}

QString LectureStudyViewModel::contentKind() const
{
    if (!m_in.record)
        return {};
    if (!hasSavedMaterial()) {
        const bool partial = m_tab == studyNotesTab && m_in.isGenerating && m_in.notesSoFar
                             && !NativeLectureMaterial{*m_in.notesSoFar}.sections().isEmpty();
        return partial ? u"partialNotes"_s : QString();
    }
    if (m_tab == actionsTab)
        return u"actions"_s;
    // Exam hints, practice and flashcards are pages of their own, not drawn here yet.
    if (m_tab == examHintsTab || m_tab == practiceTab || m_tab == flashcardsTab)
        return {};
    return u"notes"_s;
}

void LectureStudyViewModel::refreshLists()
{
    const NativeLectureMaterial shown = material();
    const QString kind = contentKind();
    m_sections.setRecords(kind == u"notes"_s || kind == u"partialNotes"_s ? shown.sections()
                                                                            : QList<NativeLectureMaterial::Section>());
    QList<ActionRow> rows;
    if (kind == u"actions"_s) {
        for (const NativeLectureMaterial::Action &action : shown.actions()) {
            rows.append({action, action.id == m_in.savingActionID,
                         m_in.canEdit && m_in.savingActionID.isEmpty() && !m_in.isGenerating});
        }
    }
    m_actions.setRecords(rows);
}

void LectureStudyViewModel::generate()
{
    if (generateEnabled() && m_in.canEdit)
        emit generateRequested();
}

void LectureStudyViewModel::toggle(const QString &actionId)
{
    if (!m_in.canEdit || !m_in.savingActionID.isEmpty() || m_in.isGenerating)
        return;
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
    return m_in.record && m_in.canEdit && managesMaterials(*m_in.record, m_in.profileId);
}

QString LectureStudyViewModel::materialsSubtitle(int fileCount)
{
    if (fileCount < 1)
        return u"Slides and class notes"_s;
    return QString::number(fileCount) + (fileCount == 1 ? u" file"_s : u" files"_s);
}

QString LectureStudyViewModel::materialsButtonTitle(int fileCount, bool canManage)
{
    return fileCount < 1 && canManage ? u"Add slides / PDF"_s : u"View materials"_s;
}

void LectureStudyViewModel::showMaterials()
{
    if (m_in.record && m_notices)
        emit m_notices->showLectureMaterials(m_in.record->id);
}
