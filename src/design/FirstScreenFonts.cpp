#include "FirstScreenFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSaveFile>

#include <cmath>

namespace FirstScreenFonts {
namespace {

// More than any screen uses; a file that grew past it is not ours to trust.
constexpr qsizetype maxFonts = 48;
constexpr qsizetype maxFileBytes = 64 * 1024;

struct Line
{
    QString screen;
    QString font; // QFont::toString()
};

QList<Line> readLines(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > maxFileBytes)
        return {};
    QList<Line> lines;
    const QList<QByteArray> rows = in.readAll().split('\n');
    for (const QByteArray &row : rows) {
        const qsizetype tab = row.indexOf('\t');
        if (tab <= 0)
            continue;
        lines.append({QString::fromUtf8(row.left(tab)), QString::fromUtf8(row.mid(tab + 1))});
    }
    return lines;
}

// A font as QFont::toString() writes it: family, sizes, style hint, weight and the rest.
constexpr qsizetype minFields = 10;

bool plausible(const QFont &font)
{
    const qreal pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
    return pixels >= 4 && pixels <= 400 && !font.families().isEmpty();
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

void note(QQuickItem *item, QList<QFont> &fonts, QStringList &seen)
{
    const bool isText = item->inherits("QQuickText");
    if (!isText && !item->inherits("QQuickTextInput") && !item->inherits("QQuickTextEdit"))
        return;
    const QFont font = laidOut(item->property("font").value<QFont>(), item, isText);
    const QString key = font.toString();
    if (!seen.contains(key) && fonts.size() < maxFonts) {
        seen.append(key);
        fonts.append(font);
    }
}

void collect(QQuickItem *item, QList<QFont> &fonts, QStringList &seen, QSet<QQuickItem *> &met)
{
    if (met.contains(item))
        return;
    met.insert(item);
    note(item, fonts, seen);
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, fonts, seen, met);
}

} // namespace

QList<QFont> fontsOf(QObject *root)
{
    QList<QFont> fonts;
    QStringList seen;
    QSet<QQuickItem *> met;
    if (!root)
        return fonts;
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        collect(window->contentItem(), fonts, seen, met);
    else if (auto *item = qobject_cast<QQuickItem *>(root))
        collect(item, fonts, seen, met);
    // What is made but not shown in the scene yet (a closed popup's contents, a tip) was laid
    // out too.
    const QList<QQuickItem *> owned = root->findChildren<QQuickItem *>();
    for (QQuickItem *item : owned)
        collect(item, fonts, seen, met);
    return fonts;
}

QList<QFont> read(const QString &file, const QString &screen)
{
    QList<QFont> fonts;
    QStringList seen;
    for (const Line &line : readLines(file)) {
        QFont font;
        if (line.screen != screen || seen.contains(line.font) || fonts.size() >= maxFonts
            || line.font.count(QLatin1Char(',')) + 1 < minFields || !font.fromString(line.font) || !plausible(font))
            continue;
        seen.append(line.font);
        fonts.append(font);
    }
    return fonts;
}

bool write(const QString &file, const QString &screen, const QList<QFont> &fonts)
{
    if (screen.isEmpty() || screen.contains(QLatin1Char('\t')) || screen.contains(QLatin1Char('\n')))
        return false;
    QStringList kept;
    QByteArray text;
    for (const Line &line : readLines(file)) {
        if (line.screen == screen)
            kept.append(line.font);
        else
            text += line.screen.toUtf8() + '\t' + line.font.toUtf8() + '\n';
    }
    QStringList now;
    for (const QFont &font : fonts) {
        const QString written = font.toString();
        if (plausible(font) && !now.contains(written) && now.size() < maxFonts)
            now.append(written);
    }
    if (kept == now && QFileInfo::exists(file))
        return true;
    for (const QString &font : std::as_const(now))
        text += screen.toUtf8() + '\t' + font.toUtf8() + '\n';
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}

void setUp(const QList<QFont> &fonts)
{
    for (const QFont &font : fonts) {
        // Asking for a metric sets up the font's engine for common and Latin text, the one a
        // text layout of the same font then takes from this thread's font cache.
        QFontMetricsF(font).height();
    }
}

} // namespace FirstScreenFonts
