#pragma once

#include <QString>

// One row of a sidebar list as the row view draws it; every field is plain so a list update
// compares rows by value.
struct SidebarRow
{
    enum class Kind { upload, session, project, classAdd, examSheet, lecture };

    QString key; // identity in its list
    Kind kind = Kind::session;
    QString itemId;    // the session, recording or project
    QString classId;   // child rows: their class
    QString title;
    QString icon;
    QString leading;
    QString detail;
    QString tooltip;
    bool isItem = true;
    bool isChild = false;
    bool isNew = false;
    bool isLoading = false;
    bool isSelected = false;
    int disclosure = -1; // -1: none, 0: collapsed, 1: expanded
    bool isPinned = false;
    bool canPin = false;
    bool canDelete = false;
    bool canDrag = false; // a lecture of a class the user may reorder
    QString dragPayload;

    static QString kindName(Kind kind);
    int height() const { return kind == Kind::classAdd ? 20 : 30; }
    bool operator==(const SidebarRow &) const = default;
};
