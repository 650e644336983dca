/*
 * Shares one cache of heights across the whole process.
 */
#include "ChatRenderHeights.h"

ChatRenderHeights::ChatRenderHeights() : m_cache(50000) {}

ChatRenderHeights &ChatRenderHeights::shared()
{
    static ChatRenderHeights instance;
    return instance;
}

std::optional<qreal> ChatRenderHeights::height(const QString &key) const
{
    if (const qreal *h = m_cache.object(key))
        return *h;
    return std::nullopt;
}

void ChatRenderHeights::store(const QString &key, qreal height)
{
    // The cache owns the allocated value and deletes it on eviction or replacement.
    m_cache.insert(key, new qreal(height));
}
