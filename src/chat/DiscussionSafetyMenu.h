#pragma once

#include "backend/models/NativeDiscussionMessage.h"
#include "chat/DiscussionSafetyAction.h"

#include <QList>
#include <QString>
#include <QVariantList>

// The entries a discussion row's context menu holds after the thread's own: report the message
// and block its author. Offered only for confirmed messages of someone else with an author id.
namespace DiscussionSafetyMenu {

struct Entry
{
    QString title;
    QString systemImage;
    DiscussionSafetyAction::Kind action;
    bool operator==(const Entry &) const = default;
};

bool isOffered(const NativeDiscussionMessage &message);

// "Report", then "Block <author>"; none when not offered.
QList<Entry> entries(const NativeDiscussionMessage &message);

// The same entries as maps (title, systemImage, action: the kind's number) for the menu in QML.
QVariantList entryMaps(const NativeDiscussionMessage &message);

} // namespace DiscussionSafetyMenu
