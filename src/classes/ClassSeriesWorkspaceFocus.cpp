/*
 * Tracks what the class page looks at: a lecture id, a study tab, the exam sheet and a place in
 * the transcript. The id is stored on its own and looked up in the class on show each time, so it
 * may name a lecture that the class does not have yet. The open functions change several parts
 * together and then emit `changed`, whereas selecting a lecture emits only its own signals and
 * leaves `changed` to the caller. `followPlayback` compares the tab with the one it saw last, so
 * it has to run after a tab change.
 */
#include "classes/ClassSeriesWorkspaceFocus.h"

#include "backend/classes/NativeLectureMaterial.h"
#include "classes/ClassWorkspacePage.h"

using namespace Qt::StringLiterals;
using namespace ClassWorkspacePage;

ClassSeriesWorkspaceFocus::ClassSeriesWorkspaceFocus(std::function<const NativeClassSeriesResponse *()> shown,
                                                     QObject *parent)
    : QObject(parent), m_shown(std::move(shown)), m_tab(studyNotes), m_playbackTab(studyNotes)
{
}

const QStringList &ClassSeriesWorkspaceFocus::tabs()
{
    // The order defines the tab index: notes are 0 and the transcript is 5.
    static const QStringList list{studyNotes, u"Exam hints"_s, u"Practice"_s, u"Flashcards"_s, lectureActionsTab,
                                  transcriptTab};
    return list;
}

QString ClassSeriesWorkspaceFocus::tabTitle(const QString &tab)
{
    if (tab == studyNotes)
        return u"Notes"_s;
    if (tab == lectureActionsTab)
        return u"Tasks"_s;
    return tab;
}

void ClassSeriesWorkspaceFocus::reset()
{
    // The host's lecture, if any, is the one the new class opens with.
    m_selected = m_hostLecture;
    m_tab = studyNotes;
    m_sourceQuery.reset();
    m_transcriptJump.reset();
    emit playbackStopRequested();
    // The flag is cleared before the signal goes out, so a listener that reads it back sees the
    // sheet closed.
    const bool wasExams = m_examSheet;
    m_examSheet = false;
    if (wasExams)
        emit showingExamsChanged(false);
}

// The pointer leads into the response that `m_shown` returned, so it must not be kept once that
// response is replaced or changed.
const NativeClassLecture *ClassSeriesWorkspaceFocus::lecture() const
{
    const NativeClassSeriesResponse *c = m_shown();
    if (!c)
        return nullptr;
    for (const NativeClassLecture &l : c->lectures)
        if (l.record.id == m_selected)
            return &l;
    return nullptr;
}

void ClassSeriesWorkspaceFocus::setSelected(const QString &id)
{
    if (id == m_selected)
        return;
    // The ids are compared as looked up in the class, not as stored. Going from an unknown "x" to
    // an equally unknown "y" emits `selectedChanged` but not `lectureChanged`; going from "x" to a
    // lecture the class has emits both.
    const QString before = lecture() ? lecture()->record.id : QString();
    m_selected = id;
    emit playbackStopRequested();
    emit selectedChanged(id);
    const QString after = lecture() ? lecture()->record.id : QString();
    if (before != after)
        emit lectureChanged();
}

void ClassSeriesWorkspaceFocus::keepValid()
{
    const NativeClassSeriesResponse *c = m_shown();
    // With no class on show the selection is dropped, but the host's request survives in
    // `m_hostLecture` for the next reset.
    if (!c) {
        setSelected(QString());
        return;
    }
    if (!hasLectureWithId(*c, m_selected))
        setSelected(firstLectureId(*c));
}

void ClassSeriesWorkspaceFocus::setTab(const QString &tab)
{
    if (!tabs().contains(tab) || tab == m_tab)
        return;
    m_tab = tab;
    emit changed();
}

void ClassSeriesWorkspaceFocus::setTabIndex(int index)
{
    if (index >= 0 && index < tabs().size())
        setTab(tabs().at(index));
}

void ClassSeriesWorkspaceFocus::setShowingExams(bool exams)
{
    if (exams == m_examSheet)
        return;
    m_examSheet = exams;
    emit showingExamsChanged(exams);
    emit changed();
}

void ClassSeriesWorkspaceFocus::showSource(const QString &text)
{
    if (const NativeClassLecture *l = lecture()) {
        // The query is set before the tab so that listeners to the tab change already see it. The
        // second `changed` is needed when the transcript tab was already open, since `setTab` then
        // emits nothing.
        m_sourceQuery = lectureSourceQuery(l->record, text);
        setTab(transcriptTab);
        emit changed();
    }
}

void ClassSeriesWorkspaceFocus::openMoment(const QString &lectureId, const QString &text)
{
    const NativeClassSeriesResponse *c = m_shown();
    if (!c)
        return;
    for (const NativeClassLecture &l : c->lectures) {
        if (l.record.id != lectureId)
            continue;
        setShowingExams(false);
        setSelected(lectureId);
        m_sourceQuery = lectureSourceQuery(l.record, text);
        // Assigned directly, because `setTab` would emit an extra `changed` before the one below.
        m_tab = transcriptTab;
        emit changed();
        return;
    }
}

void ClassSeriesWorkspaceFocus::openJump(const TranscriptJump &jump)
{
    const NativeClassSeriesResponse *c = m_shown();
    if (!c || !hasLectureWithId(*c, jump.sessionId))
        return;
    setShowingExams(false);
    setSelected(jump.sessionId);
    // A time link replaces any quoted text, so only the jump is left to place the transcript.
    m_sourceQuery.reset();
    m_transcriptJump = jump;
    m_tab = transcriptTab;
    emit changed();
}

void ClassSeriesWorkspaceFocus::openLecture(const QString &sessionId)
{
    // Stored before any early return, so `reset` can use it even when the request cannot be met
    // now. An empty id clears the earlier request.
    m_hostLecture = sessionId;
    const NativeClassSeriesResponse *c = m_shown();
    if (sessionId.isEmpty() || sessionId == m_selected || !c || !hasLectureWithId(*c, sessionId)) {
        // Before the class is shown the request is kept as the selection to open with.
        if (!c && !sessionId.isEmpty())
            m_selected = sessionId;
        return;
    }
    m_sourceQuery.reset();
    setSelected(sessionId);
    m_tab = studyNotes;
    emit changed();
}

void ClassSeriesWorkspaceFocus::followPlayback()
{
    // Any move to a tab other than the transcript asks playback to stop, even from notes to
    // practice; entering the transcript does not. Repeated calls on the same tab do nothing.
    if (m_tab == m_playbackTab)
        return;
    m_playbackTab = m_tab;
    if (m_tab != transcriptTab)
        emit playbackStopRequested();
}
