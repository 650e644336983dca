#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class PdfDocument;

// One page of a PDF document drawn at `zoom` (1 = one pixel per point). Its implicit size is
// the page's size at that scale; the page is rendered for the size and pixel ratio it is shown at.
class MacPDFPage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(qreal zoom READ zoom WRITE setZoom NOTIFY zoomChanged)

public:
    explicit MacPDFPage(QQuickItem *parent = nullptr);

    QObject *document() const;
    void setDocument(QObject *document);
    int page() const { return m_page; }
    void setPage(int page);
    qreal zoom() const { return m_scale; }
    void setZoom(qreal scale);

    void paint(QPainter *painter) override;

signals:
    void documentChanged();
    void pageChanged();
    void zoomChanged();

private:
    void relayout();

    QPointer<PdfDocument> m_document;
    int m_page = 0;
    qreal m_scale = 1.0;
    QImage m_rendered;
};
