/*
 * Streams a recording's audio through the capture outbox in its folder, and withdraws that stream
 * again. streamProgress sends what the outbox still holds, stages the new frames and sends once
 * more; withdraw reports its failure as a value instead of throwing. The account, the recording's
 * state and these objects can change at every co_await, so they are checked again after it. A
 * fallback mark in the outbox folder ends streaming for that recording.
 */
#include "uploads/RecordingStreaming.h"

#include "backend/capture/CaptureStreamReplies.h"
#include "platform/Tasks.h"
#include "recorder/RecordingLibrary.h"
#include "uploads/CaptureStreamOutbox.h"

#include <QFileInfo>
#include <QPointer>

namespace {

QString purposeText(const RecordingManifest &m)
{
    // Every mode other than lecture is sent as a meeting.
    return m.mode == RecordingMode::lecture ? QStringLiteral("lecture") : QStringLiteral("meeting");
}

// The built-in withdrawal: the outbox is marked cancelled and the next pump tells the server.
QCoro::Task<> withdrawThroughOutbox(QUrl baseURL, QNetworkAccessManager *session, RecordingManifest manifest,
                                    QString outboxFolder, AccountGrant token)
{
    // Opened with the same folder, capture, owner and purpose as in streamProgress, so that both
    // work on one outbox.
    CaptureStreamOutbox *outbox = CaptureStreamOutbox::open(outboxFolder, baseURL, manifest.captureId,
                                                            manifest.ownerUserId, QStringLiteral("macos"),
                                                            purposeText(manifest), captureMode(manifest.mode), session);
    // Marked before the pump, since it is the pump that carries the cancellation to the server.
    outbox->markCancelled();
    co_await outbox->pump(token, manifest.ownerUserId, true);
}

// A withdrawal no retry can mend: a damaged or foreign outbox, or a server without "cancel".
bool withdrawalFailedForGood(const std::exception_ptr &error)
{
    if (CaptureStreamOutbox::isPermanent(error))
        return true;
    try {
        std::rethrow_exception(error);
    } catch (const CaptureStreamOutbox::Failure &f) {
        // Other server failures, and errors of types not caught here, count as ones a later
        // attempt may mend.
        return f.kind() == CaptureStreamOutbox::Failure::Kind::Server
            && CaptureStreamReplies::hasNoChunkEndpoint(f.status());
    } catch (const CaptureStreamOutbox::DecodeError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

RecordingStreaming::RecordingStreaming(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

QString RecordingStreaming::outboxFolder(const QString &recordingId) const
{
    return m_services.library->directory(recordingId) + QStringLiteral("/capture-stream");
}

QCoro::Task<RecordingStreaming::Withdrawn> RecordingStreaming::withdraw(RecordingManifest manifest,
                                                                        QString outboxFolder)
{
    QPointer<RecordingStreaming> self(this);
    Withdrawn out;
    AccountGrant token;
    try {
        token = co_await m_services.grant();
    } catch (...) {
        // No token is not a permanent failure: the flag stays false, so the withdrawal can be
        // tried again after a sign-in.
        out.failure = std::current_exception();
        co_return out;
    }
    if (!self)
        co_return out;
    const Withdrawal &withdrawal = m_services.withdrawal;
    try {
        if (withdrawal.withdraw)
            co_await withdrawal.withdraw(manifest, outboxFolder, token);
        else
            co_await withdrawThroughOutbox(m_services.backendURL, m_services.session(), manifest, outboxFolder, token);
    } catch (...) {
        out.failure = std::current_exception();
        // The classifier lives in m_services, so it is asked only while this object exists.
        // Without it the failure is returned as not permanent.
        if (self)
            out.permanent = m_services.withdrawal.isPermanent ? m_services.withdrawal.isPermanent(out.failure)
                                                              : withdrawalFailedForGood(out.failure);
    }
    co_return out;
}

QCoro::Task<> RecordingStreaming::streamProgress(RecordingManifest manifest, qint64 frames, bool stopped)
{
    QPointer<RecordingStreaming> self(this);
    // Reads m_services through this, so after a co_await self has to be tested before owned is
    // called.
    auto owned = [this, &manifest] { return m_services.isCurrentUser(manifest.ownerUserId); };
    if (!owned())
        co_return;
    const QString folder = m_services.library->directory(manifest.id);
    const QString outboxFolder = folder + QStringLiteral("/capture-stream");
    // The stream was given up earlier for good; the whole file is sent instead, so no token is
    // fetched.
    if (CaptureStreamOutbox::isInFallback(outboxFolder))
        co_return;
    std::exception_ptr failure;
    try {
        const AccountGrant token = co_await m_services.grant();
        if (!self || !owned())
            co_return;
        // An outbox folder shows that streaming has begun for this recording. Only without one is
        // the server asked whether it takes streams.
        if (!QFileInfo(outboxFolder).isDir()) {
            const bool enabled
                = co_await CaptureStreamOutbox::isEnabled(m_services.backendURL, token, m_services.session());
            if (!self || !enabled || !owned())
                co_return;
        }
        // While waiting for the token the recording may have been stopped or deleted, and a
        // progress call from before that is dropped. The call with stopped set skips this test, so
        // the last frames still get through.
        if (!stopped) {
            const auto current = m_services.library->manifest(manifest.id);
            if (!current || current->state != RecordingState::recording)
                co_return;
        }
        const QString owner = manifest.ownerUserId;
        CaptureStreamOutbox *outbox = CaptureStreamOutbox::open(outboxFolder, m_services.backendURL, manifest.captureId,
                                                                owner, QStringLiteral("macos"), purposeText(manifest),
                                                                captureMode(manifest.mode), m_services.session());
        if (!owned())
            co_return;
        // The outbox is held by a raw pointer and may be destroyed during a pump or staging; the
        // guard is tested before each further use.
        QPointer<CaptureStreamOutbox> guard(outbox);
        // Sends what earlier calls left behind before new frames are staged; the pump after the
        // staging sends those.
        co_await outbox->pump(token, owner, true);
        QStringList tracks;
        for (const CaptureTrack track : manifest.tracks())
            tracks.append(RecordingLibrary::trackURL(folder, track));
        if (!guard)
            co_return;
        co_await outbox->stagePCM(tracks, frames, 24'000, stopped);
        if (!guard)
            co_return;
        co_await outbox->pump(token, owner, true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    // The mark makes later calls return at the top. If it cannot be written, that error is
    // dropped, as the stream's own failure is what matters here.
    if (CaptureStreamOutbox::isPermanent(failure)) {
        try {
            CaptureStreamOutbox::markFallback(outboxFolder, Tasks::messageFor(failure));
        } catch (...) {
        }
        co_return;
    }
    // A failure that may pass is noted in the manifest; the outbox stays in use, and the next call
    // pumps it again.
    const QString text = QStringLiteral("Chunk upload pending: ") + Tasks::messageFor(failure);
    m_services.library->update(manifest.id, [&text](RecordingManifest &m) { m.lastError = text; });
}
