#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AccountSession;
class AppModel;
class NativeCaptureUploader;
class NativeSessionStore;
class ProjectCloudStore;

// A session leaves the user's list: its owner deletes it everywhere, or someone it was shared
// with leaves the share. Cleans up the capture's local traces and refreshes the lists after a
// success; a failure changes nothing and comes back as the sentence to show. Main thread only.
class MacSessionDelete : public QObject
{
    Q_OBJECT
public:
    // What a removal touches besides the session list. Unset hooks do nothing.
    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeSessionStore *sessions = nullptr;
        // The unsaved local recording that carries a capture id, if any.
        std::function<std::optional<QString>(QString captureId)> unsavedRecordingID;
        // Deletes a local recording (its upload and folder with it).
        std::function<void(QString recordingId)> deleteRecording;
        // Drops the capture's job from the upload queue.
        std::function<QCoro::Task<>(QString captureId)> cancelUpload;
        // Drops a lecture from every cached class.
        std::function<void(QString sessionId)> lectureRemoved;
        // A forced reload of the projects for the account (the token it holds then).
        std::function<QCoro::Task<>()> reloadProjects;
        // "TovrinAccountChanged".
        std::function<void()> postAccountChanged;

        // The application's own: the model, the capture upload queue and the project store.
        static Dependencies of(AccountSession *account, NativeSessionStore *sessions, AppModel *model,
                               NativeCaptureUploader *uploads, ProjectCloudStore *projects);
    };

    explicit MacSessionDelete(Dependencies deps, QObject *parent = nullptr);
    Dependencies &dependencies() { return m_deps; }

    // The owner (profileId), or anyone for an unshared record without owner.
    static bool canDelete(const NativeSessionRecord &record, const QString &profileId);
    // Someone else's session shared with the user.
    static bool canLeaveShare(const NativeSessionRecord &record, const QString &profileId);
    // The capture a record stands for: its pending capture, else the rest of a placeholder id
    // ("native-session-" + an id longer than 15 characters).
    static std::optional<QString> captureOf(const NativeSessionRecord &record);

    // Nothing when the session was deleted, else the sentence to show.
    QCoro::Task<std::optional<QString>> perform(NativeSessionRecord record);
    // Nothing when the share was left, else the sentence to show.
    QCoro::Task<std::optional<QString>> leaveShare(NativeSessionRecord record);

    // Renews the account's token when a renewal is due; a failed renewal is ignored (the
    // request that follows goes out with the stored token and reports its own failure).
    QCoro::Task<> renewWhenDue();
    // Sessions, then projects, both forced with the token the account holds then, then
    // "TovrinAccountChanged"; not awaited by callers.
    void reloadAfterChange();
    // The same, awaited (the tests and the project deletion's own task).
    QCoro::Task<> reloadAfterChangeTask();

signals:
    // The background refresh after a change has ended.
    void reloadEnded();

private:
    Dependencies m_deps;
};
