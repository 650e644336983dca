#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPIUpload.h"
#include "backend/models/NativeCapturePurpose.h"
#include "recorder/NativeRecordingInbox.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class AccountSession;
class CaptureStreamOutbox;
class QNetworkAccessManager;

// Streams an in-window ".aac" recording to the backend in parts while it is recorded, through
// the recording's capture-stream outbox (a folder beside the file, "<base>.capture-stream"), and
// says how the stream ended to whoever completes the upload. One loop per recording stages the
// frames written since the last part and sends them, about once a second. Main thread only.
//
// How a recording ends, for the upload: TovrinNativeCaptureAPI::ProgressiveFinish, whose kinds
// are nothingStreamed (no outbox folder: send the whole file), gaveUp (streaming was given up:
// send the whole file) and sealed (the server holds every part; the seal summary is carried).
class NativeProgressiveCapture : public QObject
{
    Q_OBJECT
public:
    using Finish = TovrinNativeCaptureAPI::ProgressiveFinish;

    struct Dependencies
    {
        // Whose recordings stream: the signed-in account when a stream starts, compared again on
        // every round.
        AccountSession *account = nullptr;
        QUrl baseURL;
        QNetworkAccessManager *session = nullptr;
        // The pause between two rounds of a loop (and after a failed round).
        double roundSeconds = 1.0;
    };

    explicit NativeProgressiveCapture(Dependencies dependencies, QObject *parent = nullptr);
    ~NativeProgressiveCapture() override;

    // The outbox folder of a recording; an ".aac" file and its ".m4a" twin share it.
    static QString outboxFolder(const QString &recordingPath);

    // Starts the loop of a new or resumed recording when it may stream: an ".aac" file of the
    // inbox kind "recording", a signed-in account, not given up. Otherwise nothing happens.
    void start(const QString &path, NativeCapturePurpose purpose);
    // Ends the recording's loop and seals its stream (errors are left for finish()).
    QCoro::Task<> stopped(QString path);
    // Seals the stream for the upload. Throws the outbox's errors that are worth a retry
    // (identity for another account, incomplete for a cancelled or unreadable stream).
    QCoro::Task<Finish> finish(QString path, AccountGrant grant);
    // Whether the recording must be sent whole (given up, or an outbox folder without a manifest
    // that decodes).
    static bool isFallback(const QString &path);
    // Gives streaming up for the recording (its ".aac" loop ends too); the first reason stays.
    void markFallback(const QString &path, const QString &reason);
    // The recording leaves the device. Saved by the server: the outbox folder goes at once.
    // Discarded: the stream is cancelled, its parts are deleted at once, and the folder (then
    // holding only its cancelled manifest) goes once the server has heard of the cancellation.
    void remove(const QString &path, bool serverSaved);
    // Sends the cancellations that could not be sent before (offline, quit) for the outbox
    // folders of `inboxDirectory` and deletes those folders once sent. Run at launch.
    QCoro::Task<> sendPendingCancels(QString inboxDirectory);

    bool isStreaming(const QString &path) const;

    // The inbox's streaming hooks over this object.
    NativeRecordingInbox::Streaming inboxHooks();

signals:
    // A loop ended (cancelled, given up, account changed, not enabled); tests wait on it.
    void loopEnded(const QString &path);
    // A discarded stream's cancellation was tried; `sent` when its folder is gone with it.
    void cancelEnded(const QString &folder, bool sent);

private:
    struct Loop;

    QCoro::Task<> runLoop(QString path, QString captureId, QString owner, QString purpose, std::shared_ptr<Loop> loop);
    QCoro::Task<> cancelOnServer(QString folder);
    std::shared_ptr<Loop> takeLoop(const QString &path);
    CaptureStreamOutbox *openOutbox(const QString &folder, const QString &captureId, const QString &owner,
                                    const QString &purpose) const;
    QString profileId() const;

    Dependencies m_deps;
    QHash<QString, std::shared_ptr<Loop>> m_loops;
};
