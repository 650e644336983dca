// Bakes the icons' coverage at build time: for each SVG given, the masks of every baked size
// drawn by the program's own drawing code, a file for each scale (<name>.1x, <name>.2x) in the
// output folder. The program takes a mask from them and draws any other size from the SVG.
//
//   tovrin_iconmasks <output folder> <icon.svg>...
#include "design/TovrinIconMasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSvgRenderer>
#include <cstdio>

namespace {

bool write(const QString &path, QSvgRenderer &svg, const QList<QSize> &sizes)
{
    QList<QImage> masks;
    for (const QSize &size : sizes)
        masks.append(TovrinIconMasks::draw(svg, size));
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(TovrinIconMasks::pack(masks)) >= 0 && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tovrin_iconmasks <output folder> <icon.svg>...\n");
        return 2;
    }
    const QDir out(args.first());
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    for (const QString &path : args.mid(1)) {
        QSvgRenderer svg(path);
        const QString name = QFileInfo(path).completeBaseName();
        if (!svg.isValid()) {
            std::fprintf(stderr, "%s: not a drawable SVG\n", qPrintable(path));
            return 1;
        }
        for (int scale : TovrinIconMasks::kScales) {
            if (!write(out.filePath(QStringLiteral("%1.%2x").arg(name).arg(scale)), svg, TovrinIconMasks::sizesOf(name, scale))) {
                std::fprintf(stderr, "%s: could not write its masks to %s\n", qPrintable(path), qPrintable(out.path()));
                return 1;
            }
        }
    }
    return 0;
}
