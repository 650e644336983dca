/*
 * Declares the QML-facing state of a dashboard and the small value type used for its recent rows.
 * Values come by three routes: pushed in through setters, read through from the stores in
 * Dependencies, or cached in members that are recomputed on store signals and clock checks.
 * Properties that change together share one notify signal. The daypart moves only through
 * recheckDaypart, so a view has to call it regularly while it is shown.
 */
#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/projects/ProjectRecords.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AccountSession;
class Clock;
class NativeSessionStore;
class ProjectCloudStore;
class RecentActivityStore;
class UpcomingMeetingsStore;

// One row of the dashboard's "Recent" section.
struct TodayRecentItem
{
    // A gadget is copied by value yet has named properties, so QML can read `title` or `kind` from
    // an entry of recentItems with no QObject behind it.
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString kind MEMBER kind)
    Q_PROPERTY(QString rowId MEMBER rowId)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString visitedText MEMBER visitedText)
public:
    QString id;   // "session-<id>" or "project-<id>"
    QString kind; // "session" or "project"
    // The store's own id, without the prefix that `id` carries.
    QString rowId;
    QString title;
    QString visitedText; // "9:41 AM"
    // refreshRecent relies on this to decide whether to signal. Being defaulted, it takes in a
    // newly added field by itself, so such a field also counts as a change.
    bool operator==(const TodayRecentItem &) const = default;
};
// Lets QVariant carry the item, which recentItems needs for its list.
Q_DECLARE_METATYPE(TodayRecentItem)

// The rules of the home dashboard: the daypart of the greeting art, which cards show, the
// needs-attention row's texts, the meetings entry's input and today's recent session and
// project. Navigation leaves as signals for the home host.
class HomeDashboardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isDaytime READ isDaytime NOTIFY isDaytimeChanged)
    Q_PROPERTY(QString captureStatusText READ captureStatusText WRITE setCaptureStatusText NOTIFY captureStatusTextChanged)
    Q_PROPERTY(bool showsCaptureStatus READ showsCaptureStatus NOTIFY captureStatusTextChanged)
    Q_PROPERTY(int needsAttentionCount READ needsAttentionCount WRITE setNeedsAttentionCount NOTIFY needsAttentionCountChanged)
    Q_PROPERTY(QString needsAttentionTitle READ needsAttentionTitle NOTIFY needsAttentionCountChanged)
    Q_PROPERTY(QString needsAttentionCountText READ needsAttentionCountText NOTIFY needsAttentionCountChanged)
    Q_PROPERTY(QString needsAttentionAccessibleName READ needsAttentionAccessibleName NOTIFY needsAttentionCountChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY signedInChanged)
    Q_PROPERTY(QVariantList firstMeeting READ firstMeeting NOTIFY meetingsChanged)
    Q_PROPERTY(int meetingCount READ meetingCount NOTIFY meetingsChanged)
    Q_PROPERTY(bool meetingsLoading READ meetingsLoading NOTIFY meetingsChanged)
    Q_PROPERTY(QString meetingsMessage READ meetingsMessage NOTIFY meetingsChanged)
    Q_PROPERTY(QVariantList recentItems READ recentItems NOTIFY recentChanged)
    Q_PROPERTY(bool showsRecent READ showsRecent NOTIFY recentChanged)

public:
    // What the model reads from. The pointers are plain and the model does not delete them, so
    // whatever they point to must outlive it. Each may be null: the part of the dashboard it feeds
    // is then empty, zero or false.
    struct Dependencies
    {
        NativeSessionStore *sessions = nullptr;
        ProjectCloudStore *projects = nullptr;
        RecentActivityStore *recent = nullptr;
        UpcomingMeetingsStore *meetings = nullptr;
        AccountSession *account = nullptr;
        // When null, the system's current time is used.
        Clock *clock = nullptr;
        // Decides which hour counts as day and where "today" begins and ends. It is read once,
        // when the Dependencies value is made.
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    // For QML: the application's services.
    explicit HomeDashboardModel(QObject *parent = nullptr);
    // Takes the stores, clock and zone as given, with no lookup of the shared services. The other
    // constructor delegates to this one, so setup is done in a single place.
    HomeDashboardModel(Dependencies deps, QObject *parent = nullptr);

    bool isDaytime() const { return m_isDaytime; }
    QString captureStatusText() const { return m_captureStatusText; }
    void setCaptureStatusText(const QString &text);
    // Has no notifier of its own: it follows from the text and changes only with it, hence the
    // shared captureStatusTextChanged.
    bool showsCaptureStatus() const { return !m_captureStatusText.isEmpty(); }
    int needsAttentionCount() const { return m_needsAttentionCount; }
    void setNeedsAttentionCount(int count);
    QString needsAttentionTitle() const;
    QString needsAttentionCountText() const;
    QString needsAttentionAccessibleName() const;
    bool isSignedIn() const;
    QVariantList firstMeeting() const;
    int meetingCount() const;
    bool meetingsLoading() const;
    QString meetingsMessage() const;
    QVariantList recentItems() const;
    // True exactly when recentItems is non-empty, as both look at the same two optionals.
    bool showsRecent() const { return m_recentSession.has_value() || m_recentProject.has_value(); }
    std::optional<TodayRecentItem> recentSessionItem() const { return m_recentSession; }
    std::optional<TodayRecentItem> recentProjectItem() const { return m_recentProject; }

    // Looks at the clock again (every minute while shown).
    Q_INVOKABLE void recheckDaypart();
    // Opens the recent session or project as it stands now, recording the visit; nothing when
    // it is no longer there.
    Q_INVOKABLE void openRecentSession();
    Q_INVOKABLE void openRecentProject();
    // A session opened from the dashboard (the unsaved recordings): the visit, then the screen.
    Q_INVOKABLE void openSessionNow(const QString &sessionId);

    // The rules, as plain functions of their inputs.
    static bool isDaytimeAt(const QDateTime &now, const QTimeZone &zone);
    // Returns the session of today with the latest visit, as a copy that stays valid if the list
    // changes, or nothing when no session is of today.
    static std::optional<NativeSessionRecord> recentSessionCandidate(const QList<NativeSessionRecord> &sessions,
                                                                     const QHash<QString, QDateTime> &visits,
                                                                     const QDateTime &now, const QTimeZone &zone);
    static std::optional<ProjectRowData> recentProjectCandidate(const QList<ProjectRowData> &projects,
                                                                const QHash<QString, QDateTime> &visits,
                                                                const QDateTime &now, const QTimeZone &zone);
    // Makes the display item for a record already picked. It does not test again whether the
    // record is of today.
    static TodayRecentItem sessionItem(const NativeSessionRecord &record, const QHash<QString, QDateTime> &visits,
                                       const QDateTime &now, const QTimeZone &zone);
    static TodayRecentItem projectItem(const ProjectRowData &row, const QHash<QString, QDateTime> &visits,
                                       const QDateTime &now, const QTimeZone &zone);

signals:
    void isDaytimeChanged();
    void captureStatusTextChanged();
    void needsAttentionCountChanged();
    void signedInChanged();
    // Stands for the list, the loading state and the message alike; a listener cannot tell which
    // of them moved.
    void meetingsChanged();
    void recentChanged();
    // Requests to the host, not reports of something done: the model shows no page itself. When
    // there is a recent store, the visit is recorded before either goes out.
    void openSession(const QString &sessionId);
    void openProject(const QString &projectId);

private:
    void connectStores();
    // Recomputes both cached items together and emits recentChanged at most once, after both are
    // stored, so a listener does not see one new and one old.
    void refreshRecent();
    QDateTime now() const;

    Dependencies m_deps;
    // Only a starting value; the constructor replaces it with the answer for the current time.
    bool m_isDaytime = true;
    QString m_captureStatusText;
    int m_needsAttentionCount = 0;
    // The last result of refreshRecent. Opening a row does not rely on it but picks again from the
    // store.
    std::optional<TodayRecentItem> m_recentSession;
    std::optional<TodayRecentItem> m_recentProject;
};
