/*
 * Passes the class between the page and the sidebar's store in both directions. publish() hands
 * the page's copy over and remembers its key, while newer() offers the store's copy back when its
 * key differs and its revision is not behind. The store is held by a QPointer, which turns null
 * when the store is destroyed, so each use tests it first.
 */
#include "classes/ClassSeriesWorkspaceSidebar.h"

#include "classes/ClassMenuAction.h"
#include "classes/MacClassLectures.h"

#include <QSet>

ClassSeriesWorkspaceSidebar::ClassSeriesWorkspaceSidebar(MacClassLectures *classes, bool preview)
    : m_classes(classes)
    , m_preview(preview)
{
}

void ClassSeriesWorkspaceSidebar::show(const QString &projectId)
{
    if (!m_preview && m_classes)
        m_classes->setWorkspaceClassID(projectId);
}

void ClassSeriesWorkspaceSidebar::forget(const QString &projectId)
{
    if (m_classes && !m_preview && m_classes->workspaceClassID() == projectId)
        m_classes->setWorkspaceClassID(std::nullopt);
}

bool ClassSeriesWorkspaceSidebar::publish(const std::optional<NativeClassSeriesResponse> &response,
                                          const QString &projectId)
{
    const QString key = MacClassLectures::key(response);
    // The key must be compared before it is overwritten below; a copy with the same key is not
    // handed over twice in a row.
    if (!m_preview && response && key != m_lastKey && m_classes)
        m_classes->update(*response, projectId);
    m_lastKey = key;
    // Does not depend on whether the store was updated: an unchanged copy can still report a
    // waiting request.
    return response && response->canEdit && m_classes && m_classes->addRequest();
}

std::optional<NativeClassSeriesResponse>
ClassSeriesWorkspaceSidebar::newer(const QString &projectId, const std::optional<NativeClassSeriesResponse> &held) const
{
    if (m_preview || !m_classes)
        return std::nullopt;
    const auto found = m_classes->classes().constFind(projectId);
    if (found == m_classes->classes().cend())
        return std::nullopt;
    const NativeClassSeriesResponse &stored = found.value();
    if (MacClassLectures::key(stored) == MacClassLectures::key(held))
        return std::nullopt;
    // With revision 4 held, a stored 4 or 5 with another key is taken and a 3 is not. With nothing
    // held, any revision from 0 up will do.
    const bool adopt = held ? stored.revision >= held->revision : stored.revision >= 0;
    if (!adopt)
        return std::nullopt;
    return stored;
}

std::optional<ClassSeriesWorkspaceCommands::MenuAction>
ClassSeriesWorkspaceSidebar::takeAddRequest(const QString &projectId)
{
    if (m_preview || !m_classes)
        return std::nullopt;
    const std::optional<ClassMenuAction> action = m_classes->takeAddRequest(projectId);
    if (!action)
        return std::nullopt;
    return ClassSeriesWorkspaceCommands::menuAction(ClassMenuActions::name(*action));
}

void ClassSeriesWorkspaceSidebar::moved(const QStringList &sessionIds, const QString &projectId)
{
    if (m_classes)
        m_classes->moved(QSet<QString>(sessionIds.cbegin(), sessionIds.cend()), projectId);
}
