/*
 * Runs one upload per call of send and turns its progress into save states through the status and
 * setStatus services. While the bytes go out the progress callback sets the state; once it has set
 * processing, a timer asks the server for the stage. Each send shares a cancel token with
 * m_sending, through which cancel and the destructor reach it. The coroutine can outlive this
 * object, so it tests a QPointer before it touches members again.
 */
#include "uploads/RecordingSend.h"

#include "platform/Tasks.h"

#include <QPointer>
#include <QTimer>

#include <memory>

RecordingSend::RecordingSend(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

RecordingSend::~RecordingSend()
{
    for (const CaptureUploadCancel &cancel : std::as_const(m_sending))
        cancel->cancel();
}

void RecordingSend::cancel(const QString &recordingId)
{
    // An unknown id gives a null token. The entry stays in the map until send itself ends and
    // removes it.
    if (const CaptureUploadCancel cancel = m_sending.value(recordingId))
        cancel->cancel();
}

QCoro::Task<CaptureUploadResult> RecordingSend::send(RecordingManifest manifest, QString audioURL, AccountGrant token)
{
    QPointer<RecordingSend> self(this);
    const QString id = manifest.id;
    auto cancel = std::make_shared<CaptureUploadCancelToken>();
    // A second send of the same recording replaces this entry, which is why the clean-up compares
    // tokens before it removes one.
    m_sending.insert(id, cancel);
    auto processing = [this](const QString &id) {
        const auto status = m_services.status(id);
        return status && status->isProcessing();
    };

    // The stage poll: the server's stage while it processes the recording.
    auto poller = std::make_shared<QTimer>();
    // Keeps one stage request out at a time: a tick that comes while an answer is awaited is
    // skipped.
    auto polling = std::make_shared<bool>(false);
    poller->setInterval(m_services.stagePollMs);
    connect(poller.get(), &QTimer::timeout, this,
            [this, self, id, token, captureId = manifest.captureId, polling, cancel, processing] {
                if (!self || *polling || cancel->isCancelled() || !processing(id))
                    return;
                *polling = true;
                Tasks::launch(m_services.uploader->stage(captureId, token), this,
                              std::function<void(QString)>([this, id, polling, cancel, processing](QString stage) {
                                  *polling = false;
                                  // The answer may come after the send ended or the state changed,
                                  // so both are checked again before the stage is shown.
                                  if (!cancel->isCancelled() && processing(id))
                                      m_services.setStatus(id, UploadStatus::processing(stage));
                              }));
            });
    poller->start();

    auto progress = [self, id](double fraction) {
        if (!self)
            return;
        // A late fraction must not take a processing recording back to uploading. A fraction of
        // 0.4 shows as uploading; 1 switches to processing, which lets the poll begin asking.
        const auto status = self->m_services.status(id);
        if (!status || status->isProcessing())
            return;
        self->m_services.setStatus(id,
                                   fraction >= 1 ? UploadStatus::processing(QStringLiteral("transcribing"))
                                                 : UploadStatus::uploading(fraction));
    };
    std::exception_ptr failure;
    CaptureUploadResult result;
    try {
        result = co_await m_services.uploader->send(manifest, audioURL, token, progress, cancel);
    } catch (...) {
        // Held until the timer is stopped and the token removed, so success and failure share the
        // same clean-up.
        failure = std::current_exception();
    }
    poller->stop();
    cancel->cancel(); // stops a stage request still on its way from applying
    if (self && m_sending.value(id) == cancel)
        m_sending.remove(id);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}
