#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/api/HTTPSend.h"
#include "backend/capture/SaveRoadReplies.h"
#include "platform/TovrinError.h"
#include "recorder/RecordingManifest.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;

// A save that the user stopped (the recording was deleted while it was sent).
class CaptureUploadCancelled : public TovrinError
{
public:
    CaptureUploadCancelled() : TovrinError(QStringLiteral("The save was cancelled.")) {}
};

// Lets a deletion stop a running send: waits end at once and the running request is aborted.
class CaptureUploadCancelToken
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // The call that abandons the running request, as the sender hands it over.
    void setAbandon(std::function<void()> abandon);
    void throwIfCancelled() const
    {
        if (m_cancelled)
            throw CaptureUploadCancelled();
    }

private:
    bool m_cancelled = false;
    std::function<void()> m_abandon;
};
using CaptureUploadCancel = std::shared_ptr<CaptureUploadCancelToken>;

// Turns one finished recording into a backend session: completes a streamed capture or sends
// the audio (signed PUT, resumable chunks, or the whole-file form), then follows the server job.
// Lives on the main thread; its tasks return there after every wait.
class CaptureUploader
{
public:
    using Progress = std::function<void(double)>;
    using Sleeper = std::function<QCoro::Task<>(double seconds, CaptureUploadCancel cancel)>;
    // Seals a streamed capture: the stream summary ("chunkCount", "durationMs"), or none when
    // the capture goes up as a whole file. Errors pass on.
    using StreamSealer = std::function<QCoro::Task<std::optional<QJsonObject>>(
        RecordingManifest manifest, QString recordingFolder, QString outboxFolder)>;
    // Sends the file through the resumable upload; throws when it fails for good.
    using ResumablePut = std::function<QCoro::Task<>(QString file, CaptureResumableTicket ticket, Progress progress,
                                                     CaptureUploadCancel cancel)>;

    using Reply = SaveRoadReplies::Reply;

    explicit CaptureUploader(QUrl baseURL, QNetworkAccessManager *session = nullptr);
    ~CaptureUploader();
    CaptureUploader(const CaptureUploader &) = delete;
    CaptureUploader &operator=(const CaptureUploader &) = delete;

    QUrl baseURL() const { return m_baseURL; }
    QNetworkAccessManager *session() const { return m_session; }

    double jobPollInterval = 4;
    double fastJobPollInterval = 2;
    double fastJobPollWindow = 60;
    int jobPollFailuresAllowed = 15;
    // Waits of the job following and of chunk retries; a cancellable timer when empty.
    Sleeper sleeper;
    StreamSealer sealStream;
    ResumablePut putResumable;

    QCoro::Task<CaptureUploadResult> send(RecordingManifest manifest, QString audioURL, AccountGrant grant,
                                          Progress progress, CaptureUploadCancel cancel = {});
    // The wait the server last asked for (at most 300 s), read after a failed send.
    std::optional<double> lastRetryAfter() const;
    // The server's stage of a capture; "unknown" when it cannot be learned.
    QCoro::Task<QString> stage(QString captureId, AccountGrant grant);

    static double retryDelay(int failures);
    static std::variant<CaptureUploadResult, CaptureUploadError> result(int status, const QByteArray &body,
                                                                         const RecordingManifest &manifest);
    static std::optional<CaptureUploadError> failedJob(const QJsonObject &payload);
    static QJsonObject directUploadBody(const RecordingManifest &manifest);
    static QString fileName(const RecordingManifest &manifest);
    static QString headerText(const QString &text);
    // The whole-file request, the audio file its body.
    static HTTPRequest uploadRequest(const QUrl &baseURL, const RecordingManifest &manifest, const AccountGrant &grant);
    static const QSet<int> permanentFailureStatuses;

private:
    struct UploadNeeded
    {
    };

    QCoro::Task<std::optional<CaptureUploadResult>> sendDirect(RecordingManifest manifest, QString audioURL,
                                                               AccountGrant grant, Progress progress,
                                                               CaptureUploadCancel cancel);
    QCoro::Task<CaptureUploadResult> outcome(Reply reply, RecordingManifest manifest, AccountGrant grant,
                                             CaptureUploadCancel cancel);
    QCoro::Task<CaptureUploadResult> waitForJob(RecordingManifest manifest, AccountGrant grant, CaptureUploadCancel cancel);
    QCoro::Task<Reply> sendJSON(QUrl url, QByteArray method, std::optional<QJsonObject> body, AccountGrant grant,
                                int timeoutMs, CaptureUploadCancel cancel);
    QCoro::Task<std::optional<QJsonObject>> sealedStream(RecordingManifest manifest, QString folder,
                                                         QString outboxFolder, AccountGrant grant);
    QCoro::Task<> put(QString file, QUrl url, Progress progress, CaptureUploadCancel cancel);
    QCoro::Task<> resumable(QString file, CaptureResumableTicket ticket, Progress progress, CaptureUploadCancel cancel);
    QCoro::Task<> wait(double seconds, CaptureUploadCancel cancel);
    void storeRetryAfter(const Reply &reply, const QByteArray &retryAfterHeader);

    QUrl m_baseURL;
    QNetworkAccessManager *m_session;
    mutable std::mutex m_retryAfterLock;
    std::optional<double> m_serverRetryAfter;
};
