/*
 * Opens PDFs and answers questions about them by passing an opaque handle to the function table of
 * a separately loaded module. Each object owns one handle from a successful open until its
 * destructor closes it.
 */
#include "platform/PdfDocument.h"

#include "platform/PdfModule.h"
#include "platform/ProgramModule.h"

namespace {

// Loaded once, by whichever thread opens the first document; null (with a warning) when the
// module is not where the package puts it.
const PdfModule *module()
{
    // The result is kept even when it is null, so a failed load is not tried again.
    static const PdfModule *const loaded = ProgramModule::entryTable<PdfModule>(
        QStringLiteral("tovrin_pdf"), "tovrin_pdf_module", "PDF documents cannot be read");
    return loaded;
}

} // namespace

std::unique_ptr<PdfDocument> PdfDocument::fromFile(const QString &path)
{
    const PdfModule *pdf = module();
    void *document = pdf ? pdf->openFile(path) : nullptr;
    return document ? std::unique_ptr<PdfDocument>(new PdfDocument(document)) : nullptr;
}

std::unique_ptr<PdfDocument> PdfDocument::fromBytes(const QByteArray &bytes)
{
    const PdfModule *pdf = module();
    void *document = pdf ? pdf->openBytes(bytes) : nullptr;
    return document ? std::unique_ptr<PdfDocument>(new PdfDocument(document)) : nullptr;
}

PdfDocument::PdfDocument(void *document) : m_document(document) {}

PdfDocument::~PdfDocument()
{
    // No null check is needed here or in the readers below: an object exists only if module()
    // returned a table and the open gave a handle.
    module()->close(m_document);
}

int PdfDocument::pageCount() const
{
    return module()->pageCount(m_document);
}

QSizeF PdfDocument::pagePointSize(int page) const
{
    return module()->pagePointSize(m_document, page);
}

QImage PdfDocument::render(int page, QSize size) const
{
    return module()->render(m_document, page, size);
}

QString PdfDocument::pageText(int page) const
{
    return module()->pageText(m_document, page);
}
