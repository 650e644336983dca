/*
 * Turns a row kind into its fixed text name, and gives an empty string for a value outside the
 * listed cases.
 */
#include "app/shell/SidebarRow.h"

QString SidebarRow::kindName(Kind kind)
{
    switch (kind) {
    case Kind::upload: return QStringLiteral("upload");
    case Kind::session: return QStringLiteral("session");
    case Kind::project: return QStringLiteral("project");
    case Kind::classAdd: return QStringLiteral("classAdd");
    case Kind::examSheet: return QStringLiteral("examSheet");
    case Kind::lecture: return QStringLiteral("lecture");
    }
    return {};
}
