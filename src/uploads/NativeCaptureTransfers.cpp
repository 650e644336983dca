/*
 * Runs queued uploads as coroutines, each with a small shared record that holds its capture id, a
 * cancelled flag and the way to abort its request. A send can first sleep until its start time and
 * renew its request, then it posts the file and hands the outcome to the delivery callback.
 * Cancelling sets the flag, and the coroutine checks it after each wait before going on.
 */
#include "NativeCaptureTransfers.h"

#include "TovrinResumableUpload.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "platform/Tasks.h"

#include <algorithm>

NativeCaptureTransfers::NativeCaptureTransfers(QNetworkAccessManager *session, Services services)
    : m_session(session)
    , m_services(std::move(services))
{
}

NativeCaptureTransfers::~NativeCaptureTransfers()
{
    // The records are shared with coroutines and callbacks that can outlive this object, so the
    // flag still reaches them.
    for (const auto &transfer : std::as_const(m_transfers)) {
        transfer->cancelled = true;
        transfer->abort = nullptr;
    }
}

bool NativeCaptureTransfers::isRunning(const QString &captureId) const
{
    return std::any_of(m_transfers.cbegin(), m_transfers.cend(),
                       [&](const auto &t) { return t->captureId == captureId && !t->cancelled; });
}

QStringList NativeCaptureTransfers::running() const
{
    QStringList ids;
    for (const auto &transfer : std::as_const(m_transfers)) {
        if (!transfer->cancelled)
            ids.append(transfer->captureId);
    }
    return ids;
}

void NativeCaptureTransfers::cancel(const QString &captureId)
{
    // Iterates over a copy, since an abort that resumes send at once would remove entries from
    // m_transfers during the loop.
    const auto transfers = m_transfers;
    for (const auto &transfer : transfers) {
        if (transfer->captureId != captureId)
            continue;
        // Set before the abort, so a send that resumes because of it already sees the flag. A
        // transfer still sleeping has no abort and stops by the flag alone.
        transfer->cancelled = true;
        if (auto abort = std::exchange(transfer->abort, nullptr))
            abort();
    }
}

QCoro::Task<> NativeCaptureTransfers::send(QString captureId, HTTPRequest request, QString bodyFile,
                                           std::optional<QDateTime> earliest)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->captureId = captureId;
    m_transfers.append(transfer);

    Tasks::Guard guard(this);
    // With no start time, or one already past, both the sleep and the renewal are skipped.
    if (earliest && *earliest > m_services.now()) {
        auto sleep = m_services.sleep;
        co_await guard(sleep(m_services.now().msecsTo(*earliest) / 1000.0));
        if (transfer->cancelled)
            co_return;
        request = co_await guard(m_services.renewDelayed(transfer->captureId, request));
        if (transfer->cancelled)
            co_return;
    }
    // One hour, set after the renewal because that replaces the whole request.
    request.timeoutMs = 3'600'000;
    HTTPSend::Options options;
    options.bodyFile = bodyFile;
    options.started = [transfer](std::function<void()> abort) { transfer->abort = std::move(abort); };
    options.uploadProgress = [this, guard, transfer, captureId](qint64 sent, qint64 total) {
        if (guard.alive() && !transfer->cancelled)
            m_services.progress(captureId, sent, total);
    };
    // A thrown failure becomes a value here, so it is delivered as an outcome instead of ending
    // the coroutine.
    const auto sent = co_await guard(Tasks::attempt(HTTPSend::send(m_session, request, options)));
    transfer->abort = nullptr;
    NativeCaptureTransferOutcome outcome;
    if (sent) {
        outcome.reply.status = sent.value->status;
        outcome.reply.body = sent.value->body;
        outcome.uploadOffset = TovrinResumableUpload::headerInteger(sent.value->header("Upload-Offset"));
        outcome.headers = sent.value->headers;
    } else {
        outcome.reply.transferError = TovrinNativeCaptureAPI::sentenceFor(sent.error);
        outcome.failure = sent.error;
    }
    // Removed before delivery, so this transfer no longer counts as running when the callback
    // starts the next one.
    m_transfers.removeAll(transfer);
    if (transfer->cancelled)
        co_return;
    co_await m_services.delivered(outcome, transfer->captureId);
}
