#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

// A PDF document, read and drawn by Qt PDF through a module of its own that loads with the first
// document opened: Qt PDF and the image codecs it links stay out of every start. Any thread may
// open and read documents; one document is read by one thread at a time.
class PdfDocument : public QObject
{
    Q_OBJECT

public:
    // Null when the file or the bytes are not a PDF that can be read (or the module is missing).
    static std::unique_ptr<PdfDocument> fromFile(const QString &path);
    static std::unique_ptr<PdfDocument> fromBytes(const QByteArray &bytes);
    ~PdfDocument() override;

    int pageCount() const;
    // The page's size in points; empty for a page it does not have.
    QSizeF pagePointSize(int page) const;
    // The page drawn at `size` pixels; null for a page it does not have.
    QImage render(int page, QSize size) const;
    QString pageText(int page) const;

private:
    explicit PdfDocument(void *document);
    void *m_document;
};
