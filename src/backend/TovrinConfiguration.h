#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class BundleInfo;

// Where the two outside services live, read once from the bundle keys:
//   TovrinBackendURL       the product backend's base URL (a never-resolving placeholder when unset
//                          or unusable, so requests to it fail in name resolution)
//   TovrinSupabaseURL      the database-and-authentication service (absent when unset or unusable)
//   TovrinSupabaseAnonKey  that service's public key (empty when unset)
//
//   const auto config = TovrinConfiguration::fromBundle(BundleInfo::shared());
//   if (config.hasSupabase()) ... config.supabaseURL->..., config.supabaseAnonKey
//
// webURL() is the one usability rule for configured URLs: not empty, no unexpanded "$(",
// a strict RFC 3986 parse, scheme http or https, a host, no user or password, and plain
// http only for loopback hosts (tokens and keys travel on every request).
struct TovrinConfiguration
{
    QUrl backendURL;
    std::optional<QUrl> supabaseURL;
    QString supabaseAnonKey;

    TovrinConfiguration() = default;
    TovrinConfiguration(QUrl backendURL, std::optional<QUrl> supabaseURL, QString supabaseAnonKey);

    static TovrinConfiguration fromBundle(const BundleInfo &bundle);
    static std::optional<QUrl> webURL(const QString &text);

    // The fixed https address on the reserved ".invalid" domain used when no backend is configured.
    static QUrl placeholderURL();

    bool hasSupabase() const { return supabaseURL.has_value() && !supabaseAnonKey.isEmpty(); }

    bool operator==(const TovrinConfiguration &other) const = default;
};
