#include "FirstScreenFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QJSValue>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace FirstScreenFonts {
namespace {

// More than any screen uses; a file that grew past it is not ours to trust.
constexpr qsizetype maxFonts = 48;
constexpr qsizetype maxCharacters = 256;
constexpr qsizetype maxFileBytes = 128 * 1024;
// A font as QFont::toString() writes it: family, sizes, style hint, weight and the rest.
constexpr qsizetype minFields = 10;

struct Line
{
    QString screen;
    QString font; // QFont::toString()
    QString characters;
};

QList<Line> readLines(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > maxFileBytes)
        return {};
    QList<Line> lines;
    const QList<QByteArray> rows = in.readAll().split('\n');
    for (const QByteArray &row : rows) {
        const QList<QByteArray> fields = row.split('\t');
        if (fields.size() < 2 || fields.size() > 3 || fields[0].isEmpty())
            continue;
        lines.append({QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]),
                      fields.size() == 3 ? QString::fromUtf8(fields[2]) : QString()});
    }
    return lines;
}

QByteArray lineOf(const QString &screen, const QString &font, const QString &characters)
{
    return screen.toUtf8() + '\t' + font.toUtf8() + '\t' + characters.toUtf8() + '\n';
}

bool plausible(const QFont &font)
{
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels >= 4 && pixels <= 400 && !font.families().isEmpty();
}

// Each drawable character once, in code point order, at most maxCharacters of them.
QString distinct(const QString &characters)
{
    QList<uint> points = characters.toUcs4();
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    points.removeIf([](uint c) { return c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0xd800 && c < 0xe000); });
    if (points.size() > maxCharacters)
        points.resize(maxCharacters);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
}

// The font a text item lays out in: text items keep point sizes to half points, and a text
// that does not antialias lays out without.
QFont laidOut(QFont font, const QQuickItem *item, bool isText)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::round(font.pointSizeF() * 2) / 2);
    if (isText && !item->antialiasing())
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

struct Collected
{
    QList<Font> fonts;
    QStringList keys;
    QSet<QQuickItem *> met;
};

void add(const QFont &font, const QString &characters, Collected &out)
{
    const QString key = font.toString();
    qsizetype at = out.keys.indexOf(key);
    if (at < 0) {
        if (out.fonts.size() >= maxFonts)
            return;
        out.keys.append(key);
        out.fonts.append({font, {}});
        at = out.fonts.size() - 1;
    }
    out.fonts[at].characters += characters;
}

// What a text that fits its size to its width (fontSizeMode) is drawn in: its font at the size
// it settled on, which its laid-out font information tells.
std::optional<QFont> fitted(const QFont &font, const QQuickItem *text)
{
    if (text->property("fontSizeMode").toInt() == 0) // Text.FixedSize
        return std::nullopt;
    const QJSValue info = text->property("fontInfo").value<QJSValue>();
    // Told apart by pixels: a size in points is laid out at a whole number of pixels all the same.
    const int pixels = info.property(QStringLiteral("pixelSize")).toInt();
    if (pixels <= 0 || pixels == QFontInfo(font).pixelSize())
        return std::nullopt;
    QFont scaled = font;
    if (font.pixelSize() > 0)
        scaled.setPixelSize(pixels);
    else
        scaled.setPointSize(info.property(QStringLiteral("pointSize")).toInt()); // fitting steps in whole points
    return scaled;
}

void note(QQuickItem *item, Collected &out)
{
    const bool isText = item->inherits("QQuickText");
    if (!isText && !item->inherits("QQuickTextInput") && !item->inherits("QQuickTextEdit"))
        return;
    const QString characters = item->property("text").toString();
    const QFont font = laidOut(item->property("font").value<QFont>(), item, isText);
    if (isText) {
        // A text item is made with the default font, and its first layout reads that font's
        // weight to tell whether its font information changed: the default font's engine is set
        // up with the first text, whatever font that text draws in.
        add(QFont(), {}, out);
    }
    add(font, characters, out);
    if (isText) {
        if (const std::optional<QFont> scaled = fitted(font, item))
            add(*scaled, characters, out);
    }
}

void collect(QQuickItem *item, Collected &out)
{
    if (out.met.contains(item))
        return;
    out.met.insert(item);
    note(item, out);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, out);
}

} // namespace

QList<Font> fontsOf(QObject *root)
{
    Collected out;
    if (!root)
        return {};
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        collect(window->contentItem(), out);
    else if (auto *item = qobject_cast<QQuickItem *>(root))
        collect(item, out);
    // What is made but not shown in the scene yet (a closed popup's contents, a tip) was laid
    // out too.
    const QList<QQuickItem *> owned = root->findChildren<QQuickItem *>();
    for (QQuickItem *item : owned)
        collect(item, out);
    for (Font &font : out.fonts)
        font.characters = distinct(font.characters);
    return out.fonts;
}

QList<Font> read(const QString &file, const QString &screen)
{
    QList<Font> fonts;
    QStringList seen;
    for (const Line &line : readLines(file)) {
        QFont font;
        if (line.screen != screen || seen.contains(line.font) || fonts.size() >= maxFonts
            || line.font.count(QLatin1Char(',')) + 1 < minFields || !font.fromString(line.font) || !plausible(font))
            continue;
        seen.append(line.font);
        fonts.append({font, distinct(line.characters)});
    }
    return fonts;
}

bool write(const QString &file, const QString &screen, const QList<Font> &fonts)
{
    if (screen.isEmpty() || screen.contains(QLatin1Char('\t')) || screen.contains(QLatin1Char('\n')))
        return false;
    QByteArray kept;
    QByteArray text;
    for (const Line &line : readLines(file)) {
        if (line.screen == screen)
            kept += lineOf(line.screen, line.font, line.characters);
        else
            text += lineOf(line.screen, line.font, line.characters);
    }
    QByteArray now;
    QStringList written;
    for (const Font &font : fonts) {
        const QString description = font.font.toString();
        if (plausible(font.font) && !written.contains(description) && written.size() < maxFonts) {
            written.append(description);
            now += lineOf(screen, description, distinct(font.characters));
        }
    }
    if (kept == now && QFileInfo::exists(file))
        return true;
    text += now;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}

void setUp(const QList<Font> &fonts, const std::function<void()> &between)
{
    // Wide enough that a screen's characters take a few lines.
    constexpr int width = 1024;
    for (const Font &font : fonts) {
        // Asking for a metric sets up the font's engine for common and Latin text, the one a
        // text layout of the same font then takes from this thread's font cache.
        QFontMetricsF(font.font).height();
        if (!font.characters.isEmpty()) {
            // Laying the characters out loads their glyphs' metrics; drawing them, as the
            // software renderer draws text, fills the glyph cache with their images.
            QTextLayout layout(font.characters, font.font);
            layout.beginLayout();
            qreal height = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, height));
                height += line.height();
            }
            layout.endLayout();
            QImage scratch(width, qMax(1, int(std::ceil(height))), QImage::Format_ARGB32_Premultiplied);
            scratch.fill(Qt::transparent);
            QPainter painter(&scratch);
            layout.draw(&painter, QPointF(0, 0));
        }
        if (between)
            between();
    }
}

} // namespace FirstScreenFonts
