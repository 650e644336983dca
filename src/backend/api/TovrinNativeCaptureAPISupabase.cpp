/*
 * Reads rows from the database service's REST interface and joins long results into one reply.
 * supabaseRows resolves the path against the configured address, adds the key and token, and sends
 * the request through NativeSupabasePagination::data. There, requests that qualify are repeated
 * with a growing offset until an empty page arrives; others go out unchanged. The pages need one
 * consistent order, or rows could be repeated or skipped between them, so columns chosen per table
 * are added to the sort.
 */
#include "backend/api/TovrinNativeCaptureAPISupabase.h"

#include "backend/TovrinConfiguration.h"
#include "platform/BundleInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

using namespace TovrinNativeCaptureAPI;

namespace NativeSupabasePagination {

QString stableOrderColumns(const QString &table)
{
    if (table == QLatin1String("tovrin_user_settings") || table == QLatin1String("tovrin_user_snapshots"))
        return u"user_id"_s;
    if (table == QLatin1String("tovrin_session_shares"))
        return u"owner_user_id,session_id,invited_email"_s;
    return u"user_id,id"_s;
}

namespace {

// Items stay percent-encoded because pageURL joins them again as plain text: a "%26" decoded here
// would turn into a separator.
QList<QPair<QString, QString>> encodedItems(const QUrl &url)
{
    QUrlQuery query(url.query(QUrl::FullyEncoded));
    return query.queryItems(QUrl::FullyEncoded);
}

QUrl pageURL(const QUrl &base, const QList<QPair<QString, QString>> &items, qsizetype offset)
{
    QStringList parts;
    QString firstOrder;
    bool sawOrder = false;
    for (const auto &item : items) {
        if (item.first == QLatin1String("order")) {
            if (!sawOrder)
                firstOrder = item.second;
            sawOrder = true;
            continue;
        }
        parts.append(item.first + QLatin1Char('=') + item.second);
    }
    const QString table = base.path().section(QLatin1Char('/'), -1);
    const QString columns = stableOrderColumns(table);
    // The caller's order comes first and the stable columns only break ties: "starts_at.asc"
    // becomes "starts_at.asc,user_id,id" for the meetings table.
    const QString order = firstOrder.isEmpty() ? columns : firstOrder + QLatin1Char(',') + columns;
    parts.append(u"order="_s + order);
    parts.append(u"offset="_s + QString::number(offset));
    parts.append(u"limit="_s + QString::number(pageSize));
    QUrl url = base;
    url.setQuery(parts.join(QLatin1Char('&')), QUrl::TolerantMode);
    return url;
}

} // namespace

// A request with its own limit or offset asks for a specific slice, so it is left alone. An empty
// method counts as GET.
bool isPaged(const URLRequest &request)
{
    if (!request.method.isEmpty() && request.method != "GET")
        return false;
    if (!request.url.isValid() || !request.url.path().startsWith(QLatin1String("/rest/v1/")))
        return false;
    for (const auto &item : encodedItems(request.url)) {
        if (item.first == QLatin1String("limit") || item.first == QLatin1String("offset"))
            return false;
    }
    return true;
}

QCoro::Task<URLResponse> data(URLRequest request, FetchPage fetchPage)
{
    if (!fetchPage)
        fetchPage = [](URLRequest page) { return send(std::move(page)); };
    if (!isPaged(request))
        co_return co_await fetchPage(std::move(request));

    const auto items = encodedItems(request.url);
    URLRequest page = request;
    // Paging is done through offset and limit, so a Range header such as the one supabaseRows sets
    // must not go along with them.
    page.removeHeader("Range");
    QJsonArray rows;
    for (;;) {
        // The offset is the number of rows received, not a multiple of pageSize, so a server that
        // caps pages lower still works. With 620 rows and full pages the offsets are 0, 500 and
        // 620, the last giving the empty page. Each URL is built from the original request, so
        // offsets do not pile up.
        page.url = pageURL(request.url, items, rows.size());
        URLResponse response = co_await fetchPage(page);
        if (response.status < 200 || response.status > 299)
            co_return response; // the failed page is the answer; earlier rows are dropped
        const QJsonValue parsed = parseJSON(response.body);
        if (!parsed.isArray())
            throw NativeURLError(NativeURLError::cannotParseResponse);
        const QJsonArray pageRows = parsed.toArray();
        for (const QJsonValue &row : pageRows) {
            if (!row.isObject())
                throw NativeURLError(NativeURLError::cannotParseResponse);
        }
        if (pageRows.isEmpty()) {
            // Only an empty page ends the read: a short page may be followed by more rows.
            response.body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
            co_return response;
        }
        for (const QJsonValue &row : pageRows)
            rows.append(row);
    }
}

} // namespace NativeSupabasePagination

namespace TovrinNativeCaptureAPI {

std::optional<QUrl> supabaseBaseURL()
{
    QString text = BundleInfo::shared()
                       .value(u"TovrinSupabaseURL"_s, u"SUPABASE_URL"_s)
                       .trimmed();
    // The REST segment goes before the slashes are trimmed: a value ending in "/rest/v1/" first
    // leaves a single slash, which the second loop then removes.
    text.remove(u"/rest/v1"_s);
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    // Tokens and the key travel on every request: the same usability rule as the backend's URL.
    return TovrinConfiguration::webURL(text);
}

QString supabaseAnonKey()
{
    return BundleInfo::shared()
        .value(u"TovrinSupabaseAnonKey"_s, u"SUPABASE_ANON_KEY"_s)
        .trimmed();
}

QUrl supabaseURL(const QString &path)
{
    const auto base = supabaseBaseURL();
    if (!base)
        return {};
    // A path with a leading slash replaces any path in the base address.
    const QUrl resolved = base->resolved(QUrl(path, QUrl::TolerantMode));
    if (!resolved.isValid() || resolved.isRelative())
        return {};
    return resolved;
}

QCoro::Task<QJsonArray> supabaseRows(const QString &path, const QString &accessToken)
{
    const QUrl url = supabaseURL(path);
    if (url.isEmpty())
        throw NativeCaptureError::invalidBackendURL();
    URLRequest request;
    request.url = url;
    request.timeoutMs = 20'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("apikey", supabaseAnonKey().toUtf8());
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setHeader("Range", "0-999");
    const URLResponse response = co_await NativeSupabasePagination::data(std::move(request));
    // An empty body stands for no rows, and a successful reply that is not an array is also
    // treated as empty.
    const QJsonValue parsed = parseJSON(response.body.isEmpty() ? QByteArrayLiteral("[]") : response.body);
    if (response.status >= 200 && response.status <= 299) {
        QJsonArray rows;
        if (!parsed.isArray())
            co_return rows;
        for (const QJsonValue &row : parsed.toArray()) {
            if (!row.isObject())
                co_return QJsonArray();
            rows.append(row);
        }
        co_return rows;
    }
    throw NativeCaptureError::server(
        errorMessage(parsed.toObject(), u"Sessions could not load."_s));
}

} // namespace TovrinNativeCaptureAPI

namespace NativeChatPersistenceAPI {

QString urlComponent(const QString &value)
{
    // Letters and digits (any script) and "-._~" stay; everything else is %XX per UTF-8 byte.
    QString result;
    // Working by code point keeps characters made of surrogate pairs whole. "a b" gives "a%20b",
    // "é" stays, and "€" becomes "%E2%82%AC".
    for (const char32_t scalar : value.toUcs4()) {
        const QString piece = QString::fromUcs4(&scalar, 1);
        if (QChar::isLetterOrNumber(scalar) || scalar == U'-' || scalar == U'.' || scalar == U'_' || scalar == U'~')
            result += piece;
        else
            result += QString::fromLatin1(QUrl::toPercentEncoding(piece));
    }
    return result;
}

} // namespace NativeChatPersistenceAPI
