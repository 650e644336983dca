#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One item of the server's notification inbox; unread while readAt is absent.
struct NativeNotification
{
    QString id;
    QString kind;
    QString title;
    QString body;
    QString link;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> readAt;

    bool isUnread() const { return !readAt.has_value(); }
    bool operator==(const NativeNotification &) const = default;

    // Nothing unless "id" is non-empty text; other fields are taken only when they have the
    // expected type. Never fails loudly.
    static std::optional<NativeNotification> fromJson(const QJsonObject &json);
};
