/*
 * Deletes the item the user confirmed and reports the outcome as an optional sentence. Sessions
 * and shares are handed to MacSessionDelete, and only the deleted signal is added here. Projects
 * go through the delete request, then the local clean-up hooks, the signal and a reload that is
 * launched but not awaited. A failure on either path returns before anything local is changed or
 * announced here.
 */
#include "app/shell/MacSidebarRemoval.h"

#include "sessions/MacSessionDelete.h"
#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectsClient.h"

MacSidebarRemoval::MacSidebarRemoval(Dependencies deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    if (!m_deps.deleteProject) {
        // The client is captured by value, so the stored function does not depend on this local
        // variable.
        const ProjectsClient client(m_deps.sessions ? m_deps.sessions->dependencies().account : nullptr);
        m_deps.deleteProject = [client](ProjectRowData project) { return client.deleteProject(std::move(project)); };
    }
}

QCoro::Task<std::optional<QString>> MacSidebarRemoval::remove(MacSidebarDeleteTarget target)
{
    Tasks::Guard guard(this);
    MacSessionDelete *sessions = m_deps.sessions;
    if (!sessions)
        co_return QStringLiteral("Sign in to sync your workspace.");
    // Renewed first when due: the project request below and the reload take the token held then.
    co_await guard(sessions->renewWhenDue());

    if (target.kind != MacSidebarDeleteTarget::Kind::project) {
        // (No co_await inside a conditional expression: GCC 12 miscompiles it.)
        std::optional<QString> failure;
        // Any kind that is neither project nor session is treated as leaving a share.
        if (target.kind == MacSidebarDeleteTarget::Kind::session)
            failure = co_await guard(sessions->perform(target.record));
        else
            failure = co_await guard(sessions->leaveShare(target.record));
        if (failure)
            co_return failure;
        emit deleted(target.record.id);
        co_return std::nullopt;
    }

    const ProjectRowData row = target.project;
    try {
        co_await guard(m_deps.deleteProject(row));
    } catch (const Tasks::ObjectGone &) {
        // Passed on instead of becoming a sentence, since the catch-all below would otherwise turn
        // it into an ordinary failure.
        throw;
    } catch (...) {
        co_return TovrinNativeCaptureAPI::sentenceFor(std::current_exception());
    }
    // Reached only after the request succeeded, so a refused delete leaves the project in the
    // lists. Each hook may be empty and is then skipped.
    if (m_deps.removeProjectLocally)
        m_deps.removeProjectLocally(row.id);
    if (m_deps.forgetClass)
        m_deps.forgetClass(row.id);
    // Needs both hooks, and leaves a class that is already collapsed untouched.
    if (m_deps.classIsExpanded && m_deps.setClassExpanded && m_deps.classIsExpanded(row.id))
        m_deps.setClassExpanded(row.id, false);
    emit deleted(row.id);
    // The sheet closes before the lists reload.
    Tasks::launch(sessions->reloadAfterChangeTask(), sessions,
                  [sessions] { emit sessions->reloadEnded(); });
    co_return std::nullopt;
}
