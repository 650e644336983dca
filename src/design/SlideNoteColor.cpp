/*
 * Picks each colour from a fixed light and dark pair by the palette's current appearance. Nothing
 * is cached: the getters resolve on every read, and the palette's darkChanged is passed on as
 * changed, which makes QML bindings read again.
 */
#include "design/SlideNoteColor.h"

#include "design/TovrinColor.h"

#include <QQmlEngine>

namespace {
QColor fractions(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.0f); }
bool dark() { return TovrinColor::shared().dark(); }
} // namespace

SlideNoteColor::SlideNoteColor(QObject *parent) : QObject(parent)
{
    connect(&TovrinColor::shared(), &TovrinColor::darkChanged, this, &SlideNoteColor::changed);
}

SlideNoteColor *SlideNoteColor::create(QQmlEngine *, QJSEngine *)
{
    // One instance serves every engine, so it must stay under C++ ownership.
    static SlideNoteColor *instance = new SlideNoteColor;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QColor SlideNoteColor::resolve(Member member, bool dark)
{
    switch (member) {
    case Mark: return dark ? fractions(0.14, 0.20, 0.12) : fractions(0.886, 0.929, 0.847);
    case Ink: return dark ? fractions(0.70, 0.82, 0.62) : fractions(0.231, 0.353, 0.196);
    case Line: return dark ? fractions(0.36, 0.47, 0.30) : fractions(0.486, 0.604, 0.427);
    }
    // Reached only by a value outside the enum; gives an invalid colour.
    return {};
}

QColor SlideNoteColor::mark() const { return resolve(Mark, dark()); }
QColor SlideNoteColor::ink() const { return resolve(Ink, dark()); }
QColor SlideNoteColor::line() const { return resolve(Line, dark()); }
