#pragma once

#include "backend/models/NativeCaptureUploadJob.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QMap>
#include <functional>
#include <optional>

namespace TovrinNativeCaptureAPI {

// How the streaming upload of an in-app recording ended.
struct ProgressiveFinish
{
    enum class Kind { nothingStreamed, gaveUp, sealed };
    Kind kind = Kind::nothingStreamed;
    QMap<QString, qint64> summary; // the seal reply, for sealed
};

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

// The backend does not offer direct uploads (it answered `status`).
class DirectUploadUnavailable : public TovrinError
{
public:
    enum class Kind { notOffered };
    explicit DirectUploadUnavailable(int status = 0);
    Kind kind() const { return Kind::notOffered; }
    int status() const { return m_status; }

private:
    int m_status = 0;
};

// Control characters removed, then trimmed.
QString cleanText(const QString &text);

// The whole-file upload (no body: the queue attaches the audio).
URLRequest captureUploadRequest(const NativeCaptureUploadJob &job, const QString &accessToken);
// The PUT of the audio to the job's signed address.
URLRequest directUploadRequest(const NativeCaptureUploadJob &job);
QJsonObject directUploadBody(const NativeCaptureUploadJob &job);
QCoro::Task<DirectUploadTicket> beginDirectUpload(NativeCaptureUploadJob job, qint64 fileSize, QString accessToken);
// The completion of a direct upload. For a recording of the in-window inbox, `stream` says how
// its streaming ended and `streamedSeconds` is the playable length of a sealed stream's file
// when the job has no stored audio.
QCoro::Task<StatusPayload> completeDirectUpload(NativeCaptureUploadJob job, QString accessToken,
                                                ProgressiveFinish stream = {},
                                                std::optional<double> streamedSeconds = std::nullopt);

QString mimeType(const QString &filePath, const QString &fallback);
// Length of a media file in milliseconds; 0 when it cannot be read.
QCoro::Task<double> mediaDurationMs(QString filePath);
QCoro::Task<qint64> audioDurationMs(QString filePath);

} // namespace TovrinNativeCaptureAPI
