#pragma once

// What the PDF module (lib/tovrin/modules/tovrin_pdf) gives the executable: Qt PDF behind plain
// functions over an opaque document, so the executable does not link Qt PDF and the image codecs
// it pulls in. Both sides build against this one declaration.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

struct PdfModule
{
    // A document ready to read, or null when the file or bytes are not a PDF it can read.
    void *(*openFile)(const QString &path);
    void *(*openBytes)(const QByteArray &bytes);
    void (*close)(void *document);
    int (*pageCount)(void *document);
    QSizeF (*pagePointSize)(void *document, int page);
    QImage (*render)(void *document, int page, const QSize &size);
    QString (*pageText)(void *document, int page);
};

// The module's one entry point.
extern "C" {
using PdfModuleEntry = const PdfModule *(*)();
}
