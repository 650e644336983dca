#pragma once

#include <QFont>
#include <QList>
#include <QString>

class QObject;

// The fonts a window's first screen lays its texts out in, kept from one start to the next.
// Setting up a font for a size and weight (fontconfig's substitutions and match) costs about a
// millisecond the first time in a thread; the next start sets up the fonts its first screen used
// last time while that screen still compiles, so laying out its texts finds them ready.
namespace FirstScreenFonts {

// The fonts the texts of a window or an item are laid out in (text, text field and text area
// items, in the scene and made but not shown), each once, in the order met.
QList<QFont> fontsOf(QObject *root);

// The list file holds one line per font, "<screen>\t<font>". Reading gives the fonts of one
// screen, leaving out lines that do not read as a font.
QList<QFont> read(const QString &file, const QString &screen);
// Replaces the screen's lines and keeps the other screens'; writes only when they changed.
bool write(const QString &file, const QString &screen, const QList<QFont> &fonts);

// Sets up each font's engine on the calling thread (fonts are set up per thread).
void setUp(const QList<QFont> &fonts);

} // namespace FirstScreenFonts
