// Input of the colour check's own test (check-colours.sh), never built: a model that hands its
// screen colours of its own. The check must name each of them, by line, as expected.txt lists,
// and none of the rest: the palette's, a value read from data and the one that says why it is
// fixed.
#include "design/TovrinColor.h"

#include <QColor>
#include <QPainter>

QColor tagColor(const QString &kind)
{
    if (kind == QLatin1String("completed"))
        return QColor::fromRgbF(0.102f, 0.498f, 0.263f);
    if (kind == QLatin1String("finding"))
        return QColor(22, 89, 199);
    if (kind == QLatin1String("blocker"))
        return QColor("#c0352b");
    if (kind == QLatin1String("explore"))
        return QColor(Qt::darkMagenta);
    return Qt::black;
}

QColor fromPalette(bool dark)
{
    return TovrinColor::resolve(TovrinColor::Text, dark);
}

QColor fromData(const QList<double> &rgb)
{
    return QColor::fromRgbF(float(rgb[0]), float(rgb[1]), float(rgb[2]));
}

void paper(QPainter *painter, const QRectF &page)
{
    // fixed colour: a document page is paper, white in either appearance
    painter->fillRect(page, Qt::white);
    painter->fillRect(page.adjusted(0, 0, 0, -page.height() + 1), Qt::white);

    // A shade of our own: found, since the note above ends at the blank line.
    QColor shade(0, 0, 0, 40);
    painter->fillRect(page.adjusted(0, page.height() - 1, 0, 0), shade);
}
