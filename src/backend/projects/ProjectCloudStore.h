#pragma once

#include "backend/projects/ProjectAttention.h"
#include "backend/projects/ProjectCloudMapper.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariantList>
#include <functional>
#include <optional>

#include "backend/AccountSession.h"
#include "backend/PerAccountStore.h"
class Clock;
class Defaults;

// The signed-in user's projects and classes: the raw rows last read for the account, the rows
// mapped from them, when to read again, and a per-account copy on this computer. Main thread
// only; the cache is written on one background thread, in order.
class ProjectCloudStore : public PerAccountStore
{
    Q_OBJECT
    Q_PROPERTY(QVariantList projects READ projectsVariant NOTIFY projectsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY hasLoadedChanged)

public:
    struct Services
    {
        // The backend's rows read; throws on failure.
        std::function<QCoro::Task<ProjectRowsByTable>(QString accessToken)> backendRows;
        // Tried with the same token when the backend read fails; none: the backend's error stands.
        std::function<QCoro::Task<ProjectRowsByTable>(QString accessToken)> fallbackRows;
        // Removes saved entries (user defaults and list-cache files) by key prefix at sign-out.
        std::function<void(const QStringList &prefixes)> removeSaved;
        // Creates a project on the backend and returns its row; throws on failure.
        std::function<QCoro::Task<QJsonObject>(QString name, QString currentGoal, QString projectType,
                                               QString accessToken, QString userId, QString userEmail)>
            createProject;
        // Invites a person to a project; throws on failure.
        std::function<QCoro::Task<ProjectInviteResult>(ProjectRowData project, QString email, QString name,
                                                       QString accessToken)>
            inviteMember;
    };

    static inline const QString cachePrefix = QStringLiteral("vantoq.native.projects.cache.v2");
    static inline const QString loadedAtPrefix = QStringLiteral("vantoq.native.projects.loadedAt.v2");
    static inline const QString savedPrefix = QStringLiteral("vantoq.native.projects.");
    static constexpr qint64 tabRefreshIntervalMs = 15'000;

    // Each left out stands for the shared one (the clock, the user defaults, the list cache),
    // looked up when used, so tests that install others get theirs.
    explicit ProjectCloudStore(Clock *clock = nullptr, Defaults *defaults = nullptr, QString listCacheFolder = {},
                               QObject *parent = nullptr);
    ~ProjectCloudStore() override;


    void setServices(Services services);
    Services &services() { return m_services; }

    const QList<ProjectRowData> &projects() const { return m_projects; }
    // The signed-in user's open deadlines, derived from the rows with every applied read.
    const QList<AttentionRowData> &attentionItems() const { return m_attentionItems; }
    QVariantList projectsVariant() const;
    bool isLoading() const { return m_isLoading; }
    QString message() const { return m_message; }
    bool hasLoaded() const { return m_hasLoaded; }
    bool isRefreshing() const { return m_isRefreshing; }
    QString activeCacheKey() const { return m_activeCacheKey; }
    const ProjectRowsByTable &cachedPayload() const { return m_cachedPayload; }
    // The stored tasks of one session, open before done, then dated before undated, then by due
    // value (else creation time) as text; equal ones keep their row order.
    QList<ProjectCloudTask> deadlineTasks(const QString &sessionId) const;

    // Reads the account's rows again. Unforced, it returns at once while a read runs or within
    // 15 seconds of the account's last applied read; forced, while a read runs it asks for one
    // more pass and waits for it. An empty token clears the store; another account's is ignored.
    QCoro::Task<> reload(QString accessToken, QString userEmail, bool force);
    // Creates a project or class on the backend and shows it first at once; reads in the next
    // 120 seconds that do not return it yet keep it. Throws the request's error (nothing changes).
    QCoro::Task<ProjectRowData> createProject(QString name, QString currentGoal, QString projectType,
                                              QString accessToken, QString userId, QString userEmail);
    // Invites a person by e-mail; the confirmed member shows at once (when rows are held), then
    // a forced read follows. Throws the request's error (nothing changes, no read).
    QCoro::Task<ProjectInviteResult> inviteMember(ProjectRowData project, QString email, QString name,
                                                  QString accessToken, QString userEmail);
    // Takes a left or deleted project out of what is shown, without the network.
    void removeLocally(const QString &projectId);
    // Forgets the creations of one project (after it was deleted on the server), so that no
    // read puts it back.
    void forgetJustCreated(const QString &projectId);
    // Projects created moments ago, with when; kept until a read returns them or 120 s pass.
    struct JustCreated
    {
        QJsonObject row;
        QDateTime at;
    };
    const QList<JustCreated> &justCreated() const { return m_justCreated; }
    // A read's rows with this user's creations of the last 120 seconds that it lacks put first,
    // newest first; creations the read returns or older ones are forgotten.
    ProjectRowsByTable withJustCreated(ProjectRowsByTable payload);

    // Shows the account's saved rows; a change of account clears the store first.
    void restoreCached(const QString &accessToken, const QString &userEmail);
    void clear();
    // clear(), then removal of the saved rows of every account of this computer.
    void forgetAccount() override;

    static std::optional<QString> cacheKey(const QString &token);
    static std::optional<ProjectRowsByTable> decodePayload(const QByteArray &bytes);
    static QByteArray encodePayload(const ProjectRowsByTable &payload);

    // Blocks until every queued cache write and removal has run (tests).
    void waitForCacheWrites();

signals:
    void projectsChanged();
    void attentionItemsChanged();
    void isLoadingChanged();
    void messageChanged();
    void hasLoadedChanged();
    void refreshEnded();

private:
    QString profileId() const;
    QCoro::Task<ProjectRowsByTable> readRows(QString token);
    void apply(const ProjectRowsByTable &payload, const QString &userEmail, std::optional<QList<ProjectRowData>> mapped);
    void saveCache(const QString &token, const ProjectRowsByTable &payload);
    void setProjects(QList<ProjectRowData> projects);
    void setAttentionItems(QList<AttentionRowData> items);
    void setLoading(bool loading);
    void setMessage(const QString &message);
    void setHasLoaded(bool loaded);
    void endRefresh();
    Clock &clock() const;
    Defaults &defaults() const;
    QString listCacheFolder() const;

    Clock *m_clock;
    Defaults *m_defaults;
    QString m_listCacheFolder;
    Services m_services;
    QThreadPool m_cacheQueue;

    QList<ProjectRowData> m_projects;
    QList<AttentionRowData> m_attentionItems;
    bool m_isLoading = false;
    QString m_message;
    bool m_hasLoaded = false;
    std::optional<QDateTime> m_lastLoadedAt;
    QString m_lastLoadedKey;
    QString m_activeCacheKey;
    ProjectRowsByTable m_cachedPayload;
    QList<JustCreated> m_justCreated;
    bool m_isRefreshing = false;
    bool m_reloadAgain = false;
};
