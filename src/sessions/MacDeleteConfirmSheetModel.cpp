/*
 * Runs one removal callback as a coroutine and reports the outcome through signals. confirm() sets
 * the busy flag and launches run(), which either stores the failure text or emits done. The flag
 * is cleared either way, so a failed removal can be confirmed again.
 */
#include "sessions/MacDeleteConfirmSheetModel.h"

#include "platform/Tasks.h"

MacDeleteConfirmSheetModel::MacDeleteConfirmSheetModel(MacSidebarDeleteTarget target, Removal onDelete, QObject *parent)
    : QObject(parent), m_target(std::move(target)), m_onDelete(std::move(onDelete))
{
}

void MacDeleteConfirmSheetModel::confirm()
{
    if (m_isDeleting)
        return;
    m_isDeleting = true;
    emit isDeletingChanged();
    if (!m_failure.isEmpty()) {
        m_failure.clear();
        emit failureChanged();
    }
    Tasks::launch(run(), this);
}

void MacDeleteConfirmSheetModel::cancel()
{
    if (!m_isDeleting)
        emit cancelled();
}

QCoro::Task<> MacDeleteConfirmSheetModel::run()
{
    Tasks::Guard guard(this);
    std::optional<QString> failure;
    try {
        if (m_onDelete)
            failure = co_await guard(m_onDelete());
    } catch (const Tasks::ObjectGone &) {
        // The model is gone here, so the member writes below must not be reached.
        throw;
    } catch (...) {
        failure = Tasks::messageFor(std::current_exception());
    }
    if (failure) {
        m_failure = *failure;
        emit failureChanged();
    }
    m_isDeleting = false;
    emit isDeletingChanged();
    if (!failure)
        emit done();
}
