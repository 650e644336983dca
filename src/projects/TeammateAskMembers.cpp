/*
 * Turns the project's cloud members into the rows an ask can be sent to. One pass filters the
 * members, drops repeated e-mails and puts the account's own name on the viewer's row. A project
 * without cloud data gives an empty list.
 */
#include "projects/TeammateAskMembers.h"

#include "account/AccountRecords.h"
#include "backend/AccountSession.h"

#include <QSet>

namespace TeammateAskMembers {

QList<ProjectAskMember> askable(const ProjectRowData &project, const AccountSession &account)
{
    QList<ProjectAskMember> result;
    if (!project.cloud)
        return result;
    const QString accountEmail = account.userEmail().trimmed().toLower();
    QSet<QString> seen;
    for (const ProjectCloudMember &member : project.cloud->members) {
        // The own row gets past canBeAsked() but not past removal; without an account e-mail no
        // row counts as own.
        const bool ownRow = !accountEmail.isEmpty() && member.email.toLower() == accountEmail
            && !ProjectAskMember::isRemoved(member);
        if (!ProjectAskMember::canBeAsked(member) && !ownRow)
            continue;
        // Spellings that differ only in case or outer spaces share one key, and the first row in
        // the snapshot wins.
        const QString key = member.email.trimmed().toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        ProjectAskMember record;
        record.email = member.email;
        if (member.name == QLatin1String("You") || (!accountEmail.isEmpty() && accountEmail == key)) {
            NativeAccountProfile profile;
            profile.email = account.userEmail();
            profile.displayName = account.userDisplayName();
            record.isYou = true;
            record.name = profile.resolvedName();
        } else {
            record.name = member.name;
        }
        result.append(record);
    }
    return result;
}

} // namespace TeammateAskMembers
