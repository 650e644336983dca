/*
 * Appends sessions to a class response and can take them out again by id. `add` changes the
 * response in place and returns only the ids it appended; passing that set to `without` leaves the
 * earlier lectures alone.
 */
#include "classes/ClassSeriesWorkspaceAdding.h"

#include "backend/stores/NativeSessionStore.h"

ClassSeriesWorkspaceAdding::ClassSeriesWorkspaceAdding(NativeSessionStore *sessions)
    : m_sessions(sessions)
{
}

QSet<QString> ClassSeriesWorkspaceAdding::add(NativeClassSeriesResponse &response, const QStringList &sessionIds,
                                              const QString &ownerUserId, const QString &userId) const
{
    QSet<QString> added;
    if (!m_sessions)
        return added;
    QSet<QString> existing;
    for (const NativeClassLecture &l : response.lectures)
        existing.insert(l.record.id);
    // Owner "a" with user "b" gives "b"; the user's own class or an unknown owner gives an empty
    // contributor.
    const QString contributor = (!ownerUserId.isEmpty() && ownerUserId != userId) ? userId : QString();
    for (const QString &id : sessionIds) {
        // With s1 in the class, the ids s1, s2, s2 append s2 once. An id the session list lacks is
        // skipped.
        if (existing.contains(id) || added.contains(id))
            continue;
        for (const NativeSessionRecord &r : m_sessions->sessions()) {
            if (r.id != id)
                continue;
            response.lectures.append({r, false, contributor});
            added.insert(id);
            break;
        }
    }
    return added;
}

NativeClassSeriesResponse ClassSeriesWorkspaceAdding::without(NativeClassSeriesResponse response,
                                                              const QSet<QString> &sessionIds)
{
    response.lectures.removeIf([&](const NativeClassLecture &l) { return sessionIds.contains(l.record.id); });
    return response;
}
