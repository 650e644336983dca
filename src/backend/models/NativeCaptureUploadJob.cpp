/*
 * Derives a capture's id, words the status of a finished capture, and turns audio origins and
 * server stages into text. The id comes from the manifest beside the audio file when that holds a
 * usable one, and otherwise from a hash of the file's properties. Stage names are listed once for
 * reading and once for writing, and the two lists must agree.
 */
#include "backend/models/NativeCaptureUploadJob.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

QString nativeAudioOriginText(NativeAudioOrigin origin)
{
    return origin == NativeAudioOrigin::upload ? QStringLiteral("upload") : QStringLiteral("recording");
}

QString NativeCaptureUploadJob::captureIdFor(const QString &filePath, qint64 fileSize, NativeCapturePurpose purpose)
{
    const QFileInfo info(filePath);
    // Only the last extension is dropped: "/a/talk.v2.m4a" leads to
    // "/a/talk.v2.capture-stream/manifest.json".
    const QString stream = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".capture-stream");
    QFile manifest(stream + QStringLiteral("/manifest.json"));
    if (manifest.open(QIODevice::ReadOnly)) {
        // A manifest that is not valid JSON gives an empty object and so an empty id, which fails
        // the pattern and leads to the hash below.
        const QJsonObject object = QJsonDocument::fromJson(manifest.readAll()).object();
        const QString stored = object.value(QLatin1String("captureId")).toString();
        // The id travels in headers and paths: only a well-formed one is taken from disk.
        static const QRegularExpression wellFormed(QStringLiteral("^[0-9A-Za-z_-]{1,64}\\z"));
        if (wellFormed.match(stored).hasMatch())
            return stored;
    }
    const QDateTime modified = info.lastModified();
    const qint64 seconds = modified.isValid() ? modified.toSecsSinceEpoch() : 0;
    // The directory is not part of the hash, so a file moved with its modification time intact
    // keeps its id. A change of name, size, time in whole seconds or purpose gives another.
    // Example: "talk.m4a|1000|1700000000|meeting".
    const QString source = info.fileName() + QLatin1Char('|') + QString::number(fileSize) + QLatin1Char('|')
        + QString::number(seconds) + QLatin1Char('|') + nativeCapturePurposeText(purpose);
    const QByteArray digest = QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256);
    // Sixteen bytes give 32 hex digits, which also fit the pattern required of a stored id.
    return QString::fromLatin1(digest.left(16).toHex());
}

QString NativeCaptureResult::statusText() const
{
    const bool lecture = session.capturePurpose == NativeCapturePurpose::Lecture;
    // Still being made on the server: its row stands in for the capture.
    if (session.serverCaptureId || (session.pendingCaptureId && !session.captureFailure)) {
        return lecture ? QStringLiteral("Creating your lecture in the background.")
                       : QStringLiteral("Creating your meeting in the background.");
    }
    if (!savedToCloud)
        return QStringLiteral("Transcript ready. Sign in to save sessions.");
    if (lecture) {
        // An error that is present but empty counts as no error.
        if (session.studyMaterialError && !session.studyMaterialError->isEmpty())
            return QStringLiteral("Lecture saved. Study material needs a retry.");
        return title + QStringLiteral(" saved.");
    }
    // Reached for meetings only, since the lecture branch has already returned.
    if (!insightError.isEmpty())
        return QStringLiteral("Transcript saved. Insights are pending.");
    return title + QStringLiteral(" saved.");
}

NativeCaptureServerStage nativeCaptureServerStage(const QString &text)
{
    static const QList<std::pair<QString, NativeCaptureServerStage>> stages = {
        {QStringLiteral("unknown"), NativeCaptureServerStage::unknown},
        {QStringLiteral("transcribing"), NativeCaptureServerStage::transcribing},
        {QStringLiteral("summarizing"), NativeCaptureServerStage::summarizing},
        {QStringLiteral("notes"), NativeCaptureServerStage::notes},
        {QStringLiteral("saving"), NativeCaptureServerStage::saving},
        {QStringLiteral("done"), NativeCaptureServerStage::done},
        {QStringLiteral("failed"), NativeCaptureServerStage::failed},
    };
    for (const auto &[name, stage] : stages) {
        if (name == text)
            return stage;
    }
    // A name not in the table reads as unknown instead of failing.
    return NativeCaptureServerStage::unknown;
}

QString nativeCaptureServerStageText(NativeCaptureServerStage stage)
{
    // With no default case, a compiler can warn when a new stage is not handled here. The table
    // above gives no such warning and has to be extended by hand.
    switch (stage) {
    case NativeCaptureServerStage::unknown: return QStringLiteral("unknown");
    case NativeCaptureServerStage::transcribing: return QStringLiteral("transcribing");
    case NativeCaptureServerStage::summarizing: return QStringLiteral("summarizing");
    case NativeCaptureServerStage::notes: return QStringLiteral("notes");
    case NativeCaptureServerStage::saving: return QStringLiteral("saving");
    case NativeCaptureServerStage::done: return QStringLiteral("done");
    case NativeCaptureServerStage::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("unknown");
}
