#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>

// An icon's coverage: the antialiased alpha its SVG leaves in a transparent image of a pixel
// size. The program draws it from the SVG (SvgImage, with SvgDrawing's code), or takes it from
// the masks baked at build time by tools/iconmasks with that same code; a tint then colours it.
namespace TovrinIconMasks {

// The scales baked, one resource file of masks for each: a device pixel ratio of 1 and of 2.
inline constexpr int kScales[] = {1, 2};

// The pixel sizes baked for an icon at a scale: squares of the sizes the screens give their
// icons (9-22 points, 25 and 28) times the scale, and for the brand mark the sizes it is shown
// at (the sidebar's and the sign-in page's), in the order its masks file holds them.
QList<QSize> sizesOf(const QString &name, int scale);

// The image coloured by `color` where the coverage has alpha (source-in): only the alpha of
// `coverage` counts.
QImage tint(QImage coverage, const QColor &color);

// A masks file: for each mask in turn, its alpha bytes, rows top down, in runs.
QByteArray pack(const QList<QImage> &masks);
// The mask of `size` from a masks file of `sizes` as a premultiplied image; null when the size
// is not among them or the file is short or damaged.
QImage unpack(const QByteArray &file, const QList<QSize> &sizes, const QSize &size);

// The resource of baked masks that holds `size` for the icon `name`, and the sizes it holds;
// empty when none has that size.
QString resourceFor(const QString &name, const QSize &size, QList<QSize> *sizes);

// Pictures (`TovrinPicture`) are baked in full colour at the size a screen shows them, once for
// each scale: SvgDrawing's image, its premultiplied pixels row by row, one resource for each pixel
// size, named after the picture's file without its folder.
QString pictureResourceFor(const QString &source, const QSize &size);
// The picture of `size` in a picture file, its pixels read in place (the file must outlive it);
// null when the file is not of that size.
QImage pictureFrom(const QByteArray &file, const QSize &size);

} // namespace TovrinIconMasks
