#include "classes/ClassSeriesWorkspaceSheets.h"

bool ClassSeriesWorkspaceSheets::setShowMembers(bool show)
{
    if (show == m_showMembers)
        return false;
    m_showMembers = show;
    return true;
}

bool ClassSeriesWorkspaceSheets::setShowRemove(bool show)
{
    if (show == m_showRemove)
        return false;
    m_showRemove = show;
    return true;
}

bool ClassSeriesWorkspaceSheets::askRemove(const QString &sessionId)
{
    m_removeID = sessionId;
    return setShowRemove(true);
}

void ClassSeriesWorkspaceSheets::reset()
{
    m_showMembers = false;
    m_showRemove = false;
    m_removeID.reset();
}
