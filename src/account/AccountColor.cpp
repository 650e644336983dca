#include "account/AccountColor.h"

#include "design/TovrinColor.h"

#include <QPainter>
#include <QPainterPath>

QColor AccountColor::accountFieldFill()
{
    return TovrinColor::resolve(TovrinColor::Card, false);
}

QColor AccountColor::accountFieldBorder()
{
    return TovrinColor::resolve(TovrinColor::AccountFieldBorder, false);
}

QColor AccountColor::accountDangerColor()
{
    return TovrinColor::system(TovrinColor::RedColor, false);
}

AccountGoogleMark::AccountGoogleMark(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(18, 18);
}

void AccountGoogleMark::paint(QPainter *painter)
{
    const qreal s = std::min(width(), height());
    if (s <= 0)
        return;
    const qreal w = ringWidth(s);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate((width() - s) / 2, (height() - s) / 2);

    // Arcs of one circle, as fractions of its outline counted clockwise from the rightmost
    // point; the gap from 0.875 to 1 is the letter's opening.
    // fixed colour: the provider's own mark, the same on every page.
    struct Arc { qreal from, to; QColor color; };
    const QColor blue = QColor::fromRgbF(0.259f, 0.522f, 0.957f);
    const Arc arcs[] = {
        {0.0, 0.13, blue},
        {0.13, 0.4, QColor::fromRgbF(0.204f, 0.659f, 0.325f)},
        {0.4, 0.56, QColor::fromRgbF(0.984f, 0.737f, 0.02f)},
        {0.56, 0.875, QColor::fromRgbF(0.918f, 0.263f, 0.208f)},
    };
    const QRectF ring(w / 2, w / 2, s - w, s - w);
    for (const Arc &arc : arcs) {
        QPen pen(arc.color, w, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter->setPen(pen);
        // QPainter counts angles counter-clockwise in 1/16 degree: clockwise is negative.
        painter->drawArc(ring, qRound(-arc.from * 360 * 16), qRound(-(arc.to - arc.from) * 360 * 16));
    }
    // The bar runs from the centre to the ring's right edge.
    painter->fillRect(QRectF(s / 2, (s - w) / 2, 0.5 * s, w), blue);
}

AccountMicrosoftMark::AccountMicrosoftMark(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(16, 16);
}

void AccountMicrosoftMark::paint(QPainter *painter)
{
    const qreal cellW = (width() - gap) / 2;
    const qreal cellH = (height() - gap) / 2;
    if (cellW <= 0 || cellH <= 0)
        return;
    // fixed colour: the provider's own mark, the same on every page.
    const QColor colors[] = {
        QColor::fromRgbF(0.949f, 0.314f, 0.133f), QColor::fromRgbF(0.498f, 0.729f, 0.0f),
        QColor::fromRgbF(0.0f, 0.643f, 0.937f), QColor::fromRgbF(1.0f, 0.725f, 0.0f),
    };
    for (int i = 0; i < 4; ++i)
        painter->fillRect(QRectF((i % 2) * (cellW + gap), (i / 2) * (cellH + gap), cellW, cellH), colors[i]);
}
