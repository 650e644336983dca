/*
 * Supplies a sessions list with its display values: a row's id serves as its key, and the role
 * functions work out texts, glyph and pill from the row when called, so these functions cache
 * nothing.
 */
#include "sessions/SessionRowsModel.h"

using namespace Qt::Literals::StringLiterals;
using Row = SessionRowData;

SessionRowsModel::SessionRowsModel(QObject *parent)
    : KeyedListModel<SessionRowData>(
          [](const Row &r) { return r.id; },
          {{"sessionId", [](const Row &r) { return QVariant(r.id); }},
           {"title", [](const Row &r) { return QVariant(r.title); }},
           {"metaText", [](const Row &r) { return QVariant(r.metaText()); }},
           {"accessibilityLabel", [](const Row &r) { return QVariant(r.accessibilityLabel()); }},
           {"glyph", [](const Row &r) { return QVariant(glyphName(r.glyph())); }},
           {"glyphSymbol", [](const Row &r) { return QVariant(Row::glyphSymbol(r.glyph())); }},
           {"pillText",
            [](const Row &r) {
                // A row may have no pill; this role and pillTone then both give an empty string.
                const auto pill = r.pill();
                return QVariant(pill ? pill->text : QString());
            }},
           {"pillTone",
            [](const Row &r) {
                const auto pill = r.pill();
                return QVariant(pill ? Row::pillToneName(pill->tone) : QString());
            }},
           {"isShared", [](const Row &r) { return QVariant(r.isShared); }}},
          parent)
{
}

QString SessionRowsModel::glyphName(SessionRowData::Glyph glyph)
{
    switch (glyph) {
    case SessionRowData::Glyph::shared:
        return u"shared"_s;
    case SessionRowData::Glyph::lecture:
        return u"lecture"_s;
    case SessionRowData::Glyph::meeting:
        // Shares the final return, which also covers a value outside the enumeration; without a
        // default case, compilers can warn when a glyph is added.
        break;
    }
    return u"meeting"_s;
}
