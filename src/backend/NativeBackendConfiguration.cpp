/*
 * Builds backend endpoint addresses: baseURL() reads and checks the configured address on each
 * call, and join() attaches a path to it by editing the text of the path.
 */
#include "backend/NativeBackendConfiguration.h"

#include "backend/TovrinConfiguration.h"
#include "platform/BundleInfo.h"

namespace NativeBackendConfiguration {

QUrl baseURL()
{
    // The first key counts whenever it is set, even to the empty text.
    const QString text = BundleInfo::shared()
                             .value(QStringLiteral("TovrinBackendURL"), QStringLiteral("TOVRIN_BACKEND_URL"))
                             .trimmed();
    return TovrinConfiguration::webURL(text).value_or(TovrinConfiguration::placeholderURL());
}

QUrl url(const QString &path)
{
    return join(baseURL(), path);
}

QUrl join(const QUrl &base, const QString &path)
{
    if (!base.isValid())
        return {};
    QString endpoint = path;
    QString query;
    bool hasQuery = false;
    const qsizetype mark = endpoint.indexOf(QLatin1Char('?'));
    if (mark >= 0) {
        query = endpoint.mid(mark + 1);
        endpoint.truncate(mark);
        hasQuery = true;
    }
    // The encoded form keeps an escaped slash in the base from turning into a separator.
    QString head = base.path(QUrl::FullyEncoded);
    while (head.endsWith(QLatin1Char('/')))
        head.chop(1);
    qsizetype start = 0;
    while (start < endpoint.size() && endpoint.at(start) == QLatin1Char('/'))
        ++start;
    endpoint = endpoint.mid(start);

    QUrl joined = base;
    joined.setPath(endpoint.isEmpty() ? head + QLatin1Char('/') : head + QLatin1Char('/') + endpoint,
                   QUrl::TolerantMode);
    // Without a "?" in the path, a query of the base stays; its fragment is dropped either way.
    if (hasQuery)
        joined.setQuery(query, QUrl::TolerantMode);
    joined.setFragment(QString());
    if (!joined.isValid())
        return {};
    return joined;
}

} // namespace NativeBackendConfiguration
