#include "NativeCaptureJobPoller.h"

#include "NativeCaptureRetrySchedule.h"

#include <QPointer>

NativeCaptureJobPoller::NativeCaptureJobPoller(Services services)
    : m_services(std::move(services))
{
}

QCoro::Task<> NativeCaptureJobPoller::poll(NativeCaptureUploadJob job, AccountGrant grant)
{
    if (m_polls.contains(job.captureId))
        co_return;
    QPointer<NativeCaptureJobPoller> self(this);
    const QString id = job.captureId;
    const quint64 generation = m_nextGeneration++;
    m_polls.insert(id, generation);
    const auto ending = co_await watch(job, grant, generation);
    if (!self || m_polls.value(id) != generation)
        co_return;
    m_polls.remove(id);
    if (ending && m_services.ended)
        co_await m_services.ended(job, *ending);
}

QCoro::Task<std::optional<NativeCaptureJobPoller::Ending>>
NativeCaptureJobPoller::watch(NativeCaptureUploadJob job, AccountGrant token, quint64 generation)
{
    QPointer<NativeCaptureJobPoller> self(this);
    const QString id = job.captureId;
    const qint64 started = m_services.monotonicMs();
    int failures = 0;
    int notFound = 0;
    bool refused = false; // the previous answer was a 401
    auto mine = [&] { return self && m_polls.value(id) == generation; };
    using Kind = Ending::Kind;
    while (mine()) {
        if (!m_services.jobSaved(id))
            co_return Ending{Kind::gone, {}, {}};
        if (m_services.deleted && m_services.deleted(id))
            co_return Ending{Kind::deleted, {}, {}};
        TovrinNativeCaptureAPI::StatusPayload answer;
        bool failed = false;
        try {
            answer = co_await m_services.captureJob(id, token);
        } catch (...) {
            failed = true;
        }
        if (!mine())
            co_return std::nullopt;
        if (failed) {
            if (failures >= 14)
                co_return Ending{Kind::unanswered, {}, {}};
            ++failures;
        } else {
            const QJsonObject &reply = answer.payload;
            const QJsonObject serverJob = reply.value(QLatin1String("job")).toObject();
            const int status = answer.status;
            if (status != 401)
                refused = false;
            if (status == 200) {
                const bool jobFailed = serverJob.value(QLatin1String("status")) == QJsonValue(QStringLiteral("failed"));
                const bool hasSession = reply.contains(QLatin1String("session"));
                if (jobFailed || (!hasSession && reply.contains(QLatin1String("error")))) {
                    QString message = reply.value(QLatin1String("error")).toString();
                    if (message.isEmpty())
                        message = QStringLiteral("The recording could not be processed.");
                    const int errorStatus = int(serverJob.value(QLatin1String("errorStatus")).toDouble());
                    co_return Ending{NativeCaptureRetrySchedule::isPermanentFailureStatus(errorStatus)
                                         ? Kind::failedForGood
                                         : Kind::failed,
                                     {},
                                     message};
                }
                co_return Ending{Kind::finished, reply, {}};
            }
            if (status == 202 && reply.value(QLatin1String("uploadNeeded")).toBool())
                co_return Ending{Kind::uploadNeeded, {}, {}};
            if (status == 401) {
                // One forced renewal; an empty token or a second refusal goes to the retry
                // schedule rather than asking every few seconds forever.
                AccountGrant renewed;
                if (!refused) {
                    try {
                        renewed = co_await m_services.renewedGrant();
                    } catch (...) {
                        renewed.clear();
                    }
                    if (!mine())
                        co_return std::nullopt;
                }
                if (refused || renewed.isBlank())
                    co_return Ending{Kind::refused, {}, {}};
                token = renewed;
                refused = true;
            } else if (status == 404) {
                if (++notFound >= 3)
                    co_return Ending{Kind::uploadNeeded, {}, {}};
            }
            failures = 0;
            const QString stage = serverJob.value(QLatin1String("stage")).toString();
            if (!stage.isEmpty() && m_services.stage)
                m_services.stage(id, nativeCaptureServerStage(stage));
            if (const auto live = NativeProcessingLive::fromPayload(reply); live && m_services.live)
                m_services.live(id, *live);
        }
        const double pause = (m_services.monotonicMs() - started) < 60'000 ? 2 : 4;
        auto sleep = m_services.sleep;
        co_await sleep(pause);
    }
    co_return std::nullopt;
}
