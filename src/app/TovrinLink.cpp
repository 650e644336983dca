/*
 * Turns a URL into a link target and keeps the latest one until it has been dealt with. open()
 * parses the URL through fromURL(), stores the result and emits targetChanged(); a listener then
 * reads target() and calls clearTarget() when it is done. The notice travels separately, so a
 * failure message can outlive the target it was about. QML and C++ work on the same inbox, because
 * create() hands out shared().
 */
#include "app/TovrinLink.h"

#include "backend/NativeBackendConfiguration.h"
#include "platform/BundleInfo.h"

#include <QMap>
#include <QSet>
#include <QUrlQuery>

QString TovrinLinkTarget::webApplicationHost()
{
    // The web application's host; without a setting of its own, the backend's host serves it.
    const QString configured = BundleInfo::shared().value(QStringLiteral("TovrinWebHost")).trimmed();
    if (!configured.isEmpty())
        return configured.toLower();
    return NativeBackendConfiguration::baseURL().host().toLower();
}

std::optional<TovrinLinkTarget> TovrinLinkTarget::fromURL(const QUrl &url, const QString &webHost)
{
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    // A null webHost, which is the default argument, takes the configured host. An empty but
    // non-null one stays empty, and then no https link is accepted.
    const QString expectedHost = (webHost.isNull() ? webApplicationHost() : webHost).toLower();
    // The tovrin scheme is accepted with any host, while https needs an exact host match. The
    // emptiness test keeps an https URL without a host from matching an unset expected host.
    const bool accepted = scheme == QLatin1String("tovrin")
        || (scheme == QLatin1String("https") && !expectedHost.isEmpty() && host == expectedHost);
    if (!accepted)
        return std::nullopt;

    QMap<QString, QString> values;
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    const QString rawQuery = url.query(QUrl::FullyEncoded);
    // QUrlQuery cannot tell "name" from "name=": find the items that carry a value.
    QSet<QString> namesWithValue;
    // Names are percent-decoded here because the items above are decoded too, and the two are
    // compared. For "project=7&tab" the items are project and tab, but only project enters the
    // set.
    for (const QString &part : rawQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (part.contains(QLatin1Char('=')))
            namesWithValue.insert(QUrl::fromPercentEncoding(part.section(QLatin1Char('='), 0, 0).toUtf8()));
    }
    for (const auto &[name, value] : items) {
        // The first value that is not blank wins. With "project=&project=7" the blank one is
        // skipped without taking the name, so project becomes 7.
        if (values.contains(name) || !namesWithValue.contains(name))
            continue;
        const QString trimmed = value.trimmed();
        if (trimmed.isEmpty())
            continue;
        values.insert(name, trimmed);
    }

    TovrinLinkTarget target;
    // A URL naming both a project and a session opens the project. The owner is read for projects
    // only.
    if (values.contains(QStringLiteral("project"))) {
        target.kind = Kind::project;
        target.itemId = values.value(QStringLiteral("project"));
        target.ownerUserId = values.value(QStringLiteral("owner"));
    } else if (values.contains(QStringLiteral("session"))) {
        target.kind = Kind::session;
        target.itemId = values.value(QStringLiteral("session"));
    } else {
        return std::nullopt;
    }
    target.tab = values.value(QStringLiteral("tab"));
    target.invite = values.value(QStringLiteral("invite"));
    return target;
}

namespace {
TovrinLinkInbox *registeredInbox = nullptr;
} // namespace

TovrinLinkInbox &TovrinLinkInbox::shared()
{
    if (registeredInbox)
        return *registeredInbox;
    // Made once and never deleted. An inbox registered later takes over, but a target already held
    // here does not move to it.
    static auto *fallback = new TovrinLinkInbox(nullptr);
    return *fallback;
}

void TovrinLinkInbox::setShared(TovrinLinkInbox *inbox)
{
    registeredInbox = inbox;
}

TovrinLinkInbox *TovrinLinkInbox::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could take ownership of the inbox and delete it while C++ still
    // uses it.
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

bool TovrinLinkInbox::open(const QUrl &url, const QString &notificationId)
{
    std::optional<TovrinLinkTarget> target = TovrinLinkTarget::fromURL(url);
    if (!target)
        return false;
    target->notificationId = notificationId;
    // The old notice goes before targetChanged() is emitted: a slot may set a new notice at once,
    // and clearing afterwards would wipe it.
    setNotice({});
    m_target = std::move(target);
    emit targetChanged();
    return true;
}

void TovrinLinkInbox::clearTarget()
{
    if (!m_target)
        return;
    m_target.reset();
    emit targetChanged();
}

void TovrinLinkInbox::setNotice(const QString &notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}
