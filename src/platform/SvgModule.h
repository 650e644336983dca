#pragma once

// What the SVG module (lib/tovrin/modules/tovrin_svg) gives the executable: Qt SVG behind a
// plain function, so the executable does not link Qt SVG, which nothing on the road to the first
// frame draws with (the icons the screens show are baked). Both sides build against this one
// declaration.

#include <QImage>
#include <QSize>
#include <QString>

struct SvgModule
{
    // The SVG file drawn, untinted, into a transparent premultiplied image of `size`, its
    // proportions kept, centred; null when the file is not an SVG it can read.
    QImage (*draw)(const QString &path, const QSize &size);
};

// The module's one entry point.
extern "C" {
using SvgModuleEntry = const SvgModule *(*)();
}
