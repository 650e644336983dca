#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/ClassWorkspacePage.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/classes/ClassesClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacClassLectures.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLectureMaterialsPanelModel.h"
#include "classes/MacLecturePanelTab.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "design/TranscriptTime.h"
#include "platform/Tasks.h"
#include "projects/ProjectMembersViewModel.h"
#include "services/TutorStudyRouter.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>


// The page's library of lectures to add, and the rows and texts it derives from the class.

using namespace Qt::StringLiterals;
using namespace ClassWorkspacePage;

// ---- Library --------------------------------------------------------------------------------

void ClassSeriesWorkspaceModel::setShowLibrary(bool show)
{
    if (show == m_showLibrary)
        return;
    m_showLibrary = show;
    emit changed();
    if (show)
        launch(loadLibrary());
}

void ClassSeriesWorkspaceModel::setLibraryQuery(const QString &query)
{
    if (query == m_libraryQuery)
        return;
    m_libraryQuery = query;
    emit changed();
}

QList<NativeSessionRecord> ClassSeriesWorkspaceModel::libraryCandidates() const
{
    QList<NativeSessionRecord> out;
    if (!m_sessions)
        return out;
    QSet<QString> existing;
    if (const NativeClassSeriesResponse *c = shown())
        for (const NativeClassLecture &l : c->lectures)
            existing.insert(l.record.id);
    const QString me = profileId();
    for (const NativeSessionRecord &r : m_sessions->sessions()) {
        if (r.capturePurpose != NativeCapturePurpose::Lecture || r.sharedSession || r.sharedWithMe
            || !r.shareStatus.isEmpty() || r.ownerUserId != me || existing.contains(r.id))
            continue;
        if (!m_libraryQuery.isEmpty() && !r.title.contains(m_libraryQuery, Qt::CaseInsensitive))
            continue;
        out.append(r);
    }
    return out;
}

ClassSeriesWorkspaceModel::LibraryOverlay ClassSeriesWorkspaceModel::libraryOverlay() const
{
    if (!m_libraryError.isEmpty())
        return LibraryOverlay::LibraryError;
    if (m_libraryRows.rowCount() > 0)
        return LibraryOverlay::NoOverlay;
    if (m_sessions && m_sessions->isLoading())
        return LibraryOverlay::LibraryLoading;
    return LibraryOverlay::LibraryEmpty;
}

QString ClassSeriesWorkspaceModel::libraryEmptyText() const
{
    return m_libraryQuery.isEmpty() ? u"No saved lectures"_s : u"No matches"_s;
}

void ClassSeriesWorkspaceModel::setShowRemove(bool show)
{
    if (show == m_showRemove)
        return;
    m_showRemove = show;
    emit changed();
}

void ClassSeriesWorkspaceModel::setShowMembers(bool show)
{
    if (show == m_showMembers)
        return;
    m_showMembers = show;
    emit changed();
}

// ---- Rows ------------------------------------------------------------------------------------

void ClassSeriesWorkspaceModel::refreshDerived()
{
    // Leaving the transcript tab ends its playback.
    if (m_tab != m_playbackTab) {
        m_playbackTab = m_tab;
        if (m_tab != transcriptTab)
            emit playbackStopRequested();
    }
    // The study view of the chosen lecture.
    LectureStudyViewModel::Inputs in;
    if (const NativeClassLecture *l = lecture()) {
        in.record = l->record;
        in.materialIsStale = l->stale;
    }
    in.canEdit = canEdit();
    in.isGenerating = m_busy;
    if (m_busy)
        in.savingActionID = m_savingActionID.value_or(u"class-sync"_s);
    in.readOnlyMessage = readOnlyLine;
    in.profileId = profileId();
    if (m_study.tab() != m_tab)
        m_study.setTab(m_tab);
    m_study.setInputs(in);

    // The library's rows.
    QList<LibraryRow> rows;
    const Services &dates = m_deps.services;
    const QDateTime now = Clock::shared().now();
    for (const NativeSessionRecord &r : libraryCandidates()) {
        LibraryRow row{r.id, r.title.isEmpty() ? u"Untitled lecture"_s : r.title, {}, {}};
        row.toolTip = row.title;
        if (const auto date = dates.rowDate ? dates.rowDate(r.createdAt) : std::nullopt) {
            row.time = dates.rowShortDate ? dates.rowShortDate(*date, now) : QString();
            if (dates.rowFullDate)
                row.toolTip += u'\n' + dates.rowFullDate(*date);
        }
        rows.append(row);
    }
    m_libraryRows.setRecords(rows);

    // The actions of every lecture, each lecture's title first.
    QList<ActionRow> actionRows;
    if (const NativeClassSeriesResponse *c = shown()) {
        for (const NativeClassLecture &l : c->lectures) {
            const QList<NativeLectureMaterial::Action> actions = actionsOf(l.record);
            if (actions.isEmpty())
                continue;
            actionRows.append({l.record.id, l.record.id, l.record.rowData().title, true, {}, {}, {}, false});
            for (const NativeLectureMaterial::Action &a : actions)
                actionRows.append({l.record.id + u'/' + a.id, l.record.id, l.record.rowData().title, false, a.id,
                                   a.title, a.dueText, a.done});
        }
    }
    m_allActionRows.setRecords(actionRows);

    // The exam sheet: the guide's sections and cards, then the topics the professor stressed.
    QList<ExamCard> cards;
    if (const NativeClassSeriesResponse *c = shown()) {
        // Each lecture id's hints and 1-based number; a repeated id resolves to its first lecture.
        QHash<QString, QList<NativeLectureMaterial::ExamHint>> hints;
        QHash<QString, qsizetype> number;
        for (qsizetype n = 0; n < c->lectures.size(); ++n) {
            const NativeSessionRecord &r = c->lectures.at(n).record;
            if (number.contains(r.id))
                continue;
            number.insert(r.id, n + 1);
            hints.insert(r.id, NativeLectureMaterial::fromData(r.studyMaterialData).examHints());
        }
        const bool headers = c->examGuide.sections.size() >= 2;
        for (const NativeClassExamGuide::Section &section : c->examGuide.sections) {
            if (headers) {
                ExamCard head;
                head.key = u"section:"_s + section.key;
                head.kind = ExamCardKind::Section;
                head.title = section.label;
                head.count = int(section.cards.size());
                cards.append(head);
            }
            for (const NativeClassExamGuide::Card &guideCard : section.cards) {
                const auto list = hints.constFind(guideCard.lectureId);
                if (list == hints.cend() || guideCard.index < 0 || guideCard.index >= list->size())
                    continue;
                const NativeLectureMaterial::ExamHint &hint = list->at(guideCard.index);
                const NativeSessionRecord &r = c->lectures.at(number.value(guideCard.lectureId) - 1).record;
                ExamCard card;
                card.key = section.key + u'/' + guideCard.id();
                card.kind = ExamCardKind::Hint;
                card.lectureId = r.id;
                card.title = hint.title;
                card.body = hint.body;
                card.quote = cleanQuote(hint.quote);
                card.searchText = searchText(card.quote, hint.evidence);
                QStringList source{u"Lecture "_s + QString::number(number.value(r.id))};
                if (const QString time = r.rowData().time; !time.isEmpty())
                    source << time;
                card.sourceLine = source.join(u" · "_s);
                card.question = hint.question;
                card.preparation = hint.preparation;
                card.start = u"hint:"_s + r.id + u':' + QString::number(guideCard.index);
                cards.append(card);
            }
        }
        const QList<NativeClassStressedTopic> topics = NativeClassStressedTopic::merged(c->lectures);
        if (!topics.isEmpty()) {
            ExamCard head;
            head.key = u"stressed"_s;
            head.kind = ExamCardKind::StressedHeader;
            head.title = u"Professor stressed"_s;
            head.count = int(topics.size());
            cards.append(head);
        }
        for (const NativeClassStressedTopic &topic : topics) {
            ExamCard card;
            card.key = u"topic:"_s + topic.id();
            card.kind = ExamCardKind::Stressed;
            card.lectureId = topic.lectureId;
            card.title = topic.title;
            card.body = topic.point;
            card.count = int(topic.lectures);
            card.start = u"stressed:"_s + topic.lectureId + u':' + topic.topicId;
            cards.append(card);
        }
    }
    m_examCards.setRecords(cards);
}

QString ClassSeriesWorkspaceModel::countPhrase(int n, const QString &word)
{
    return QString::number(n) + u' ' + word + (n == 1 ? QString() : u"s"_s);
}

QString ClassSeriesWorkspaceModel::cleanQuote(const QString &quote)
{
    static const QRegularExpression labels(u"(^|…\\s*)(?:Section\\s+\\d+,\\s*)?Speaker\\s+\\d+:\\s*"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    QString out = quote;
    out.replace(labels, u"\\1"_s);
    return out.trimmed();
}

QString ClassSeriesWorkspaceModel::searchText(const QString &cleanQuote, const QString &evidence)
{
    const qsizetype cut = cleanQuote.indexOf(u" … "_s);
    const QString head = (cut < 0 ? cleanQuote : cleanQuote.left(cut)).trimmed();
    return head.isEmpty() ? evidence : head;
}

QString ClassSeriesWorkspaceModel::examMissingNotes() const
{
    const NativeClassSeriesResponse *c = shown();
    if (!c)
        return {};
    int missing = 0;
    for (const NativeClassLecture &l : c->lectures)
        missing += l.record.studyMaterialData ? 0 : 1;
    return missing > 0 ? countPhrase(missing, u"lecture"_s) + u" without study notes"_s : QString();
}

QString ClassSeriesWorkspaceModel::examHeaderLine() const
{
    const int total = examHintTotal();
    if (total < 1)
        return {};
    const QString missing = examMissingNotes();
    return countPhrase(total, u"hint"_s) + u" from "_s + countPhrase(int(shown()->examGuide.lectureCount), u"lecture"_s)
        + (missing.isEmpty() ? QString() : u" · "_s + missing);
}

QString ClassSeriesWorkspaceModel::examCramLine() const
{
    QStringList parts;
    if (const int total = examHintTotal(); total >= 1)
        parts << countPhrase(total, u"exam hint"_s);
    if (const int stressed = stressedCount(); stressed >= 1)
        parts << countPhrase(stressed, u"topic"_s) + u" the professor stressed"_s;
    return parts.join(u" and "_s);
}
