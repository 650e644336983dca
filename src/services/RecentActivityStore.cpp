/*
 * Keeps two maps from id to last visit time in memory and mirrors them to the defaults store. Both
 * are read at construction; afterwards each mark changes memory, signals, then rewrites that whole
 * map under its key and syncs. Marked times are converted to UTC before they are held and saved.
 * Loading runs each saved text through the public date parser, so bare dates are accepted there
 * too.
 */
#include "services/RecentActivityStore.h"

#include "backend/models/NativeSessionRecord.h"
#include "platform/LocalizedDateFormat.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"

#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QVariantMap>

RecentActivityStore::RecentActivityStore(Defaults &defaults, Clock &clock, QTimeZone zone, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_zone(std::move(zone))
{
    m_sessionVisits = load(sessionKey);
    m_projectVisits = load(projectKey);
}

std::optional<QDateTime> RecentActivityStore::sessionVisit(const QString &id) const
{
    const auto it = m_sessionVisits.constFind(id);
    return it == m_sessionVisits.constEnd() ? std::nullopt : std::optional<QDateTime>(*it);
}

std::optional<QDateTime> RecentActivityStore::projectVisit(const QString &id) const
{
    const auto it = m_projectVisits.constFind(id);
    return it == m_projectVisits.constEnd() ? std::nullopt : std::optional<QDateTime>(*it);
}

void RecentActivityStore::markSession(const QString &sessionId, const QDateTime &at)
{
    if (sessionId.isEmpty())
        return;
    // A repeated visit overwrites the earlier time, even when the new one is older. The signal
    // comes before the save, so directly connected listeners find the new value in memory but not
    // yet in the defaults.
    m_sessionVisits.insert(sessionId, at.toUTC());
    emit visitsChanged();
    persist(m_sessionVisits, sessionKey);
}

void RecentActivityStore::markProject(const QString &projectId, const QDateTime &at)
{
    if (projectId.isEmpty())
        return;
    m_projectVisits.insert(projectId, at.toUTC());
    emit visitsChanged();
    persist(m_projectVisits, projectKey);
}

void RecentActivityStore::markSessionNow(const QString &sessionId)
{
    markSession(sessionId, m_clock.now());
}

void RecentActivityStore::markProjectNow(const QString &projectId)
{
    markProject(projectId, m_clock.now());
}

void RecentActivityStore::forgetAccount()
{
    m_sessionVisits.clear();
    m_projectVisits.clear();
    emit visitsChanged();
    m_defaults.remove(sessionKey);
    m_defaults.remove(projectKey);
    m_defaults.sync();
}

std::optional<QDateTime> RecentActivityStore::parseDate(const QString &text, const QTimeZone &zone)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (auto date = NativeSessionRecord::date(trimmed))
        return date;
    // The pattern checks the shape and QDate the calendar: "2025-02-30" matches here but is
    // rejected below as an invalid day.
    static const QRegularExpression bareDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\z"));
    if (!bareDate.match(trimmed).hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    // In a zone two hours ahead of UTC, "2025-03-04" gives 2025-03-03T22:00Z. startOfDay also
    // copes with days whose midnight is skipped by a clock change.
    return day.startOfDay(zone).toUTC();
}

QString RecentActivityStore::timeText(const QDateTime &date, const QTimeZone &zone)
{
    return LocalizedDateFormat::fixedEnglish().toString(date.toTimeZone(zone), QStringLiteral("h:mm AP"));
}

QString RecentActivityStore::storedText(const QDateTime &date)
{
    // The conversion must come first because the Z is only appended text; after a local time it
    // would name a different instant.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QHash<QString, QDateTime> RecentActivityStore::load(const QString &key) const
{
    QHash<QString, QDateTime> visits;
    const QVariant stored = m_defaults.value(key);
    // Anything other than a map counts as no visits.
    if (stored.typeId() != QMetaType::QVariantMap)
        return visits;
    const QVariantMap map = stored.toMap();
    // One value that is not a text discards the whole map.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().typeId() != QMetaType::QString)
            return {};
    }
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Text that does not parse drops only its own entry: with a valid time for a and "x" for
        // b, a is kept, whereas a number for b would have emptied the result above.
        if (const auto date = parseDate(it.value().toString(), m_zone))
            visits.insert(it.key(), *date);
    }
    return visits;
}

void RecentActivityStore::persist(const QHash<QString, QDateTime> &visits, const QString &key)
{
    QVariantMap map;
    for (auto it = visits.cbegin(); it != visits.cend(); ++it)
        map.insert(it.key(), storedText(*it));
    m_defaults.setValue(key, map);
    m_defaults.sync();
}
