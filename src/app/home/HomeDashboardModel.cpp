/*
 * Works out what a dashboard shows from the stores handed to it, holding only a few values itself.
 * Store signals lead to refreshRecent, which picks at most one session and one project of today,
 * turns them into display items and signals when either differs from the cached pair. Meeting and
 * sign-in values are read through from their stores and merely re-announced here. Opening a recent
 * row runs the same pick again, records the visit and then emits a signal with the row's id. The
 * static functions take the time and zone as arguments, so they depend on no member state.
 */
#include "app/home/HomeDashboardModel.h"

#include "app/AppServices.h"
#include "backend/AccountSession.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionRowData.h"
#include "meetings/UpcomingMeetingsStore.h"
#include "platform/Clock.h"
#include "backend/projects/ProjectCloudStore.h"
#include "services/RecentActivityStore.h"
#include "services/ZoneDays.h"

#include <cstdlib>

namespace {

// Today in the zone, for the rows of one look through a list: a date three days or more from
// now is never of today (no zone is more than a day from another), and the rest are converted
// through the days they fall on.
struct Today
{
    // `days` has to be declared before `day`: members are initialised in declaration order, and
    // `day` is computed through `days`.
    Today(const QDateTime &now, const QTimeZone &zone)
        : now(now), nowMs(now.toMSecsSinceEpoch()), days(zone), day(days.dayOf(now))
    {
    }
    bool holds(const QDateTime &date)
    {
        // Cheap tests come first: an invalid date, an invalid now or a date at least three days
        // off is answered without a zone conversion.
        if (!date.isValid() || !now.isValid() || isFar(date.toMSecsSinceEpoch()))
            return false;
        return days.dayOf(date) == day;
    }
    bool isFar(qint64 ms) const
    {
        constexpr qint64 kFarMs = 3 * 86'400'000LL;
        // The distance counts both ways and the bound is inclusive: with now at 10 March 12:00
        // UTC, 7 March 12:00 is exactly 259,200,000 ms away and already far, while 7 March 12:01
        // still goes on to the day comparison.
        return std::abs(ms - nowMs) >= kFarMs;
    }
    QDateTime now;
    qint64 nowMs;
    ZoneDays days;
    QDate day;
};

std::optional<QDateTime> parse(const QString &text, const QTimeZone &zone)
{
    return RecentActivityStore::parseDate(text, zone);
}

// `parse` as milliseconds since 1970, a saved list's own dates read from their cache without a
// date made of them.
std::optional<qint64> parseMs(const QString &text, const QTimeZone &zone)
{
    // The cache is asked with the trimmed text, and the same trimmed text goes to `parse` when the
    // cache has no answer.
    const QString trimmed = text.trimmed();
    if (const auto ms = NativeSessionRecord::dateMs(trimmed))
        return ms;
    if (const auto date = parse(trimmed, zone))
        return date->toMSecsSinceEpoch();
    return std::nullopt;
}

// The visit that makes a row recent: its recorded visit, else its creation when that is today;
// none when the row is not of today.
std::optional<QDateTime> todaysVisit(const QString &id, const QDateTime &created, const QHash<QString, QDateTime> &visits,
                                     Today &today)
{
    // A recorded visit replaces the creation even when it is older: a row created today whose
    // recorded visit was yesterday gives none. An id without a visit is judged by its creation,
    // and an invalid creation is refused by `holds`.
    const auto found = visits.constFind(id);
    const QDateTime visit = found != visits.constEnd() ? *found : created;
    if (!today.holds(visit))
        return std::nullopt;
    return visit;
}

} // namespace

HomeDashboardModel::HomeDashboardModel(QObject *parent)
    : HomeDashboardModel(
          [] {
              // `zone` is not set in this block, so it keeps its default, the system's time zone.
              AppServices &services = AppServices::shared();
              Dependencies deps;
              deps.sessions = services.sessionStore();
              deps.projects = services.projectStore();
              deps.recent = services.recentActivity();
              deps.meetings = services.meetingsStore();
              deps.account = services.account();
              deps.clock = &Clock::shared();
              return deps;
          }(),
          parent)
{
}

HomeDashboardModel::HomeDashboardModel(Dependencies deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
    // The daypart and the recent items are filled during construction, so the first reader finds
    // them ready without waiting for a signal.
    m_isDaytime = isDaytimeAt(now(), m_deps.zone);
    connectStores();
    refreshRecent();
}

QDateTime HomeDashboardModel::now() const
{
    // Without a clock the system's UTC time serves; the zone is applied later, where an hour or a
    // day is needed.
    return m_deps.clock ? m_deps.clock->now() : QDateTime::currentDateTimeUtc();
}

void HomeDashboardModel::connectStores()
{
    // Each store is optional. Sessions, projects and visits lead to the same refresh, as each of
    // them can change which row wins.
    if (m_deps.sessions)
        connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, this, &HomeDashboardModel::refreshRecent);
    if (m_deps.projects)
        connect(m_deps.projects, &ProjectCloudStore::projectsChanged, this, &HomeDashboardModel::refreshRecent);
    if (m_deps.recent)
        connect(m_deps.recent, &RecentActivityStore::visitsChanged, this, &HomeDashboardModel::refreshRecent);
    if (m_deps.account)
        connect(m_deps.account, &AccountSession::changed, this, &HomeDashboardModel::signedInChanged);
    // Three store signals become one, so a change in any of them makes bindings read all the
    // meeting properties again. The loop needs the three signals to have the same type, since
    // `auto` deduces a single one from the list.
    if (UpcomingMeetingsStore *m = m_deps.meetings) {
        for (auto signal : {&UpcomingMeetingsStore::meetingsChanged, &UpcomingMeetingsStore::isLoadingChanged,
                            &UpcomingMeetingsStore::messageChanged})
            connect(m, signal, this, &HomeDashboardModel::meetingsChanged);
    }
}

void HomeDashboardModel::setCaptureStatusText(const QString &text)
{
    // Writing the same text again emits nothing, so repeated writes do not wake the bindings.
    if (m_captureStatusText == text)
        return;
    m_captureStatusText = text;
    emit captureStatusTextChanged();
}

void HomeDashboardModel::setNeedsAttentionCount(int count)
{
    if (m_needsAttentionCount == count)
        return;
    m_needsAttentionCount = count;
    emit needsAttentionCountChanged();
}

QString HomeDashboardModel::needsAttentionTitle() const
{
    return m_needsAttentionCount > 0 ? QStringLiteral("Needs attention") : QStringLiteral("All caught up");
}

QString HomeDashboardModel::needsAttentionCountText() const
{
    // Zero and negative counts give an empty text, in step with the "All caught up" title.
    return m_needsAttentionCount > 0 ? QString::number(m_needsAttentionCount) : QString();
}

QString HomeDashboardModel::needsAttentionAccessibleName() const
{
    return QStringLiteral("Needs attention, %1 open tasks").arg(m_needsAttentionCount);
}

bool HomeDashboardModel::isSignedIn() const
{
    return m_deps.account && m_deps.account->isSignedIn();
}

QVariantList HomeDashboardModel::firstMeeting() const
{
    // The result has zero or one element, so a view can use it directly as a list. The emptiness
    // test also guards `first()`, which needs a non-empty list.
    if (!m_deps.meetings || m_deps.meetings->meetings().isEmpty())
        return {};
    return {QVariant::fromValue(m_deps.meetings->meetings().first())};
}

int HomeDashboardModel::meetingCount() const
{
    return m_deps.meetings ? m_deps.meetings->count() : 0;
}

bool HomeDashboardModel::meetingsLoading() const
{
    return m_deps.meetings && m_deps.meetings->isLoading();
}

QString HomeDashboardModel::meetingsMessage() const
{
    return m_deps.meetings ? m_deps.meetings->message() : QString();
}

QVariantList HomeDashboardModel::recentItems() const
{
    // The session comes before the project. Both are the items cached by refreshRecent, so reading
    // them does not look at the clock.
    QVariantList out;
    if (m_recentSession)
        out.append(QVariant::fromValue(*m_recentSession));
    if (m_recentProject)
        out.append(QVariant::fromValue(*m_recentProject));
    return out;
}

void HomeDashboardModel::recheckDaypart()
{
    // The signal goes out only when the answer flips, for instance on the first check at or after
    // 18:00; the recent rows are refreshed on each call regardless.
    const bool day = isDaytimeAt(now(), m_deps.zone);
    if (day != m_isDaytime) {
        m_isDaytime = day;
        emit isDaytimeChanged();
    }
    // "Today" moves at midnight without any store saying so.
    refreshRecent();
}

void HomeDashboardModel::refreshRecent()
{
    // One reading of the clock serves both picks and both texts, so the session and the project
    // are judged against the same day even if midnight passes meanwhile.
    const QDateTime at = now();
    // Stands in for the visits when there is no recent store: rows are then judged by their own
    // dates alone. It is a named local because the references below may bind to it.
    const QHash<QString, QDateTime> none;
    const auto &sessionVisits = m_deps.recent ? m_deps.recent->sessionVisits() : none;
    const auto &projectVisits = m_deps.recent ? m_deps.recent->projectVisits() : none;
    std::optional<TodayRecentItem> session;
    std::optional<TodayRecentItem> project;
    if (m_deps.sessions) {
        if (const auto record = recentSessionCandidate(m_deps.sessions->sessions(), sessionVisits, at, m_deps.zone))
            session = sessionItem(*record, sessionVisits, at, m_deps.zone);
    }
    if (m_deps.projects) {
        if (const auto row = recentProjectCandidate(m_deps.projects->projects(), projectVisits, at, m_deps.zone))
            project = projectItem(*row, projectVisits, at, m_deps.zone);
    }
    // Items compare field by field, so a new title or visit text counts as a change just as
    // another row does. A newer visit that yields the same text for the same row emits nothing.
    if (session == m_recentSession && project == m_recentProject)
        return;
    m_recentSession = session;
    m_recentProject = project;
    emit recentChanged();
}

void HomeDashboardModel::openRecentSession()
{
    if (!m_deps.sessions || !m_deps.recent)
        return;
    // Picked afresh, not taken from the cached item, so a session that is gone or no longer of
    // today is not opened; the next best one may be. The pick is a copy, which keeps its id valid
    // while the visit is being recorded.
    const auto record =
        recentSessionCandidate(m_deps.sessions->sessions(), m_deps.recent->sessionVisits(), now(), m_deps.zone);
    if (!record)
        return;
    m_deps.recent->markSession(record->id, now());
    emit openSession(record->id);
}

void HomeDashboardModel::openRecentProject()
{
    if (!m_deps.projects || !m_deps.recent)
        return;
    // Same order as for the session: pick from the current list, record the visit, then ask for
    // the screen.
    const auto row = recentProjectCandidate(m_deps.projects->projects(), m_deps.recent->projectVisits(), now(), m_deps.zone);
    if (!row)
        return;
    m_deps.recent->markProject(row->id, now());
    emit openProject(row->id);
}

void HomeDashboardModel::openSessionNow(const QString &sessionId)
{
    if (sessionId.isEmpty())
        return;
    // Without a recent store the visit goes unrecorded, but the session still opens.
    if (m_deps.recent)
        m_deps.recent->markSession(sessionId, now());
    emit openSession(sessionId);
}

bool HomeDashboardModel::isDaytimeAt(const QDateTime &now, const QTimeZone &zone)
{
    const int hour = now.toTimeZone(zone).time().hour();
    // Whole hours are compared, so day runs from 06:00 to 17:59 in the zone: 17:59 has hour 17 and
    // counts, 18:00 does not.
    return hour >= 6 && hour <= 17;
}

std::optional<NativeSessionRecord> HomeDashboardModel::recentSessionCandidate(const QList<NativeSessionRecord> &sessions,
                                                                              const QHash<QString, QDateTime> &visits,
                                                                              const QDateTime &now, const QTimeZone &zone)
{
    std::optional<NativeSessionRecord> best;
    QDateTime bestVisit;
    Today today(now, zone);
    for (const NativeSessionRecord &record : sessions) {
        // A recorded visit stands in for the creation: its dates are not read.
        const auto found = visits.constFind(record.id);
        QDateTime visit;
        if (found != visits.constEnd()) {
            visit = *found;
        } else {
            // An empty occurredAt gives way to createdAt at once, and one that cannot be read does
            // so on the next try. If both fail, the record's own sort date decides.
            auto created = parseMs(record.occurredAt.isEmpty() ? record.createdAt : record.occurredAt, zone);
            if (!created)
                created = parseMs(record.createdAt, zone);
            const qint64 creation = created ? *created : record.sortDateMs();
            // Most of a long list is days away: left out before a date is made of it.
            if (today.isFar(creation))
                continue;
            // The milliseconds mark an instant, so building the date in UTC does not shift its
            // day; `holds` does the conversion to the zone.
            visit = created ? QDateTime::fromMSecsSinceEpoch(creation, Qt::UTC) : record.sortDate();
        }
        if (!today.holds(visit))
            continue;
        // Equal visits: the one nearer the top of the list stays.
        if (!best || visit > bestVisit) {
            best = record;
            bestVisit = visit;
        }
    }
    return best;
}

std::optional<ProjectRowData> HomeDashboardModel::recentProjectCandidate(const QList<ProjectRowData> &projects,
                                                                         const QHash<QString, QDateTime> &visits,
                                                                         const QDateTime &now, const QTimeZone &zone)
{
    std::optional<ProjectRowData> best;
    QDateTime bestVisit;
    Today today(now, zone);
    for (const ProjectRowData &row : projects) {
        // A project is dated by its cloud record, creation first and then last update. With
        // neither readable the date stays invalid, and only a recorded visit can bring the project
        // in.
        auto created = parse(row.cloud ? row.cloud->createdAt : QString(), zone);
        if (!created)
            created = parse(row.cloud ? row.cloud->updatedAt : QString(), zone);
        const auto visit = todaysVisit(row.id, created.value_or(QDateTime()), visits, today);
        // With visits at 9:00, 11:00 and 11:00 the second row wins: the third is not later than
        // it, so the list's order settles ties.
        if (visit && (!best || *visit > bestVisit)) {
            best = row;
            bestVisit = *visit;
        }
    }
    return best;
}

TodayRecentItem HomeDashboardModel::sessionItem(const NativeSessionRecord &record, const QHash<QString, QDateTime> &visits,
                                                const QDateTime &now, const QTimeZone &zone)
{
    auto created = parse(record.occurredAt, zone);
    if (!created)
        created = parse(record.createdAt, zone);
    // The recorded visit is preferred, then the session's own date; `now` fills in when there is
    // neither.
    const QDateTime visit = visits.value(record.id, created.value_or(now));
    const SessionRowData row = record.rowData();
    // The prefix keeps a session and a project with the same row id apart: row "42" becomes
    // "session-42" here and "project-42" in projectItem.
    return TodayRecentItem{QStringLiteral("session-") + row.id, QStringLiteral("session"), row.id, row.title,
                           RecentActivityStore::timeText(visit, zone)};
}

TodayRecentItem HomeDashboardModel::projectItem(const ProjectRowData &row, const QHash<QString, QDateTime> &visits,
                                                const QDateTime &now, const QTimeZone &zone)
{
    auto created = parse(row.cloud ? row.cloud->createdAt : QString(), zone);
    if (!created)
        created = parse(row.cloud ? row.cloud->updatedAt : QString(), zone);
    const QDateTime visit = visits.value(row.id, created.value_or(now));
    return TodayRecentItem{QStringLiteral("project-") + row.id, QStringLiteral("project"), row.id, row.title,
                           RecentActivityStore::timeText(visit, zone)};
}
