/*
 * Turns account JSON into value records and back, and derives the display texts and merge results
 * built on them. Loosely typed input goes through the AccountJSON readers, which convert rather
 * than reject, and from there into the fromDictionary functions and the tutor memory constructor.
 * The fromJson functions are the strict counterpart: a value of the wrong type makes them return
 * nullopt for the whole record. Calendar connections are held in maps keyed by the provider's raw
 * name, and normalized, merged and the map form of fromDictionary each return one entry per known
 * provider. The functions keep no changing shared state, so they need no call order.
 */
#include "AccountRecords.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>
#include <QTextBoundaryFinder>
#include <QTimeZone>

namespace AccountJSON {

bool boolean(const QJsonValue &value, bool fallback)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::String: {
        const QString lower = value.toString().toLower();
        return lower == QLatin1String("true") || lower == QLatin1String("1") || lower == QLatin1String("yes")
            || lower == QLatin1String("on");
    }
    // Null lands here as well as absent values, arrays and objects, so a stored null gives the
    // caller's default instead of false.
    default:
        return fallback;
    }
}

static QString numberText(double number)
{
    // The bound keeps the cast well inside qint64 and just under 2^53 (about 9.007e15), up to
    // which a double holds each whole number exactly. 3.0 therefore reads as "3".
    if (std::isfinite(number) && number == std::floor(number) && std::abs(number) < 9.0e15)
        return QString::number(qint64(number));
    // 17 significant digits are enough to read the same double back, at the price of texts such as
    // 0.10000000000000001 for 0.1.
    return QString::number(number, 'g', 17);
}

QString string(const QJsonValue &value, const QString &fallback)
{
    switch (value.type()) {
    case QJsonValue::Undefined:
        return fallback;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // Qt keeps a whole JSON number as a 64-bit integer, which shows up as a LongLong variant.
        // Reading it with toInteger keeps large ids exact: 9007199254740993 would end in 992 after
        // a trip through double.
        return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong
            ? QString::number(value.toInteger())
            : numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QJsonValue::Null:
        // A null is a present value, so the fallback is not used even when the caller gave one.
        return {};
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return fallback;
}

qint64 jsonArrayCount(const QJsonValue &value)
{
    // Only the text form is counted: the text "[1,2,3]" gives 3, while a value that already is an
    // array gives 0.
    if (!value.isString())
        return 0;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return 0;
    return document.array().size();
}

std::optional<QJsonObject> object(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    return std::nullopt;
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

// Counts grapheme boundaries after the start, so an "e" followed by a combining accent is 1
// although it takes two QChars. The finder returns -1 past the end, which ends the loop; an empty
// text gives 0.
int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Cuts on a grapheme boundary, so a surrogate pair or a letter with its combining marks is never
// split. A count of zero or less gives the empty text, and a count beyond the length gives the
// whole text, because position stays at the last boundary found.
QString leftCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    qsizetype position = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        position = next;
        ++taken;
    }
    return text.left(position);
}

} // namespace AccountJSON

using namespace AccountJSON;

// ---- Profile

QString NativeAccountProfile::resolvedName() const
{
    // Trimming is only for the test: a name with outer spaces is returned with them.
    if (!displayName.trimmed().isEmpty())
        return displayName;
    // With empty parts skipped, a text without "@" is used whole, and an empty e-mail leaves no
    // pieces, which leads to the generic name below.
    const QStringList atPieces = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    QString local = atPieces.isEmpty() ? QString() : atPieces.first();
    // Bringing "-" and "_" to "." lets one split handle all three separators. The local part
    // "anna-maria_lee" becomes "anna.maria.lee" and in the end "Anna Maria Lee"; doubled
    // separators add no empty words.
    local.replace(QLatin1Char('-'), QLatin1Char('.')).replace(QLatin1Char('_'), QLatin1Char('.'));
    QStringList words;
    for (const QString &piece : local.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        // First user-perceived character upper-cased (full case mapping), the rest unchanged.
        const QString first = leftCharacters(piece, 1);
        // The rest is cut by the length of the original character, since upper-casing can lengthen
        // it: "ß" becomes "SS".
        words << first.toUpper() + piece.mid(first.size());
    }
    if (words.isEmpty())
        return QStringLiteral("Personal account");
    return words.join(QLatin1Char(' '));
}

QJsonObject NativeAccountProfile::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("email"), email},
            {QStringLiteral("displayName"), displayName},
            {QStringLiteral("accountType"), accountType}};
}

std::optional<NativeAccountProfile> NativeAccountProfile::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // Each of the four keys has to be present as a text. The default accountType of a new record
    // does not stand in for a missing one.
    for (const char *key : {"id", "email", "displayName", "accountType"})
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    NativeAccountProfile p;
    p.id = o.value(QStringLiteral("id")).toString();
    p.email = o.value(QStringLiteral("email")).toString();
    p.displayName = o.value(QStringLiteral("displayName")).toString();
    p.accountType = o.value(QStringLiteral("accountType")).toString();
    return p;
}

// ---- Calendar providers

namespace NativeCalendarProviders {

// The normalizing, reading and merging functions below loop over this list, so a provider missing
// from it is dropped from their results. The list is built once and the returned reference stays
// valid.
const QList<NativeCalendarProvider> &allCases()
{
    static const QList<NativeCalendarProvider> cases{NativeCalendarProvider::google, NativeCalendarProvider::outlook};
    return cases;
}

// This text is both the key in the connection maps and the provider field of the records. fromRaw
// reverses it by exact, case-sensitive match.
QString rawValue(NativeCalendarProvider provider)
{
    return provider == NativeCalendarProvider::google ? QStringLiteral("google") : QStringLiteral("outlook");
}

std::optional<NativeCalendarProvider> fromRaw(const QString &raw)
{
    if (raw == QLatin1String("google"))
        return NativeCalendarProvider::google;
    if (raw == QLatin1String("outlook"))
        return NativeCalendarProvider::outlook;
    return std::nullopt;
}

QString calendarName(NativeCalendarProvider provider)
{
    return provider == NativeCalendarProvider::google ? QStringLiteral("Google Calendar")
                                                      : QStringLiteral("Outlook Calendar");
}

QString shortName(NativeCalendarProvider provider)
{
    return provider == NativeCalendarProvider::google ? QStringLiteral("Google") : QStringLiteral("Outlook");
}

QString oauthProvider(NativeCalendarProvider provider)
{
    // The sign-in name differs from the raw name for Outlook, so the result cannot be given to
    // fromRaw: "azure" yields nullopt there.
    return provider == NativeCalendarProvider::google ? QStringLiteral("google") : QStringLiteral("azure");
}

QString scopes(NativeCalendarProvider provider)
{
    // Scopes are separated by spaces, and the calendar access asked for is read-only with both
    // providers. On the Microsoft side, offline_access is the scope that requests a refresh token.
    return provider == NativeCalendarProvider::google
        ? QStringLiteral("openid email profile https://www.googleapis.com/auth/calendar.events.readonly")
        : QStringLiteral("openid email profile offline_access User.Read Calendars.Read");
}

QString syncPath(NativeCalendarProvider provider)
{
    return provider == NativeCalendarProvider::google ? QStringLiteral("/api/calendar/google/sync")
                                                      : QStringLiteral("/api/calendar/outlook/sync");
}

} // namespace NativeCalendarProviders

// ---- Calendar connections

NativeCalendarConnection NativeCalendarConnection::fresh(const QString &provider)
{
    // Leaves the member defaults in place: not connected, no stamps, both sync choices on.
    NativeCalendarConnection c;
    c.provider = provider;
    return c;
}

QString NativeCalendarConnection::statusText() const
{
    if (!connected)
        return QStringLiteral("Not connected");
    // Tested before the e-mail, so a connected entry that has an address but no sync stamp still
    // asks for a reconnect.
    if (lastSyncedAt.isEmpty())
        return QStringLiteral("Reconnect to allow calendar access");
    if (!accountEmail.isEmpty())
        return accountEmail;
    return QStringLiteral("Connected");
}

QJsonObject NativeCalendarConnection::toJson() const
{
    return dictionary();
}

QJsonObject NativeCalendarConnection::dictionary() const
{
    return {{QStringLiteral("provider"), provider},
            {QStringLiteral("connected"), connected},
            {QStringLiteral("connectedAt"), connectedAt},
            {QStringLiteral("disconnectedAt"), disconnectedAt},
            {QStringLiteral("accountEmail"), accountEmail},
            {QStringLiteral("syncMeetings"), syncMeetings},
            {QStringLiteral("syncDeadlines"), syncDeadlines},
            {QStringLiteral("authMethod"), authMethod},
            {QStringLiteral("lastSyncedAt"), lastSyncedAt}};
}

std::optional<NativeCalendarConnection> NativeCalendarConnection::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    // Accepts what dictionary() writes, where all nine keys are present; unset stamps must be
    // empty texts, not null. The provider text itself is not compared with the known providers.
    for (const char *key : {"provider", "connectedAt", "disconnectedAt", "accountEmail", "authMethod", "lastSyncedAt"})
        if (!o.value(QLatin1String(key)).isString())
            return std::nullopt;
    for (const char *key : {"connected", "syncMeetings", "syncDeadlines"})
        if (!o.value(QLatin1String(key)).isBool())
            return std::nullopt;
    NativeCalendarConnection c;
    c.provider = o.value(QStringLiteral("provider")).toString();
    c.connected = o.value(QStringLiteral("connected")).toBool();
    c.connectedAt = o.value(QStringLiteral("connectedAt")).toString();
    c.disconnectedAt = o.value(QStringLiteral("disconnectedAt")).toString();
    c.accountEmail = o.value(QStringLiteral("accountEmail")).toString();
    c.syncMeetings = o.value(QStringLiteral("syncMeetings")).toBool();
    c.syncDeadlines = o.value(QStringLiteral("syncDeadlines")).toBool();
    c.authMethod = o.value(QStringLiteral("authMethod")).toString();
    c.lastSyncedAt = o.value(QStringLiteral("lastSyncedAt")).toString();
    return c;
}

// Gives exactly one entry per known provider: missing ones are filled in as fresh, and entries
// under other keys are dropped.
NativeCalendarConnection::Map NativeCalendarConnection::normalized(const Map &connections)
{
    Map result;
    for (const auto provider : NativeCalendarProviders::allCases()) {
        const QString raw = NativeCalendarProviders::rawValue(provider);
        NativeCalendarConnection c = connections.contains(raw) ? connections.value(raw) : fresh(raw);
        // The map key decides; a differing provider field inside the entry is overwritten.
        c.provider = raw;
        result.insert(raw, c);
    }
    return result;
}

QJsonObject NativeCalendarConnection::dictionary(const Map &connections)
{
    QJsonObject result;
    const Map map = normalized(connections);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), it.value().dictionary());
    return result;
}

// Lenient reading for one provider: no object gives a fresh connection, and odd types are
// converted instead of rejected. The provider comes from the argument, not from the values.
NativeCalendarConnection NativeCalendarConnection::fromDictionary(const QString &providerId,
                                                                  const std::optional<QJsonObject> &values)
{
    NativeCalendarConnection c = fresh(providerId);
    if (!values)
        return c;
    const QJsonObject &v = *values;
    c.connected = boolean(v.value(QStringLiteral("connected")), false);
    c.connectedAt = string(v.value(QStringLiteral("connectedAt")));
    c.disconnectedAt = string(v.value(QStringLiteral("disconnectedAt")));
    QString mail = string(v.value(QStringLiteral("accountEmail")));
    // "email" is consulted when "accountEmail" is absent, null or empty. A text of spaces only is
    // not empty here, so it blocks the second key and is then trimmed to nothing.
    if (mail.isEmpty())
        mail = string(v.value(QStringLiteral("email")));
    c.accountEmail = mail.trimmed().toLower();
    // Absent or null sync choices count as on, whereas an absent "connected" above counts as off.
    c.syncMeetings = boolean(v.value(QStringLiteral("syncMeetings")), true);
    c.syncDeadlines = boolean(v.value(QStringLiteral("syncDeadlines")), true);
    c.authMethod = string(v.value(QStringLiteral("authMethod")));
    c.lastSyncedAt = string(v.value(QStringLiteral("lastSyncedAt")));
    return c;
}

NativeCalendarConnection::Map NativeCalendarConnection::fromDictionary(const std::optional<QJsonObject> &values)
{
    Map result;
    for (const auto provider : NativeCalendarProviders::allCases()) {
        const QString raw = NativeCalendarProviders::rawValue(provider);
        std::optional<QJsonObject> entry;
        // An entry that is not an object becomes nullopt and so ends up as a fresh connection.
        if (values)
            entry = object(values->value(raw));
        result.insert(raw, fromDictionary(raw, entry));
    }
    return result;
}

// RFC 3339 date-time with a zone; other forms do not parse.
static std::optional<double> internetTime(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})\\z"));
    // The pattern insists on a zone because Qt would read a stamp without one as local time, and
    // the result would then depend on the machine. The \z anchor also refuses a trailing line
    // break, which $ would let through.
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The pattern checks digits only; month 13, for example, passes it and is refused here.
    if (!parsed.isValid())
        return std::nullopt;
    // Seconds since 1970 in UTC with milliseconds as the fraction: 1970-01-01T00:01:00.500Z gives
    // 60.5.
    return double(parsed.toMSecsSinceEpoch()) / 1000.0;
}

// The latest readable stamp of the three stands for the connection's last change. Empty and
// unreadable stamps are skipped; with none left the result is 0.
double NativeCalendarConnection::eventTime(const NativeCalendarConnection &connection)
{
    double latest = 0;
    bool any = false;
    for (const QString &stamp : {connection.lastSyncedAt, connection.connectedAt, connection.disconnectedAt}) {
        if (stamp.isEmpty())
            continue;
        if (const auto t = internetTime(stamp)) {
            // The first stamp is taken as it is, since comparing it with the starting 0 would lose
            // a time before 1970.
            latest = any ? std::max(latest, *t) : *t;
            any = true;
        }
    }
    return any ? latest : 0;
}

// Picks a whole connection per provider and never mixes fields of the two sides. If the base was
// last synced at 10:00 and the override was disconnected at 10:05, the override's entry is taken
// complete, with its own e-mail and sync choices.
NativeCalendarConnection::Map NativeCalendarConnection::merged(const std::optional<QJsonObject> &baseValue,
                                                               const std::optional<QJsonObject> &overrideValue)
{
    const Map base = fromDictionary(baseValue);
    const Map over = fromDictionary(overrideValue);
    Map result;
    for (const auto provider : NativeCalendarProviders::allCases()) {
        const QString raw = NativeCalendarProviders::rawValue(provider);
        const NativeCalendarConnection b = base.value(raw), o = over.value(raw);
        // Equal times go to the override, including 0 against 0 when neither side has a readable
        // stamp.
        NativeCalendarConnection chosen = eventTime(o) >= eventTime(b) ? o : b;
        chosen.provider = raw;
        result.insert(raw, chosen);
    }
    return result;
}

// ---- Preferences

bool &NativeAccountPreferences::flag(NativeAccountPreference preference)
{
    switch (preference) {
    case NativeAccountPreference::meetingAi: return meetingAi;
    case NativeAccountPreference::chatClearing: return chatClearing;
    case NativeAccountPreference::projectMemory: return projectMemory;
    case NativeAccountPreference::mobileSync: return mobileSync;
    case NativeAccountPreference::notifications: return notifications;
    case NativeAccountPreference::meetingNotifications: return meetingNotifications;
    case NativeAccountPreference::taskDeadlineNotifications: return taskDeadlineNotifications;
    case NativeAccountPreference::projectTaskNotifications: return projectTaskNotifications;
    }
    // Reached only with a value outside the enumerators; the function still has to return a
    // reference to some member.
    return meetingAi;
}

bool NativeAccountPreferences::flag(NativeAccountPreference preference) const
{
    // The cast is sound because the other overload only selects a member without writing, and the
    // result is copied into a plain bool here.
    return const_cast<NativeAccountPreferences *>(this)->flag(preference);
}

// The order must match the NativeAccountPreference enumerators, because toJson and fromJson use
// the index as the enum value: index 4 is "notifications" in both. A new preference needs its
// enumerator and key at the same position, a case in flag(), and a higher limit in both loops.
static const char *const preferenceFlagKeys[] = {"meetingAi", "chatClearing", "projectMemory", "mobileSync",
                                                 "notifications", "meetingNotifications",
                                                 "taskDeadlineNotifications", "projectTaskNotifications"};

QJsonObject NativeAccountPreferences::toJson() const
{
    QJsonObject o;
    for (int i = 0; i < 8; ++i)
        o.insert(QLatin1String(preferenceFlagKeys[i]), flag(NativeAccountPreference(i)));
    o.insert(QStringLiteral("notificationDefaultsMigrated"), notificationDefaultsMigrated);
    o.insert(QStringLiteral("appearanceMode"), appearanceMode);
    o.insert(QStringLiteral("contentLanguage"), contentLanguage);
    QJsonObject connections;
    // Writes the connections as held, without filling in or dropping providers; dictionary() is
    // the variant that does.
    for (auto it = calendarConnections.cbegin(); it != calendarConnections.cend(); ++it)
        connections.insert(it.key(), it.value().toJson());
    o.insert(QStringLiteral("calendarConnections"), connections);
    return o;
}

// Missing or null keys take their defaults, so records written before a key existed still load. A
// present value of the wrong type rejects the whole record.
std::optional<NativeAccountPreferences> NativeAccountPreferences::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    NativeAccountPreferences p;
    // The returned bool says whether the value was acceptable; the setting itself goes to out.
    // Absent and null both succeed with true.
    auto readBool = [&o](const char *key, bool &out) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            out = true;
            return true;
        }
        if (!v.isBool())
            return false;
        out = v.toBool();
        return true;
    };
    for (int i = 0; i < 8; ++i)
        if (!readBool(preferenceFlagKeys[i], p.flag(NativeAccountPreference(i))))
            return std::nullopt;
    if (!readBool("notificationDefaultsMigrated", p.notificationDefaultsMigrated))
        return std::nullopt;
    auto readText = [&o](const char *key, QString &out, const QString &fallback) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) {
            out = fallback;
            return true;
        }
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    };
    if (!readText("appearanceMode", p.appearanceMode, QStringLiteral("system")))
        return std::nullopt;
    if (!readText("contentLanguage", p.contentLanguage, {}))
        return std::nullopt;
    p.contentLanguage = NativeContentLanguage::normalized(p.contentLanguage);
    const QJsonValue connections = o.value(QStringLiteral("calendarConnections"));
    NativeCalendarConnection::Map map;
    if (!connections.isUndefined() && !connections.isNull()) {
        if (!connections.isObject())
            return std::nullopt;
        const QJsonObject c = connections.toObject();
        for (auto it = c.begin(); it != c.end(); ++it) {
            const auto connection = NativeCalendarConnection::fromJson(it.value());
            // One malformed connection rejects all preferences, even under an unknown provider
            // key, because unknown keys are dropped only afterwards by normalized().
            if (!connection)
                return std::nullopt;
            map.insert(it.key(), *connection);
        }
    }
    p.calendarConnections = NativeCalendarConnection::normalized(map);
    return p;
}

QJsonObject NativeAccountPreferences::dictionary() const
{
    QJsonObject o = toJson();
    // insert replaces the value toJson stored under the same key, so the result lists each known
    // provider and no others.
    o.insert(QStringLiteral("calendarConnections"), NativeCalendarConnection::dictionary(calendarConnections));
    return o;
}

// ---- Tutor memory

NativeTutorMemory::NativeTutorMemory(const std::optional<QJsonObject> &values)
{
    if (!values)
        return;
    name = string(values->value(QStringLiteral("name"))).trimmed();
    level = string(values->value(QStringLiteral("level"))).trimmed();
    const QJsonValue hints = values->value(QStringLiteral("hintsOnly"));
    // Only a real JSON true counts. The text "true" or the number 1 leaves the flag off, unlike
    // with boolean().
    hintsOnly = hints.isBool() && hints.toBool();
    const QJsonValue topics = values->value(QStringLiteral("struggled"));
    if (topics.isArray()) {
        for (const QJsonValue &topic : topics.toArray()) {
            // Numbers and other non-text topics are turned into text; null and blank ones vanish.
            // Duplicates stay and count in summary().
            const QString text = string(topic).trimmed();
            if (!text.isEmpty())
                struggled << text;
        }
    }
}

bool NativeTutorMemory::isEmpty() const
{
    // Tests the same four fields as summary(), so a memory is empty exactly when the summary reads
    // "Nothing yet". A new field has to be added to both.
    return name.isEmpty() && level.isEmpty() && !hintsOnly && struggled.isEmpty();
}

QString NativeTutorMemory::summary() const
{
    QStringList parts;
    if (!name.isEmpty())
        parts << QStringLiteral("name");
    if (!level.isEmpty())
        parts << QStringLiteral("level");
    if (hintsOnly)
        parts << QStringLiteral("hints only");
    if (struggled.size() == 1)
        parts << QStringLiteral("1 topic");
    else if (struggled.size() > 1)
        parts << QStringLiteral("%1 topics").arg(struggled.size());
    if (parts.isEmpty())
        return QStringLiteral("Nothing yet");
    // Commas between all parts but the last, which is joined with "and". A name, hints only and
    // three topics give "name, hints only and 3 topics".
    QString text = parts.size() == 1 ? parts.first()
                                     : parts.mid(0, parts.size() - 1).join(QStringLiteral(", "))
                                           + QStringLiteral(" and ") + parts.last();
    // Only the first letter of the finished sentence is raised, so the parts can be written in
    // lower case whatever their position. A leading digit, as in "2 topics", stays as it is.
    return text.left(1).toUpper() + text.mid(1);
}
