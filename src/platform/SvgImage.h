#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// SVG files drawn by the program's SVG module, loaded with the first one drawn.
namespace SvgImage {

// The SVG at `path` (a file or a resource) drawn into a transparent premultiplied image of
// `size`, its proportions kept, centred; null when it cannot be read or the module is missing.
QImage draw(const QString &path, const QSize &size);

} // namespace SvgImage
