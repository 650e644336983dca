// Direct uploads of finished recordings: "/api/uploads/begin" hands out the storage service's
// signed PUT address and a resumable-upload ticket for the audio; "/api/uploads/complete" starts the capture job once the audio (or a
// sealed stream) is there, and says "uploadMissing" otherwise.
#include "CaptureJobs.h"
#include "LocalBackend.h"
#include "State.h"
#include "StorageSigning.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

const QString uploadsTable = QStringLiteral("capture_uploads");
const QString bucket = QStringLiteral("recordings");

// The stored object of a capture: "<bucket>/<user>/<capture>.m4a".
QString objectName(const QString &userId, const QString &captureId)
{
    // Gives "u1/c1.m4a" for user "u1" and capture "c1", without the bucket. Callers that need the
    // storage path put the bucket and a slash in front. Both routes check the capture id before it
    // gets here, because it becomes part of a file path.
    return userId + QLatin1Char('/') + captureId + QStringLiteral(".m4a");
}

// Builds the job's description from the client's JSON, except for the size, which the caller
// passes in as measured from storage. Missing fields do not fail: the title becomes an empty
// string and the duration 0.
QJsonObject infoFrom(const QJsonObject &body, qint64 size)
{
    // An absent or unknown purpose falls back to "meeting", so the job sees only the two known
    // values.
    return QJsonObject{{QStringLiteral("title"), body.value(QStringLiteral("title")).toString()},
                       {QStringLiteral("purpose"), body.value(QStringLiteral("purpose")).toString() == QLatin1String("lecture")
                                                       ? QStringLiteral("lecture")
                                                       : QStringLiteral("meeting")},
                       {QStringLiteral("durationMs"), body.value(QStringLiteral("durationMs")).toDouble()},
                       {QStringLiteral("size"), double(size)}};
}

// The bytes of audio stored for a capture: the whole file when it was uploaded, else the parts
// of its stream that storage holds (a streamed capture has no whole file).
qint64 storedAudioBytes(LocalBackend &b, const QString &userId, const QString &captureId)
{
    // The whole file wins when both forms exist, so the same audio is not counted twice.
    const QFileInfo whole(StorageSigning::objectFile(b, bucket + QLatin1Char('/') + objectName(userId, captureId)));
    if (whole.exists())
        return whole.size();
    // A capture with no stream row, or with one that belongs to another user, counts as 0 bytes.
    const auto stream = b.state().table(QStringLiteral("recording_streams")).find(captureId);
    if (!stream || stream->value(QStringLiteral("user_id")).toString() != userId)
        return 0;
    qint64 total = 0;
    const QJsonObject parts = stream->value(QStringLiteral("parts")).toObject();
    // Sums what is really on disk, not what the row claims. Parts with an unsafe path or no file
    // add nothing: files of 400000 and 250000 bytes plus one missing part give 650000.
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        const QString object = it.value().toObject().value(QStringLiteral("object")).toString();
        if (!StorageSigning::isSafeObjectPath(object))
            continue;
        // A part's recorded path is used as it stands, with no bucket or user put in front, unlike
        // the whole file's path above.
        const QFileInfo part(StorageSigning::objectFile(b, object));
        if (part.exists())
            total += part.size();
    }
    return total;
}

} // namespace

static RouteRegistration reg("uploads", [](LocalBackend &b) {
    // Receives no audio itself: it records who owns the capture id, then returns what the client
    // needs to send the bytes to storage.
    b.route("POST", QStringLiteral("/api/uploads/begin"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString captureId = body.value(QStringLiteral("captureId")).toString();
        if (!CaptureJobs::isValidCaptureId(captureId))
            return Reply::error(400, QStringLiteral("A capture id is required."));
        Table &uploads = b.state().table(uploadsTable);
        // Must run before the upsert below, which writes the caller's id into the row and would
        // otherwise hand the capture to a second account. The owner may call again and gets a
        // fresh address and token.
        if (const auto existing = uploads.find(captureId);
            existing && existing->value(QStringLiteral("user_id")).toString() != req.userId)
            return Reply::error(403, QStringLiteral("This capture belongs to another account."));
        uploads.upsert(QJsonObject{{QStringLiteral("id"), captureId},
                                   {QStringLiteral("user_id"), req.userId},
                                   {QStringLiteral("announcedSize"), body.value(QStringLiteral("size")).toDouble()}});
        // The signed address and the token are both made for this full path, bucket included,
        // while the reply's "path" leaves the bucket out because it has its own field.
        const QString object = bucket + QLatin1Char('/') + objectName(req.userId, captureId);
        return Reply::json(QJsonObject{
            {QStringLiteral("uploadUrl"), StorageSigning::signedUploadUrl(b, object).toString(QUrl::FullyEncoded)},
            {QStringLiteral("resumableUrl"), StorageSigning::resumableEndpoint(b).toString(QUrl::FullyEncoded)},
            {QStringLiteral("uploadToken"), StorageSigning::uploadToken(b, object)},
            {QStringLiteral("bucket"), bucket},
            {QStringLiteral("path"), objectName(req.userId, captureId)}});
    }));

    b.route("POST", QStringLiteral("/api/uploads/complete"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString captureId = body.value(QStringLiteral("captureId")).toString();
        if (!CaptureJobs::isValidCaptureId(captureId))
            return Reply::error(400, QStringLiteral("A capture id is required."));
        // A capture that already has a job skips the storage checks and the start, so a repeated
        // call just reports that job's state.
        QJsonObject job = CaptureJobs::current(b, req.userId, captureId);
        if (job.isEmpty()) {
            // Both fields are needed: "streamOnly" set to true and "progressive" holding an
            // object. If either is missing, the whole file has to be in storage.
            const bool streamed = body.value(QStringLiteral("streamOnly")).toBool()
                                  && body.value(QStringLiteral("progressive")).isObject();
            // Only a row owned by someone else is refused. Having no row is accepted here, and the
            // file is then looked up under the caller's own user id.
            const auto upload = b.state().table(uploadsTable).find(captureId);
            if (upload && upload->value(QStringLiteral("user_id")).toString() != req.userId)
                return Reply::error(403, QStringLiteral("This capture belongs to another account."));
            const QString file = StorageSigning::objectFile(b, bucket + QLatin1Char('/') + objectName(req.userId, captureId));
            const bool stored = QFileInfo::exists(file);
            // The "uploadMissing" flag lets the client tell this case from other failures and send
            // the audio before calling again.
            if (!streamed && !stored)
                return Reply::json(QJsonObject{{QStringLiteral("uploadMissing"), true},
                                               {QStringLiteral("error"), QStringLiteral("Upload the audio first.")}},
                                   409);
            // The size is measured at this moment: the whole file's length if there is one,
            // otherwise the sum of the stream's stored parts, which can be 0.
            job = CaptureJobs::start(b, req.userId, captureId, infoFrom(body, storedAudioBytes(b, req.userId, captureId)));
            // An empty object is how a refused start shows itself, and it is answered like the
            // ownership check above.
            if (job.isEmpty())
                return Reply::error(403, QStringLiteral("This capture belongs to another account."));
        }
        // New and existing jobs share this exit, so the HTTP status comes from the job's state and
        // not from which path was taken.
        const auto [status, payload] = CaptureJobs::replyFor(b, job);
        return Reply::json(payload, status);
    }));
});
