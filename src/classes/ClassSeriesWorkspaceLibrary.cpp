#include "classes/ClassSeriesWorkspaceLibrary.h"

#include <QSet>

using namespace Qt::StringLiterals;

bool ClassSeriesWorkspaceLibrary::setShown(bool shown)
{
    if (shown == m_shown)
        return false;
    m_shown = shown;
    return true;
}

bool ClassSeriesWorkspaceLibrary::setQuery(const QString &query)
{
    if (query == m_query)
        return false;
    m_query = query;
    return true;
}

void ClassSeriesWorkspaceLibrary::reset()
{
    m_shown = false;
    m_query.clear();
    m_error.clear();
}

QList<NativeSessionRecord> ClassSeriesWorkspaceLibrary::candidates(const QList<NativeSessionRecord> &sessions,
                                                                   const NativeClassSeriesResponse *shownClass,
                                                                   const QString &userId) const
{
    QSet<QString> existing;
    if (shownClass)
        for (const NativeClassLecture &l : shownClass->lectures)
            existing.insert(l.record.id);
    QList<NativeSessionRecord> out;
    for (const NativeSessionRecord &r : sessions) {
        if (r.capturePurpose != NativeCapturePurpose::Lecture || r.sharedSession || r.sharedWithMe
            || !r.shareStatus.isEmpty() || r.ownerUserId != userId || existing.contains(r.id))
            continue;
        if (!m_query.isEmpty() && !r.title.contains(m_query, Qt::CaseInsensitive))
            continue;
        out.append(r);
    }
    return out;
}

QString ClassSeriesWorkspaceLibrary::emptyText() const
{
    return m_query.isEmpty() ? u"No saved lectures"_s : u"No matches"_s;
}
