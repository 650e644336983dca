/*
 * Keeps one failed session, derives its texts from it on request and runs one retry of its server
 * job at a time. A retry goes through retryCaptureJob when that is set, otherwise through the
 * store, and the sentence that comes back becomes retryError.
 */
#include "MacFailedSessionRowModel.h"

#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionRowData.h"
#include "platform/Tasks.h"
#include "recorder/RecorderViewRules.h"

#include <QPointer>

MacFailedSessionRowModel::MacFailedSessionRowModel(QObject *parent)
    : QObject(parent)
{
}

void MacFailedSessionRowModel::setSession(const NativeSessionRecord &session)
{
    m_session = session;
    emit sessionChanged();
}

QString MacFailedSessionRowModel::title() const
{
    return m_session.rowData().title;
}

QString MacFailedSessionRowModel::metaText() const
{
    return RecorderViewRules::failedMetaText(m_session.occurredAt, m_session.createdAt, m_session.durationMs);
}

QString MacFailedSessionRowModel::failureLine() const
{
    return RecorderViewRules::failureLine(m_session.captureFailure.value_or(QString()));
}

QVariant MacFailedSessionRowModel::rowData() const
{
    return QVariant::fromValue(m_session.rowData());
}

void MacFailedSessionRowModel::startRetry()
{
    Tasks::launch(retry(), this);
}

void MacFailedSessionRowModel::setStore(NativeSessionStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    emit storeChanged();
}

QCoro::Task<> MacFailedSessionRowModel::retry()
{
    if (m_retrying)
        co_return;
    const auto &s = m_session;
    // A retry needs a recorded failure, a non-empty server id and no capture still pending;
    // otherwise it ends without a signal.
    if (!s.captureFailure || s.pendingCaptureId || !s.serverCaptureId || s.serverCaptureId->isEmpty())
        co_return;
    // Nothing to send it through: no retry, rather than one that seems to have worked.
    if (!retryCaptureJob && !m_store)
        co_return;
    QPointer<MacFailedSessionRowModel> self(this);
    // Set before the first suspension, so a second call during the wait returns at the check
    // above.
    m_retrying = true;
    emit retryingChanged();
    if (!m_retryError.isEmpty()) {
        m_retryError.clear();
        emit retryErrorChanged();
    }
    // Copied because setSession() may replace the session during the wait.
    const QString id = *s.serverCaptureId;
    std::optional<QString> answer;
    if (retryCaptureJob) {
        auto call = retryCaptureJob(id);
        answer = co_await std::move(call);
    } else if (m_store) {
        auto call = m_store->retryCaptureJob(id);
        answer = co_await std::move(call);
    }
    // The row may have been destroyed during the wait, so no member is touched before this check.
    if (!self)
        co_return;
    // No answer leaves the error empty. It is set before retrying turns false, so listeners to
    // that change already read the new result.
    m_retryError = answer.value_or(QString());
    emit retryErrorChanged();
    m_retrying = false;
    emit retryingChanged();
}
