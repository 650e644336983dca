#pragma once

#include "backend/classes/NativeClassSeries.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class NativeSessionStore;

// The lectures the class page shows at once while their join to the class is under way: the
// sessions it puts in, and the class without them again when the join failed.
class ClassSeriesWorkspaceAdding
{
public:
    explicit ClassSeriesWorkspaceAdding(NativeSessionStore *sessions);

    // Puts at the end of `response` each of these sessions of the session list it lacks; on a
    // class someone else owns, the signed-in user `userId` contributed them. The ids put in.
    QSet<QString> add(NativeClassSeriesResponse &response, const QStringList &sessionIds, const QString &ownerUserId,
                      const QString &userId) const;
    // The class without these lectures.
    static NativeClassSeriesResponse without(NativeClassSeriesResponse response, const QSet<QString> &sessionIds);

private:
    QPointer<NativeSessionStore> m_sessions;
};
