/*
 * Scales an SVG to fit an image and centres it there.
 */
#include "svgmodule/SvgDrawing.h"

#include <QPainter>
#include <QSvgRenderer>

QImage SvgDrawing::draw(QSvgRenderer &svg, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A 24 x 24 drawing in 100 x 50 becomes 50 x 50, placed at x 25, y 0.
    const QSizeF fitted = QSizeF(svg.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
    svg.render(&p, target);
    return image;
}
