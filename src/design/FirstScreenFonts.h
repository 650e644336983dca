#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class QObject;

// The fonts a window's first screen lays its texts out in, and the characters it draws in each,
// kept from one start to the next. Setting up a font for a size and weight (fontconfig's
// substitutions and match) and its glyphs (each one loaded, hinted and drawn by FreeType) costs
// a good part of a first frame; the next start does it for what the first screen showed last
// time while that screen still compiles, so laying out and drawing its texts finds them ready.
namespace FirstScreenFonts {

struct Font
{
    QFont font;
    QString characters; // each once, in code point order
};

// The fonts the texts of a window or an item are laid out in (text, text field and text area
// items, in the scene and made but not shown), each once, in the order met, with the characters
// of their texts: a text's own font, the size a text that fits its width settled on, and the
// default font, which every text item's first layout sets up.
QList<Font> fontsOf(QObject *root);

// The list file holds one line per font, "<screen>\t<font>\t<characters>". Reading gives the
// fonts of one screen, leaving out lines that do not read as a font.
QList<Font> read(const QString &file, const QString &screen);
// Replaces the screen's lines and keeps the other screens'; writes only when they changed.
bool write(const QString &file, const QString &screen, const QList<Font> &fonts);

// Sets up each font's engine and its characters' glyphs on the calling thread (fonts and glyphs
// are kept per thread).
// `between` runs after each font (the caller's chance to answer what waits on this thread).
void setUp(const QList<Font> &fonts, const std::function<void()> &between = {});

} // namespace FirstScreenFonts
