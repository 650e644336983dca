#include "platform/SvgImage.h"

#include "platform/ProgramModule.h"
#include "platform/SvgModule.h"

namespace {

// Loaded once, by whichever thread draws the first SVG; null (with a warning) when the module
// is not where the package puts it.
const SvgModule *module()
{
    static const SvgModule *const loaded = []() -> const SvgModule * {
        QString problem;
        const auto entry = reinterpret_cast<SvgModuleEntry>(
            ProgramModule::resolve(QStringLiteral("tovrin_svg"), "tovrin_svg_module", &problem));
        if (!entry) {
            qWarning("SVG images cannot be drawn: %s", qPrintable(problem));
            return nullptr;
        }
        return entry();
    }();
    return loaded;
}

} // namespace

QImage SvgImage::draw(const QString &path, const QSize &size)
{
    const SvgModule *svg = module();
    return svg ? svg->draw(path, size) : QImage();
}
