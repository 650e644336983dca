/*
 * Builds one display row for each ask the store reports as pinned, worded for the current viewer,
 * and removes pins on request. refresh() replaces the rows as a whole, while unpin() leaves them
 * alone and tracks just the request through m_unpinning and m_error.
 */
#include "projects/ProjectAskPinnedListModel.h"

#include "backend/projects/ProjectAsksStore.h"

ProjectAskPinnedListModel::ProjectAskPinnedListModel(QObject *parent)
    : TeammateAskViewBase(parent),
      m_rows([](const ProjectAskPinnedRow &r) { return r.askId; },
             {{"askId", [](const ProjectAskPinnedRow &r) { return QVariant(r.askId); }},
              {"label", [](const ProjectAskPinnedRow &r) { return QVariant(r.label); }},
              {"tone", [](const ProjectAskPinnedRow &r) { return QVariant(r.tone); }},
              {"title", [](const ProjectAskPinnedRow &r) { return QVariant(r.title); }},
              {"subtitle", [](const ProjectAskPinnedRow &r) { return QVariant(r.subtitle); }}})
{
}

ProjectAskPinnedRow ProjectAskPinnedListModel::rowFor(const ProjectAsk &ask, const QString &viewerId)
{
    const auto status = ask.statusFor(viewerId);
    QString subtitle;
    // A completed ask shows its result's summary, or nothing if it has no result; in other states
    // the request is shown.
    if (ask.status == QLatin1String("completed"))
        subtitle = ask.result ? ask.result->summary : QString();
    else
        subtitle = ask.request;
    return {ask.id, status.label, toneName(int(status.tone)), ask.title, subtitle};
}

void ProjectAskPinnedListModel::refresh()
{
    QList<ProjectAskPinnedRow> rows;
    if (m_asks) {
        const QString viewer = viewerId();
        for (const ProjectAsk &ask : m_asks->pinned(project()))
            rows.append(rowFor(ask, viewer));
    }
    // Also runs without a store, so that old rows are cleared.
    m_rows.setRecords(rows);
}

void ProjectAskPinnedListModel::unpin(const QString &askId)
{
    // A non-empty m_unpinning means a request is under way, and further calls are dropped, not
    // queued.
    if (!m_unpinning.isEmpty() || !m_asks)
        return;
    const auto ask = lookUp(askId);
    if (!ask)
        return;
    m_unpinning = askId;
    m_error.clear();
    emit stateChanged();
    m_asks->pin(
        false, *ask, project(), this,
        [this]() {
            m_unpinning.clear();
            emit stateChanged();
        },
        [this](const QString &message) {
            // Message and marker are both updated before the signal, so its handlers see the error
            // with the request already ended.
            m_error = message;
            m_unpinning.clear();
            emit stateChanged();
        });
}
