// Files that go with chat questions: chat images stored per scope (a session or a project) and
// readable by their uploader only, project images readable by the project's members, and the
// text extraction of documents (PDF text through QtPdf, a stand-in text for Word and
// PowerPoint, a refusal above the size limit).
#include "LocalBackend.h"
#include "RowRules.h"
#include "State.h"

#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QUuid>

namespace {

// The product is 20971520 bytes. The extraction route compares with "greater than", so a body of
// exactly that size still passes and one byte more is refused with 413. The refusal text spells
// out 20 MB by hand, so both have to change together.
constexpr qint64 extractLimitBytes = 20 * 1024 * 1024;
// Rows tie the "storage_path" handed to clients to "file", the real path on disk. Clients only
// ever see the first. The row also holds the "user_id" that reading and deleting are matched
// against.
const char *const attachmentsTable = "_chat_attachments";
// Same pairing of "storage_path" and "file" as for chat images, but access is decided through the
// row's "project_id"; the uploader's "user_id" is recorded and takes no part in reading.
const char *const projectImagesTable = "_project_images";

// Any role other than None is enough, for adding images as well as for viewing them. The caller is
// matched by both user id and email.
bool mayUseProject(LocalBackend &b, const Request &req, const QString &projectId)
{
    return RowRules::projectRole(b, projectId, {req.userId, req.userEmail}) != RowRules::ProjectRole::None;
}

// Grants access to the session's owner first, then to anyone holding a share for the caller's
// email that the recipient has not removed.
bool mayUseSession(LocalBackend &b, const Request &req, const QString &sessionId)
{
    const auto session = b.state().table(QStringLiteral("tovrin_sessions")).find(sessionId);
    // Has to stay ahead of the owner test, which dereferences the row. An empty id is refused even
    // if a row were found for it.
    if (sessionId.isEmpty() || !session)
        return false;
    if (session->value(QStringLiteral("user_id")).toString() == req.userId)
        return true;
    // Both sides of the comparison are trimmed and lower-cased, so an invitation typed with
    // capitals or a trailing blank still matches the account's email.
    const QString email = req.userEmail.trimmed().toLower();
    for (const QJsonObject &share : b.state().table(QStringLiteral("tovrin_session_shares"))
                                        .select({{Condition::eq(QStringLiteral("session_id"), sessionId)}})) {
        // Without the empty test, a caller with no email would match a share whose "invited_email"
        // is missing, since that reads as an empty string too. A share without the removal flag
        // counts as active, and a removed one does not stop the loop from finding another.
        if (!email.isEmpty() && share.value(QStringLiteral("invited_email")).toString().trimmed().toLower() == email
            && !share.value(QStringLiteral("removed_by_recipient")).toBool())
            return true;
    }
    return false;
}

// The scope word comes straight from the query, so anything but the two known words is refused.
// The upload route relies on this: it later builds the word into the storage path.
bool mayUseScope(LocalBackend &b, const Request &req, const QString &scope, const QString &scopeId)
{
    if (scope == QLatin1String("session"))
        return mayUseSession(b, req, scopeId);
    if (scope == QLatin1String("project"))
        return mayUseProject(b, req, scopeId);
    return false;
}

// The file's name as the client sent it ("X-File-Name", percent-encoded when it says so).
QString fileName(const Request &req)
{
    const QByteArray raw = req.header("x-file-name");
    // Decoding happens only when the client announces it. With the header set, "a%20b.pdf" becomes
    // "a b.pdf"; without it the name is kept as sent, so a name that really contains "%20"
    // survives.
    if (req.header("x-header-encoding").trimmed().toLower() == "percent")
        return QUrl::fromPercentEncoding(raw);
    return QString::fromUtf8(raw);
}

// Writes the bytes under a fresh UUID inside the area's folder and returns the full path. The
// client's file name never becomes part of the disk path, so equal names cannot overwrite each
// other. An empty result means the write failed, and callers must test for it.
QString storedFile(LocalBackend &b, const QString &area, const QByteArray &bytes)
{
    const QString path = QDir(b.state().filesFolder(area)).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return State::writeFileWhole(path, bytes) ? path : QString();
}

// The type is fixed to JPEG, in line with the ".jpg" ending that both kinds of storage path get. A
// row whose file has gone from disk ends in the same 404 as a missing row.
Reply fileReply(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Reply::error(404, QStringLiteral("Image not found."));
    return Reply::bytes(file.readAll(), "image/jpeg");
}

// The text of a PDF with a page marker after each page, as the hosted extraction writes it.
std::optional<QString> pdfText(LocalBackend &b, const QByteArray &bytes)
{
    // The document is loaded by path, so the bytes go through a temporary file first. From here on
    // each way out has to pass the removal below, except when nothing was written.
    const QString path = storedFile(b, QStringLiteral("extract"), bytes);
    if (path.isEmpty())
        return std::nullopt;
    QPdfDocument document;
    const bool loaded = document.load(path) == QPdfDocument::Error::None;
    QString text;
    // Each page's text is appended and then its marker, so a two-page file ends with "-- 2 of 2
    // --". The numbers are filled into the marker before it is joined on, so a "%1" inside the
    // PDF's own text stays untouched.
    if (loaded) {
        const int pages = document.pageCount();
        for (int page = 0; page < pages; ++page)
            text += document.getAllText(page).text() + QStringLiteral("\n\n-- %1 of %2 --\n\n").arg(page + 1).arg(pages);
    }
    // Closed before the removal because some platforms refuse to delete a file that is still open.
    // Both steps run before the result is judged, so an unreadable PDF leaves no file behind
    // either.
    document.close();
    QFile::remove(path);
    // Nothing returned means the PDF could not be loaded. A PDF that loads but has no text still
    // gives a value, so the caller must test the optional and not the string.
    if (!loaded)
        return std::nullopt;
    return text;
}

const QString acceptedSentence =
    QStringLiteral("Only PDF, Word (.docx), PowerPoint (.pptx) and images (PNG, JPG, WebP) can be added.");

// The "uploadRefused" flag marks a file turned down for its size or type. A PDF of the right type
// that cannot be read goes out through the ordinary error reply instead, without the flag.
Reply refusal(int status, const QString &message)
{
    return Reply::json(QJsonObject{{QStringLiteral("uploadRefused"), true}, {QStringLiteral("error"), message}}, status);
}

} // namespace

// Stores a project image for the project's members; its storage path, empty when it could not
// be written. Paths begin with a 36-character UUID folder and "/project-files/", the form the
// apps fetch from "api/project-file-image": the project id's own UUID, else one made from it.
QString storeProjectImage(LocalBackend &b, const QString &projectId, const QString &userId, const QString &name,
                          const QByteArray &bytes)
{
    // The file is written before the row is inserted, so a failed write leaves no row pointing at
    // nothing.
    const QString file = storedFile(b, QStringLiteral("project-images"), bytes);
    if (file.isEmpty())
        return {};
    QString folder = projectId;
    // Drops the eight characters of "project-", so that an id made of this prefix and a UUID
    // yields the UUID itself.
    if (folder.startsWith(QLatin1String("project-")))
        folder = folder.mid(8);
    // An id that does not parse gives a null UUID. The replacement is a version 5 UUID, computed
    // from the whole project id, so all images of one project share the same folder every time.
    QUuid uuid = QUuid::fromString(folder);
    if (uuid.isNull())
        uuid = QUuid::createUuidV5(QUuid(), projectId);
    const QString storagePath = uuid.toString(QUuid::WithoutBraces) + QStringLiteral("/project-files/")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
    b.state().table(QLatin1String(projectImagesTable))
        .insert(QJsonObject{{QStringLiteral("project_id"), projectId},
                            {QStringLiteral("user_id"), userId},
                            {QStringLiteral("storage_path"), storagePath},
                            {QStringLiteral("file"), file},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("created_at"), b.nowText()}});
    return storagePath;
}

// The handlers capture the backend by reference, so it has to outlive the routes registered here.
static RouteRegistration reg("attachments", [](LocalBackend &b) {
    // A chat image, stored for the uploader under the chat's scope.
    b.route("POST", QStringLiteral("/api/chat-attachments"), b.signedIn([&b](Request &req) {
        const QString scope = req.queryValue(QStringLiteral("scope"));
        const QString scopeId = req.queryValue(QStringLiteral("scopeId"));
        // Access is settled before the body is looked at, so an outsider gets 403 whether or not
        // the image is empty.
        if (!mayUseScope(b, req, scope, scopeId))
            return Reply::error(403, QStringLiteral("This chat is not yours to attach to."));
        if (req.body.isEmpty())
            return Reply::error(400, QStringLiteral("The image is empty."));
        const QString file = storedFile(b, QStringLiteral("chat-attachments"), req.body);
        if (file.isEmpty())
            return Reply::error(500, QStringLiteral("The image could not be stored."));
        // For user "u1" and session "s9" this gives "u1/chat-attachments/session-s9/", then a new
        // UUID and ".jpg". It is a lookup key only; no such folder is made on disk.
        const QString storagePath = req.userId + QStringLiteral("/chat-attachments/") + scope + QLatin1Char('-')
            + scopeId + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg");
        b.state().table(QLatin1String(attachmentsTable))
            .insert(QJsonObject{{QStringLiteral("user_id"), req.userId},
                                {QStringLiteral("scope"), scope},
                                {QStringLiteral("scope_id"), scopeId},
                                {QStringLiteral("storage_path"), storagePath},
                                {QStringLiteral("file"), file},
                                {QStringLiteral("name"), fileName(req)},
                                {QStringLiteral("created_at"), b.nowText()}});
        return Reply::json(QJsonObject{{QStringLiteral("storagePath"), storagePath}});
    }));

    // A stored chat image, for the one who uploaded it only.
    b.route("GET", QStringLiteral("/api/chat-attachments"), b.signedIn([&b](Request &req) {
        // Path and user must match in the same row, so another user's path gets the same 404 as
        // one that does not exist. Someone who shares the session cannot fetch the image this way.
        const auto row = b.state().table(QLatin1String(attachmentsTable))
                             .findOne({Condition::eq(QStringLiteral("storage_path"), req.queryValue(QStringLiteral("path"))),
                                       Condition::eq(QStringLiteral("user_id"), req.userId)});
        if (!row)
            return Reply::error(404, QStringLiteral("Image not found."));
        return fileReply(row->value(QStringLiteral("file")).toString());
    }));

    // The caller's stored images of one chat.
    b.route("DELETE", QStringLiteral("/api/chat-attachments"), b.signedIn([&b](Request &req) {
        // No scope check is needed, because the user id condition limits the removal to the
        // caller's own rows. This also lets a person who has lost access to a chat clear what they
        // uploaded there.
        const QList<QJsonObject> removed = b.state().table(QLatin1String(attachmentsTable))
            .remove({Condition::eq(QStringLiteral("user_id"), req.userId),
                     Condition::eq(QStringLiteral("scope"), req.queryValue(QStringLiteral("scope"))),
                     Condition::eq(QStringLiteral("scope_id"), req.queryValue(QStringLiteral("scopeId")))});
        // The file paths are known only from the removed rows, so the rows go first and their
        // files after. The count in the reply is of rows, whether or not each file could be
        // deleted.
        for (const QJsonObject &row : removed)
            QFile::remove(row.value(QStringLiteral("file")).toString());
        return Reply::json(QJsonObject{{QStringLiteral("removed"), int(removed.size())}});
    }));

    // A project image: stored for the project's members, described in a stand-in text.
    b.route("POST", QStringLiteral("/api/project-file-image"), b.signedIn([&b](Request &req) {
        const QString projectId = req.queryValue(QStringLiteral("projectId"));
        if (!mayUseProject(b, req, projectId))
            return Reply::error(403, QStringLiteral("Only the project's members can add images."));
        if (req.body.isEmpty())
            return Reply::error(400, QStringLiteral("The image is empty."));
        // The fallback keeps the text and summary below from ending in an empty name.
        const QString name = fileName(req).isEmpty() ? QStringLiteral("Photo.jpg") : fileName(req);
        const QString storagePath = storeProjectImage(b, projectId, req.userId, name, req.body);
        if (storagePath.isEmpty())
            return Reply::error(500, QStringLiteral("The image could not be stored."));
        return Reply::json(QJsonObject{
            {QStringLiteral("storagePath"), storagePath},
            {QStringLiteral("text"), QStringLiteral("An image added to the project: ") + name + QLatin1Char('.')},
            {QStringLiteral("summary"), QStringLiteral("Image ") + name},
        });
    }));

    // A stored project image, for the project's members.
    b.route("GET", QStringLiteral("/api/project-file-image"), b.signedIn([&b](Request &req) {
        const QString path = req.queryValue(QStringLiteral("path"));
        const auto row = b.state().table(QLatin1String(projectImagesTable))
                             .findOne({Condition::eq(QStringLiteral("storage_path"), path)});
        // The project comes from the stored row and not from the request, so a caller cannot name
        // a project of their own to reach another's image. Non-members get the same 404 as for an
        // unknown path, which does not reveal that the image exists.
        if (!row || !mayUseProject(b, req, row->value(QStringLiteral("project_id")).toString()))
            return Reply::error(404, QStringLiteral("Image not found."));
        return fileReply(row->value(QStringLiteral("file")).toString());
    }));

    // A document's text.
    b.route("POST", QStringLiteral("/api/extract-context-file"), b.signedIn([&b](Request &req) {
        const QString name = fileName(req);
        // Size is tested before type, so an oversized file of an unsupported type is answered with
        // 413 and not 415.
        if (req.body.size() > extractLimitBytes)
            return refusal(413, QStringLiteral("This file is larger than 20 MB."));
        const QByteArray type = req.header("content-type").trimmed().toLower();
        if (type == "application/pdf") {
            const std::optional<QString> text = pdfText(b, req.body);
            if (!text)
                return Reply::error(422, QStringLiteral("The PDF could not be read."));
            return Reply::json(QJsonObject{{QStringLiteral("text"), *text}});
        }
        if (type == "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
            || type == "application/vnd.openxmlformats-officedocument.presentationml.presentation") {
            const bool slides = type.endsWith("presentation");
            // Name and kind are filled in by one call, which replaces both places in a single
            // pass. With two chained calls, a file name containing "%2" would be taken for the
            // second place.
            return Reply::json(QJsonObject{
                {QStringLiteral("text"), QStringLiteral("Text of %1, a %2 read by the local backend: its outline, "
                                                        "headings and notes stand here.")
                                             .arg(name, slides ? QStringLiteral("PowerPoint deck")
                                                               : QStringLiteral("Word document"))}});
        }
        return refusal(415, acceptedSentence);
    }));
});
