#pragma once

#include "backend/models/NativeCaptureUploadJob.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QMap>
#include <functional>
#include <optional>

class NativeSessionStore;

namespace TovrinNativeCaptureAPI {

// How the streaming upload of an in-app recording ended.
struct ProgressiveFinish
{
    enum class Kind { nothingStreamed, gaveUp, sealed };
    Kind kind = Kind::nothingStreamed;
    QMap<QString, qint64> summary; // the seal reply, for sealed
};

// What the capture calls need of the parts of the application above the backend: the capture
// upload queue, the in-app recorder's inbox and streaming, and the session list. The
// application installs them at start; each has a harmless default.
struct CaptureServices
{
    // Capture upload queue.
    std::function<std::optional<NativeCaptureResult>(const QString &fileName)> finishedResult;
    std::function<QCoro::Task<NativeCaptureResult>(NativeCaptureUploadJob job, QString filePath, QString accessToken)>
        upload;
    // In-app recorder.
    std::function<QString()> inboxDirectory;
    std::function<std::optional<double>(const QString &path)> playableDuration; // seconds
    std::function<void()> refreshInbox;
    // Ends the in-use hold of one inbox file (and refreshes the unsaved list).
    std::function<void(const QString &fileName)> releaseInboxFile;
    std::function<QCoro::Task<ProgressiveFinish>(QString path, QString accessToken)> finishProgressive;
    std::function<void(const QString &path, const QString &reason)> markFallback;
    // Session list (the session store by default).
    std::function<void(const NativeSessionRecord &placeholder)> upsertPlaceholder;
    std::function<void(const QString &captureId, const QString &keepId)> removeCaptureRows;
    std::function<void(const NativeCaptureResult &result)> upsertCapture;
    std::function<void(const QString &captureId, const QString &message)> markCaptureFailed;
};

CaptureServices &captureServices();
void setCaptureServices(CaptureServices services);
// Points the session-list members at this store (the application's, at start).
void useSessionList(NativeSessionStore *store);

// ---- Upload requests and tickets --------------------------------------------------------------

struct DirectUploadTicket
{
    QString uploadURL;
    QString path;
    std::optional<QString> resumableURL;
    std::optional<QString> uploadToken;
    std::optional<QString> bucket;
    bool operator==(const DirectUploadTicket &) const = default;
};

// The backend does not offer direct uploads.
class DirectUploadUnavailable : public TovrinError
{
public:
    enum class Kind { notOffered };
    DirectUploadUnavailable();
    Kind kind() const { return Kind::notOffered; }
};

// Control characters removed, then trimmed.
QString cleanText(const QString &text);

// The whole-file upload (no body: the queue attaches the audio).
URLRequest captureUploadRequest(const NativeCaptureUploadJob &job, const QString &accessToken);
// The PUT of the audio to the job's signed address.
URLRequest directUploadRequest(const NativeCaptureUploadJob &job);
QJsonObject directUploadBody(const NativeCaptureUploadJob &job);
QCoro::Task<DirectUploadTicket> beginDirectUpload(NativeCaptureUploadJob job, qint64 fileSize, QString accessToken);
QCoro::Task<StatusPayload> completeDirectUpload(NativeCaptureUploadJob job, QString accessToken);

QString mimeType(const QString &filePath, const QString &fallback);
// Length of a media file in milliseconds; 0 when it cannot be read.
QCoro::Task<double> mediaDurationMs(QString filePath);
QCoro::Task<qint64> audioDurationMs(QString filePath);

} // namespace TovrinNativeCaptureAPI
