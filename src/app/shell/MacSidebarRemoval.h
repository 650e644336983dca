#pragma once

#include "sessions/MacSidebarDeleteTarget.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class MacSessionDelete;

// Carries out what the sidebar's delete confirmation asks: a session through MacSessionDelete,
// a project or class through the project delete request, then tidies the sidebar: the project
// store and the class tree forget it, an expanded class collapses, the host hears of it, and
// the lists reload in the background. Main thread only.
class MacSidebarRemoval : public QObject
{
    Q_OBJECT
public:
    struct Dependencies
    {
        MacSessionDelete *sessions = nullptr;
        // The project delete request; unless set, the project client of the sessions' account.
        std::function<QCoro::Task<>(ProjectRowData project)> deleteProject;
        // Drops the project from the project store at once, without a request.
        std::function<void(QString projectId)> removeProjectLocally;
        // The class tree: forget a class, whether it is expanded, collapse it.
        std::function<void(QString projectId)> forgetClass;
        std::function<bool(QString projectId)> classIsExpanded;
        std::function<void(QString projectId, bool expanded)> setClassExpanded;
    };

    explicit MacSidebarRemoval(Dependencies deps, QObject *parent = nullptr);

    // Nothing on success, else the sentence to show in the sheet.
    QCoro::Task<std::optional<QString>> remove(MacSidebarDeleteTarget target);

signals:
    // An item (session or project id) was deleted or left; the host closes it when open.
    void deleted(const QString &id);

private:
    Dependencies m_deps;
};
