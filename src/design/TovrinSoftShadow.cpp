/*
 * Paints a soft shadow from a small image that is blurred once and then stretched over the item.
 * render() draws the shape's coverage, blurs it with boxPass() and colours it last; paint() keeps
 * the result. A changed property or item size drops that image, and the next paint makes it again.
 */
#include "design/TovrinSoftShadow.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box blur of `radius` along rows (`stride` 1) or columns, the outside counted as empty.
void boxPass(std::vector<float> &values, int width, int height, int radius, bool alongRows)
{
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int step = alongRows ? 1 : width;
    // Each line is copied first, because the results overwrite the values that later sums still
    // have to subtract.
    std::vector<float> line(static_cast<size_t>(length));
    const float scale = 1.0f / float(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        float *first = values.data() + (alongRows ? size_t(l) * size_t(width) : size_t(l));
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = first[size_t(i) * size_t(step)];
        // A running sum: each step adds the value entering the box and subtracts the one leaving
        // it, so the cost does not grow with the radius.
        float sum = 0;
        for (int i = 0; i <= std::min(radius, length - 1); ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < length; ++i) {
            first[size_t(i) * size_t(step)] = sum * scale;
            const int in = i + radius + 1;
            const int out = i - radius;
            if (in < length)
                sum += line[size_t(in)];
            if (out >= 0)
                sum -= line[size_t(out)];
        }
    }
}

} // namespace

TovrinSoftShadow::TovrinSoftShadow(QQuickItem *parent) : QQuickPaintedItem(parent) {}

QImage TovrinSoftShadow::render(const Shape &shape, int step)
{
    step = std::max(1, step);
    // Rounded up with one pixel to spare: a width of 201 at step 4 gives 51 + 1 = 52.
    const int width = int(std::ceil(shape.size.width() / step)) + 1;
    const int height = int(std::ceil(shape.size.height() / step)) + 1;
    if (shape.size.isEmpty() || width < 1 || height < 1)
        return {};

    // The shape itself, at the smaller size: only its coverage counts.
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        // From here on the painter takes the item's units, so the rectangle and its radius need no
        // scaling of their own.
        painter.scale(1.0 / step, 1.0 / step);
        painter.setPen(Qt::NoPen);
        // Drawn opaque, since the colour's own alpha is applied at the end and would otherwise
        // count twice.
        QColor ink = shape.color;
        ink.setAlpha(255);
        painter.setBrush(ink);
        // The reach is the margin left on each side for the blur to spread into. A 200 by 100 item
        // with reach 20 and offset 6 gets a 160 by 60 rectangle at (20, 26).
        const QRectF rect(shape.reach, shape.reach + shape.offsetY, shape.size.width() - 2 * shape.reach,
                          shape.size.height() - 2 * shape.reach);
        painter.drawRoundedRect(rect, shape.radius, shape.radius);
    }

    // A canvas's shadow blur b is a Gaussian of deviation b / 2; three box blurs come close to it.
    std::vector<float> values(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar *row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            values[size_t(y) * size_t(width) + size_t(x)] = row[x] / 255.0f;
    }
    // The deviation in small-image pixels: a blur of 24 at step 4 gives 3.
    const double sigma = shape.blur / 2.0 / step;
    if (sigma > 0) {
        // A box of width w has variance (w * w - 1) / 12, and three passes add up to sigma
        // squared. Solved for the radius, sigma 3 gives (sqrt(37) - 1) / 2 = 2.54, rounded to 3.
        // The minimum of 1 keeps a slight blur from vanishing.
        const int radius = std::max(1, int(std::lround((std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0)));
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(values, width, height, radius, true);
            boxPass(values, width, height, radius, false);
        }
    }

    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    const QRgb color = shape.color.rgba();
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Adding and subtracting floats can leave the sum slightly outside the range.
            const float coverage = std::clamp(values[size_t(y) * size_t(width) + size_t(x)], 0.0f, 1.0f);
            const int alpha = int(std::lround(qAlpha(color) * coverage));
            row[x] = qPremultiply(qRgba(qRed(color), qGreen(color), qBlue(color), alpha));
        }
    }
    return out;
}

void TovrinSoftShadow::setReach(qreal reach)
{
    if (qFuzzyCompare(m_shape.reach, reach))
        return;
    m_shape.reach = reach;
    changed();
}

void TovrinSoftShadow::setShapeRadius(qreal radius)
{
    if (qFuzzyCompare(m_shape.radius, radius))
        return;
    m_shape.radius = radius;
    changed();
}

void TovrinSoftShadow::setBlur(qreal blur)
{
    if (qFuzzyCompare(m_shape.blur, blur))
        return;
    m_shape.blur = blur;
    changed();
}

void TovrinSoftShadow::setOffsetY(qreal offsetY)
{
    if (qFuzzyCompare(m_shape.offsetY, offsetY))
        return;
    m_shape.offsetY = offsetY;
    changed();
}

void TovrinSoftShadow::setColor(const QColor &color)
{
    if (m_shape.color == color)
        return;
    m_shape.color = color;
    changed();
}

void TovrinSoftShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the image, as the shadow depends on the item's size and not its position.
    if (newGeometry.size() != oldGeometry.size()) {
        m_image = QImage();
        update();
    }
}

void TovrinSoftShadow::changed()
{
    m_image = QImage();
    emit shapeChanged();
    update();
}

void TovrinSoftShadow::paint(QPainter *painter)
{
    if (m_image.isNull()) {
        // The size is filled in on a copy; m_shape carries what the setters store.
        Shape shape = m_shape;
        shape.size = size();
        m_image = render(shape);
    }
    // An item with no area yields no image, so nothing is drawn.
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The small image's last column and row reach past the item by up to a step.
    const qreal step = 4;
    // The step must equal the one render() used above, or the shadow comes out at the wrong scale.
    // Stretching by whole steps, not to the item's size, keeps it in place: 52 pixels cover 208
    // units of a 201 wide item.
    painter->drawImage(QRectF(0, 0, m_image.width() * step, m_image.height() * step), m_image);
}
