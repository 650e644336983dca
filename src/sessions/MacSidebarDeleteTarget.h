#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/projects/ProjectRecords.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What one delete-or-leave confirmation is about, with every word the sheet shows.
struct MacSidebarDeleteTarget
{
    Q_GADGET
    QML_VALUE_TYPE(macSidebarDeleteTarget)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString noun READ noun CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
    Q_PROPERTY(bool isLeave READ isLeave CONSTANT)

public:
    enum class Kind { session, leaveShare, project };
    Q_ENUM(Kind)

    Kind kind = Kind::session;
    NativeSessionRecord record; // session and leaveShare
    ProjectRowData project;     // project

    static MacSidebarDeleteTarget session(const NativeSessionRecord &record);
    static MacSidebarDeleteTarget leaveShare(const NativeSessionRecord &record);
    static MacSidebarDeleteTarget forProject(const ProjectRowData &row);

    // The removal a session row of the sidebar offers the signed-in user (profileId): delete
    // for its owner or an unshared record without owner, leave for someone else's; none for a
    // record without owner that is marked shared.
    static std::optional<MacSidebarDeleteTarget> deleteAction(const NativeSessionRecord &record, const QString &profileId);
    // A lecture row offers only a delete, and only to whoever may delete it.
    static std::optional<MacSidebarDeleteTarget> lectureDeleteAction(const NativeSessionRecord &record,
                                                                     const QString &profileId);
    // A project or class row offers a delete only to its admins.
    static std::optional<MacSidebarDeleteTarget> projectDeleteAction(const ProjectRowData &row);

    QString id() const;
    QString noun() const;
    QString name() const;
    QString message() const;
    // "Remove from my list?" or "Delete <noun>?".
    QString title() const;
    // The confirm button: "Remove" or "Delete".
    QString confirmTitle() const;
    bool isLeave() const { return kind == Kind::leaveShare; }

    bool operator==(const MacSidebarDeleteTarget &other) const { return id() == other.id(); }
};
