#pragma once

#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/models/NativeSessionRecord.h"
#include "uploads/NativeCaptureUploadStatus.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class AppModel;
class Clock;
class NativeCaptureUploader;
class NativeSessionStore;
struct RecordingCaptureProgress;

// The capture progress card of a session still being sent or processed: merges the save
// queue's, the upload queue's and its own following of the backend job into one progress, with
// the rules of the bar, the steps, the texts and the failure's way out. Following runs while the
// card is shown, one run at a time, keyed by the job id and the retry round. Main thread only.
class CaptureProgressCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session screen's view model makes it.")

    Q_PROPERTY(bool isLecture READ isLecture NOTIFY changed)
    Q_PROPERTY(QString failure READ failureText NOTIFY changed)
    Q_PROPERTY(QString failureTitle READ failureTitle NOTIFY changed)
    Q_PROPERTY(WayOut wayOut READ wayOut NOTIFY changed)
    Q_PROPERTY(QString wayOutHint READ wayOutHint NOTIFY changed)
    Q_PROPERTY(bool retrying READ retrying NOTIFY changed)
    Q_PROPERTY(QString retryError READ retryError NOTIFY changed)

    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool stalled READ stalled NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(int currentStep READ currentStepValue NOTIFY changed)
    Q_PROPERTY(StatusKind statusKind READ statusKind NOTIFY changed)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QStringList words READ words NOTIFY changed)
    Q_PROPERTY(QString wordsDetail READ wordsDetail NOTIFY changed)
    Q_PROPERTY(bool factTicks READ factTicks NOTIFY changed)
    // {step, title, state (a StepState), detail, accessibleName} for the four steps.
    Q_PROPERTY(QVariantList steps READ stepsVariant NOTIFY changed)
    Q_PROPERTY(QString stalledExplanation READ stalledExplanation NOTIFY changed)
    Q_PROPERTY(bool showsLiveLine READ showsLiveLine NOTIFY changed)
    Q_PROPERTY(bool hasLive READ hasLive NOTIFY changed)
    Q_PROPERTY(QDateTime liveHeartbeatAt READ liveHeartbeatAt NOTIFY changed)
    Q_PROPERTY(QDateTime liveResumeAt READ liveResumeAt NOTIFY changed)
    Q_PROPERTY(QString liveResumeReason READ liveResumeReason NOTIFY changed)
    Q_PROPERTY(int liveAttempt READ liveAttempt NOTIFY changed)

public:
    // Where one step of the steps list stands (a step's "state").
    enum class StepState { Done, Active, Waiting };
    Q_ENUM(StepState)
    // What the failure view offers: nothing, taking the row off the list, or a retry.
    enum class WayOut { None, Remove, Retry };
    Q_ENUM(WayOut)
    // What the status line shows: the stalled headline, the paused text, or the working words.
    enum class StatusKind { Stalled, Paused, Words };
    Q_ENUM(StatusKind)

    // The local queues the card reads; each may be unset (then it reports nothing).
    struct Sources
    {
        std::function<std::optional<NativeCaptureProgress>(QString sessionId, NativeCapturePurpose purpose)> recordings;
        std::function<std::optional<NativeCaptureProgress>(QString captureId)> uploader;
        std::function<std::optional<QString>(QString captureId)> unsavedRecordingID;
        std::function<bool(QString captureId)> uploaderActive;
    };

    struct Dependencies
    {
        NativeSessionStore *sessions = nullptr;
        AccountSession *account = nullptr;
        Clock *clock = nullptr; // the system clock when null
        // The screen's current record, read afresh on every use.
        std::function<std::optional<NativeSessionRecord>()> record;
        Sources sources;
        // GET "/api/jobs/<id>" with the current token; a sessions client over `account` when unset.
        std::function<QCoro::Task<TovrinNativeCaptureAPI::StatusPayload>(QString jobId)> captureJob;
        // Waits the given milliseconds; a timer when unset.
        std::function<QCoro::Task<>(qint64 ms)> wait;
    };

    static constexpr qint64 cycleWaitMs = 5'000;
    static constexpr qint64 doneWaitMs = 10'000;
    static constexpr qint64 listWaitMs = 15'000;
    static constexpr int notFoundLimit = 3;
    static inline const QString notProcessedText = QStringLiteral("The recording could not be processed.");
    static inline const QString goneText =
        QStringLiteral("Tovrin is no longer working on this recording. Upload it again to create it.");

    explicit CaptureProgressCardModel(Dependencies deps, QObject *parent = nullptr);
    ~CaptureProgressCardModel() override;

    // The application's save queue and upload queue as sources; their changes redraw the card.
    static Sources sourcesFrom(AppModel *recordings, NativeCaptureUploader *uploader);
    void watch(AppModel *recordings, NativeCaptureUploader *uploader);
    static NativeCaptureProgress fromRecording(const RecordingCaptureProgress &progress);

    // ---- Rules as tables ----------------------------------------------------------------------
    static NativeCapturePurpose purposeOf(const NativeSessionRecord &record);
    static NativeCaptureStep currentStep(const NativeCaptureProgress &progress);
    static double fraction(const NativeCaptureProgress &progress);
    static bool stalled(const NativeCaptureProgress &progress);
    static bool paused(const NativeCaptureProgress &progress, const QDateTime &now);
    static StepState stepState(NativeCaptureStep step, const NativeCaptureProgress &progress);
    static QString label(NativeCaptureStep step, StepState state, NativeCapturePurpose purpose);
    static QString stalledExplanation(const NativeCaptureProgress &progress);
    // "<n>%" of an upload above 0 (tested before rounding); empty otherwise.
    static QString uploadPercent(const NativeCaptureProgress &progress);
    // The fact line: parts transcribed, else minutes of audio (with the transcription clock).
    static QString factLine(const NativeCaptureProgress &progress, qint64 durationMs, bool stalled, bool paused,
                            const QDateTime &now);
    static QString pausedText(const std::optional<NativeProcessingLive> &live);
    // The failure a 200 reply means, when the job failed; nothing when it is done.
    static std::optional<QString> endedFailure(const QJsonObject &payload);

    // ---- The card's state ---------------------------------------------------------------------
    NativeCaptureProgress progress() const;
    std::optional<NativeSessionRecord> record() const;
    bool isLecture() const;
    std::optional<QString> failure() const;
    QString failureText() const { return failure().value_or(QString()); }
    QString failureTitle() const;
    WayOut wayOut() const;
    QString wayOutHint() const;
    bool retrying() const { return m_retrying; }
    QString retryError() const { return m_retryError; }
    double fraction() const { return fraction(progress()); }
    bool stalled() const { return stalled(progress()); }
    bool paused() const;
    NativeCaptureStep currentStep() const { return currentStep(progress()); }
    int currentStepValue() const { return int(currentStep()); }
    StatusKind statusKind() const;
    QString statusIcon() const;
    QString statusText() const;
    QStringList words() const;
    QString wordsDetail() const;
    bool factTicks() const;
    Q_INVOKABLE QString factText(const QDateTime &now) const;
    QVariantList stepsVariant() const;
    QString stalledExplanation() const { return stalledExplanation(progress()); }
    bool showsLiveLine() const;
    bool hasLive() const { return progress().live.has_value(); }
    QDateTime liveHeartbeatAt() const;
    QDateTime liveResumeAt() const;
    QString liveResumeReason() const;
    int liveAttempt() const;

    NativeCaptureServerStage serverStage() const { return m_serverStage; }
    std::optional<QString> serverFailure() const { return m_serverFailure; }
    std::optional<NativeProcessingLive> serverLive() const { return m_serverLive; }
    int followRound() const { return m_followRound; }
    // "<job id or ->#<round>": a new key ends the running follow and starts another.
    QString followKey() const;

    // ---- Actions ------------------------------------------------------------------------------
    // The card came on screen or left it: following starts or ends.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    // The record or a source changed: redraw, and follow anew when the key changed.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retry();
    // "Remove from Sessions": drops the placeholder rows of the capture, saves the list, closes.
    Q_INVOKABLE void removeFromSessions();

    QCoro::Task<> followServerJob(quint64 run);
    QCoro::Task<> retryServerJob();

signals:
    void changed();
    // The session screen closes.
    void dismissRequested();

private:
    QDateTime now() const;
    QCoro::Task<> wait(qint64 ms);
    void restartFollowing();
    bool current(quint64 run) const { return run == m_run && m_shown; }

    Dependencies m_deps;
    NativeCaptureServerStage m_serverStage = NativeCaptureServerStage::unknown;
    std::optional<QString> m_serverFailure;
    bool m_retrying = false;
    QString m_retryError;
    int m_followRound = 0;
    std::optional<NativeProcessingLive> m_serverLive;
    bool m_shown = false;
    quint64 m_run = 0;
    // The key of the last run started while shown; an ended run keeps it, so only a new key
    // (a server id gained, a retry) follows again.
    std::optional<QString> m_followingKey;
};
