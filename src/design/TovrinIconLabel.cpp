/*
 * Turns a symbol name into words for a button that shows no text. A whole-name match in the table
 * wins; otherwise a word is taken from the name itself, so the result is never empty.
 */
#include "design/TovrinIconLabel.h"

#include <QHash>

QString tovrinIconLabel(const QString &systemName)
{
    // Built on the first call and kept. Keys are whole names: "bell" gives "Notifications", but
    // "bell.fill" has no entry and falls through to "Bell".
    static const QHash<QString, QString> table{
        {QStringLiteral("chevron.left"), QStringLiteral("Back")},
        {QStringLiteral("chevron.backward"), QStringLiteral("Back")},
        {QStringLiteral("chevron.right"), QStringLiteral("Next")},
        {QStringLiteral("xmark"), QStringLiteral("Close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("Close")},
        {QStringLiteral("plus"), QStringLiteral("Add")},
        {QStringLiteral("minus"), QStringLiteral("Remove")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("Search")},
        {QStringLiteral("gearshape"), QStringLiteral("Settings")},
        {QStringLiteral("gearshape.fill"), QStringLiteral("Settings")},
        {QStringLiteral("ellipsis"), QStringLiteral("More")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("More")},
        {QStringLiteral("bell"), QStringLiteral("Notifications")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("Account")},
        {QStringLiteral("person.circle"), QStringLiteral("Account")},
        {QStringLiteral("mic"), QStringLiteral("Record")},
        {QStringLiteral("mic.fill"), QStringLiteral("Record")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("Share")},
        {QStringLiteral("trash"), QStringLiteral("Delete")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh")},
        {QStringLiteral("line.3.horizontal"), QStringLiteral("Menu")},
        {QStringLiteral("sidebar.left"), QStringLiteral("Show sidebar")},
        {QStringLiteral("paperclip"), QStringLiteral("Attach")},
        {QStringLiteral("arrow.up"), QStringLiteral("Send")},
        {QStringLiteral("stop.fill"), QStringLiteral("Stop")},
    };
    const auto found = table.constFind(systemName);
    if (found != table.constEnd())
        return *found;
    // Empty pieces are dropped, so the piece used below has at least one letter to raise.
    for (const QString &piece : systemName.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("fill") || piece == QLatin1String("circle") || piece == QLatin1String("square"))
            continue;
        // The first piece that is not a shape or fill word decides: "circle.folder.fill" skips
        // "circle" and gives "Folder".
        return piece.left(1).toUpper() + piece.mid(1);
    }
    // Reached when no piece is left, as for an empty name or "circle.fill".
    return QStringLiteral("Button");
}
