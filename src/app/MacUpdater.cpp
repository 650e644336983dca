/*
 * Compares this build's number with the minimum the backend reports and keeps the result as the
 * updateRequired flag. start() runs the check at once and again on each activation, while
 * checkMinimumVersion() itself drops calls that come too soon. A step that fails ends the check
 * early and leaves the flag as it was. The manual update actions do not touch the flag; they open
 * the download page.
 */
#include "app/MacUpdater.h"

#include "backend/NativeBackendConfiguration.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"

#include "backend/api/HTTPSend.h"
#include "backend/updates/UpdateCalls.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <optional>

namespace {

// The minimum-build endpoint's reply, read strictly: a whole number under "minimumBuild"
// (120.5 or "120" make the reply unusable).
struct MinimumVersion
{
    qint64 minimumBuild = 0;

    static std::optional<MinimumVersion> decode(const QByteArray &body)
    {
        // A body that is not JSON, or not an object, gives an empty object here, and a missing key
        // gives an undefined value, so these cases all end at the isDouble() test.
        const QJsonValue minimum = QJsonDocument::fromJson(body).object().value(QStringLiteral("minimumBuild"));
        if (!minimum.isDouble())
            return std::nullopt;
        const double number = minimum.toDouble();
        // The round trip through qint64 drops a fraction: 120.5 comes back as 120, differs, and is
        // refused.
        if (number != double(qint64(number)))
            return std::nullopt;
        return MinimumVersion{qint64(number)};
    }
};

} // namespace

MacUpdater::MacUpdater(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Dependencies left empty get the real service here, so the later code calls them without
    // testing.
    if (!m_deps.baseURL)
        m_deps.baseURL = [] { return NativeBackendConfiguration::baseURL(); };
    if (!m_deps.bundleBuild)
        m_deps.bundleBuild = [] { return BundleInfo::shared().value(QStringLiteral("CFBundleVersion")); };
    if (!m_deps.clock)
        m_deps.clock = &Clock::shared();
    if (!m_deps.openURL)
        m_deps.openURL = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

MacUpdater &MacUpdater::shared()
{
    // Never deleted, so the reference stays valid until the process ends.
    static auto *updater = new MacUpdater({});
    return *updater;
}

MacUpdater *MacUpdater::create(QQmlEngine *, QJSEngine *)
{
    // QML would otherwise own, and delete with its engine, the object that C++ callers share.
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void MacUpdater::start()
{
    // A second call would connect the activation handler twice.
    if (m_started)
        return;
    m_started = true;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                Tasks::launch(checkMinimumVersion(), this);
        });
    }
    Tasks::launch(checkMinimumVersion(), this);
}

std::optional<qint64> MacUpdater::parseBuild(const QString &text)
{
    // toLongLong() alone accepts spaces around the number; the anchored form refuses " 120" as
    // well as "1.2.0".
    static const QRegularExpression form(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits that overflow 64 bits pass the form but fail here.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QCoro::Task<> MacUpdater::checkMinimumVersion()
{
    const QDateTime now = m_deps.clock->now();
    // A check 3599 seconds after the last one is skipped, one at 3600 runs. A negative difference
    // means the clock was set back; the check then runs instead of waiting for the old time to
    // return.
    if (m_lastMinimumCheck && m_lastMinimumCheck->secsTo(now) < checkIntervalSeconds
        && m_lastMinimumCheck->secsTo(now) >= 0)
        co_return;
    // Set before the request: a failed check also waits an hour.
    m_lastMinimumCheck = now;

    const QUrl base = m_deps.baseURL();
    if (!base.isValid() || base.isEmpty())
        co_return;
    HTTPRequest request(UpdateCalls::minimumVersionURL(base));
    request.ignoreCache = true;
    request.sameOriginRedirects = false; // it carries no token
    request.timeoutMs = requestTimeoutMs;
    const Tasks::Guard guard(this);
    const auto sent = co_await guard(Tasks::attempt(HTTPSend::send(HTTPSend::threadSession(), std::move(request))));
    // A failed transfer leaves the state as it is, like any answer other than 200.
    if (!sent || sent.value->status != 200)
        co_return;
    const std::optional<MinimumVersion> minimum = MinimumVersion::decode(sent.value->body);
    if (!minimum)
        co_return;
    const std::optional<qint64> build = parseBuild(m_deps.bundleBuild());
    if (!build)
        co_return;
    // A build equal to the minimum is accepted: 119 against 120 turns the flag on, 120 against 120
    // turns it off, also after it was on.
    setUpdateRequired(*build < minimum->minimumBuild);
}

QUrl MacUpdater::downloadURL() const
{
    return UpdateCalls::downloadURL(m_deps.baseURL());
}

void MacUpdater::checkForUpdates()
{
    openDownloadPage();
}

void MacUpdater::openDownloadPage()
{
    const QUrl url = downloadURL();
    if (url.isValid() && !url.host().isEmpty())
        m_deps.openURL(url);
}

void MacUpdater::setUpdateRequired(bool required)
{
    if (m_updateRequired == required)
        return;
    m_updateRequired = required;
    emit updateRequiredChanged();
}
