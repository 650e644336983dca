/*
 * Works out the chat panel's width from the available space, the running drag and the stored
 * width.
 */
#include "TovrinChatPanelModel.h"

#include "platform/Defaults.h"

#include <algorithm>

TovrinChatPanelModel::TovrinChatPanelModel(QObject *parent) : TovrinChatPanelModel(Defaults::shared(), parent) {}

TovrinChatPanelModel::TovrinChatPanelModel(Defaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
}

qreal TovrinChatPanelModel::widthLimit(qreal availableWidth)
{
    // The minimum wins over the reserve: 1000 available gives 540, 1300 gives 720, and 700 gives
    // 340 rather than 240.
    return std::max(minimumWidth, std::min(availableWidth - contentReserve, maximumWidth));
}

qreal TovrinChatPanelModel::panelWidth(qreal limit, std::optional<qreal> dragWidth, qreal savedWidth)
{
    return std::min(limit, std::max(minimumWidth, dragWidth.value_or(savedWidth)));
}

qreal TovrinChatPanelModel::dragWidth(qreal start, qreal translation, qreal limit)
{
    // Leftward movement is negative, so a start of 420 moved by -100 gives 520.
    return std::min(limit, std::max(minimumWidth, start - translation));
}

void TovrinChatPanelModel::setAvailableWidth(qreal width)
{
    if (m_available == width)
        return;
    m_available = width;
    emit widthChanged();
}

qreal TovrinChatPanelModel::savedWidth() const
{
    bool ok = false;
    const qreal stored = m_defaults.value(QString::fromLatin1(storageKey)).toDouble(&ok);
    // A missing or non-numeric stored value falls back to the default.
    return ok ? stored : defaultWidth;
}

void TovrinChatPanelModel::dragChanged(qreal translation)
{
    // The start is fixed at the first move because translation counts from there; using the
    // current width each time would add earlier movement again.
    const qreal start = m_dragStart.value_or(panelWidth());
    m_dragStart = start;
    m_dragWidth = dragWidth(start, translation, limit());
    emit widthChanged();
}

void TovrinChatPanelModel::dragEnded()
{
    if (m_dragWidth)
        m_defaults.setValue(QString::fromLatin1(storageKey), *m_dragWidth);
    m_dragWidth.reset();
    m_dragStart.reset();
    emit widthChanged();
}
