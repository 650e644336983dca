#include "FirstScreenFonts.h"

#include "TovrinFont.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMutex>
#include <QSaveFile>

#include <atomic>

namespace FirstScreenFonts {
namespace {

// More than any screen uses; a file that grew past it is not ours to trust.
constexpr qsizetype maxFonts = 32;
constexpr qsizetype maxFileBytes = 16 * 1024;

std::atomic_bool noting = false;
QMutex lock;
QList<Font> noted;

bool plausible(const Font &font)
{
    return font.pixelSize >= 4 && font.pixelSize <= 400 && font.weight >= 1 && font.weight <= 1000;
}

struct Line
{
    QString screen;
    Font font;
};

QList<Line> readLines(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > maxFileBytes)
        return {};
    QList<Line> lines;
    const QList<QByteArray> rows = in.readAll().split('\n');
    for (const QByteArray &row : rows) {
        const QList<QByteArray> words = row.simplified().split(' ');
        if (words.size() != 3 || words[0].isEmpty())
            continue;
        bool sizeOk = false;
        bool weightOk = false;
        const Font font{words[1].toDouble(&sizeOk), words[2].toInt(&weightOk)};
        if (sizeOk && weightOk && plausible(font))
            lines.append({QString::fromUtf8(words[0]), font});
    }
    return lines;
}

} // namespace

void note(qreal pixelSize, int weight)
{
    if (!noting.load(std::memory_order_relaxed))
        return;
    const Font font{pixelSize, weight};
    QMutexLocker locked(&lock);
    if (noted.size() < maxFonts && !noted.contains(font))
        noted.append(font);
}

void startNoting()
{
    QMutexLocker locked(&lock);
    noted.clear();
    noting = true;
}

QList<Font> stopNoting()
{
    QMutexLocker locked(&lock);
    noting = false;
    return std::exchange(noted, {});
}

QList<Font> read(const QString &file, const QString &screen)
{
    QList<Font> fonts;
    for (const Line &line : readLines(file)) {
        if (line.screen == screen && fonts.size() < maxFonts && !fonts.contains(line.font))
            fonts.append(line.font);
    }
    return fonts;
}

bool write(const QString &file, const QString &screen, const QList<Font> &fonts)
{
    if (screen.isEmpty() || screen.contains(QLatin1Char(' ')) || screen.contains(QLatin1Char('\n')))
        return false;
    const QList<Line> before = readLines(file);
    QList<Font> kept;
    QByteArray text;
    for (const Line &line : before) {
        if (line.screen == screen)
            kept.append(line.font);
        else
            text += line.screen.toUtf8() + ' ' + QByteArray::number(line.font.pixelSize) + ' '
                    + QByteArray::number(line.font.weight) + '\n';
    }
    QList<Font> now;
    for (const Font &font : fonts) {
        if (plausible(font) && !now.contains(font) && now.size() < maxFonts)
            now.append(font);
    }
    if (kept == now && QFileInfo::exists(file))
        return true;
    for (const Font &font : std::as_const(now))
        text += screen.toUtf8() + ' ' + QByteArray::number(font.pixelSize) + ' ' + QByteArray::number(font.weight) + '\n';
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.commit();
}

void setUp(const QList<Font> &fonts)
{
    // What is set up here is not what the screen asks for.
    const bool wasNoting = noting.exchange(false);
    for (const Font &font : fonts) {
        // Asking for a metric sets up the font's engine for common and Latin text, the one a
        // text layout of the same font then takes from this thread's font cache.
        QFontMetricsF(TovrinFont::font(font.pixelSize, font.weight)).height();
    }
    noting = wasNoting;
}

} // namespace FirstScreenFonts
