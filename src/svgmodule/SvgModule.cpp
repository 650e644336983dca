// Qt SVG for the executable's SvgImage, loaded with the first SVG drawn.
#include "platform/SvgModule.h"
#include "svgmodule/SvgDrawing.h"

#include <QSvgRenderer>

namespace {

QImage draw(const QString &path, const QSize &size)
{
    QSvgRenderer svg(path);
    if (!svg.isValid() || size.isEmpty())
        return {};
    return SvgDrawing::draw(svg, size);
}

constexpr SvgModule functions{&draw};

} // namespace

extern "C" Q_DECL_EXPORT const SvgModule *tovrin_svg_module()
{
    return &functions;
}
