#pragma once

#include "backend/models/NativeDiscussionMessage.h"
#include "platform/KeyedListModel.h"

#include <QtQml/qqmlregistration.h>

// The messages of a discussion thread as a list, oldest first, pending ones last. Roles:
// id, authorId, authorName, initials, body, createdAt, isPending, isMine, canDelete (offered for
// confirmed messages the user may delete), safetyMenu (the report and block entries) and
// message (the whole record, for the body renderer and the row rules).
class DiscussionMessageListModel : public KeyedListModel<NativeDiscussionMessage>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a discussion thread")
    // Said again here so the QML tools, which do not see the template base, know it.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit DiscussionMessageListModel(QObject *parent = nullptr);
};
