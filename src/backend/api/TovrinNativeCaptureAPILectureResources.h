#pragma once

#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/models/NativeLectureResources.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QJsonObject>
#include <QPair>
#include <QString>
#include <optional>

// The "/api/lecture-resources" family: a lecture's materials, named by its session id and its
// owner's user id. Each call sends one request, never retries and keeps nothing. A transfer
// failure passes through as NativeURLError; a refused request is a NativeCaptureError with the
// reply's own text or the call's fallback sentence.
namespace TovrinNativeCaptureAPI {

QCoro::Task<NativeLectureResources> lectureResources(QString sessionId, QString ownerUserId, QString accessToken);

// The materials after the upload and the id of the stored document (empty when the reply names none).
QCoro::Task<QPair<NativeLectureResources, QString>> uploadLectureResource(QString sessionId, QString ownerUserId,
                                                                          QString fileName, QByteArray data,
                                                                          QString contentType, QString accessToken);

// Runs one preparation step (the backend answers when it is done).
QCoro::Task<NativeLectureResources> prepareLectureResource(QString step, QString sessionId, QString ownerUserId,
                                                           std::optional<QString> documentId, bool force,
                                                           QString accessToken);

QCoro::Task<NativeLectureResources> removeLectureResource(QString sessionId, QString ownerUserId, QString documentId,
                                                          QString accessToken);

// The document's own file, or with preview its PDF preview (for a PPTX); the bytes as they came.
QCoro::Task<QByteArray> lectureResourceFile(bool preview, QString sessionId, QString ownerUserId, QString documentId,
                                            QString accessToken);

QCoro::Task<NativeLectureResourceUpdate> lectureResourceProgress(QString sessionId, QString ownerUserId,
                                                                 qint64 revision, QString accessToken);

// One page as an image, cropped to the box text when one is given. Every failure but the
// transfer's own is server("The slide image is not available.").
QCoro::Task<QImage> lecturePageImage(QString sessionId, QString ownerUserId, QString documentId, qint64 page,
                                     std::optional<QString> box, QString accessToken);

// The error text of a refused lecture-resource reply: "error", else "message", else
// "detail"."message" (non-empty strings only, taken as they are), else the fallback.
QString resourceErrorMessage(const QJsonObject &reply, const QString &fallback);

} // namespace TovrinNativeCaptureAPI
