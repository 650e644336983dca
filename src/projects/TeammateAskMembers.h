#pragma once

#include "backend/projects/ProjectAskMention.h"

class AccountSession;

namespace TeammateAskMembers {
// The project's members who can be asked, in the snapshot's order, one per e-mail; the user's
// own row is kept (as long as it is not removed) and shown under the account's name.
QList<ProjectAskMember> askable(const ProjectRowData &project, const AccountSession &account);
} // namespace TeammateAskMembers
