/*
 * Gives the list base a key, the message id, and a table of named roles, each with a function that
 * reads its value from the message. The values are worked out from the record itself, so a role
 * has no state of its own to keep in step.
 */
#include "chat/DiscussionMessageListModel.h"

#include "chat/DiscussionSafetyMenu.h"
#include "chat/DiscussionThread.h"

using namespace Qt::Literals::StringLiterals;

// The strings are the names delegates read, so renaming one breaks its readers. "canDelete" joins
// two fields: a pending message gives false even when its own flag is set. "safetyMenu" is an
// empty list for messages that offer no entries.
DiscussionMessageListModel::DiscussionMessageListModel(QObject *parent)
    : KeyedListModel<NativeDiscussionMessage>(
          [](const NativeDiscussionMessage &m) { return m.id; },
          {
              {"id", [](const NativeDiscussionMessage &m) { return QVariant(m.id); }},
              {"authorId", [](const NativeDiscussionMessage &m) { return QVariant(m.authorUserId); }},
              {"authorName", [](const NativeDiscussionMessage &m) { return QVariant(m.authorName); }},
              {"initials", [](const NativeDiscussionMessage &m) { return QVariant(m.initials); }},
              {"body", [](const NativeDiscussionMessage &m) { return QVariant(m.body); }},
              {"createdAt", [](const NativeDiscussionMessage &m) { return QVariant(m.createdAt); }},
              {"isPending", [](const NativeDiscussionMessage &m) { return QVariant(m.pending); }},
              {"isMine", [](const NativeDiscussionMessage &m) { return QVariant(m.mine); }},
              {"canDelete", [](const NativeDiscussionMessage &m) { return QVariant(m.canDelete && !m.pending); }},
              {"safetyMenu", [](const NativeDiscussionMessage &m) { return QVariant(DiscussionSafetyMenu::entryMaps(m)); }},
              {"message", [](const NativeDiscussionMessage &m) { return QVariant::fromValue(m); }},
          },
          parent)
{
}
