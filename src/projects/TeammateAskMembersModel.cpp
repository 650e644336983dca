/*
 * Hands the generic keyed list its key function and the four roles with their readers. The
 * member's id serves both as the row key and as the `memberId` role, so a view can name a row by
 * what it reads.
 */
#include "projects/TeammateAskMembersModel.h"

TeammateAskMembersModel::TeammateAskMembersModel(QObject *parent)
    : KeyedListModel<ProjectAskMember>([](const ProjectAskMember &m) { return m.id(); },
                                       {{"memberId", [](const ProjectAskMember &m) { return QVariant(m.id()); }},
                                        {"name", [](const ProjectAskMember &m) { return QVariant(m.name); }},
                                        {"email", [](const ProjectAskMember &m) { return QVariant(m.email); }},
                                        {"isYou", [](const ProjectAskMember &m) { return QVariant(m.isYou); }}},
                                       parent)
{
}
