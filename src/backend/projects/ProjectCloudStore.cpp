/*
 * Holds the project list of the signed-in account and keeps it in step with the backend and with a
 * copy on the device. reload() first shows the copy through restoreCached(), then reads the rows,
 * adds projects created here that the server does not list yet, maps them, publishes them through
 * apply() and saves them. The raw rows stay in m_cachedPayload, which creations and invitations
 * patch between reads. A change of account starts a new epoch, and a read that began in an older
 * one drops its result. Files are written on a queue of one thread; state is changed on the
 * store's own thread.
 */
#include "backend/projects/ProjectCloudStore.h"
#include "backend/AccountSession.h"

#include "backend/stores/DeviceListCache.h"
#include "backend/NativeCaptureError.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"
#include "backend/projects/ProjectCloudAPI.h"
#include "backend/projects/ProjectRowValues.h"

#include <QCoroTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <algorithm>

using namespace std::chrono_literals;

ProjectCloudStore::ProjectCloudStore(Clock *clock, Defaults *defaults, QString listCacheFolder, QObject *parent)
    : PerAccountStore(parent)
    , m_clock(clock)
    , m_defaults(defaults)
    , m_listCacheFolder(std::move(listCacheFolder))
{
    // One thread makes the queued jobs run one after another, so a later save overwrites an
    // earlier one and forgetAccount() can queue behind both.
    m_cacheQueue.setMaxThreadCount(1);
    m_services.backendRows = [](QString token) { return ProjectCloudAPI::backendRows(std::move(token)); };
    m_services.createProject = &ProjectCloudAPI::createProject;
    m_services.inviteMember = &ProjectCloudAPI::inviteMember;
}

ProjectCloudStore::~ProjectCloudStore()
{
    // Queued jobs still post back through a pointer to this store, so it has to outlive them. The
    // wait also lets the last save reach the disk.
    m_cacheQueue.waitForDone();
}

Clock &ProjectCloudStore::clock() const
{
    return m_clock ? *m_clock : Clock::shared();
}

Defaults &ProjectCloudStore::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

QString ProjectCloudStore::listCacheFolder() const
{
    return m_listCacheFolder.isEmpty() ? DeviceListCache::defaultRoot() : m_listCacheFolder;
}

// Replaces the whole set, including the defaults from the constructor. The new set must carry
// backendRows, createProject and inviteMember, which are called without a test; fallbackRows and
// removeSaved may be empty.
void ProjectCloudStore::setServices(Services services)
{
    m_services = std::move(services);
}

QVariantList ProjectCloudStore::projectsVariant() const
{
    QVariantList out;
    for (const ProjectRowData &row : m_projects)
        out.append(QVariant::fromValue(row));
    return out;
}

// ---- Account and keys ------------------------------------------------------------------------

std::optional<QString> ProjectCloudStore::cacheKey(const QString &token)
{
    return AccountSession::cacheKey(cachePrefix, token);
}

// Empty without an account, which the mapper treats as an unknown viewer.
QString ProjectCloudStore::profileId() const
{
    return account() ? account()->userId() : QString();
}

// ---- Published state -------------------------------------------------------------------------

void ProjectCloudStore::setProjects(QList<ProjectRowData> projects)
{
    // The comparison keeps a refresh that brought nothing new from announcing a change.
    if (m_projects == projects)
        return;
    m_projects = std::move(projects);
    emit projectsChanged();
}

void ProjectCloudStore::setLoading(bool loading)
{
    if (m_isLoading != loading) {
        m_isLoading = loading;
        emit isLoadingChanged();
    }
}

void ProjectCloudStore::setMessage(const QString &message)
{
    if (m_message != message) {
        m_message = message;
        emit messageChanged();
    }
}

void ProjectCloudStore::setHasLoaded(bool loaded)
{
    if (m_hasLoaded != loaded) {
        m_hasLoaded = loaded;
        emit hasLoadedChanged();
    }
}

// Publishes one payload. A caller that has already mapped it passes the result to save a second
// mapping; otherwise it is mapped here for the current user.
void ProjectCloudStore::apply(const ProjectRowsByTable &payload, const QString &userEmail,
                              std::optional<QList<ProjectRowData>> mapped)
{
    // Set before the signals go out, so a listener that calls deadlineTasks() already gets the new
    // rows.
    m_cachedPayload = payload;
    setProjects(mapped ? std::move(*mapped) : ProjectCloudMapper::projects(payload, userEmail, profileId()));
    setAttentionItems(ProjectAttention::attentionItems(payload, userEmail, clock().now()));
}

void ProjectCloudStore::setAttentionItems(QList<AttentionRowData> items)
{
    // Every mapping gives fresh row ids, so compare what a row shows and does.
    const auto sameRows = [](const QList<AttentionRowData> &a, const QList<AttentionRowData> &b) {
        // The left row is taken by value so that its id can be overwritten before the comparison.
        // Lists of different length or order count as different. When they are equal the old rows
        // stay, and with them their ids.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](AttentionRowData x, const AttentionRowData &y) {
            x.id = y.id;
            return x == y;
        });
    };
    if (sameRows(items, m_attentionItems))
        return;
    m_attentionItems = std::move(items);
    emit attentionItemsChanged();
}

// Resets everything held in memory; the copy on the device stays, and forgetAccount() is what
// removes it.
void ProjectCloudStore::clear()
{
    // A running reload() sees the new epoch after its wait and returns without touching the flags.
    // That is why the refresh flags are reset here, and it also releases callers waiting in
    // reload().
    beginAccountEpoch();
    setProjects({});
    setAttentionItems({});
    setHasLoaded(false);
    setMessage({});
    m_cachedPayload.clear();
    m_activeCacheKey.clear();
    m_lastLoadedAt.reset();
    m_lastLoadedKey.clear();
    m_justCreated.clear();
    m_isRefreshing = false;
    setLoading(false);
    m_reloadAgain = false;
}

// ---- Reading ---------------------------------------------------------------------------------

QCoro::Task<ProjectRowsByTable> ProjectCloudStore::readRows(QString token)
{
    const Services services = m_services; // the store may change its services while this runs
    // With no fallback, the backend's error goes straight on to reload(), which turns it into a
    // message.
    if (!services.fallbackRows) {
        ProjectRowsByTable rows = co_await services.backendRows(token);
        co_return rows;
    }
    try {
        ProjectRowsByTable rows = co_await services.backendRows(token);
        co_return rows;
    } catch (...) {
        // The database service's answer decides; the backend's error is dropped.
    }
    // Stands after the handler because C++ does not allow co_await inside a catch block. An error
    // from this read goes to the caller.
    ProjectRowsByTable rows = co_await services.fallbackRows(token);
    co_return rows;
}

void ProjectCloudStore::endRefresh()
{
    // The flags are lowered before the signal, so a listener may start the next reload at once.
    m_isRefreshing = false;
    setLoading(false);
    emit refreshEnded();
}

// Takes its strings by value because references could dangle while the coroutine is suspended.
// Failures of the read end as a message, not as an exception. An unforced call may return without
// reading; a forced one returns after a read has ended.
QCoro::Task<> ProjectCloudStore::reload(QString accessToken, QString userEmail, bool force)
{
    const QString token = accessToken.trimmed();
    if (token.isEmpty()) {
        // clear() also empties the message, so the new one has to be set after it.
        clear();
        setMessage(QStringLiteral("Sign in to see your projects."));
        co_return;
    }
    if (!isCurrentAccount(token))
        co_return;
    // Shows the saved rows before the network is asked. It may call clear() when the account has
    // changed, so it must run before the epoch is taken below.
    restoreCached(token, userEmail);

    // The store can be deleted while this coroutine is suspended, so after a wait self is tested
    // before any member is used.
    QPointer<ProjectCloudStore> self(this);
    if (force && m_isRefreshing) {
        // The running read makes one more pass for this caller; wait until it has ended.
        m_reloadAgain = true;
        while (self && m_isRefreshing)
            co_await QCoro::sleepFor(100ms);
        co_return;
    }
    if (!force) {
        if (m_isRefreshing)
            co_return;
        // Skips the read when projects are shown, they were loaded for this same key and they are
        // younger than the interval. An empty list is therefore read again at each call.
        if (!m_projects.isEmpty() && m_lastLoadedKey == m_activeCacheKey && m_lastLoadedAt
            && m_lastLoadedAt->msecsTo(clock().now()) < tabRefreshIntervalMs)
            co_return;
    }

    // Set before the first wait of the read, so a second call sees it and does not start a
    // parallel one. The loading state is shown only when there are no projects to display
    // meanwhile.
    m_isRefreshing = true;
    setLoading(m_projects.isEmpty());
    const quint64 epoch = accountEpoch();
    m_reloadAgain = false;

    for (;;) {
        std::optional<ProjectRowsByTable> merged;
        QList<ProjectRowData> mapped;
        QString failure;
        // Suppose projects are shown. An empty first answer is discarded and read again; a second
        // empty one is accepted and clears the list. If the second read fails instead, merged is
        // still unset and the shown projects stay. A failed read is not repeated.
        for (int attempt = 0; attempt < 2; ++attempt) {
            std::optional<ProjectRowsByTable> rows;
            try {
                rows = co_await readRows(token);
            } catch (...) {
                failure = TovrinNativeCaptureAPI::sentenceFor(std::current_exception());
            }
            if (!self || accountEpoch() != epoch)
                co_return; // the account changed meanwhile: this read is not theirs
            if (!rows)
                break;
            // Done before the emptiness test, so a project created moments ago counts as part of
            // the answer.
            merged = withJustCreated(std::move(*rows));
            mapped = ProjectCloudMapper::projects(*merged, userEmail, profileId());
            // An empty answer while projects are shown is read once more before it is believed.
            if (!(mapped.isEmpty() && !m_projects.isEmpty()) || attempt == 1)
                break;
            merged.reset();
        }

        if (merged) {
            apply(*merged, userEmail, std::move(mapped));
            setHasLoaded(true);
            // Written on success only. After a failure the old time and key stand, so the
            // freshness test above does not mistake the attempt for a new load.
            m_lastLoadedAt = clock().now();
            m_lastLoadedKey = cacheKey(token).value_or(QString());
            // Saves the merged rows, so a project the server does not list yet is also in the copy
            // on the device.
            saveCache(token, *merged);
            setMessage(m_projects.isEmpty() ? QStringLiteral("No projects found for this account.")
                                            : QStringLiteral("Projects synced."));
        } else if (!m_projects.isEmpty()) {
            // While projects are shown, the cause of the failure is not; the sentence from the
            // read appears only with an empty list.
            setMessage(QStringLiteral("Using saved projects. Refresh failed."));
        } else if (failure.contains(QLatin1String("JWT expired"), Qt::CaseInsensitive)) {
            setMessage(QStringLiteral("Session expired. Sign in again to refresh your projects."));
        } else {
            setMessage(failure);
        }

        // The extra pass uses the token and e-mail of this call, not those of the caller that
        // asked for it, and it runs after a failed pass too.
        if (m_reloadAgain) {
            m_reloadAgain = false;
            continue;
        }
        endRefresh();
        co_return;
    }
}

// ---- Created here ----------------------------------------------------------------------------

ProjectRowsByTable ProjectCloudStore::withJustCreated(ProjectRowsByTable payload)
{
    const QString table = QStringLiteral("tovrin_projects");
    QSet<QString> fetched;
    for (const QJsonObject &row : payload.value(table))
        fetched.insert(projectString(row.value(QLatin1String("id"))));
    const QDateTime now = clock().now();
    // Forgets a creation once the server lists it, or after two minutes if it never does: at
    // 120,000 ms it is still kept, at 120,001 ms it is gone.
    m_justCreated.removeIf([&](const JustCreated &entry) {
        return fetched.contains(projectString(entry.row.value(QLatin1String("id")))) || entry.at.msecsTo(now) > 120'000;
    });
    const QString profile = profileId();
    QList<QJsonObject> own;
    for (const JustCreated &entry : std::as_const(m_justCreated)) {
        // Rows of another user are not added, so a project created under one profile does not
        // appear under the next.
        if (projectString(entry.row.value(QLatin1String("user_id"))) == profile)
            own.append(entry.row);
    }
    if (own.isEmpty())
        return payload;
    // Indexing creates the table when the payload lacks it, so the new projects show even if the
    // answer had no project table.
    QList<QJsonObject> &rows = payload[table];
    for (const QJsonObject &row : std::as_const(own))
        rows.prepend(row); // the newest creation first
    return payload;
}

// Sends the creation, then shows the project at once without waiting for a reload. The list, the
// just-created rows and the raw payload each take the row, replacing an entry with the same id.
QCoro::Task<ProjectRowData> ProjectCloudStore::createProject(QString name, QString currentGoal, QString projectType,
                                                             QString accessToken, QString userId, QString userEmail)
{
    Tasks::Guard guard(this);
    // The request comes before any change here, so if it throws, the list and the saved rows stay
    // as they were.
    const QJsonObject row =
        co_await guard(m_services.createProject(name, currentGoal, projectType, accessToken, userId, userEmail));

    // Wraps the row in a payload of its own so that it goes through the same mapping as rows that
    // were read. The other tables are empty, so the project starts with no sessions, files or
    // tasks.
    ProjectRowsByTable wrapped;
    for (const char *table : {"tovrin_sessions", "tovrin_meetings", "tovrin_tasks", "tovrin_project_members",
                              "tovrin_project_files", "tovrin_insights", "tovrin_project_memory_items"})
        wrapped.insert(QLatin1String(table), {});
    wrapped.insert(QStringLiteral("tovrin_projects"), {row});
    // The empty user id makes the mapper treat a row without an "access" object as the viewer's
    // own.
    const QList<ProjectRowData> mapped = ProjectCloudMapper::projects(wrapped, userEmail, QString());
    if (mapped.isEmpty())
        throw NativeAccountError::server(QStringLiteral("Could not read the project after creating it."));

    const ProjectRowData created = mapped.first();
    // Works on a copy because setProjects() compares the new list with the current one to decide
    // whether to signal.
    QList<ProjectRowData> projects = m_projects;
    const auto listed = std::find_if(projects.begin(), projects.end(),
                                     [&](const ProjectRowData &p) { return p.id == created.id; });
    if (listed != projects.end())
        *listed = created;
    else
        projects.prepend(created);
    setProjects(std::move(projects));
    setMessage({});

    m_justCreated.removeIf([&](const JustCreated &entry) {
        return projectString(entry.row.value(QLatin1String("id"))) == created.id;
    });
    // Keeps the project in the list through reloads whose answer does not contain it yet; see
    // withJustCreated().
    m_justCreated.append({row, clock().now()});

    if (!accessToken.trimmed().isEmpty()) {
        // The raw rows need the project too, since inviteMember() maps the list again from them.
        QList<QJsonObject> &rows = m_cachedPayload[QStringLiteral("tovrin_projects")];
        rows.removeIf([&](const QJsonObject &r) { return projectString(r.value(QLatin1String("id"))) == created.id; });
        rows.prepend(row);
        saveCache(accessToken, m_cachedPayload);
    }
    co_return created;
}

// After the invitation succeeds, the member is put into the raw rows and shown at once, and a
// forced reload then fetches the server's state. A failed reload does not change the result,
// because reload() reports its failures as a message.
QCoro::Task<ProjectInviteResult> ProjectCloudStore::inviteMember(ProjectRowData project, QString email, QString name,
                                                                 QString accessToken, QString userEmail)
{
    Tasks::Guard guard(this);
    const ProjectInviteResult result = co_await guard(m_services.inviteMember(project, email, name, accessToken));

    const QString projectsTable = QStringLiteral("tovrin_projects");
    // Without project rows in the payload, mapping it again could replace the shown list with an
    // empty one, so the patch is skipped and the reload alone brings the member.
    if (result.member && !m_cachedPayload.value(projectsTable).isEmpty()) {
        const ProjectCloudMember &member = *result.member;
        const auto &cloud = project.cloud;
        const QJsonObject data{
            {QStringLiteral("id"), member.id},
            {QStringLiteral("name"), member.name},
            {QStringLiteral("email"), member.email},
            {QStringLiteral("role"), member.role},
            {QStringLiteral("status"), member.status},
            {QStringLiteral("access"),
             member.status == QLatin1String("active") ? QStringLiteral("active") : QStringLiteral("invited by email")},
            {QStringLiteral("projectId"), project.id},
            {QStringLiteral("projectName"), cloud ? cloud->name : QString()},
        };
        // The row carries the project owner's id, not the invited person's:
        // ProjectCloudMapper::filter drops rows of an owned project that belong to someone else.
        // An empty id, used when the project has no cloud part, passes as a row of nobody.
        const QJsonObject row{
            {QStringLiteral("user_id"), cloud ? cloud->ownerUserId : QString()},
            {QStringLiteral("id"), member.id},
            {QStringLiteral("project_id"), project.id},
            {QStringLiteral("workspace_id"), cloud ? cloud->workspaceId : QString()},
            {QStringLiteral("name"), member.name},
            {QStringLiteral("email"), member.email},
            {QStringLiteral("role"), member.role},
            {QStringLiteral("status"), member.status},
            {QStringLiteral("data"), data},
        };
        QList<QJsonObject> &members = m_cachedPayload[QStringLiteral("tovrin_project_members")];
        const QString invited = member.email.toLower();
        // A repeated invitation replaces the earlier row instead of adding a second. The project
        // and the address must both match, from the column or else the data object, and the case
        // of the address is ignored.
        members.removeIf([&](const QJsonObject &r) {
            const QJsonObject d = projectData(r);
            const QString ofProject = firstText({projectString(r.value(QLatin1String("project_id"))),
                                                 projectString(d.value(QLatin1String("projectId")))});
            const QString address = firstText({projectString(r.value(QLatin1String("email"))),
                                               projectString(d.value(QLatin1String("email")))});
            return ofProject == project.id && address.toLower() == invited;
        });
        members.append(row);
        apply(m_cachedPayload, userEmail, std::nullopt);
        saveCache(accessToken, m_cachedPayload);
    }
    co_await guard(reload(accessToken, userEmail, true));
    co_return result;
}

void ProjectCloudStore::forgetJustCreated(const QString &projectId)
{
    // Otherwise withJustCreated() could put a project deleted soon after its creation back into
    // the list until its two minutes are over.
    m_justCreated.removeIf([&](const JustCreated &entry) {
        return projectString(entry.row.value(QLatin1String("id"))) == projectId;
    });
}

void ProjectCloudStore::removeLocally(const QString &projectId)
{
    forgetJustCreated(projectId);
    QList<ProjectRowData> projects = m_projects;
    projects.removeIf([&](const ProjectRowData &p) { return p.id == projectId; });
    setProjects(std::move(projects));
    m_cachedPayload[QStringLiteral("tovrin_projects")].removeIf(
        [&](const QJsonObject &r) { return projectString(r.value(QLatin1String("id"))) == projectId; });
}

// ---- The copy on this computer ----------------------------------------------------------------

std::optional<ProjectRowsByTable> ProjectCloudStore::decodePayload(const QByteArray &bytes)
{
    // Gives nothing when the bytes are not a JSON object, so the caller can tell a broken copy
    // from an empty one.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    ProjectRowsByTable tables;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QList<QJsonObject> rows;
        // A table is taken whole or not at all. From {"a":[{},1],"b":[{}]}, "a" is kept with no
        // rows because of the 1, and "b" has one row.
        bool allObjects = it.value().isArray();
        for (const QJsonValue &row : projectArray(it.value())) {
            if (!row.isObject()) {
                allObjects = false;
                break;
            }
            rows.append(row.toObject());
        }
        tables.insert(it.key(), allObjects ? rows : QList<QJsonObject>());
    }
    return tables;
}

QByteArray ProjectCloudStore::encodePayload(const ProjectRowsByTable &payload)
{
    // Writes the shape decodePayload() reads: one object with an array of rows per table. Empty
    // tables are kept as empty arrays.
    QJsonObject object;
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        QJsonArray rows;
        for (const QJsonObject &row : it.value())
            rows.append(row);
        object.insert(it.key(), rows);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Shows the copy on the device for this account, if there is one. It leaves the loaded mark and
// the load time unset, so reload() still goes on to the network.
void ProjectCloudStore::restoreCached(const QString &accessToken, const QString &userEmail)
{
    const QString token = accessToken.trimmed();
    if (token.isEmpty()) {
        setProjects({});
        setAttentionItems({});
        setHasLoaded(false);
        setMessage(QStringLiteral("Sign in to see your projects."));
        return;
    }
    if (!isCurrentAccount(token))
        return;
    const auto key = cacheKey(token);
    if (!key)
        return;
    // These projects are already shown, and newer rows must not be replaced by the saved ones.
    // With an empty list the copy is read again.
    if (m_activeCacheKey == *key && !m_projects.isEmpty())
        return;
    // clear() empties m_activeCacheKey as well, which is why the key is compared again below and
    // assigned only after that.
    if (!m_activeCacheKey.isEmpty() && m_activeCacheKey != *key)
        clear(); // another account's projects were shown
    if (m_activeCacheKey != *key)
        setHasLoaded(false);
    // Assigned before the file is read, so the account is on record even when there is no copy or
    // it cannot be decoded.
    m_activeCacheKey = *key;

    const auto bytes = DeviceListCache(listCacheFolder(), &defaults()).read(*key);
    if (!bytes)
        return;
    const auto payload = decodePayload(*bytes);
    if (!payload)
        return;
    apply(*payload, userEmail, std::nullopt);
    setMessage(m_projects.isEmpty() ? QString() : QStringLiteral("Projects loaded from device."));
}

void ProjectCloudStore::saveCache(const QString &token, const ProjectRowsByTable &payload)
{
    // Without a key for the token nothing is saved, and the active key stays as it was.
    const auto key = cacheKey(token);
    if (!key)
        return;
    m_activeCacheKey = *key;
    QString loadedAtKey = *key;
    loadedAtKey.replace(cachePrefix, loadedAtPrefix);
    // Worked out here because the job runs on another thread, where the store's members must not
    // be read.
    const QString folder = listCacheFolder();
    QPointer<ProjectCloudStore> self(this);
    // The payload is captured by value. Qt containers share their data until one side changes, so
    // the copy is cheap and later edits of m_cachedPayload do not reach the job.
    m_cacheQueue.start([payload, key = *key, loadedAtKey, folder, self] {
        const QByteArray bytes = encodePayload(payload);
        DeviceListCache(folder, nullptr).write(bytes, key);
        // The user defaults belong to the main thread.
        QMetaObject::invokeMethod(self, [self, key, loadedAtKey] {
            if (!self)
                return;
            // Stored in seconds with a fraction: 1,500 ms since the epoch becomes 1.5. The time is
            // that of this call, after the file write, not that of the read.
            self->defaults().setValue(loadedAtKey, double(self->clock().now().toMSecsSinceEpoch()) / 1000.0);
            self->defaults().remove(key); // an older home of the cached rows
        }, Qt::QueuedConnection);
    });
}

// Empties the store at once and removes the saved copies later, when the jobs queued so far have
// finished.
void ProjectCloudStore::forgetAccount()
{
    clear();
    // Through the cache queue, so a save queued earlier cannot land after the removal.
    QPointer<ProjectCloudStore> self(this);
    m_cacheQueue.start([self] {
        // The way back through the event queue matters too: a load time posted by an earlier save
        // is delivered first, so it is written before the removal and not after it.
        QMetaObject::invokeMethod(self, [self] {
            if (!self)
                return;
            // A removeSaved service takes over completely; the defaults and files below are then
            // left to it.
            if (self->m_services.removeSaved) {
                self->m_services.removeSaved({savedPrefix});
                return;
            }
            Defaults &defaults = self->defaults();
            // Goes by prefix and not by one account's key, so saved entries of other accounts with
            // this prefix are removed as well.
            for (const QString &key : defaults.keys()) {
                if (key.startsWith(savedPrefix))
                    defaults.remove(key);
            }
            QDir dir(self->listCacheFolder());
            // Hidden and system files are listed too, since a plain listing would pass over them.
            // Subfolders are not entered.
            for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                if (name.startsWith(savedPrefix))
                    QFile::remove(dir.filePath(name));
            }
        }, Qt::QueuedConnection);
    });
}

void ProjectCloudStore::waitForCacheWrites()
{
    // Waits for the queued jobs only. What they post back, such as the load time, runs later, when
    // control returns to the event loop.
    m_cacheQueue.waitForDone();
}

// Finds the tasks that came from one session, across the projects in the raw rows. A blank id
// gives none; otherwise tasks without a source session would match it.
QList<ProjectCloudTask> ProjectCloudStore::deadlineTasks(const QString &sessionId) const
{
    const QString id = sessionId.trimmed();
    if (id.isEmpty())
        return {};
    QList<ProjectCloudTask> out;
    for (const ProjectCloudTask &task : ProjectCloudMapper::tasks(m_cachedPayload.value(QStringLiteral("tovrin_tasks")))) {
        if (task.sourceSessionId == id)
            out.append(task);
    }
    // The exact time is preferred to the plain date. Both are compared as text, so "2025-03-07"
    // sorts before "2025-03-07T17:00".
    const auto due = [](const ProjectCloudTask &task) { return task.dueAt.isEmpty() ? task.dueDate : task.dueAt; };
    // Open tasks come first, then those with a deadline, then the earlier deadline; tasks without
    // one go by creation time. A done task due March 1, an open one without a date and an open one
    // due March 7 come out in reverse order. Each test decides only when the two sides differ,
    // which keeps the ordering consistent for the sort.
    std::stable_sort(out.begin(), out.end(), [&](const ProjectCloudTask &a, const ProjectCloudTask &b) {
        if (a.isDone() != b.isDone())
            return !a.isDone();
        const QString da = due(a), db = due(b);
        if (da.isEmpty() != db.isEmpty())
            return !da.isEmpty();
        if (!da.isEmpty())
            return da < db;
        return a.createdAt < b.createdAt;
    });
    return out;
}
