/*
 * Reads the service addresses and key from the bundle and lets an address through only when
 * webURL() accepts it.
 */
#include "backend/TovrinConfiguration.h"

#include "platform/BundleInfo.h"

#include <QHostAddress>

namespace {

QString bundleText(const BundleInfo &bundle, const QString &key)
{
    return bundle.value(key).trimmed();
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

// Takes the values as given; webURL() is not applied here.
TovrinConfiguration::TovrinConfiguration(QUrl backendURL, std::optional<QUrl> supabaseURL, QString supabaseAnonKey)
    : backendURL(std::move(backendURL))
    , supabaseURL(std::move(supabaseURL))
    , supabaseAnonKey(std::move(supabaseAnonKey))
{
}

QUrl TovrinConfiguration::placeholderURL()
{
    return QUrl(QStringLiteral("https://backend-url-not-configured.invalid"));
}

std::optional<QUrl> TovrinConfiguration::webURL(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // A build setting that was never expanded.
    if (text.contains(QLatin1String("$(")))
        return std::nullopt;
    // Strict parsing refuses malformed text that the tolerant mode would repair.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    // Any user information, even an empty one before "@", is refused.
    if (!url.userName().isEmpty() || !url.password().isEmpty()
        || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@')))
        return std::nullopt;
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        return std::nullopt;
    return url;
}

// An unusable backend address becomes the placeholder, while an unusable Supabase address stays
// absent. NativeBackendConfiguration::baseURL() does its own reading, with a second key name.
TovrinConfiguration TovrinConfiguration::fromBundle(const BundleInfo &bundle)
{
    TovrinConfiguration config;
    config.backendURL = webURL(bundleText(bundle, QStringLiteral("TovrinBackendURL"))).value_or(placeholderURL());
    config.supabaseURL = webURL(bundleText(bundle, QStringLiteral("TovrinSupabaseURL")));
    config.supabaseAnonKey = bundleText(bundle, QStringLiteral("TovrinSupabaseAnonKey"));
    return config;
}
