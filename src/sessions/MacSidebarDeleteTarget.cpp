/*
 * Decides which removal a sidebar row offers and words its confirmation. The action functions
 * check the user's rights and return a target from one of the factories, or nullopt when the row
 * offers nothing. Kind tells whether record or project holds the data, and the text methods branch
 * on it. They also build on each other: message() quotes name(), which falls back on noun(), and
 * title() uses noun() too.
 */
#include "sessions/MacSidebarDeleteTarget.h"

#include "sessions/MacSessionDelete.h"

namespace {
const QString leftQuote = QStringLiteral("\u201C");
const QString rightQuote = QStringLiteral("\u201D");
} // namespace

MacSidebarDeleteTarget MacSidebarDeleteTarget::session(const NativeSessionRecord &record)
{
    MacSidebarDeleteTarget t;
    t.kind = Kind::session;
    t.record = record;
    return t;
}

MacSidebarDeleteTarget MacSidebarDeleteTarget::leaveShare(const NativeSessionRecord &record)
{
    MacSidebarDeleteTarget t;
    t.kind = Kind::leaveShare;
    t.record = record;
    return t;
}

MacSidebarDeleteTarget MacSidebarDeleteTarget::forProject(const ProjectRowData &row)
{
    // record stays default-constructed in a project target, so kind must be checked before either
    // member is read.
    MacSidebarDeleteTarget t;
    t.kind = Kind::project;
    t.project = row;
    return t;
}

std::optional<MacSidebarDeleteTarget> MacSidebarDeleteTarget::deleteAction(const NativeSessionRecord &record,
                                                                           const QString &profileId)
{
    // The two checks exclude each other, so a record never qualifies for both actions.
    if (MacSessionDelete::canDelete(record, profileId))
        return session(record);
    if (MacSessionDelete::canLeaveShare(record, profileId))
        return leaveShare(record);
    return std::nullopt;
}

std::optional<MacSidebarDeleteTarget> MacSidebarDeleteTarget::lectureDeleteAction(const NativeSessionRecord &record,
                                                                                  const QString &profileId)
{
    if (MacSessionDelete::canDelete(record, profileId))
        return session(record);
    // A lecture owned by someone else ends here, where deleteAction() would offer to leave the
    // share.
    return std::nullopt;
}

std::optional<MacSidebarDeleteTarget> MacSidebarDeleteTarget::projectDeleteAction(const ProjectRowData &row)
{
    // A row without cloud data names no admin, so it offers no delete.
    if (row.cloud && row.cloud->viewerIsAdmin)
        return forProject(row);
    return std::nullopt;
}

QString MacSidebarDeleteTarget::id() const
{
    // The prefix is part of the identity operator== compares: record s1 gives "session:s1" for a
    // delete and "leave:s1" for a leave, which are different targets. Changed titles do not make
    // targets unequal.
    switch (kind) {
    case Kind::session:
        return QStringLiteral("session:") + record.id;
    case Kind::leaveShare:
        return QStringLiteral("leave:") + record.id;
    case Kind::project:
        break;
    }
    return QStringLiteral("project:") + project.id;
}

QString MacSidebarDeleteTarget::noun() const
{
    if (kind == Kind::project)
        return project.isClass() ? QStringLiteral("class") : QStringLiteral("project");
    // The id is tested before the purpose, so "tutor-42" is called a tutor session even if its
    // capture purpose is Lecture.
    if (record.id.startsWith(QLatin1String("tutor-")))
        return QStringLiteral("tutor session");
    if (record.capturePurpose == NativeCapturePurpose::Lecture)
        return QStringLiteral("lecture");
    return QStringLiteral("meeting");
}

QString MacSidebarDeleteTarget::name() const
{
    const QString title = kind == Kind::project ? project.title : record.title;
    // An untitled lecture becomes "this lecture", which keeps the sentences in message() readable.
    return title.isEmpty() ? QStringLiteral("this ") + noun() : title;
}

QString MacSidebarDeleteTarget::message() const
{
    // Project leaves the switch for the shared return at the end. A new Kind would get the project
    // wording as well unless it has its own case.
    switch (kind) {
    case Kind::session:
        return QStringLiteral("Are you sure you want to delete ") + leftQuote + name() + rightQuote
            + QStringLiteral("? Its transcript, notes and audio are removed from every device. This can't be undone.");
    case Kind::leaveShare: {
        // The fallback keeps the sentence whole when no sharer's address is known.
        const QString owner = record.sharedByEmail.isEmpty() ? QStringLiteral("its owner") : record.sharedByEmail;
        return leftQuote + name() + rightQuote + QStringLiteral(" stays with ") + owner
            + QStringLiteral(". It leaves your list on every device, and you would need a new share to see it again.");
    }
    case Kind::project:
        break;
    }
    return QStringLiteral("Are you sure you want to delete ") + leftQuote + name() + rightQuote + QStringLiteral("? Its ")
        + (project.isClass() ? QStringLiteral("lectures") : QStringLiteral("meetings"))
        + QStringLiteral(" stay saved in Sessions. This can't be undone.");
}

QString MacSidebarDeleteTarget::title() const
{
    return kind == Kind::leaveShare ? QStringLiteral("Remove from my list?") : QStringLiteral("Delete ") + noun() + QLatin1Char('?');
}

QString MacSidebarDeleteTarget::confirmTitle() const
{
    return kind == Kind::leaveShare ? QStringLiteral("Remove") : QStringLiteral("Delete");
}
