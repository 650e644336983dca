/*
 * Turns one picked file into attachments by checking its extension, reading it within the size
 * limit and then branching by kind. Images are re-encoded as JPEG; documents go to the backend
 * first, then PDFs to the local reader, and a fixed sentence stands in when no text is found.
 * attachments() wraps attachment() and swaps a PDF with almost no text for pictures of its pages.
 * File reading, decoding and rendering run through chatOffThread() on copied values, and the
 * conditions that stop a file are thrown as Refused.
 */
#include "chat/ChatAttachmentReader.h"
#include "platform/FileChooser.h"
#include "platform/PdfDocument.h"

#include "backend/chat/ChatAttachmentAPI.h"

#include <QBuffer>
#include "chat/ChatOffThread.h"
#include "chat/HeifImage.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <cmath>

namespace ChatAttachmentReader {

namespace {

const QString acceptedSentence =
    QStringLiteral("Only PDF, Word (.docx), PowerPoint (.pptx) and images (PNG, JPG, WebP) can be added.");
const QString unreadableExcerpt = QStringLiteral(
    "Attached document. Its text could not be read right now; use the filename and project context.");

// What the backend's text extraction gave.
struct ServerReading
{
    enum class Outcome { text, refused, unavailable };
    Outcome outcome = Outcome::unavailable;
    QString value;
};

// User-perceived characters, as the length rules count them.
int graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // toNextBoundary() gives -1 after the end. A letter followed by a combining accent is two
    // QChars but counts once.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString graphemePrefix(const QString &text, int limit)
{
    // Each character takes at least one UTF-16 unit, so a text with no more units than the limit
    // cannot exceed it and needs no scan.
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype position = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before the limit, as happens when many characters take several units.
        if (next < 0)
            return text;
        position = next;
        ++count;
    }
    // position is a character boundary, so the cut splits no surrogate pair or combining sequence.
    return text.left(position);
}

bool hasVisibleText(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

QByteArray contentType(const QString &kind)
{
    if (kind == QLatin1String("pdf"))
        return "application/pdf";
    if (kind == QLatin1String("docx"))
        return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    if (kind == QLatin1String("pptx"))
        return "application/vnd.openxmlformats-officedocument.presentationml.presentation";
    return "application/octet-stream";
}

// Reduces the backend's answer to three cases for attachment(): text is used, a refusal is final,
// and unavailable lets it try other ways.
QCoro::Task<ServerReading> extractOnServer(QByteArray data, QString name, QString kind, AccountGrant grant)
{
    using Reading = ChatAttachmentAPI::DocumentReading;
    const Reading reading = co_await ChatAttachmentAPI::readDocument(std::move(grant), std::move(data), name,
                                                                     contentType(kind));
    // A refusal without a reason gets the general sentence, so the message shown is not left bare
    // after the file's name.
    if (reading.outcome == Reading::Outcome::refused)
        co_return ServerReading{ServerReading::Outcome::refused,
                                reading.value.isEmpty() ? acceptedSentence : reading.value};
    // Text made only of white space counts as unavailable, which gives the local PDF reader its
    // turn.
    if (reading.outcome == Reading::Outcome::text && hasVisibleText(reading.value))
        co_return ServerReading{ServerReading::Outcome::text, reading.value};
    co_return ServerReading{};
}

ChatAttachment documentAttachment(const QString &name, const QString &kind, const QString &excerpt,
                                         qint64 size)
{
    ChatAttachment a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.kind = kind;
    a.textExcerpt = excerpt;
    a.byteCount = size;
    return a;
}

QString localPath(const QUrl &file)
{
    return file.isLocalFile() ? file.toLocalFile() : QString();
}

// JPEG has no transparency: transparent parts are laid on white rather than turning black.
QByteArray jpegBytes(const QImage &image, int quality)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white); // fixed colour: a picture's own backdrop, not the window's
    {
        // The inner scope ends the painter before the image is encoded.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // An empty result means failure, and the callers test for it.
    if (!writer.write(flat))
        return {};
    return bytes;
}

} // namespace

FileRead readLimited(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    if (info.exists() && info.size() > maxFileBytes)
        return {FileRead::Outcome::tooLarge, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asking for one byte past the limit tells a file of exactly 20,971,520 bytes, which is
    // accepted, from one that grew after the size check.
    QByteArray bytes = file.read(maxFileBytes + 1);
    // A failed read can still return some bytes, so the error is tested before the data is used.
    if (file.error() != QFileDevice::NoError)
        return {};
    if (bytes.size() > maxFileBytes)
        return {FileRead::Outcome::tooLarge, {}};
    return {FileRead::Outcome::read, std::move(bytes)};
}

QString tooLargeSentence(const QString &name)
{
    return name + QStringLiteral(": choose a file smaller than 20 MB.");
}

const QStringList &documentKinds()
{
    static const QStringList kinds{QStringLiteral("pdf"), QStringLiteral("docx"), QStringLiteral("pptx")};
    return kinds;
}

const QStringList &imageKinds()
{
    static const QStringList kinds{QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                   QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp")};
    return kinds;
}

QStringList allowedContentTypes()
{
    return {QStringLiteral("application/pdf"),
            QStringLiteral("image/png"),
            QStringLiteral("image/jpeg"),
            QStringLiteral("image/webp"),
            QStringLiteral("image/heic"),
            QStringLiteral("image/heif"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
            QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation")};
}

QStringList nameFilters()
{
    return {FileChooser::nameFilter(QStringLiteral("Documents and images"), documentKinds() + imageKinds())};
}

QStringList imageNameFilters()
{
    return {FileChooser::nameFilter(QStringLiteral("Images"), imageKinds())};
}

QSize scaledSize(int width, int height, double maxSide)
{
    const double longest = std::max(width, height);
    // The cap of 1.0 means pictures are never enlarged. With maxSide 1600, 4000 x 3000 gives 0.4
    // and 1600 x 1200, while 800 x 600 stays as it is.
    const double scale = std::min(1.0, maxSide / std::max(1.0, longest));
    // std::round rounds halves away from zero.
    return {std::max(1, int(std::round(width * scale))), std::max(1, int(std::round(height * scale)))};
}

std::optional<ChatAttachment> imageAttachment(const QByteArray &data, const QString &name, double maxSide)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so the width and height measured below are those
    // of the upright picture.
    reader.setAutoTransform(true);
    const QImage image = HeifImage::canRead(data) ? HeifImage::read(data) : reader.read();
    if (image.isNull())
        return std::nullopt;
    const QSize size = scaledSize(image.width(), image.height(), maxSide);
    // A picture already within the limit skips resampling. The target size already carries the
    // proportions, so the aspect ratio can be ignored here.
    const QImage scaled = size == image.size()
        ? image
        : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray jpeg = jpegBytes(scaled, 85);
    if (jpeg.isEmpty())
        return std::nullopt;
    QString stem = name;
    // The content is now JPEG, so the name must follow: "a.b.png" becomes "a.b.jpg", a name
    // without a dot gets the ending added, and ".png" alone becomes "Photo.jpg".
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0)
        stem = name.left(dot);
    ChatAttachment a;
    a.id = QUuid::createUuid();
    a.name = stem.isEmpty() ? QStringLiteral("Photo.jpg") : stem + QStringLiteral(".jpg");
    a.kind = QStringLiteral("image/jpeg");
    // The size of the encoded JPEG, not of the picked file or of the longer base64 text.
    a.byteCount = jpeg.size();
    a.imageDataURL = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
    return a;
}

QList<ChatAttachment> pdfPageImages(const QString &filePath, const QString &name, double maxSide)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::fromFile(filePath);
    if (!document)
        return {};
    QString base = name;
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0)
        base = name.left(dot);
    QList<ChatAttachment> images;
    // The limit covers pages tried, not pictures made: a page that fails to render is skipped and
    // no later page takes its place.
    const int pages = std::min(document->pageCount(), maxPageImages);
    for (int page = 0; page < pages; ++page) {
        const QSizeF box = document->pagePointSize(page);
        if (box.isEmpty())
            continue;
        // Unlike scaledSize(), this may enlarge, because page sizes are in points and not pixels.
        // A 612 x 792 page at maxSide 1600 gets a scale of about 2.02 and is rendered at 1236 x
        // 1600.
        const double scale = maxSide / std::max(1.0, std::max(box.width(), box.height()));
        const QSize size(std::max(1, int(std::round(box.width() * scale))),
                         std::max(1, int(std::round(box.height() * scale))));
        const QImage rendered = document->render(page, size);
        if (rendered.isNull())
            continue;
        const QByteArray jpeg = jpegBytes(rendered, 90);
        if (jpeg.isEmpty())
            continue;
        const QString pageName = base + QStringLiteral(" (page ") + QString::number(page + 1) + QStringLiteral(").jpg");
        // The page passes through the common image step, which encodes it again and builds the
        // data URL. The ".jpg" in pageName is there for that step to strip and restore; without
        // it, a dot in the base name would be taken for the extension.
        if (auto image = imageAttachment(jpeg, pageName, maxSide))
            images.append(*image);
    }
    return images;
}

std::optional<QString> pdfText(const QString &filePath)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::fromFile(filePath);
    if (!document)
        return std::nullopt;
    QString text;
    int characters = 0;
    for (int page = 0; page < document->pageCount(); ++page) {
        const QString pageText = document->pageText(page);
        text += pageText + QLatin1Char('\n');
        // The extra one is the line break added after each page. Counting as it goes lets the loop
        // stop early in a long document; the last page may overshoot, and graphemePrefix() trims
        // that.
        characters += graphemeCount(pageText) + 1;
        if (characters >= maxExcerptCharacters)
            break;
    }
    return graphemePrefix(text, maxExcerptCharacters);
}

QString withoutPageMarkers(const QString &excerpt)
{
    static const QRegularExpression marker(QStringLiteral("--\\s*\\d+\\s+of\\s+\\d+\\s*--"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString text = excerpt;
    // Markers are not content: two of them with a line break already make 25 characters, enough to
    // pass a scanned PDF off as text in attachments().
    text.remove(marker);
    return text.trimmed();
}

QCoro::Task<ChatAttachment> attachment(QUrl file, AccountGrant grant, double imageMaxSide)
{
    const QString name = file.fileName();
    // Only the part after the last dot counts, in any case: "report.v2.PDF" is a pdf. A name
    // without an extension is refused below before the file is opened.
    const QString kind = QFileInfo(name).suffix().toLower();
    const bool isDocument = documentKinds().contains(kind);
    if (!isDocument && !imageKinds().contains(kind))
        throw Refused(name + QStringLiteral(": ") + acceptedSentence);

    // Empty for a URL that is not local, which ends in the "could not be opened" refusal.
    const QString path = localPath(file);
    auto read = [path]() { return readLimited(path); };
    FileRead whole = co_await chatOffThread(std::move(read));
    if (whole.outcome == FileRead::Outcome::tooLarge)
        throw Refused(tooLargeSentence(name));
    if (whole.outcome != FileRead::Outcome::read)
        throw Refused(name + QStringLiteral(" could not be opened."));
    const std::optional<QByteArray> bytes = std::move(whole.bytes);

    // Images finish here and are not sent to the text extraction.
    if (!isDocument) {
        auto encode = [data = *bytes, name, imageMaxSide]() { return imageAttachment(data, name, imageMaxSide); };
        const std::optional<ChatAttachment> image = co_await chatOffThread(std::move(encode));
        if (!image)
            throw Refused(name + QStringLiteral(" could not be read as an image."));
        co_return *image;
    }

    // A blank grant skips the backend altogether and goes straight to the local fallback.
    if (!grant.isBlank()) {
        const ServerReading reading = co_await extractOnServer(*bytes, name, kind, grant.trimmed());
        if (reading.outcome == ServerReading::Outcome::text)
            co_return documentAttachment(name, kind, graphemePrefix(reading.value, maxExcerptCharacters),
                                         bytes->size());
        // Final even for a PDF that could be read locally; only an unavailable backend falls
        // through.
        if (reading.outcome == ServerReading::Outcome::refused)
            throw Refused(name + QStringLiteral(": ") + reading.value);
    }
    // Only PDFs have a local reader, so a Word or PowerPoint file without backend text gets the
    // fixed sentence.
    if (kind == QLatin1String("pdf")) {
        auto readText = [path]() { return pdfText(path); };
        const std::optional<QString> text = co_await chatOffThread(std::move(readText));
        // A PDF that opens but holds no text still passes, with little more than line breaks;
        // attachments() catches that case.
        if (text)
            co_return documentAttachment(name, kind, *text, bytes->size());
    }
    // The document is still attached, with a sentence saying its text is missing. That sentence is
    // longer than 19 characters, so attachments() does not try to render pages for it.
    co_return documentAttachment(name, kind, unreadableExcerpt, bytes->size());
}

QCoro::Task<QList<ChatAttachment>> attachments(QUrl file, AccountGrant grant, double imageMaxSide)
{
    const ChatAttachment read = co_await attachment(file, std::move(grant), imageMaxSide);
    // Applies to backend text and local text alike. An excerpt holding only "-- 1 of 2 --" and "--
    // 2 of 2 --" shrinks to nothing and is rendered, while one with 20 characters left stays text.
    if (read.kind == QLatin1String("pdf") && graphemeCount(withoutPageMarkers(read.textExcerpt)) <= 19) {
        const QString path = localPath(file);
        const QString name = read.name;
        auto render = [path, name, imageMaxSide]() { return pdfPageImages(path, name, imageMaxSide); };
        const QList<ChatAttachment> pages = co_await chatOffThread(std::move(render));
        // When no page could be rendered the text attachment is kept, so the returned list always
        // holds at least one entry.
        if (!pages.isEmpty())
            co_return pages;
    }
    co_return QList<ChatAttachment>{read};
}

} // namespace ChatAttachmentReader
