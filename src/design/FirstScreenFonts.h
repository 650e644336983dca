#pragma once

#include <QList>
#include <QString>

// The type-scale fonts a window's first screen sets up, kept from one start to the next.
// Setting up a font for a size and weight (fontconfig's substitutions and match) costs about a
// millisecond the first time; the next start sets up the fonts its first screen used last time
// while that screen still compiles, so laying out its texts finds them ready.
namespace FirstScreenFonts {

struct Font
{
    qreal pixelSize = 0;
    int weight = 0;
    friend bool operator==(const Font &a, const Font &b) { return a.pixelSize == b.pixelSize && a.weight == b.weight; }
};

// Notes each font asked for between startNoting() and stopNoting() (the type scale calls it).
void note(qreal pixelSize, int weight);
void startNoting();
// The fonts noted since startNoting(), in the order first asked; noting stops.
QList<Font> stopNoting();

// The list file holds one line per font, "<screen> <pixel size> <weight>". Reading gives the
// fonts of one screen, leaving out lines that do not read as a font.
QList<Font> read(const QString &file, const QString &screen);
// Replaces the screen's lines and keeps the other screens'; writes only when they changed.
bool write(const QString &file, const QString &screen, const QList<Font> &fonts);

// Sets up each font's engine on the calling thread (fonts are set up per thread).
void setUp(const QList<Font> &fonts);

} // namespace FirstScreenFonts
