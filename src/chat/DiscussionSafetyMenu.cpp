/*
 * Decides whether a message can be reported or its author blocked, and builds the menu entries;
 * the map form is made from the same entries, so both follow one rule.
 */
#include "chat/DiscussionSafetyMenu.h"

#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace DiscussionSafetyMenu {

bool isOffered(const NativeDiscussionMessage &message)
{
    return !message.mine && !message.pending && !message.authorUserId.isEmpty();
}

QList<Entry> entries(const NativeDiscussionMessage &message)
{
    if (!isOffered(message))
        return {};
    using Kind = DiscussionSafetyAction::Kind;
    return {{u"Report"_s, u"flag"_s, Kind::Report}, {u"Block "_s + message.authorName, u"hand.raised"_s, Kind::Block}};
}

QVariantList entryMaps(const NativeDiscussionMessage &message)
{
    QVariantList maps;
    // The action goes out as a plain number: 0 for report, 1 for block.
    for (const Entry &e : entries(message))
        maps.append(QVariantMap{{u"title"_s, e.title}, {u"systemImage"_s, e.systemImage}, {u"action"_s, int(e.action)}});
    return maps;
}

} // namespace DiscussionSafetyMenu
