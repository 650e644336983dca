// Streamed captures: "/api/recording-chunks" (GET probe; POST begin, ticket, complete, seal,
// cancel). Parts go to storage through signed PUT addresses this server hands out; a sealed
// stream is a row of "recording_streams" with its parts, for the completion of the capture.
// TOVRIN_LOCALBACKEND_CHUNK_SECONDS sets the part length (180 by default);
// TOVRIN_LOCALBACKEND_STREAMING=0 turns streaming off.
#include "LocalBackend.h"
#include "State.h"
#include "StorageSigning.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace {

// Takes a capture in numbered parts and checks that they form one unbroken recording. A client
// begins a stream, then for each part asks for a ticket, uploads to the address it gets and
// reports the part complete, and at the end seals the stream. The row in this table, keyed by
// capture id, carries the state between these calls: complete adds to its `parts`, and seal reads
// them back in order. handle() does all the actions, after checks they share.
constexpr auto streams = "recording_streams";

// A value that is not a number, or is zero or negative, falls back to 180 just as an unset
// variable does.
qint64 chunkSeconds()
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable("TOVRIN_LOCALBACKEND_CHUNK_SECONDS").toLongLong(&ok);
    return ok && value > 0 ? value : 180;
}

// Only the exact text "0" turns streaming off. The variable is read again on each call.
bool streamingEnabled()
{
    return qEnvironmentVariable("TOVRIN_LOCALBACKEND_STREAMING") != QLatin1String("0");
}

// JSON numbers arrive as doubles, so 3 and 3.0 both pass, while 3.5, -1 and the text "3" do not.
bool isWhole(const QJsonValue &v)
{
    return v.isDouble() && std::isfinite(v.toDouble()) && std::floor(v.toDouble()) == v.toDouble() && v.toDouble() >= 0;
}

// Ticket and complete both build the path here, so the file checked is the one the address was
// signed for. Cancel deletes the folder above the parts and spells out the same prefix; the two
// must change together.
QString partObject(const QString &userId, const QString &captureId, qint64 sequence)
{
    return QStringLiteral("recording-parts/%1/%2/part-%3").arg(userId, captureId).arg(sequence);
}

// SHA-256 as lowercase hex, with the size through the pointer. An empty result means that the file
// could not be opened, and `size` is then untouched; a file of zero bytes still has a digest.
QByteArray fileDigest(const QString &path, qint64 *size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    *size = file.size();
    return hash.result().toHex();
}

Reply handle(LocalBackend &b, Request &req)
{
    const QJsonObject body = req.json();
    const QString captureId = body.value(QStringLiteral("captureId")).toString();
    // The id becomes a folder name in storage as well as the row's key, so slashes and dots must
    // not get in.
    static const QRegularExpression idForm(QStringLiteral("^[A-Za-z0-9-]{1,80}$"));
    if (!idForm.match(captureId).hasMatch())
        return Reply::error(400, QStringLiteral("captureId is missing or not valid."));
    const QString action = body.value(QStringLiteral("action")).toString();
    const QJsonObject chunk = body.value(QStringLiteral("chunk")).toObject();
    // Holds for each action, so begin and cancel have to send a chunk object too, though they read
    // nothing from it.
    if (!body.value(QStringLiteral("chunk")).isObject())
        return Reply::error(400, QStringLiteral("chunk must be an object."));

    Table &rows = b.state().table(QString::fromLatin1(streams));
    std::optional<QJsonObject> row = rows.find(captureId);
    // Checked before any action, so that a capture id begun by one user cannot be used by another.
    if (row && row->value(QStringLiteral("user_id")).toString() != req.userId)
        return Reply::error(403, QStringLiteral("This capture belongs to another account."));
    // Writes to the table only; `row` keeps the values from before.
    const auto save = [&](const QJsonObject &patch) { rows.update({Condition::eq(QStringLiteral("id"), captureId)}, patch); };

    if (action == QLatin1String("cancel")) {
        // Comes ahead of the general checks below, so a stream never begun, or cancelled already,
        // answers 410 here and not 409.
        if (!row || row->value(QStringLiteral("cancelled")).toBool())
            return Reply::error(410, QStringLiteral("Nothing to cancel."));
        QDir(StorageSigning::objectFile(b, QStringLiteral("recording-parts/%1/%2").arg(req.userId, captureId))).removeRecursively();
        // The row stays, marked as cancelled, which is what makes later tickets, completes and
        // seals fail.
        save({{QStringLiteral("cancelled"), true}, {QStringLiteral("parts"), QJsonObject{}}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }

    if (action == QLatin1String("begin")) {
        // Begin can be repeated: an existing row is left as it is, and the client gets the part
        // length stored with it, even if the setting has changed since.
        if (!row) {
            rows.insert(QJsonObject{
                {QStringLiteral("id"), captureId},
                {QStringLiteral("user_id"), req.userId},
                {QStringLiteral("client"), body.value(QStringLiteral("client")).toString()},
                {QStringLiteral("purpose"), body.value(QStringLiteral("purpose")).toString()},
                {QStringLiteral("captureMode"), body.value(QStringLiteral("captureMode"))},
                {QStringLiteral("chunkSeconds"), chunkSeconds()},
                {QStringLiteral("parts"), QJsonObject{}},
                {QStringLiteral("sealed"), false},
                {QStringLiteral("cancelled"), false},
                {QStringLiteral("created_at"), b.nowText()},
            });
            // `row` was looked up before the insert and is still empty, so it is fetched again for
            // the reply.
            row = rows.find(captureId);
        }
        return Reply::json(QJsonObject{{QStringLiteral("chunkSeconds"), row->value(QStringLiteral("chunkSeconds"))}});
    }

    // Placed after begin, the one action that may arrive without a row.
    if (!row)
        return Reply::error(409, QStringLiteral("The stream was not begun."));
    if (row->value(QStringLiteral("cancelled")).toBool())
        return Reply::error(409, QStringLiteral("The stream was cancelled."));

    if (action == QLatin1String("ticket") || action == QLatin1String("complete")) {
        // A ticket uses only the sequence, but all four numbers are required from it as well.
        for (const char *key : {"sequence", "startMs", "endMs", "size"}) {
            if (!isWhole(chunk.value(QLatin1String(key))))
                return Reply::error(400, QStringLiteral("chunk.%1 must be a whole number.").arg(QLatin1String(key)));
        }
        const qint64 sequence = qint64(chunk.value(QStringLiteral("sequence")).toDouble());
        const QString object = partObject(req.userId, captureId, sequence);
        // A ticket changes nothing in the row, so asking again for the same part does no harm to
        // the stream.
        if (action == QLatin1String("ticket"))
            return Reply::json(QJsonObject{{QStringLiteral("uploadUrl"), StorageSigning::signedUploadUrl(b, object, 3600).toString(QUrl::FullyEncoded)}});
        qint64 size = -1;
        // The digest and size come from the stored file and are compared with what the client
        // states, so a part cut short in upload is not recorded.
        const QByteArray digest = fileDigest(StorageSigning::objectFile(b, object), &size);
        if (digest.isEmpty())
            return Reply::error(409, QStringLiteral("The part was not uploaded."));
        if (digest != chunk.value(QStringLiteral("sha256")).toString().toLatin1()
            || size != qint64(chunk.value(QStringLiteral("size")).toDouble()))
            return Reply::error(409, QStringLiteral("The part does not match its ticket."));
        // Parts are keyed by their number as text, so completing the same part again replaces its
        // entry. The stored chunk keeps startMs and endMs, which seal needs.
        QJsonObject parts = row->value(QStringLiteral("parts")).toObject();
        QJsonObject stored = chunk;
        stored.insert(QStringLiteral("object"), object);
        parts.insert(QString::number(sequence), stored);
        save({{QStringLiteral("parts"), parts}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }

    if (action == QLatin1String("seal")) {
        if (!isWhole(chunk.value(QStringLiteral("chunkCount"))) || !isWhole(chunk.value(QStringLiteral("durationMs"))))
            return Reply::error(400, QStringLiteral("chunkCount and durationMs are required."));
        const qint64 count = qint64(chunk.value(QStringLiteral("chunkCount")).toDouble());
        const qint64 duration = qint64(chunk.value(QStringLiteral("durationMs")).toDouble());
        const QJsonObject parts = row->value(QStringLiteral("parts")).toObject();
        // Each part must start where the one before ended, from 0 on. Parts 0 to 180000 and 180000
        // to 300000 pass with count 2 and duration 300000; if the second began at 180001, part 1
        // would be refused.
        qint64 expectedStart = 0;
        QJsonArray ordered;
        for (qint64 i = 0; i < count; ++i) {
            const QJsonObject part = parts.value(QString::number(i)).toObject();
            if (part.isEmpty() || qint64(part.value(QStringLiteral("startMs")).toDouble()) != expectedStart)
                return Reply::error(409, QStringLiteral("Part %1 is missing or out of place.").arg(i));
            expectedStart = qint64(part.value(QStringLiteral("endMs")).toDouble());
            ordered.append(part);
        }
        // The size test catches parts numbered beyond the count, which the loop does not look at.
        // An empty stream cannot be sealed.
        if (count == 0 || expectedStart != duration || parts.size() != count)
            return Reply::error(409, QStringLiteral("The seal does not match the parts."));
        // The parts are also saved as an array, because object keys sort as text and "10" would
        // come before "2".
        save({{QStringLiteral("sealed"), true}, {QStringLiteral("chunkCount"), count},
              {QStringLiteral("durationMs"), duration}, {QStringLiteral("sealed_at"), b.nowText()},
              {QStringLiteral("orderedParts"), ordered}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("chunkCount"), count},
                                       {QStringLiteral("durationMs"), duration}});
    }
    return Reply::error(400, QStringLiteral("Unknown action."));
}

} // namespace

static RouteRegistration reg("recording_chunks", [](LocalBackend &b) {
    // The probe answers even when streaming is off, so a client can ask first; POST then gives
    // 404.
    b.route("GET", QStringLiteral("/api/recording-chunks"), b.signedIn([](Request &) {
        return Reply::json(QJsonObject{{QStringLiteral("enabled"), streamingEnabled()}});
    }));
    b.route("POST", QStringLiteral("/api/recording-chunks"), b.signedIn([&b](Request &req) {
        if (!streamingEnabled())
            return Reply::error(404, QStringLiteral("Streaming is not available."));
        return handle(b, req);
    }));
});
