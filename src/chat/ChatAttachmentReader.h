#pragma once

#include "backend/api/AccountCalls.h"
#include "chat/ChatAttachment.h"
#include "platform/TovrinError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QSize>
#include <QUrl>
#include <optional>

// Turns a picked file into attachments: a document becomes its text (read by the backend when
// signed in, else here), an image a scaled JPEG carried inline, and a PDF without text pictures
// of its first pages. It only reads; storing images is the attachment store's.
namespace ChatAttachmentReader {

// Accepted extensions, lower-cased.
const QStringList &documentKinds(); // "pdf", "docx", "pptx"
const QStringList &imageKinds();    // "png", "jpg", "jpeg", "heic", "heif", "webp"

// What file pickers offer for attachments: PDF, PNG, JPEG, WebP, HEIC, HEIF, Word, PowerPoint
// (MIME type names).
QStringList allowedContentTypes();
// The same as file dialog name filters ("Documents and images (*.pdf *.png ...)").
QStringList nameFilters();
// Image files only, for the photo picker.
QStringList imageNameFilters();

// Every failure of the reader; the message begins with the file's name.
class Refused : public TovrinError
{
public:
    explicit Refused(const QString &message) : TovrinError(message) {}
    QString message() const { return userMessage(); }
};

inline constexpr int maxExcerptCharacters = 60'000;
inline constexpr int maxPageImages = 4;
// The largest file a chat takes: the backend's text extraction refuses more (20 MiB), and the
// file is never read into memory beyond it.
inline constexpr qint64 maxFileBytes = 20 * 1024 * 1024;

// What a bounded read of a local file gave.
struct FileRead
{
    enum class Outcome { read, unreadable, tooLarge };
    Outcome outcome = Outcome::unreadable;
    QByteArray bytes;
};
// Reads a local file of at most maxFileBytes; a larger file is refused from its size before
// anything is read (and, should it grow meanwhile, after at most one byte more).
FileRead readLimited(const QString &path);
// "<name>: choose a file smaller than 20 MB."
QString tooLargeSentence(const QString &name);

// One picked file for a chat: one attachment, or the page images of a PDF without text.
// Throws Refused.
QCoro::Task<QList<ChatAttachment>> attachments(QUrl file, AccountGrant grant, double imageMaxSide);
// Exactly one attachment (a PDF without text stays one text attachment). Throws Refused.
QCoro::Task<ChatAttachment> attachment(QUrl file, AccountGrant grant, double imageMaxSide);
// Image bytes scaled to at most maxSide on the longer side and encoded as JPEG; none when the
// bytes are no readable image. Synchronous: call it off the main thread for large pictures.
std::optional<ChatAttachment> imageAttachment(const QByteArray &data, const QString &name, double maxSide);

// The steps below are exposed for tests.

// The page images of a PDF file (the first four pages, longer side at maxSide); possibly none.
QList<ChatAttachment> pdfPageImages(const QString &filePath, const QString &name, double maxSide);
// The text of a PDF file read here, page after page, at most the excerpt's length; none when the
// file does not open as a PDF.
std::optional<QString> pdfText(const QString &filePath);
// The excerpt without page markers ("-- 1 of 3 --"), trimmed.
QString withoutPageMarkers(const QString &excerpt);
// The size the image step gives a w x h picture for maxSide.
QSize scaledSize(int width, int height, double maxSide);

} // namespace ChatAttachmentReader
