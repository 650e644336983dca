#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/api/TovrinNativeCaptureAPIUpload.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class NativeSessionStore;

// The road of a finished recording or an imported audio file into a backend session, for the
// signed-in account: the job is built here and handed to the upload queue, whose result (or
// placeholder) shows in the session list. The composition root makes one and hands it to
// whoever starts a capture.
class CaptureClient : public QObject
{
    Q_OBJECT
public:
    // The capture upload queue (`NativeCaptureUploader`).
    class Queue
    {
    public:
        virtual ~Queue() = default;
        // A result that finished while nobody waited, for the signed-in account.
        virtual std::optional<NativeCaptureResult> finishedResult(const QString &fileName) const = 0;
        // Queues the capture and waits for its result; throws NativeCaptureError::queuedForUpload
        // when the job goes on without the caller.
        virtual QCoro::Task<NativeCaptureResult> upload(NativeCaptureUploadJob job, QString sourcePath,
                                                        AccountGrant grant) = 0;
    };
    // The in-window recorder's inbox (`NativeRecordingInbox`).
    class Inbox
    {
    public:
        virtual ~Inbox() = default;
        virtual QString directory() const = 0;
        virtual void refresh() = 0;
        // Ends the in-use hold of one inbox file (and refreshes the unsaved list).
        virtual void release(const QString &fileName) = 0;
    };
    // Where captures show their rows (the session list).
    class Rows
    {
    public:
        virtual ~Rows() = default;
        virtual void upsertPlaceholder(const NativeSessionRecord &placeholder) = 0;
        // Removes the placeholder rows of a capture, except the saved session's.
        virtual void removeCaptureRows(const QString &captureId, const QString &keepId) = 0;
        virtual void upsertCapture(const NativeCaptureResult &result) = 0;
        virtual void markCaptureFailed(const QString &captureId, const QString &message) = 0;
    };

    // Each part may be missing: without a queue a capture cannot be sent now and stays where it
    // is (queued for upload); without rows nothing is listed. `rows`, when given, is used in
    // place of the session store.
    struct Parts
    {
        AccountSession *account = nullptr;
        Queue *queue = nullptr;
        Inbox *inbox = nullptr;
        NativeSessionStore *sessions = nullptr;
        Rows *rows = nullptr;
    };

    explicit CaptureClient(Parts parts, QObject *parent = nullptr);
    ~CaptureClient() override;

    // Turns a recording or an imported file into a backend session through the queue and waits
    // for it. A refused token is renewed once and the attempt repeated.
    QCoro::Task<NativeCaptureResult> complete(bool requireSignedIn, QString filePath, QString fileName,
                                              QString mimeType, qint64 durationMs, QString title,
                                              NativeCapturePurpose purpose, NativeAudioOrigin origin);
    // With a stored token: shows a placeholder row at once and finishes the capture in a task of
    // its own. Otherwise complete().
    QCoro::Task<NativeCaptureResult> beginInBackground(bool requireSignedIn, QString filePath, QString fileName,
                                                       QString mimeType, qint64 durationMs, QString title,
                                                       NativeCapturePurpose purpose, NativeAudioOrigin origin);

    // One of the two roads as a callable that holds the client weakly; with no client (or once
    // it is gone) a capture stays where it is (queued for upload).
    using Start = std::function<QCoro::Task<NativeCaptureResult>(
        bool requireSignedIn, QString filePath, QString fileName, QString mimeType, qint64 durationMs, QString title,
        NativeCapturePurpose purpose, NativeAudioOrigin origin)>;
    static Start completer(CaptureClient *client);
    static Start starter(CaptureClient *client);

private:
    struct Attempt;
    QCoro::Task<NativeCaptureResult> runAttempt(Attempt attempt, QString token, QString owner);
    QCoro::Task<> finishInBackground(bool requireSignedIn, QString source, NativeCaptureUploadJob job, QString title,
                                     NativeCapturePurpose purpose, NativeAudioOrigin origin, bool isPendingCopy);
    std::optional<NativeCaptureResult> finishedResult(const QString &filePath) const;
    // The parts while they live (a part that is a QObject is watched).
    Queue *queue() const;
    Inbox *inbox() const;

    AccountCalls m_calls;
    Queue *m_queue = nullptr;
    QPointer<QObject> m_queueObject;
    Inbox *m_inbox = nullptr;
    QPointer<QObject> m_inboxObject;
    std::unique_ptr<Rows> m_storeRows;
    Rows *m_rows = nullptr;
};
