#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>

#include <functional>

// Asks the server every few seconds for the stage of a capture in processing, one poll per
// capture, until the queue stops it. A failed ask keeps the last stage.
class NativeCaptureStagePoller : public QObject
{
public:
    struct Services
    {
        std::function<QCoro::Task<AccountGrant>()> grant;
        std::function<QCoro::Task<NativeCaptureServerStage>(QString captureId, AccountGrant grant)> captureStage;
        std::function<QCoro::Task<>(double seconds)> sleep;
        std::function<void(const QString &captureId, NativeCaptureServerStage stage)> stage;
    };

    explicit NativeCaptureStagePoller(Services services);

    // Polls the capture's stage unless a poll of it runs already.
    QCoro::Task<> poll(QString captureId);
    void stop(const QString &captureId) { m_polls.remove(captureId); }

private:
    Services m_services;
    QHash<QString, quint64> m_polls;
    quint64 m_nextGeneration = 1;
};
