#pragma once

#include "backend/stores/SessionRowData.h"
#include "platform/KeyedListModel.h"

#include <QtQml/qqmlregistration.h>

// The rows of one section of the sessions page, keyed by session id and compared as rows
// compare, so a reload that changes one session redraws one row and keeps the view's scroll.
// Roles: sessionId, title, metaText, accessibilityLabel, glyph ("shared", "lecture", "meeting"),
// glyphSymbol, pillText (empty for none), pillTone (a palette role name), isShared.
class SessionRowsModel : public KeyedListModel<SessionRowData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the sessions page.")
    // Said again here so the QML tools, which do not see the template base, know it.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit SessionRowsModel(QObject *parent = nullptr);

    static QString glyphName(SessionRowData::Glyph glyph);
};
