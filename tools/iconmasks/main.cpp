// Bakes the icons' coverage at build time: for each SVG given, the masks of every baked size
// drawn by the program's own drawing code, a file for each scale (<name>.1x, <name>.2x) in the
// output folder. The program takes a mask from them and draws any other size from the SVG.
// With --pictures, it bakes full-colour pictures instead, at the one size a screen shows them
// (in points) times each scale, a file for each pixel size (<name>.<width>x<height>).
//
//   tovrin_iconmasks <output folder> <icon.svg>...
//   tovrin_iconmasks --pictures <output folder> <width>x<height> <picture.svg>...
#include "design/TovrinIconMasks.h"
#include "svgmodule/SvgDrawing.h"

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
        masks.append(SvgDrawing::draw(svg, size));
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(TovrinIconMasks::pack(masks)) >= 0 && file.commit();
}

bool writePictures(const QDir &out, const QString &path, QSvgRenderer &svg, const QSize &points)
{
    for (int scale : TovrinIconMasks::kScales) {
        const QImage image = SvgDrawing::draw(svg, points * scale);
        const QString name = QFileInfo(TovrinIconMasks::pictureResourceFor(path, image.size())).fileName();
        QSaveFile file(out.filePath(name));
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()) != image.sizeInBytes()
            || !file.commit())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool pictures = !args.isEmpty() && args.first() == QLatin1String("--pictures");
    if (pictures)
        args.removeFirst();
    QSize points;
    if (pictures && args.size() >= 2) {
        const QStringList sides = args.takeAt(1).split(QLatin1Char('x'));
        if (sides.size() == 2)
            points = QSize(sides.at(0).toInt(), sides.at(1).toInt());
    }
    if (args.size() < 2 || (pictures && points.isEmpty())) {
        std::fprintf(stderr, "usage: tovrin_iconmasks <output folder> <icon.svg>...\n"
                             "       tovrin_iconmasks --pictures <output folder> <width>x<height> <picture.svg>...\n");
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
        if (pictures) {
            if (!writePictures(out, path, svg, points)) {
                std::fprintf(stderr, "%s: could not write its pictures to %s\n", qPrintable(path), qPrintable(out.path()));
                return 1;
            }
            continue;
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
