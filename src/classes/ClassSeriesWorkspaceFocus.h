#pragma once

#include "backend/classes/NativeClassSeries.h"
#include "design/TranscriptTime.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// Where the class page looks: the chosen lecture (and the one the host asked for last), the
// study tab, the exam sheet instead of the lecture, and the transcript's quoted text or time
// link. It reads the class on show through `shown`; a lecture only counts while the class has
// it. Main thread only.
class ClassSeriesWorkspaceFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The class page's model makes its focus.")

    Q_PROPERTY(bool showingExams READ showingExams WRITE setShowingExams NOTIFY pageChanged)
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY pageChanged)
    Q_PROPERTY(QString tab READ tab NOTIFY pageChanged)
    Q_PROPERTY(QString selected READ selected NOTIFY pageChanged)

public:
    explicit ClassSeriesWorkspaceFocus(std::function<const NativeClassSeriesResponse *()> shown,
                                       QObject *parent = nullptr);

    // The six study tabs, by their raw values, and their titles.
    static const QStringList &tabs();
    static QString tabTitle(const QString &tab);

    // Back to the notes of the host's lecture, nothing quoted. Tells only that playback ends and,
    // when it showed, that the exam sheet closed.
    void reset();

    QString selected() const { return m_selected; }
    // The chosen lecture of the class on show; none when the class lacks it.
    const NativeClassLecture *lecture() const;
    void setSelected(const QString &id);
    // The first lecture when the class on show lacks the chosen one.
    void keepValid();

    QString tab() const { return m_tab; }
    // Tells `changed`; putTab tells nothing (its caller does).
    void setTab(const QString &tab);
    void putTab(const QString &tab) { m_tab = tab; }
    int tabIndex() const { return int(tabs().indexOf(m_tab)); }
    void setTabIndex(int index);

    bool showingExams() const { return m_examSheet; }
    void setShowingExams(bool exams);

    const std::optional<QString> &sourceQuery() const { return m_sourceQuery; }
    const std::optional<TranscriptJump> &transcriptJump() const { return m_transcriptJump; }
    // The chosen lecture's transcript at this quoted text.
    void showSource(const QString &text);
    // A lecture of the class at its quoted text, its transcript at a time link, or its notes as
    // the host asks for it (before the class shows, the request is the lecture it opens with).
    Q_INVOKABLE void openMoment(const QString &lectureId, const QString &text);
    void openJump(const TranscriptJump &jump);
    Q_INVOKABLE void openLecture(const QString &sessionId);
    // Leaving the transcript tab ends its playback.
    void followPlayback();

signals:
    void changed();
    // The page changed (this part with it or not): what QML reads here is read again.
    void pageChanged();
    void selectedChanged(const QString &sessionId);
    // The chosen lecture became another one.
    void lectureChanged();
    void showingExamsChanged(bool exams);
    void playbackStopRequested();

private:
    std::function<const NativeClassSeriesResponse *()> m_shown;
    QString m_selected;
    QString m_hostLecture;
    QString m_tab;
    QString m_playbackTab; // the tab the playback rule saw last
    bool m_examSheet = false;
    std::optional<QString> m_sourceQuery;
    std::optional<TranscriptJump> m_transcriptJump;
};
