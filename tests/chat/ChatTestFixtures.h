#pragma once

// Files the attachment tests read: pictures of a given size and PDFs with and without text,
// made in the test.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

inline QByteArray imageBytes(int width, int height, const char *format = "PNG", QColor color = QColor(40, 120, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A PDF of A4 pages; each page shows the given text, or only a drawn frame when it is empty
// (a scanned document has no text to read).
inline bool writePdf(const QString &path, int pages, const QString &text = {})
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.setPen(QPen(Qt::black, 4));
        painter.drawRect(40, 40, 400, 300);
        if (!text.isEmpty()) {
            QFont font;
            font.setPixelSize(14);
            painter.setFont(font);
            painter.drawText(QPointF(60, 100), text);
        }
    }
    return painter.end();
}
