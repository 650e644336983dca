#pragma once

#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QJsonArray>
#include <functional>
#include <optional>

// The database service's REST reads. Every GET of a "/rest/v1/" path without "limit" or
// "offset" is read page by page (500 rows, in a stable order) until a page comes back empty,
// and the pages are handed back as one reply.
namespace NativeSupabasePagination {

constexpr int pageSize = 500;

using FetchPage = std::function<QCoro::Task<TovrinNativeCaptureAPI::URLResponse>(TovrinNativeCaptureAPI::URLRequest)>;

// The columns that make the order of a table's pages stable.
QString stableOrderColumns(const QString &table);
// Whether a request is read in pages.
bool isPaged(const TovrinNativeCaptureAPI::URLRequest &request);

// Sends the request, paged when it qualifies. fetchPage defaults to the client's own send.
QCoro::Task<TovrinNativeCaptureAPI::URLResponse> data(TovrinNativeCaptureAPI::URLRequest request,
                                                      FetchPage fetchPage = {});

} // namespace NativeSupabasePagination

namespace TovrinNativeCaptureAPI {

// The database service's root address (without "/rest/v1"), when one is configured and usable.
std::optional<QUrl> supabaseBaseURL();
// The service's public anon key; empty when none is configured.
QString supabaseAnonKey();
// A service path (beginning with "/rest/v1/") resolved against the service's address; an empty
// URL when there is no address.
QUrl supabaseURL(const QString &path);

// Rows of a REST read (all pages). Failed statuses give NativeCaptureError::server.
QCoro::Task<QJsonArray> supabaseRows(const QString &path, const QString &accessToken);

} // namespace TovrinNativeCaptureAPI

namespace NativeChatPersistenceAPI {
// A value made safe for a filter in a REST query.
QString urlComponent(const QString &value);
} // namespace NativeChatPersistenceAPI
