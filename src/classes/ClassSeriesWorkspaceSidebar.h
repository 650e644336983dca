#pragma once

#include "backend/classes/NativeClassSeries.h"
#include "classes/ClassSeriesWorkspaceCommands.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class MacClassLectures;

// The class page's link with the sidebar's class store: which class is on show, every copy of
// the class the page holds, the store's own newer copy, and the add requests the sidebar hands
// to the page. A preview page stays out of the store. Main thread only.
class ClassSeriesWorkspaceSidebar
{
public:
    ClassSeriesWorkspaceSidebar(MacClassLectures *classes, bool preview);

    // The store names this class as the one on show, or stops naming it (only this page's own
    // class: another page may have appeared meanwhile).
    void show(const QString &projectId);
    void forget(const QString &projectId);
    // The page now holds this copy: the store gets it unless it is the one last handed over.
    // Whether an add request waits that the class can take.
    bool publish(const std::optional<NativeClassSeriesResponse> &response, const QString &projectId);
    // The store's copy of the class when it differs from `held` and is not older.
    std::optional<NativeClassSeriesResponse> newer(const QString &projectId,
                                                   const std::optional<NativeClassSeriesResponse> &held) const;
    // The waiting add request's command when it is for this class (and clears it).
    std::optional<ClassSeriesWorkspaceCommands::MenuAction> takeAddRequest(const QString &projectId);
    // These lectures joined the class: every other class lets them go.
    void moved(const QStringList &sessionIds, const QString &projectId);
    // Another class starts: nothing was handed over yet.
    void reset() { m_lastKey.clear(); }

private:
    QPointer<MacClassLectures> m_classes;
    bool m_preview;
    QString m_lastKey;
};
