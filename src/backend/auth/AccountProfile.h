#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The signed-in account as the authentication service describes it: kept with the session's
// tokens, and stamped as the owner on new recordings.
struct AccountProfile
{
    QString id;
    QString email;
    QString displayName;

    // Its stored form (written and read with the session, SessionStore.cpp).
    QJsonObject toJson() const;
    // Strict: every key present as text.
    static std::optional<AccountProfile> fromJson(const QJsonObject &object);
    bool operator==(const AccountProfile &) const = default;
};
