#pragma once

#include "backend/api/AccountCalls.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

// The chat attachments' endpoints on the product backend: storing a chat or project image,
// removing a chat's stored images, fetching a stored image and reading a document's text. Each
// carries the grant it is given; an empty grant sends nothing.
namespace ChatAttachmentAPI {

// Stores a chat image under (scope, scope id); its storage path, or none when that failed.
QCoro::Task<std::optional<QString>> uploadChatImage(AccountGrant grant, QString scope, QString scopeId, QString name,
                                                    QByteArray jpeg);

// What storing a project image answered.
struct ProjectImageReply
{
    bool sent = false;      // a request went out (a grant and an address)
    bool stored = false;    // a success with a storage path
    QString storagePath;
    QJsonObject object;     // the reply's body ("text", "summary", "error")
};
// Stores a project image for (project, owner); throws what the transfer throws. Without a grant
// or an address: none sent, not stored.
QCoro::Task<ProjectImageReply> uploadProjectImage(AccountGrant grant, QString projectId, QString ownerUserId,
                                                  QString name, QByteArray jpeg);

// Removes the stored images of (scope, scope id); reports nothing.
QCoro::Task<> clearChatImages(AccountGrant grant, QString scope, QString scopeId);

// The bytes of the stored image at this path; none when it could not be fetched.
QCoro::Task<std::optional<QByteArray>> fetchImage(AccountGrant grant, QString storagePath);
// The endpoint an image with this storage path is fetched from.
QString fetchPath(const QString &storagePath);

// What the backend read from a document.
struct DocumentReading
{
    enum class Outcome { text, refused, unavailable };
    Outcome outcome = Outcome::unavailable;
    // The text read, or the refusal's message (possibly empty).
    QString value;
};
QCoro::Task<DocumentReading> readDocument(AccountGrant grant, QByteArray data, QString name,
                                          QByteArray contentType);

} // namespace ChatAttachmentAPI
