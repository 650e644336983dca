// Qt PDF for the executable's PdfDocument, loaded with the first document opened.
#include "platform/PdfModule.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>

namespace {

// The document and, for one read from memory, the buffer it reads from: made first, so it
// goes after the document.
struct Document
{
    QBuffer bytes;
    QPdfDocument pdf;
};

QPdfDocument &pdfOf(void *document)
{
    return static_cast<Document *>(document)->pdf;
}

bool hasPage(void *document, int page)
{
    return page >= 0 && page < pdfOf(document).pageCount();
}

void *openFile(const QString &path)
{
    auto *document = new Document;
    if (document->pdf.load(path) != QPdfDocument::Error::None) {
        delete document;
        return nullptr;
    }
    return document;
}

void *openBytes(const QByteArray &bytes)
{
    auto *document = new Document;
    document->bytes.setData(bytes);
    document->bytes.open(QIODevice::ReadOnly);
    document->pdf.load(&document->bytes);
    if (document->pdf.status() != QPdfDocument::Status::Ready) {
        delete document;
        return nullptr;
    }
    return document;
}

void close(void *document)
{
    delete static_cast<Document *>(document);
}

int pageCount(void *document)
{
    return pdfOf(document).pageCount();
}

QSizeF pagePointSize(void *document, int page)
{
    return hasPage(document, page) ? pdfOf(document).pagePointSize(page) : QSizeF();
}

QImage render(void *document, int page, const QSize &size)
{
    return hasPage(document, page) ? pdfOf(document).render(page, size) : QImage();
}

QString pageText(void *document, int page)
{
    return hasPage(document, page) ? pdfOf(document).getAllText(page).text() : QString();
}

constexpr PdfModule functions{openFile, openBytes, close, pageCount, pagePointSize, render, pageText};

} // namespace

extern "C" Q_DECL_EXPORT const PdfModule *tovrin_pdf_module()
{
    return &functions;
}
