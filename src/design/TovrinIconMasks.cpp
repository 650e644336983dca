#include "TovrinIconMasks.h"

#include <QFileInfo>
#include <QPainter>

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

QImage tint(QImage coverage, const QColor &color)
{
    QPainter p(&coverage);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(coverage.rect(), color);
    return coverage;
}

// Each mask runs of clear and of full coverage, the edges between them as they are: a zero or
// a 255 is followed by how many of it come (1-255), any other byte is one pixel's alpha. The
// file starts with each mask's offset (32 bits, little-endian), so one is read without the rest.
QByteArray pack(const QList<QImage> &masks)
{
    QByteArray runs;
    QList<quint32> offsets;
    for (const QImage &mask : masks) {
        offsets.append(quint32(runs.size()));
        QByteArray alpha;
        for (int y = 0; y < mask.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x)
                alpha.append(char(qAlpha(line[x])));
        }
        for (qsizetype i = 0; i < alpha.size();) {
            const uchar a = uchar(alpha[i]);
            if (a != 0 && a != 255) {
                runs.append(char(a));
                ++i;
                continue;
            }
            qsizetype n = 1;
            while (i + n < alpha.size() && uchar(alpha[i + n]) == a && n < 255)
                ++n;
            runs.append(char(a));
            runs.append(char(n));
            i += n;
        }
    }
    QByteArray file;
    for (quint32 offset : offsets) {
        const quint32 at = offset + quint32(offsets.size()) * 4;
        for (int shift = 0; shift < 32; shift += 8)
            file.append(char((at >> shift) & 0xff));
    }
    return file + runs;
}

QImage unpack(const QByteArray &file, const QList<QSize> &sizes, const QSize &size)
{
    const qsizetype index = sizes.indexOf(size);
    if (index < 0 || file.size() < sizes.size() * 4)
        return {};
    const auto *bytes = reinterpret_cast<const uchar *>(file.constData());
    quint32 at = 0;
    for (int shift = 0; shift < 32; shift += 8)
        at |= quint32(bytes[index * 4 + shift / 8]) << shift;
    // Only the alpha counts for the tint; the colour channels are left as the alpha (white).
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    auto *out = reinterpret_cast<QRgb *>(image.bits());
    const qsizetype pixels = qsizetype(size.width()) * size.height();
    const qsizetype end = file.size();
    qsizetype pos = at;
    for (qsizetype done = 0; done < pixels;) {
        if (pos >= end)
            return {};
        const uint a = bytes[pos++];
        qsizetype n = 1;
        if (a == 0 || a == 255) {
            if (pos >= end)
                return {};
            n = bytes[pos++];
        }
        if (n == 0 || done + n > pixels)
            return {};
        for (const QRgb pixel = qRgba(a, a, a, a); n > 0; --n)
            out[done++] = pixel;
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

QString pictureResourceFor(const QString &source, const QSize &size)
{
    if (size.isEmpty())
        return {};
    return QStringLiteral(":/Tovrin/Pictures/%1.%2x%3").arg(QFileInfo(source).completeBaseName()).arg(size.width()).arg(size.height());
}

QImage pictureFrom(const QByteArray &file, const QSize &size)
{
    if (size.isEmpty() || file.size() != qsizetype(size.width()) * size.height() * 4)
        return {};
    const QImage image(reinterpret_cast<const uchar *>(file.constData()), size.width(), size.height(), size.width() * 4,
                       QImage::Format_ARGB32_Premultiplied);
    // Pixels are read in place only where they are aligned as the image reads them.
    return quintptr(file.constData()) % alignof(QRgb) == 0 ? image : image.copy();
}

} // namespace TovrinIconMasks
