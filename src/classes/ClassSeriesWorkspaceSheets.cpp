/*
 * Holds which sheets are open, emitting `changed` only when a visible flag really flips.
 */
#include "classes/ClassSeriesWorkspaceSheets.h"

void ClassSeriesWorkspaceSheets::setShowMembers(bool show)
{
    if (show == m_showMembers)
        return;
    m_showMembers = show;
    emit changed();
}

void ClassSeriesWorkspaceSheets::setShowRemove(bool show)
{
    if (show == m_showRemove)
        return;
    m_showRemove = show;
    emit changed();
}

void ClassSeriesWorkspaceSheets::askRemove(const QString &sessionId)
{
    // Stored before the sheet opens, so slots run by `changed` read the new id.
    m_removeID = sessionId;
    setShowRemove(true);
}

void ClassSeriesWorkspaceSheets::reset()
{
    m_showMembers = false;
    m_showRemove = false;
    m_removeID.reset();
}
