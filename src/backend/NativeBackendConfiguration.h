#pragma once

#include <QString>
#include <QUrl>

// The product backend's base URL and the one way every client joins an endpoint path to it.
//
//   QUrl url = NativeBackendConfiguration::url("/api/meetings?limit=5");
//   // base "https://host/prefix" -> "https://host/prefix/api/meetings?limit=5"
//
// baseURL() reads "TovrinBackendURL" (else "TOVRIN_BACKEND_URL") through BundleInfo::shared()
// on every call, trims it and applies TovrinConfiguration::webURL(); a missing or unusable value
// gives TovrinConfiguration::placeholderURL(), so requests fail without reaching any host.
//
// join() appends the endpoint path to the base's own path with exactly one "/" between them,
// whether the path is written "api/x" or "/api/x". The path is taken as already percent-encoded
// (encode identifiers as one segment before joining); a "?query" in it becomes the URL's query.
// It never resolves the path relatively, so a base path prefix is always kept.
namespace NativeBackendConfiguration {

QUrl baseURL();

// The base URL joined with an endpoint path (see above).
QUrl url(const QString &path);

// Joins any base URL and an endpoint path; an invalid URL when none can be formed.
QUrl join(const QUrl &base, const QString &path);

} // namespace NativeBackendConfiguration
