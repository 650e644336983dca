/*
 * Carries out the calls for asks between teammates and prepares what goes into them and what comes
 * back. The body builders make the JSON for an action; act and rewrite pass it to post, which adds
 * the project's keys and hands over to send, where the token is checked and refusals become
 * errors. Files take their own path: upload sends raw bytes and returns a ProjectAskFile for use
 * in a reply body, and download writes the bytes received into a fresh private folder. The
 * remaining functions decide which file types are offered, how a received file is named and
 * whether it could be run.
 */
#include "backend/projects/ProjectAskAPI.h"
#include "platform/FileChooser.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/RawUploadHeaders.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "platform/Folders.h"
#include "backend/projects/ProjectTimelineMutationAPI.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUuid>

using ProjectAskReading::askString;

namespace {

const QString handoffsPath = QStringLiteral("api/project-handoffs");
const QString filePath = QStringLiteral("api/project-handoff-file");
const QString signInSentence = QStringLiteral("Sign in to ask a teammate.");
const QString refusedSentence = QStringLiteral("The ask could not be sent. Please try again.");
const QString unavailableSentence = QStringLiteral("This file is not available.");

// The endpoint with its query values, each percent-encoded as one value.
QUrl endpoint(const QString &path, const QList<QPair<QString, QString>> &query = {})
{
    QUrl url = TovrinNativeCaptureAPI::endpointURL(path);
    // Checked before the query is added, so a missing or relative backend address fails here and
    // no request is built.
    if (!url.isValid() || url.isRelative())
        throw NativeAccountError::invalidBackendURL();
    QStringList items;
    for (const auto &[key, value] : query)
        items.append(key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    // Without query values the URL is left alone and gets no trailing "?".
    if (!items.isEmpty())
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

// The owner is sent as an empty value when the project has no cloud part; the key itself is always
// there.
QList<QPair<QString, QString>> projectQuery(const ProjectRowData &project)
{
    return {{QStringLiteral("projectId"), project.id},
            {QStringLiteral("ownerUserId"), project.cloud ? project.cloud->ownerUserId : QString()}};
}

// The message of a refusal: the reply's "error" (an object's "message"), else the fixed one.
QString refusalMessage(const QJsonObject &object)
{
    QJsonValue error = object.value(QStringLiteral("error"));
    if (error.isObject())
        error = error.toObject().value(QStringLiteral("message"));
    // An error given as a number or Boolean is also turned into text; an absent, blank or nested
    // value falls back on the fixed sentence.
    const QString message = askString(error);
    return message.trimmed().isEmpty() ? refusedSentence : message;
}

// The request runner: credentials, the token check, the JSON reply, refusals as errors.
QCoro::Task<QJsonObject> send(HTTPRequest request, QString token)
{
    // A token made only of blanks is refused as well, before anything is sent.
    if (token.trimmed().isEmpty())
        throw NativeAccountError::server(signInSentence);
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader("Accept", "application/json");
    const HTTPReply reply = co_await TovrinNativeCaptureAPI::send(std::move(request));
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    // A successful reply that is not a JSON object comes back as an empty object, not as an error.
    // Callers therefore have to test for the field they need.
    const QJsonObject object = document.isObject() ? document.object() : QJsonObject();
    if (reply.isSuccess())
        co_return object;
    throw NativeAccountError::server(refusalMessage(object));
}

QCoro::Task<QJsonObject> post(ProjectRowData project, QString token, QJsonObject body)
{
    const QJsonObject keys = ProjectTimelineMutationAPI::projectKeys(project);
    // The project's keys go in last, so they replace entries of the same name in the caller's
    // body.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        body.insert(it.key(), it.value());
    HTTPRequest request(endpoint(handoffsPath), "POST");
    request.setTimeout(ProjectAskAPI::actionTimeoutSeconds);
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    co_return co_await send(std::move(request), std::move(token));
}

QJsonObject objectOf(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject();
}

// The email identifies the member when there is one; the name stands in only when it is empty.
QString recipientOf(const ProjectAskMember &member)
{
    return member.email.isEmpty() ? member.name : member.email;
}

} // namespace

namespace ProjectAskAPI {

QCoro::Task<QList<ProjectAsk>> list(ProjectRowData project, QString token)
{
    HTTPRequest request(endpoint(handoffsPath, projectQuery(project)), "GET");
    request.setTimeout(listTimeoutSeconds);
    const QJsonObject reply = co_await send(std::move(request), std::move(token));
    QList<ProjectAsk> asks;
    const QJsonValue handoffs = reply.value(QStringLiteral("handoffs"));
    for (const QJsonValue &value : handoffs.isArray() ? handoffs.toArray() : QJsonArray()) {
        ProjectAsk ask(objectOf(value));
        // Entries without an id are skipped, which also removes those that were no objects. A
        // reply without a "handoffs" array gives an empty list.
        if (!ask.id.isEmpty())
            asks.append(std::move(ask));
    }
    co_return asks;
}

// Unlike list, which skips unusable entries, this expects exactly one ask in the reply and throws
// when it has no id.
QCoro::Task<ProjectAsk> act(ProjectRowData project, QString token, QJsonObject body)
{
    const QJsonObject reply = co_await post(std::move(project), std::move(token), std::move(body));
    ProjectAsk ask(objectOf(reply.value(QStringLiteral("handoff"))));
    if (ask.id.isEmpty())
        throw NativeAccountError::invalidResponse();
    co_return ask;
}

// The suggestion sits inside "handoff" in the reply. An empty deliverable is accepted, but without
// a request text the reply is treated as invalid.
QCoro::Task<Rewrite> rewrite(ProjectRowData project, QString token, QJsonObject body)
{
    const QJsonObject reply = co_await post(std::move(project), std::move(token), std::move(body));
    const QJsonObject suggestion =
        objectOf(objectOf(reply.value(QStringLiteral("handoff"))).value(QStringLiteral("suggestion")));
    Rewrite result{askString(suggestion.value(QStringLiteral("request"))),
                   askString(suggestion.value(QStringLiteral("deliverable")))};
    if (result.request.isEmpty())
        throw NativeAccountError::invalidResponse();
    co_return result;
}

QCoro::Task<ProjectAskFile> upload(ProjectRowData project, QString token, QString askId, QString localPath)
{
    // The size is known before anything is read: a large file is refused without loading it.
    const QFileInfo info(localPath);
    const QString name = info.fileName();
    if (info.exists() && info.isFile() && info.size() > largestUpload)
        throw NativeAccountError::server(name + QStringLiteral(" is over 5 MB."));
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw TovrinError(QStringLiteral("%1 could not be read.").arg(name));
    // Reads at most one byte past the limit. That is enough to notice a file that grew after the
    // size check, or one whose size could not be known beforehand, without loading all of it.
    const QByteArray bytes = file.read(largestUpload + 1);
    // A read that fails partway can still return some bytes, so the error state is tested before
    // they are used.
    if (file.error() != QFileDevice::NoError)
        throw TovrinError(QStringLiteral("%1 could not be read.").arg(name));
    if (bytes.size() > largestUpload)
        throw NativeAccountError::server(name + QStringLiteral(" is over 5 MB."));

    // The ask's id and the project travel in the query because the body is the file itself.
    auto query = projectQuery(project);
    query.append({QStringLiteral("id"), askId});
    HTTPRequest request(endpoint(filePath, query), "POST");
    request.setTimeout(fileTimeoutSeconds);
    request.setHeader("Content-Type", contentType(localPath).toUtf8());
    RawUploadHeaders::setFileName(request, name);
    request.body = bytes;
    const QJsonObject reply = co_await send(std::move(request), std::move(token));
    // The reply object is itself the file's record, not nested under a key. Without a path the
    // file could not be referred to later, so such a reply is refused.
    ProjectAskFile uploaded(reply);
    if (uploaded.path.isEmpty())
        throw NativeAccountError::invalidResponse();
    co_return uploaded;
}

// Talks to the API directly instead of through send, because a successful reply holds the file's
// bytes and not JSON. Any refusal becomes the one fixed sentence.
QCoro::Task<QString> download(ProjectAskFile file, QString token)
{
    HTTPRequest request(endpoint(filePath, {{QStringLiteral("path"), file.path}}), "GET");
    request.setTimeout(fileTimeoutSeconds);
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    const HTTPReply reply = co_await TovrinNativeCaptureAPI::send(std::move(request));
    if (!reply.isSuccess())
        throw NativeAccountError::server(unavailableSentence);

    const QString root = Folders::current().ensureTemporary() + QStringLiteral("/TovrinAskFiles");
    // Each download gets a folder of its own, so two files with the same name never meet and the
    // file can keep its readable name.
    const QString folder = root + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The root has to exist before the folder inside it; the left side of the "or" runs first and
    // stops the rest when it fails.
    if (!Folders::makePrivateDir(root) || !Folders::makePrivateDir(folder))
        throw TovrinError(QStringLiteral("The folder for received files could not be made."));
    // The name comes from the backend's record, so it is cleaned first; with no "/" left in it the
    // target lies directly in the new folder.
    const QString target = folder + QLatin1Char('/') + downloadName(file.name);
    QFile out(target);
    // Private to the user and never executable, whatever the file claims to be.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
        || out.write(reply.body) != reply.body.size() || !out.flush()) {
        // A short write or a failed flush would leave a truncated file behind, so it is removed
        // before the error is thrown.
        out.remove();
        throw TovrinError(QStringLiteral("%1 could not be saved.").arg(downloadName(file.name)));
    }
    out.close();
    co_return target;
}

const QStringList &fileTypes()
{
    // Built once, on the first call, and shared afterwards.
    static const QStringList types = [] {
        QStringList list{QStringLiteral("application/pdf"), QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                         QStringLiteral("image/webp")};
        const QMimeDatabase mimes;
        // The names of these two types are looked up in the MIME database by suffix. A system
        // whose database does not know one simply does not offer it; isDefault() marks the
        // catch-all type returned for unknown suffixes.
        for (const QString &suffix : {QStringLiteral("docx"), QStringLiteral("pptx")}) {
            const QMimeType type = mimes.mimeTypeForFile(QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
            if (type.isValid() && !type.isDefault())
                list.append(type.name());
        }
        return list;
    }();
    return types;
}

QStringList fileNameFilters()
{
    // The type database's patterns are lower case; "SCAN.PDF" must show too.
    const QMimeDatabase mimes;
    QStringList suffixes;
    // A type may have several suffixes, and two types may share one, hence the removal of
    // duplicates below.
    for (const QString &name : fileTypes())
        suffixes += mimes.mimeTypeForName(name).suffixes();
    suffixes.removeDuplicates();
    return {FileChooser::nameFilter(QStringLiteral("Documents and images"), suffixes)};
}

QString contentType(const QString &localPath)
{
    // Goes by the file name alone; the content is not opened. An unknown suffix is sent as plain
    // binary data.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(localPath, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
}

// Turns a received name into one that is a single path component. Control characters vanish and
// "/" becomes "-", so "a/b.pdf" is saved as "a-b.pdf".
QString downloadName(const QString &name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            continue;
        cleaned.append(c == QLatin1Char('/') ? QLatin1Char('-') : c);
    }
    // Tested after the cleaning, so a name made up only of control characters also ends as "file".
    // The two dot names would mean a directory.
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
        return QStringLiteral("file");
    // File systems take 255 bytes a name: a longer one loses the end of its stem, keeping the
    // extension so the type stays known.
    constexpr qsizetype longest = 255;
    if (cleaned.toUtf8().size() > longest) {
        const qsizetype dot = cleaned.lastIndexOf(QLatin1Char('.'));
        // The extension counts only when its dot is not the first character and it has at most 16
        // characters, dot included. Otherwise the suffix is empty and the name is simply cut at
        // its end.
        const QString suffix = dot > 0 && cleaned.size() - dot <= 16 ? cleaned.mid(dot) : QString();
        QString stem = cleaned.left(cleaned.size() - suffix.size());
        // The limit is in UTF-8 bytes while chop counts UTF-16 units, so the size is measured
        // again after each cut. 300 letters "a" plus ".pdf" shrink to 251 letters plus ".pdf", 255
        // bytes. A surrogate pair is removed as a whole, so no half character remains.
        while (!stem.isEmpty() && (stem + suffix).toUtf8().size() > longest)
            stem.chop(stem.size() > 1 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
        cleaned = stem + suffix;
    }
    return cleaned;
}

// Three signs are enough on their own: the execute permission, a type known by the name, or a type
// known by the content.
bool isLaunchable(const QString &localPath)
{
    const QFileInfo info(localPath);
    if (info.isExecutable())
        return true;
    static const QStringList risky{
        QStringLiteral("application/x-executable"),     QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),      QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/vnd.microsoft.portable-executable"), QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/vnd.appimage"),     QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-python"),                QStringLiteral("text/x-python3"),
        QStringLiteral("application/x-ruby"),           QStringLiteral("application/javascript"),
        QStringLiteral("application/x-csh"),            QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-msi"),            QStringLiteral("application/x-deb"),
        QStringLiteral("application/x-rpm"),            QStringLiteral("application/x-executable-script"),
    };
    const QMimeDatabase mimes;
    // By name and by content: a script renamed to ".pdf" still starts with "#!".
    for (const QMimeType &type : {mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension),
                                  mimes.mimeTypeForFile(info, QMimeDatabase::MatchContent)}) {
        for (const QString &name : risky) {
            // inherits() matches the listed type itself and its subtypes, so a more specific kind
            // of script is caught through its parent type.
            if (type.inherits(name))
                return true;
        }
    }
    return false;
}

// Asks start as drafts. Every call draws a new requestId, so sending the same ask again under the
// same id means reusing the body already built, not building another.
QJsonObject createBody(const QString &question, const ProjectAskMember &recipient)
{
    return {{QStringLiteral("action"), QStringLiteral("create")},
            {QStringLiteral("question"), question.trimmed()},
            {QStringLiteral("recipient"), recipientOf(recipient)},
            {QStringLiteral("requestId"), QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()},
            {QStringLiteral("draft"), true}};
}

QJsonObject editBody(const QString &action, const QString &askId, const QString &request, const QString &deliverable,
                     const std::optional<ProjectAskMember> &recipient)
{
    QJsonObject body{{QStringLiteral("action"), action},
                     {QStringLiteral("id"), askId},
                     {QStringLiteral("request"), request.trimmed()},
                     {QStringLiteral("deliverable"), deliverable.trimmed()}};
    // Without a recipient the key is left out altogether, which differs from sending an empty one.
    if (recipient)
        body.insert(QStringLiteral("recipient"), recipientOf(*recipient));
    return body;
}

QJsonObject simpleBody(const QString &action, const QString &askId)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("id"), askId}};
}

QJsonObject replyBody(const QString &askId, const QString &notes, const QString &links,
                      const QList<ProjectAskFile> &files)
{
    // The Unicode option lets "\s" match blanks such as the no-break space, which pasted text may
    // contain.
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QJsonArray linkList;
    // Any run of blanks or line breaks separates two links, and empty parts are skipped, so a
    // blank field gives an empty array. The links are passed on as typed, without a check of their
    // form.
    for (const QString &link : links.split(blanks, Qt::SkipEmptyParts))
        linkList.append(link);
    QJsonArray fileList;
    for (const ProjectAskFile &file : files)
        fileList.append(file.toJson());
    return {{QStringLiteral("action"), QStringLiteral("reply")},
            {QStringLiteral("id"), askId},
            {QStringLiteral("notes"), notes.trimmed()},
            {QStringLiteral("links"), linkList},
            {QStringLiteral("files"), fileList}};
}

// The receiving member goes under "to" here, not under "recipient" as when creating or editing an
// ask.
QJsonObject passBody(const QString &askId, const ProjectAskMember &to)
{
    return {{QStringLiteral("action"), QStringLiteral("pass")},
            {QStringLiteral("id"), askId},
            {QStringLiteral("to"), recipientOf(to)}};
}

} // namespace ProjectAskAPI
