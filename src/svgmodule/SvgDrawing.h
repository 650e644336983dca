#pragma once

#include <QImage>
#include <QSize>

class QSvgRenderer;

// How the program draws an SVG: the SVG module at run time and the icon tool at build time
// (the baked masks and pictures) use this one function, so both give the same pixels.
namespace SvgDrawing {

// The SVG drawn, untinted, into a transparent premultiplied image of `size`, its proportions
// kept, centred.
QImage draw(QSvgRenderer &svg, const QSize &size);

} // namespace SvgDrawing
