#pragma once

#include "backend/models/NativeContentLanguage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Loose readers of server JSON used by every account reply. An absent value is
// QJsonValue::Undefined; a JSON null is present and reads as the empty text.
namespace AccountJSON {
// Boolean: a Boolean as is, a number when not zero, a text when it is "true", "1", "yes" or "on"
// (any case; other texts are false); the fallback for anything else.
bool boolean(const QJsonValue &value, bool fallback);
// Text: a text unchanged; numbers in decimal ("1"/"0" for Booleans); arrays and objects in
// compact JSON; null the empty text; absent the fallback.
QString string(const QJsonValue &value, const QString &fallback = {});
// The element count of a text holding a JSON array; 0 for everything else.
qint64 jsonArrayCount(const QJsonValue &value);
// The value when it is an object.
std::optional<QJsonObject> object(const QJsonValue &value);
// Trimmed of white space and line breaks.
QString trimmed(const QString &text);
// Length in user-perceived characters.
int characterCount(const QString &text);
QString leftCharacters(const QString &text, int count);
} // namespace AccountJSON

struct NativeAccountProfile
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString accountType MEMBER accountType)
    Q_PROPERTY(QString resolvedName READ resolvedName)
public:
    QString id;
    QString email;
    QString displayName;
    QString accountType = QStringLiteral("Personal account");

    QString resolvedName() const;

    QJsonObject toJson() const;
    static std::optional<NativeAccountProfile> fromJson(const QJsonValue &value);

    bool operator==(const NativeAccountProfile &) const = default;
};

enum class NativeCalendarProvider { google, outlook };

namespace NativeCalendarProviders {
const QList<NativeCalendarProvider> &allCases();
QString rawValue(NativeCalendarProvider provider);
std::optional<NativeCalendarProvider> fromRaw(const QString &raw);
QString calendarName(NativeCalendarProvider provider);
QString shortName(NativeCalendarProvider provider);
QString oauthProvider(NativeCalendarProvider provider);
QString scopes(NativeCalendarProvider provider);
QString syncPath(NativeCalendarProvider provider);
} // namespace NativeCalendarProviders

struct NativeCalendarConnection
{
    QString provider;
    bool connected = false;
    QString connectedAt;
    QString disconnectedAt;
    QString accountEmail;
    bool syncMeetings = true;
    bool syncDeadlines = true;
    QString authMethod;
    QString lastSyncedAt;

    using Map = QMap<QString, NativeCalendarConnection>;

    static NativeCalendarConnection fresh(const QString &provider);

    // The one status line of a connection: "Not connected", "Reconnect to allow calendar
    // access" (connected but never synced), the calendar account's e-mail, else "Connected".
    QString statusText() const;

    QJsonObject toJson() const;
    static std::optional<NativeCalendarConnection> fromJson(const QJsonValue &value);
    QJsonObject dictionary() const;

    static Map normalized(const Map &connections);
    static QJsonObject dictionary(const Map &connections);
    static NativeCalendarConnection fromDictionary(const QString &providerId, const std::optional<QJsonObject> &values);
    static Map fromDictionary(const std::optional<QJsonObject> &values);
    static double eventTime(const NativeCalendarConnection &connection);
    static Map merged(const std::optional<QJsonObject> &baseValue, const std::optional<QJsonObject> &overrideValue);

    bool operator==(const NativeCalendarConnection &) const = default;
};

enum class NativeAccountPreference {
    meetingAi,
    chatClearing,
    projectMemory,
    mobileSync,
    notifications,
    meetingNotifications,
    taskDeadlineNotifications,
    projectTaskNotifications,
};

struct NativeAccountPreferences
{
    Q_GADGET
    Q_PROPERTY(bool meetingAi MEMBER meetingAi)
    Q_PROPERTY(bool chatClearing MEMBER chatClearing)
    Q_PROPERTY(bool projectMemory MEMBER projectMemory)
    Q_PROPERTY(bool mobileSync MEMBER mobileSync)
    Q_PROPERTY(bool notifications MEMBER notifications)
    Q_PROPERTY(bool meetingNotifications MEMBER meetingNotifications)
    Q_PROPERTY(bool taskDeadlineNotifications MEMBER taskDeadlineNotifications)
    Q_PROPERTY(bool projectTaskNotifications MEMBER projectTaskNotifications)
    Q_PROPERTY(QString appearanceMode MEMBER appearanceMode)
    Q_PROPERTY(QString contentLanguage MEMBER contentLanguage)
public:
    bool meetingAi = true;
    bool chatClearing = true;
    bool projectMemory = true;
    bool mobileSync = true;
    bool notifications = true;
    bool meetingNotifications = true;
    bool taskDeadlineNotifications = true;
    bool projectTaskNotifications = true;
    bool notificationDefaultsMigrated = true;
    QString appearanceMode = QStringLiteral("system");
    QString contentLanguage;
    NativeCalendarConnection::Map calendarConnections = NativeCalendarConnection::normalized({});

    bool &flag(NativeAccountPreference preference);
    bool flag(NativeAccountPreference preference) const;

    QJsonObject toJson() const;
    static std::optional<NativeAccountPreferences> fromJson(const QJsonValue &value);
    QJsonObject dictionary() const;

    bool operator==(const NativeAccountPreferences &) const = default;
};

struct NativeCloudOverview
{
    qint64 sessions = 0;
    qint64 projects = 0;
    qint64 tasks = 0;
    qint64 meetings = 0;
    QString loadedAt;
    bool operator==(const NativeCloudOverview &) const = default;
};

struct NativeTermsUpdate
{
    QString version;
    QString title;
    QString note;
    QUrl url;
    bool operator==(const NativeTermsUpdate &) const = default;
};

struct NativeTutorMemory
{
    QString name;
    QString level;
    bool hintsOnly = false;
    QStringList struggled;

    NativeTutorMemory() = default;
    explicit NativeTutorMemory(const std::optional<QJsonObject> &values);
    bool isEmpty() const;
    QString summary() const;
    bool operator==(const NativeTutorMemory &) const = default;
};

Q_DECLARE_METATYPE(NativeAccountProfile)
Q_DECLARE_METATYPE(NativeAccountPreferences)
