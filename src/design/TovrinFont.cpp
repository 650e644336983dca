/*
 * Builds its fonts from the application's own font, changing size and weight. tovrinStyle() turns
 * a style into pixels with size() and passes them to font(), which MacType's fixed fonts call
 * directly.
 */
#include "TovrinFont.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>
#include <cmath>

TovrinFont *TovrinFont::create(QQmlEngine *engine, QJSEngine *)
{
    return new TovrinFont(engine);
}

qreal TovrinFont::size(int style)
{
    switch (style) {
    case LargeTitle: return 34;
    case Title: return 28;
    case Title2: return 22;
    case Title3: return 20;
    case Headline: return 17;
    case Body: return 17;
    case Callout: return 16;
    case Subheadline: return 15;
    case Footnote: return 13;
    case Caption: return 12;
    case Caption2: return 11;
    }
    // A number outside the enum gets the body size.
    return 17;
}

QFont TovrinFont::tovrinStyle(int style, int weight)
{
    return font(size(style), weight);
}

QFont TovrinFont::font(qreal pixelSize, int weight)
{
    QFont f = QGuiApplication::font();
    if (std::floor(pixelSize) == pixelSize) {
        f.setPixelSize(int(pixelSize));
    } else {
        // Pixel sizes are whole numbers in Qt; a fractional size goes through points.
        qreal dpi = 96;
        if (auto *screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInchY();
        // At 96 dpi, 13.5 pixels become 13.5 * 72 / 96 = 10.125 points; setPixelSize() would have
        // to drop the half.
        f.setPointSizeF(pixelSize * 72.0 / dpi);
    }
    f.setWeight(QFont::Weight(weight));
    return f;
}

MacType *MacType::create(QQmlEngine *engine, QJSEngine *)
{
    return new MacType(engine);
}
