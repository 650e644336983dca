#pragma once

#include "backend/models/NativeLectureNotesJob.h"
#include "backend/models/NativeSessionRecord.h"
#include "classes/LectureStudyViewModel.h"
#include "backend/classes/NativeLectureMaterial.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class NotificationCenter;
class AccountSession;
class Clock;
class NativeSessionStore;

// Tells a lecture run to stop at its next check.
class LectureRunCancel : public QObject
{
    Q_OBJECT
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// The generation and check-off state of one session screen. It lives in an object of its own
// that every run shares: a run started by a button goes on after the screen has gone and writes
// only here and to the session store.
class SessionLectureState : public QObject
{
    Q_OBJECT
public:
    std::optional<QString> savingLectureActionID;
    bool isGeneratingLecture = false;
    QString lectureGenerationMessage;
    std::optional<QJsonObject> lectureNotesSoFar;
    QString lectureNotesProgress;
    NativeLectureNotesProgress lectureNotesState;

    void notify() { emit changed(); }

signals:
    void changed();
};

// A lecture's study-material generation and task check-off for the session screen: the state
// the study page shows and the operations its buttons and the screen's tasks start.
class SessionLectureController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session screen's view model makes it.")
    Q_PROPERTY(QString savingLectureActionID READ savingLectureActionIDText NOTIFY stateChanged)
    Q_PROPERTY(bool isGeneratingLecture READ isGeneratingLecture NOTIFY stateChanged)
    Q_PROPERTY(QString lectureGenerationMessage READ lectureGenerationMessage NOTIFY stateChanged)
    Q_PROPERTY(QString lectureNotesProgress READ lectureNotesProgress NOTIFY stateChanged)
    // The study page of the lecture, kept fed with the live record and this state.
    Q_PROPERTY(LectureStudyViewModel *studyView READ studyView CONSTANT)

public:
    // Waits the given milliseconds, or less when the run is cancelled meanwhile.
    using Sleeper = std::function<QCoro::Task<>(qint64 ms, std::shared_ptr<LectureRunCancel> cancel)>;

    struct Dependencies
    {
        NativeSessionStore *store = nullptr;
        AccountSession *account = nullptr;
        Clock *clock = nullptr;
        // The record the screen was opened with: the current record while the store has no
        // record with its id.
        NativeSessionRecord rowRecord;
        // Whether the signed-in user may manage a record (read at the start of an operation).
        std::function<bool(const NativeSessionRecord &)> canManage;
        // Timer-based when empty.
        Sleeper sleep;
        // Where the study view's materials bar posts its request; none: nowhere.
        NotificationCenter *notices = nullptr;
    };

    static constexpr qint64 pollPauseMs = 2500;
    static constexpr int maxWaits = 6;
    static constexpr double actionTimeoutSeconds = 45;

    explicit SessionLectureController(Dependencies deps, QObject *parent = nullptr);
    // Cancels the runs bound to the screen; a run a button started goes on.
    ~SessionLectureController() override;

    // ---- State ----
    std::optional<QString> savingLectureActionID() const { return m_state->savingLectureActionID; }
    QString savingLectureActionIDText() const { return m_state->savingLectureActionID.value_or(QString()); }
    bool isGeneratingLecture() const { return m_state->isGeneratingLecture; }
    QString lectureGenerationMessage() const { return m_state->lectureGenerationMessage; }
    std::optional<QJsonObject> lectureNotesSoFar() const { return m_state->lectureNotesSoFar; }
    QString lectureNotesProgress() const { return m_state->lectureNotesProgress; }
    NativeLectureNotesProgress lectureNotesState() const { return m_state->lectureNotesState; }
    LectureStudyViewModel *studyView() { return &m_studyView; }

    // The store's record with the row's id, else the row's own record.
    std::optional<NativeSessionRecord> currentRecord() const;

    // ---- Operations ----
    // One generation run for the record; never throws. Bound to the screen (cancelled with it
    // or by cancelScreenRuns()) unless `outlivesScreen`.
    QCoro::Task<> generateLecture(NativeSessionRecord record, bool outlivesScreen = false);
    // Starts a run for the current record when a lecture the user manages has a transcript,
    // no material and no standing verdict, while signed in; returns when that run ends.
    QCoro::Task<> generateLectureIfMissing();
    // Flips one task's done mark at the backend and stores the material it answers with.
    QCoro::Task<> toggleLectureAction(NativeLectureMaterial::Action action, NativeSessionRecord record);

    // The study page's buttons: unbound tasks with the current record.
    Q_INVOKABLE void startGenerateLecture();
    Q_INVOKABLE void startToggleLectureAction(const QString &actionId);
    // Cancels the screen's runs (a task key changed); they stop at their next check.
    Q_INVOKABLE void cancelScreenRuns();
    // Recomputes the study page (call when the user's rights may have changed).
    Q_INVOKABLE void refreshStudyView();
    // The screen's opening row became another (a capture saved as its session).
    void setRowRecord(const NativeSessionRecord &record)
    {
        m_deps.rowRecord = record;
        refreshStudyView();
    }

signals:
    void stateChanged();
    // The study page asked to show a quoted source: the transcript passage to find.
    void sourceRequested(const QString &query);
    // The study page asked the tutor about a text.
    void askRequested(const QString &text);

private:
    Dependencies m_deps;
    std::shared_ptr<SessionLectureState> m_state;
    std::shared_ptr<LectureRunCancel> m_screenCancel;
    LectureStudyViewModel m_studyView;
};
