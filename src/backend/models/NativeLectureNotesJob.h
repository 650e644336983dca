#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One reply about the backend job that writes a lecture's study notes.
struct NativeLectureNotesJob
{
    QString status;
    QString jobId;
    QString sourceFingerprint;
    qint64 completed = 0;
    qint64 drafted = 0;
    qint64 total = 0;
    std::optional<QDateTime> heartbeatAt;
    QString error;
    QString errorCode;
    qint64 errorStatus = 0;
    std::optional<QJsonObject> preview;
    std::optional<QJsonObject> material;
    QString title;

    NativeLectureNotesJob() = default;
    // Reads one reply object; never fails.
    NativeLectureNotesJob(const QJsonObject &payload, const QString &fallbackFingerprint);

    // Failed for a passing reason (time-out, rate limit, server trouble): following it later may help.
    bool failedForNow() const;
    // "3 of 12 parts ready", or empty while the parts are not counted.
    QString progressText() const;
};

// What the screens keep while they follow a notes job.
struct NativeLectureNotesProgress
{
    qint64 completed = 0;
    qint64 drafted = 0;
    qint64 total = 0;
    std::optional<QDateTime> heartbeatAt;
    std::optional<QDateTime> resumeAt;

    bool operator==(const NativeLectureNotesProgress &) const = default;
};
