#pragma once

#include "backend/api/HTTPSend.h"
#include "backend/models/NativeCaptureUploadJob.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// What one finished transfer of the queue reports: the reply (or the transfer's own failure)
// and, for a resumable piece, the offset the storage confirmed.
struct NativeCaptureTransferOutcome
{
    NativeCaptureUploadOutcome reply;
    std::optional<qint64> uploadOffset;
    HTTPHeaders headers;        // of the reply, when one came
    std::exception_ptr failure; // the transfer's own failure, when it had one
};

// The upload queue's transfers on the way: each sends one request with a file as its body,
// reports its progress and, unless it was cancelled, what came back.
class NativeCaptureTransfers : public QObject
{
public:
    struct Services
    {
        std::function<QCoro::Task<>(double seconds)> sleep;
        std::function<QDateTime()> now;
        // A request held back until a later start, renewed just before it goes.
        std::function<QCoro::Task<HTTPRequest>(QString captureId, HTTPRequest request)> renewDelayed;
        std::function<void(const QString &captureId, qint64 sent, qint64 total)> progress;
        std::function<QCoro::Task<>(NativeCaptureTransferOutcome outcome, QString captureId)> delivered;
    };

    NativeCaptureTransfers(QNetworkAccessManager *session, Services services);
    // Nothing of a transfer still on the way is reported once its queue is gone.
    ~NativeCaptureTransfers() override;

    // Sends the request with the file as its body, not before earliest when given.
    QCoro::Task<> send(QString captureId, HTTPRequest request, QString bodyFile, std::optional<QDateTime> earliest);
    bool isRunning(const QString &captureId) const;
    // The captures with a transfer that was not cancelled, in the order the transfers started.
    QStringList running() const;
    // Stops the capture's transfers: nothing more of them goes to the server, nothing is reported.
    void cancel(const QString &captureId);

private:
    struct Transfer
    {
        QString captureId;
        bool cancelled = false;
        std::function<void()> abort; // set while its request is on the way
    };

    QNetworkAccessManager *m_session;
    Services m_services;
    QList<std::shared_ptr<Transfer>> m_transfers;
};
