#pragma once

#include "platform/KeyedListModel.h"
#include "backend/projects/ProjectAskMention.h"

// Members who can be asked, as the mention list, the picker and the sheets' menus show them;
// keyed by the member's id (the e-mail lower-cased, else the name).
class TeammateAskMembersModel : public KeyedListModel<ProjectAskMember>
{
public:
    explicit TeammateAskMembersModel(QObject *parent = nullptr);
};
