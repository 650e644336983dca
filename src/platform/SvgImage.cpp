#include "platform/SvgImage.h"

#include "platform/ProgramModule.h"
#include "platform/SvgModule.h"

namespace {

// Loaded once, by whichever thread draws the first SVG; null (with a warning) when the module
// is not where the package puts it.
const SvgModule *module()
{
    static const SvgModule *const loaded = ProgramModule::entryTable<SvgModule>(
        QStringLiteral("tovrin_svg"), "tovrin_svg_module", "SVG images cannot be drawn");
    return loaded;
}

} // namespace

QImage SvgImage::draw(const QString &path, const QSize &size)
{
    const SvgModule *svg = module();
    return svg ? svg->draw(path, size) : QImage();
}
