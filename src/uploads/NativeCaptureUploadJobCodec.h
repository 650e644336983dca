#pragma once

#include "backend/models/NativeCaptureUploadJob.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>

// The job file of the capture upload queue: one JSON object keyed by the job's field names,
// dates as ISO 8601 in UTC without fractional seconds. Reading is strict: a missing required
// key, a null or mistyped value, an unknown enumeration value or a date in another form makes
// the whole file unreadable. Only "origin" is read leniently.
namespace NativeCaptureUploadJobCodec {

QJsonObject toJson(const NativeCaptureUploadJob &job);
QByteArray encode(const NativeCaptureUploadJob &job);

std::optional<NativeCaptureUploadJob> fromJson(const QJsonObject &object);
std::optional<NativeCaptureUploadJob> decode(const QByteArray &bytes);

QString dateText(const QDateTime &date);
// Exactly "YYYY-MM-DDTHH:MM:SSZ" (or a numeric offset); nothing for any other form.
std::optional<QDateTime> parseDate(const QString &text);

} // namespace NativeCaptureUploadJobCodec
