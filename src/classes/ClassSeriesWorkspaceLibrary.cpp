/*
 * Backs the sheet that offers saved lectures for adding to a class. Showing the sheet starts a
 * load, which requires a session, refreshes the shared session store and then takes over the
 * store's error text. The rows are not kept here: `candidates` filters the store afresh on each
 * call, so a new search text needs no reload. `overlay` then decides from the error, the row count
 * and the store's loading state what covers the list.
 */
#include "classes/ClassSeriesWorkspaceLibrary.h"

#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/ClassSeriesWorkspaceActivity.h"
#include "classes/ClassSeriesWorkspaceCommands.h"
#include "platform/Tasks.h"

#include <QSet>

using namespace Qt::StringLiterals;

ClassSeriesWorkspaceLibrary::ClassSeriesWorkspaceLibrary(const ClassSeriesWorkspaceCommands &commands,
                                                         const ClassSeriesWorkspaceActivity &activity,
                                                         NativeSessionStore *sessions, RequireSession requireSession,
                                                         QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_activity(activity)
    , m_sessions(sessions)
    , m_requireSession(std::move(requireSession))
{
}

void ClassSeriesWorkspaceLibrary::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit changed();
    // Only opening loads, and it does so after `changed`, so the sheet can appear before the
    // sessions arrive.
    if (shown)
        Tasks::launch(load(), this);
}

void ClassSeriesWorkspaceLibrary::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit changed();
}

// Emits nothing, so the caller has to announce the change.
void ClassSeriesWorkspaceLibrary::reset()
{
    m_shown = false;
    m_query.clear();
    m_error.clear();
}

QCoro::Task<> ClassSeriesWorkspaceLibrary::load()
{
    const quint64 gen = m_activity.round();
    Tasks::Guard guard(this);
    const auto session = co_await guard(Tasks::attempt(m_requireSession()));
    // After each wait the round is checked again, so a load begun for an earlier round cannot
    // write its error into the current one.
    if (!m_activity.current(gen))
        co_return;
    if (!session) {
        m_error = TovrinNativeCaptureAPI::sentenceFor(session.error);
        emit changed();
        co_return;
    }
    co_await guard(m_commands.reloadSessions());
    if (!m_activity.current(gen))
        co_return;
    // The error is read from the store after the reload. An empty text clears what an earlier load
    // left.
    m_error = m_sessions ? m_sessions->lastLoadError() : QString();
    emit changed();
}

QList<NativeSessionRecord> ClassSeriesWorkspaceLibrary::candidates(const NativeClassSeriesResponse *shownClass,
                                                                   const QString &userId) const
{
    if (!m_sessions)
        return {};
    const QList<NativeSessionRecord> &sessions = m_sessions->sessions();
    // The ids already in the class go into a set, so each session is checked without walking the
    // lectures again. With no class on show nothing is excluded on that ground.
    QSet<QString> existing;
    if (shownClass)
        for (const NativeClassLecture &l : shownClass->lectures)
            existing.insert(l.record.id);
    QList<NativeSessionRecord> out;
    for (const NativeSessionRecord &r : sessions) {
        if (r.capturePurpose != NativeCapturePurpose::Lecture || r.sharedSession || r.sharedWithMe
            || !r.shareStatus.isEmpty() || r.ownerUserId != userId || existing.contains(r.id))
            continue;
        // The search ignores case and matches anywhere in the title: "bio" finds "Cell Biology".
        // Surrounding spaces are not trimmed and count as part of the search.
        if (!m_query.isEmpty() && !r.title.contains(m_query, Qt::CaseInsensitive))
            continue;
        out.append(r);
    }
    return out;
}

ClassSeriesWorkspaceLibrary::Overlay ClassSeriesWorkspaceLibrary::overlay(int rowCount) const
{
    // The order sets the priority. An error covers the list even when there are rows, while
    // loading shows only over an empty list, so a reload with five rows leaves them visible.
    if (!m_error.isEmpty())
        return Overlay::LibraryError;
    if (rowCount > 0)
        return Overlay::NoOverlay;
    if (m_sessions && m_sessions->isLoading())
        return Overlay::LibraryLoading;
    return Overlay::LibraryEmpty;
}

QString ClassSeriesWorkspaceLibrary::emptyText() const
{
    return m_query.isEmpty() ? u"No saved lectures"_s : u"No matches"_s;
}
