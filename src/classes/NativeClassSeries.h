#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One lecture of a class: its session and the two fields only a class carries.
struct NativeClassLecture
{
    NativeSessionRecord record;
    bool stale = true;
    QString contributedByUserId;

    QString id() const { return record.id; }
    bool operator==(const NativeClassLecture &) const = default;
};

// One class as the viewer sees it: revision, rights and lectures in class order.
struct NativeClassSeriesResponse
{
    qint64 revision = 0;
    bool canEdit = false;
    bool canManage = false;
    QList<NativeClassLecture> lectures;

    // Throws NativeCaptureError::invalidResponse without a "workspace" object or a "sessions"
    // array of objects; every other field falls back to its default.
    static NativeClassSeriesResponse fromPayload(const QJsonObject &payload);
    bool operator==(const NativeClassSeriesResponse &) const = default;
};

// The class reads of the product backend and their saved copies.
namespace NativeClassSeriesAPI {

// "class-series:<owner>:<project>"
QString cacheKey(const QString &projectId, const QString &ownerUserId);
// A read (no action: GET, 15 s) or a class action (POST, 45 s; 600 s for "generate"). A
// successful reply is saved as the class's copy.
QCoro::Task<NativeClassSeriesResponse> load(QString projectId, QString ownerUserId, QString accessToken,
                                           qint64 revision, std::optional<QJsonObject> action);
// The last saved reply; none when there is no readable one.
std::optional<NativeClassSeriesResponse> cached(const QString &projectId, const QString &ownerUserId);

} // namespace NativeClassSeriesAPI
