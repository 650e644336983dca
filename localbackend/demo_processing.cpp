// Demo data for the capture progress card: a long meeting the backend is still transcribing. Its
// job starts at its first poll and finishes about a minute later, reporting its parts and a
// heartbeat meanwhile; until then the session list shows it as processing.
#include "CaptureJobs.h"
#include "LocalBackend.h"

#include <QUuid>

namespace {

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const QString captureId = QStringLiteral("demo-processing-") + QUuid::createUuid().toString(QUuid::Id128);
    CaptureJobs::start(b, me, captureId,
                       QJsonObject{{QStringLiteral("title"), QStringLiteral("Weekly product review")},
                                   {QStringLiteral("purpose"), QStringLiteral("meeting")},
                                   {QStringLiteral("durationMs"), 47.0 * 60 * 1000},
                                   {QStringLiteral("size"), 22'000'000.0},
                                   {QStringLiteral("run_ms"), 60'000.0},
                                   {QStringLiteral("start_on_first_poll"), true}});
}

} // namespace

static RouteRegistration reg("demo-processing", [](LocalBackend &b) { b.addSeeder(QStringLiteral("processing"), seed); });
