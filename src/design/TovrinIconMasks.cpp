#include "TovrinIconMasks.h"

#include <QPainter>
#include <QSvgRenderer>

namespace TovrinIconMasks {

QList<QSize> sizesOf(const QString &name, int scale)
{
    static constexpr int kPoints[] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25, 28};
    QList<QSize> sizes;
    for (int points : kPoints)
        sizes.append(QSize(points, points) * scale);
    // The mark keeps its proportions: its pixel sizes are not a multiple of one another.
    if (name == QLatin1String("TovrinMark")) {
        if (scale == 1)
            sizes << QSize(16, 18) << QSize(59, 66);
        else if (scale == 2)
            sizes << QSize(32, 36) << QSize(118, 132);
    }
    return sizes;
}

QImage draw(QSvgRenderer &svg, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF fitted = QSizeF(svg.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted);
    svg.render(&p, target);
    return image;
}

QImage tint(QImage coverage, const QColor &color)
{
    QPainter p(&coverage);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(coverage.rect(), color);
    return coverage;
}

QByteArray pack(const QList<QImage> &masks)
{
    QByteArray file;
    for (const QImage &mask : masks) {
        for (int y = 0; y < mask.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x)
                file.append(char(qAlpha(line[x])));
        }
    }
    return file;
}

QImage unpack(const QByteArray &file, const QList<QSize> &sizes, const QSize &size)
{
    const qsizetype index = sizes.indexOf(size);
    if (index < 0)
        return {};
    qsizetype offset = 0;
    for (qsizetype i = 0; i < index; ++i)
        offset += qsizetype(sizes[i].width()) * sizes[i].height();
    if (file.size() < offset + qsizetype(size.width()) * size.height())
        return {};
    // Only the alpha counts for the tint; the colour channels are left as the alpha (white).
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const auto *alpha = reinterpret_cast<const uchar *>(file.constData()) + offset;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const uint a = *alpha++;
            line[x] = qRgba(a, a, a, a);
        }
    }
    return image;
}

QString resourceFor(const QString &name, const QSize &size, QList<QSize> *sizes)
{
    for (int scale : kScales) {
        QList<QSize> held = sizesOf(name, scale);
        if (held.contains(size)) {
            *sizes = std::move(held);
            return QStringLiteral(":/Tovrin/Design/iconmasks/%1.%2x").arg(name).arg(scale);
        }
    }
    return {};
}

} // namespace TovrinIconMasks
