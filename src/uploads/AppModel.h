#pragma once

#include "backend/AccountSession.h"
#include "backend/auth/AccountProfile.h"
#include "backend/models/NativeCaptureUploadJob.h"
#include "backend/models/NativeCapturePurpose.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/stores/SessionRowData.h"
#include "recorder/RecordingManifest.h"
#include "uploads/CaptureUploader.h"
#include "uploads/RecordingCaptureProgress.h"
#include "uploads/RecordingStreaming.h"
#include "uploads/SaveAuthError.h"
#include "uploads/UploadStatus.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <functional>
#include <optional>

class MeetingsClient;
class Clock;
class QJSEngine;
class QQmlEngine;
class NativeSessionStore;
class NetworkPath;
class RecorderController;
class RecordingClassJoin;
class RecordingLibrary;
class RecordingSend;

// The desktop recorder's application model: the local recordings, their save state, the
// online flag, and the save queue that turns every finished recording into a backend session,
// one at a time, with retries. Main thread only.
class AppModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root makes the application model.")
    // The recordings the signed-in user may see (RecordingManifest values), newest first.
    Q_PROPERTY(QVariantList visibleRecordings READ recordingsVariant NOTIFY recordingsChanged)
    // By recording id: {kind, fraction, stage, title} of the recordings queued or being saved.
    Q_PROPERTY(QVariantMap uploadStatus READ uploadStatusVariant NOTIFY uploadStatusChanged)
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY profileChanged)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)
    Q_PROPERTY(int unsavedCount READ unsavedCount NOTIFY recordingsChanged)
    Q_PROPERTY(QVariant recordingToOpen READ recordingToOpenVariant NOTIFY recordingToOpenChanged)

public:
    // Withdrawing a streamed capture from the server (the outbox's cancel).
    using StreamWithdrawal = RecordingStreaming::Withdrawal;

    struct Dependencies
    {
        RecordingLibrary *library = nullptr;
        CaptureUploader *uploader = nullptr;
        NativeSessionStore *sessions = nullptr;
        NetworkPath *network = nullptr;
        RecorderController *recorder = nullptr; // optional
        const Clock *clock = nullptr;           // Clock::shared() when null
        QUrl backendURL;
        // The signed-in account; the model follows its changes.
        AccountSession *account = nullptr;
        // Sign-out and the account's start-up, as the account store runs them.
        std::function<void(bool endOnServer)> signOut;
        std::function<QCoro::Task<>()> bootstrapAccount;
        // The back-off's random factor, 0.8 to 1.2; uniform when empty.
        std::function<double()> jitter;
        // Posts a local notification of the save category; true when it was delivered.
        std::function<QCoro::Task<bool>(QString title, QString body, QString identifier)> postSaveNotice;
        std::function<bool(const QUrl &)> openURL;
        std::function<bool(const QString &file)> revealFile;
        // Attaches saved sessions to a class with the account's stored token; throws unless every
        // id is confirmed.
        std::function<QCoro::Task<>(QStringList sessionIds, QString projectId, QString ownerUserId, AccountGrant grant)>
            attachToClass;
        std::function<void(const QSet<QString> &sessionIds, const QString &classId)> classMoved;
        std::function<bool()> uploadQueueHasActiveJobs;
        std::function<bool()> recordingInboxInUse;
        StreamWithdrawal streamWithdrawal;
        // Interval of the stage poll while the server processes a recording.
        int stagePollMs = 4000;
    };

    explicit AppModel(Dependencies dependencies, QObject *parent = nullptr);
    ~AppModel() override;

    // ---- Published state
    std::optional<AccountProfile> profile() const { return currentProfile(); }
    const QList<RecordingManifest> &recordings() const { return m_recordings; }
    const QHash<QString, UploadStatus> &uploadStatus() const { return m_uploadStatus; }
    bool isOnline() const { return m_isOnline; }
    std::optional<SessionRowData> recordingToOpen() const { return m_recordingToOpen; }
    void clearRecordingToOpen();
    const QStringList &queue() const { return m_queue; }
    const QHash<QString, QDateTime> &retryDue() const { return m_retryDue; }
    bool isRetryScheduled() const { return m_retryTimer.isActive(); }
    bool isSaving() const { return m_isSaving; }
    const QSet<QString> &saveNoticesDelivered() const { return m_saveNoticesDelivered; }

    QVariantList recordingsVariant() const;
    QVariantMap uploadStatusVariant() const;
    bool isSignedIn() const { return currentProfile().has_value(); }
    QVariant recordingToOpenVariant() const;

    // ---- Launch and account
    QCoro::Task<> start();
    void reloadRecordings();
    // The account store changed: follows sign-in and sign-out.
    void accountChanged();

    // ---- The save queue
    void recordingFinished(const RecordingManifest &manifest);
    NativeSessionRecord showInSessions(const RecordingManifest &manifest);
    void enqueue(const QString &id);
    QCoro::Task<> drainQueue();
    void registerSavedCallback(const QString &recordingId, std::function<void(QString sessionId)> callback);

    // ---- Retries and automatic saving
    Q_INVOKABLE void saveNow(const QString &id);
    void savePendingAutomatically();
    void saveDue();
    void clearQueue();
    void networkChanged(bool online);
    void keepForRetry(const QString &id, const QString &message, bool countsAsServerFailure);

    // ---- Recording actions and queries
    Q_INVOKABLE void deleteRecording(const QString &id);
    Q_INVOKABLE void revealAudio(const QString &id);
    void openSession(const RecordingManifest &manifest);
    // From the screens: a RecordingManifest value or a recording id.
    Q_INVOKABLE void openSession(const QVariant &recording);
    void joinClassWhenSaved(const QString &recordingId, const QString &projectId, const QString &ownerUserId);
    QCoro::Task<bool> joinClassIfPending(QString id);
    Q_INVOKABLE void signOut();
    QList<RecordingManifest> visibleRecordings() const;
    int unsavedCount() const;
    bool isSendingAudio() const;
    std::optional<QString> unsavedRecordingID(const QString &captureId) const;
    std::optional<RecordingCaptureProgress> captureProgress(const QString &sessionId, NativeCapturePurpose purpose) const;

    // The recorder's progress report: hands the frames on disk to the recording's outbox.
    QCoro::Task<> streamProgress(RecordingManifest manifest, qint64 frames, bool stopped);

    RecordingLibrary &library() const { return *m_deps.library; }
    CaptureUploader &uploader() const { return *m_deps.uploader; }
    // The one desktop recorder; null for a model built without one (tests).
    RecorderController *recorder() const { return m_deps.recorder; }

    // ---- Hooks the application connects once its services exist (the model is built first)
    using SaveNoticePoster = std::function<QCoro::Task<bool>(QString title, QString body, QString identifier)>;
    using ClassAttach = std::function<QCoro::Task<>(QStringList sessionIds, QString projectId, QString ownerUserId,
                                                    AccountGrant grant)>;
    using ClassMoved = std::function<void(const QSet<QString> &sessionIds, const QString &classId)>;
    void setSaveNoticePoster(SaveNoticePoster post) { m_deps.postSaveNotice = std::move(post); }
    void setClassJoining(ClassAttach attach, ClassMoved moved);
    void setActivityChecks(std::function<bool()> uploadQueueHasActiveJobs, std::function<bool()> recordingInboxInUse);
    // The calendar reader of the meeting monitor; set only when the database service has an
    // address and a key, absent otherwise.
    void setCalendar(MeetingsClient *calendar) { m_calendar = calendar; }
    MeetingsClient *calendar() const { return m_calendar; }

signals:
    void recordingsChanged();
    void uploadStatusChanged();
    void isOnlineChanged();
    void recordingToOpenChanged();
    void profileChanged();

private:
    // The account's current token; throws SaveAuthError (signed out) without one.
    QCoro::Task<AccountGrant> currentGrant();
    // The session a recording shows as until it is saved.
    static QString placeholderSessionId(const QString &captureId);
    // The signed-in account's profile; absent when signed out or when it has no id.
    std::optional<AccountProfile> accountProfile() const;
    const std::optional<AccountProfile> &currentProfile() const;
    // Signed in as the user who owns a recording.
    bool isCurrentUser(const QString &ownerUserId) const;
    QCoro::Task<> save(QString id);
    QCoro::Task<> succeeded(RecordingManifest manifest, CaptureUploadResult result);
    void failed(const QString &id, std::exception_ptr error);
    void waitForSignIn(const QString &id);
    void failureNotice(const QString &id);
    void scheduleRetry();
    QCoro::Task<> withdrawAndDelete(RecordingManifest manifest, QString outboxFolder);
    void setStatus(const QString &id, std::optional<UploadStatus> status);
    void queueForSaving(const QString &id);
    bool isDeletedCapture(const QString &captureId) const;
    QDateTime now() const;
    void launchDrain();

    Dependencies m_deps;
    // Read when first used (currentProfile); m_changedUnread: the account changed before that.
    mutable std::optional<AccountProfile> m_profile;
    mutable bool m_profileRead = false;
    bool m_changedUnread = false;
    QList<RecordingManifest> m_recordings;
    QHash<QString, UploadStatus> m_uploadStatus;
    bool m_isOnline = true;
    QHash<QString, std::function<void(QString)>> m_onSessionSaved;
    RecordingClassJoin *m_classJoin = nullptr;
    RecordingStreaming *m_streaming = nullptr;
    RecordingSend *m_send = nullptr;
    std::optional<SessionRowData> m_recordingToOpen;
    QStringList m_queue;
    bool m_isSaving = false;
    QTimer m_retryTimer;
    QHash<QString, QDateTime> m_retryDue;
    QSet<QString> m_saveNoticesDelivered;
    bool m_didStart = false;
    QDateTime m_launchedAt;
    MeetingsClient *m_calendar = nullptr;
};
