#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What a session row's hover text says, kept as parts: the text itself, with its dates written
// out in the user's locale, is made only when a row view asks for it (writing two dates for each
// of a thousand rows was most of a list rebuild).
struct SessionTooltip
{
    QString title;
    QString kindWord;
    std::optional<QDateTime> created;
    std::optional<QDateTime> shared;
    QString sharedBy;
    bool operator==(const SessionTooltip &) const = default;
};

// A session row's time label, written the first time a view asks for it and then kept (the
// minute tick writes it again); rows no view asks for never write theirs. It is not part of the
// row's value: rows of the same time are equal whether or not their label is written yet.
struct TimeLabel
{
    mutable std::optional<QString> text;
    bool operator==(const TimeLabel &) const { return true; }
};

// What a sidebar row stands for; the row views tell their kinds apart by these values.
namespace SidebarRowKind {
Q_NAMESPACE
QML_ELEMENT
enum Value { Upload, Session, Project, ClassAdd, ExamSheet, Lecture };
Q_ENUM_NS(Value)
} // namespace SidebarRowKind

// One row of a sidebar list as the row view draws it; every field is plain so a list update
// compares rows by value.
struct SidebarRow
{
    using Kind = SidebarRowKind::Value;

    QString key; // identity in its list
    Kind kind = Kind::Session;
    QString itemId;    // the session, recording or project
    QString classId;   // child rows: their class
    QString title;
    QString icon;
    QString leading;
    QString detail;                      // a fixed trailing text (an upload's state)
    std::optional<QDateTime> detailTime; // a session's time, labelled in place of detail
    TimeLabel timeLabel;                 // detailTime's label, once asked for
    QString tooltip;
    std::optional<SessionTooltip> sessionTooltip; // a session's, in place of tooltip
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

    int height() const { return kind == Kind::ClassAdd ? 20 : 30; }
    bool operator==(const SidebarRow &) const = default;
};
