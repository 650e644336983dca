/*
 * Paints one PDF page through a cached image. A new document, page or zoom goes through
 * relayout(), which drops the image and updates the implicit size, and paint() then renders at the
 * item's actual size.
 */
#include "classes/MacPDFPage.h"

#include "platform/PdfDocument.h"

#include <QPainter>
#include <QQuickWindow>

MacPDFPage::MacPDFPage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // This promises Qt that every pixel is covered, which the white fill in paint() does.
    setOpaquePainting(true);
}

QObject *MacPDFPage::document() const
{
    return m_document.data();
}

void MacPDFPage::setDocument(QObject *document)
{
    auto *pdf = qobject_cast<PdfDocument *>(document);
    if (m_document == pdf)
        return;
    m_document = pdf;
    relayout();
    emit documentChanged();
}

void MacPDFPage::setPage(int page)
{
    if (m_page == page)
        return;
    m_page = page;
    relayout();
    emit pageChanged();
}

void MacPDFPage::setZoom(qreal scale)
{
    if (qFuzzyCompare(m_scale, scale) || scale <= 0)
        return;
    m_scale = scale;
    relayout();
    emit zoomChanged();
}

void MacPDFPage::relayout()
{
    // paint() compares only image sizes, so without this another page of the same size would still
    // show the old picture.
    m_rendered = QImage();
    const QSizeF points = m_document ? m_document->pagePointSize(m_page) : QSizeF();
    setImplicitSize(points.width() * m_scale, points.height() * m_scale);
    update();
}

void MacPDFPage::paint(QPainter *painter)
{
    // fixed colour: a document page is paper, white in either appearance
    painter->fillRect(QRectF(0, 0, width(), height()), Qt::white);
    if (!m_document || m_page < 0 || m_page >= m_document->pageCount() || width() < 1 || height() < 1)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // At a ratio of 2, an item of 612 by 792 is rendered as 1224 by 1584 pixels.
    const QSize pixels = (QSizeF(width(), height()) * ratio).toSize();
    // Rendering a page is slow: keep the last one for repaints at the same size.
    if (m_rendered.size() != pixels) {
        m_rendered = m_document->render(m_page, pixels);
        m_rendered.setDevicePixelRatio(ratio);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), m_rendered);
}
