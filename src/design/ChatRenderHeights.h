#pragma once

#include <QCache>
#include <QString>
#include <optional>

// The last height the renderer page reported for each text, for the rest of the run, so a
// text that scrolls out of a list and is made again starts at its real height.
class ChatRenderHeights
{
public:
    static ChatRenderHeights &shared();

    std::optional<qreal> height(const QString &key) const;
    void store(const QString &key, qreal height);

private:
    ChatRenderHeights();
    // Bounded like a system cache: old entries may go under pressure.
    QCache<QString, qreal> m_cache;
};
