/*
 * Holds one account's session list in memory and keeps it in step with the backend, a copy on the
 * device and captures still in flight. A reload shows the saved copy first, then passes the
 * service's answer through replace() and publish(), which leave out just-deleted rows, keep live
 * placeholders and sort. Changes to single rows are applied to the list and then written to the
 * active account's file. Coroutines check a guarded pointer after waiting, and the loading ones
 * also compare the account epoch, because clear() starts a new epoch and wipes the state they
 * worked on.
 */
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/DeviceListCache.h"
#include "backend/AccountSession.h"

#include "backend/NativeCaptureError.h"
#include "backend/models/NativeLenientReaders.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Folders.h"
#include "platform/Tasks.h"

#include <QFutureWatcher>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPointer>
#include <QScopeGuard>
#include <QQmlEngine>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>

namespace {
const QString signInMessage = QStringLiteral("Sign in to load your sessions.");
const QString capturePrefix = QStringLiteral("native-session-");

// Swaps the cache prefix for the load-time prefix and keeps the rest, so both keys of an account
// end alike. The argument must start with cachePrefix: its length is cut off without a check of
// the text.
QString loadedAtKey(const QString &cacheKey)
{
    return NativeSessionStore::loadedAtPrefix + cacheKey.mid(NativeSessionStore::cachePrefix.size());
}

} // namespace

NativeSessionStore::NativeSessionStore(Clock &clock, Defaults &defaults, QString listCacheFolder, QObject *parent)
    : PerAccountStore(parent)
    , m_clock(clock)
    , m_defaults(defaults)
    , m_copy(std::move(listCacheFolder))
{
}

NativeSessionStore::~NativeSessionStore()
{
    m_copy.wait();
}

NativeSessionStore *NativeSessionStore::forApplication(Clock &clock, Defaults &defaults, QString listCacheFolder,
                                                      QObject *parent)
{
    auto *s = new NativeSessionStore(clock, defaults, std::move(listCacheFolder), parent);
    {
        // The services not set here (syncSeenSessions, captureIsQueued, hasUnsavedRecording) are
        // optional; the code tests each before calling it.
        Services services;
        services.loadSessions = [](QString token) { return TovrinNativeCaptureAPI::loadSessions(std::move(token)); };
        services.deleteSession = [](QString id, QString token) {
            return TovrinNativeCaptureAPI::deleteSession(std::move(id), std::move(token));
        };
        services.retryCaptureJob = [](QString jobId, QString token) -> QCoro::Task<std::pair<int, QJsonObject>> {
            const auto reply = co_await TovrinNativeCaptureAPI::retryCaptureJob(std::move(jobId), std::move(token));
            co_return std::pair<int, QJsonObject>(reply.status, reply.payload);
        };
        s->setServices(std::move(services));
    }
    return s;
}

void NativeSessionStore::setServices(Services services)
{
    m_services = std::move(services);
}

QVariantList NativeSessionStore::sessionsVariant() const
{
    QVariantList out;
    out.reserve(m_sessions.size());
    for (const NativeSessionRecord &r : m_sessions)
        out.append(QVariant::fromValue(r));
    return out;
}

// ---- Keys --------------------------------------------------------------------------------

std::optional<QString> NativeSessionStore::cacheKey(const QString &token)
{
    return AccountSession::cacheKey(cachePrefix, token);
}

QString NativeSessionStore::cacheFileName(const QString &key)
{
    QString name;
    for (const char32_t c : key.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'.' || c == U'-' || c == U'_')
            name += QString::fromUcs4(&c, 1);
        else
            name += QLatin1Char('_');
    }
    // forgetAccount() chops exactly these five characters off to get a file name prefix, so the
    // suffix length must change in both places.
    return name + QStringLiteral(".json");
}

// An explicit pending id wins. Otherwise the id is cut out of a record id built as
// "native-session-" plus the capture id, and accepted only from 16 graphemes up:
// "native-session-42" yields nothing.
std::optional<QString> NativeSessionStore::captureId(const NativeSessionRecord &record)
{
    if (record.pendingCaptureId)
        return record.pendingCaptureId;
    if (record.id.startsWith(capturePrefix)) {
        const QString rest = record.id.mid(capturePrefix.size());
        if (nativeGraphemeCount(rest) >= 16)
            return rest;
    }
    return std::nullopt;
}

// ---- Published state ------------------------------------------------------------------------

void NativeSessionStore::setLoading(bool loading)
{
    if (m_isLoading != loading) {
        m_isLoading = loading;
        emit isLoadingChanged();
    }
}

void NativeSessionStore::setMessage(const QString &message)
{
    if (m_message != message) {
        m_message = message;
        emit messageChanged();
    }
}

void NativeSessionStore::setLastLoadError(const QString &error)
{
    if (m_lastLoadError != error) {
        m_lastLoadError = error;
        emit lastLoadErrorChanged();
    }
}

// The pointer leads into m_sessions, so it holds only until the list next changes; do not keep it
// across a wait or a publish.
const NativeSessionRecord *NativeSessionStore::session(const QString &id) const
{
    for (const NativeSessionRecord &record : m_sessions)
        if (record.id == id)
            return &record;
    return nullptr;
}

// Rows that share an id are not joined here; replace() and merge() settle that before they hand
// the list over.
void NativeSessionStore::publish(QList<NativeSessionRecord> list)
{
    // One capture is one row: the backend's row of a capture in flight (it carries the capture
    // id) takes the place of that capture's placeholder.
    QHash<QString, QString> backendRowOfCapture;
    // For example, a placeholder waiting for capture "c1" and a saved row "s9" whose
    // serverCaptureId is "c1" leave only "s9".
    for (const NativeSessionRecord &r : std::as_const(list))
        if (!r.pendingCaptureId && r.serverCaptureId && !r.serverCaptureId->isEmpty())
            backendRowOfCapture.insert(*r.serverCaptureId, r.id);
    if (!backendRowOfCapture.isEmpty()) {
        list.removeIf([&](const NativeSessionRecord &r) {
            const auto found = r.pendingCaptureId ? backendRowOfCapture.constFind(*r.pendingCaptureId)
                                                  : backendRowOfCapture.constEnd();
            if (found == backendRowOfCapture.constEnd() || *found == r.id)
                return false;
            // Remembered so that a late upsertPlaceholder() for this capture is ignored instead of
            // adding a second row.
            m_savedPlaceholders.insert(r.id, *found);
            return true;
        });
    }

    // Newest first; each order key is worked out once, not on every comparison.
    QList<std::pair<qint64, qsizetype>> keys;
    keys.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.append({list.at(i).listDateMs(), i});
    const auto newerFirst = [](const auto &a, const auto &b) { return a.first > b.first; };
    // A list already in that order (a saved one, most answers) is kept as it is, still shared
    // with whoever handed it over.
    if (std::is_sorted(keys.cbegin(), keys.cend(), newerFirst)) {
        m_sessions = std::move(list);
        emit sessionsChanged();
        return;
    }
    // Stable, so rows with equal dates keep the order they came in. Sorting the small pairs lets
    // each record move just once: dates 5, 9, 9 at indexes 0, 1, 2 give the order 1, 2, 0.
    std::stable_sort(keys.begin(), keys.end(), newerFirst);
    QList<NativeSessionRecord> sorted;
    sorted.reserve(list.size());
    for (const auto &k : keys)
        sorted.append(std::move(list[k.second]));
    m_sessions = std::move(sorted);
    emit sessionsChanged();
}

// ---- Putting records into the list ------------------------------------------------------------

QList<NativeSessionRecord> NativeSessionStore::livePlaceholders(const QList<NativeSessionRecord> &incoming) const
{
    QSet<QString> incomingIds;
    for (const NativeSessionRecord &r : incoming)
        incomingIds.insert(r.id);
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    QList<NativeSessionRecord> live;
    for (const NativeSessionRecord &row : m_sessions) {
        if (!row.pendingCaptureId || incomingIds.contains(row.id))
            continue;
        const QString &capture = *row.pendingCaptureId;
        // A failed capture, a queued one and one with an unsaved recording stay however old they
        // are; other placeholders stay only while young.
        bool keep = row.captureFailure.has_value();
        keep = keep || (m_services.captureIsQueued && m_services.captureIsQueued(capture));
        keep = keep || (m_services.hasUnsavedRecording && m_services.hasUnsavedRecording(capture));
        if (!keep) {
            // Holds a moment in milliseconds, not a span: the first readable date of updated,
            // occurred and created. If none can be read, the distant-past value remains and the
            // row is not kept on account of its age.
            qint64 age = nativeDistantPastMs;
            for (const QString *t : {&row.updatedAt, &row.occurredAt, &row.createdAt}) {
                if (const auto ms = NativeSessionRecord::dateMs(*t)) {
                    age = *ms;
                    break;
                }
            }
            keep = age != nativeDistantPastMs && now - age < placeholderLifetimeMs;
        }
        if (keep)
            live.append(row);
    }
    return live;
}

void NativeSessionStore::replace(const QList<NativeSessionRecord> &records)
{
    const QDateTime now = m_clock.now();
    // A removed id is held back for keepRemovedMs, because an answer requested before the removal
    // may still contain the row. Expired ids are dropped here, before the new records are tested
    // against them.
    for (auto it = m_recentlyDeleted.begin(); it != m_recentlyDeleted.end();) {
        if (it.value().msecsTo(now) >= keepRemovedMs)
            it = m_recentlyDeleted.erase(it);
        else
            ++it;
    }
    const QList<NativeSessionRecord> placeholders = livePlaceholders(records);
    // The usual answer, distinct sessions with none just deleted and no capture of ours to keep
    // beside them, is taken as it is: shared, not copied a record at a time.
    if (placeholders.isEmpty()) {
        QSet<QString> ids;
        ids.reserve(records.size());
        // The first repeated or just-deleted id ends the scan and sends the answer down the slower
        // path below.
        const bool asItIs = std::all_of(records.cbegin(), records.cend(), [&](const NativeSessionRecord &r) {
            if (m_recentlyDeleted.contains(r.id) || ids.contains(r.id))
                return false;
            ids.insert(r.id);
            return true;
        });
        if (asItIs) {
            publish(records);
            return;
        }
    }
    QList<NativeSessionRecord> list;
    QHash<QString, qsizetype> index;
    // The last record with an id wins but keeps the place of the first, so a, b and a newer a
    // become newer a, b. Placeholders therefore go in before the answer's records, which may
    // overwrite them.
    auto put = [&](const NativeSessionRecord &r) {
        if (m_recentlyDeleted.contains(r.id))
            return;
        const auto found = index.constFind(r.id);
        if (found != index.constEnd()) {
            list[*found] = r;
        } else {
            index.insert(r.id, list.size());
            list.append(r);
        }
    };
    for (const NativeSessionRecord &r : placeholders)
        put(r);
    for (const NativeSessionRecord &r : records)
        put(r);
    publish(std::move(list));
}

// Unlike replace(), this drops no row merely because the argument lacks it. The result goes
// through publish() since an updated record may carry a different date and belong elsewhere in the
// order.
void NativeSessionStore::merge(const QList<NativeSessionRecord> &records)
{
    QList<NativeSessionRecord> list = m_sessions;
    for (const NativeSessionRecord &r : records) {
        const auto at = std::find_if(list.begin(), list.end(), [&r](const auto &row) { return row.id == r.id; });
        if (at != list.end())
            *at = r;
        else
            list.append(r);
    }
    publish(std::move(list));
}

// Taking rows out cannot disturb the order of the rest, so this skips publish() and signals only
// if the count changed.
void NativeSessionStore::removeRowsWhere(const std::function<bool(const NativeSessionRecord &)> &test)
{
    const qsizetype before = m_sessions.size();
    m_sessions.removeIf(test);
    if (m_sessions.size() != before)
        emit sessionsChanged();
}

// ---- Reload -------------------------------------------------------------------------------

void NativeSessionStore::startReload(const QString &accessToken, bool force)
{
    Tasks::launch(reload(accessToken, force), this);
}

// A call without force returns early when a refresh is running or this account's list is younger
// than tabRefreshIntervalMs. A forced call during a refresh asks that one for another round and
// waits for its end. In the remaining cases this call does the loading itself.
QCoro::Task<> NativeSessionStore::reload(QString accessToken, bool force)
{
    // Put off to a later turn of the event loop, so the sync does not run inside the caller's
    // step. It works on a copy of the function, and the timer drops it if the store is destroyed
    // first.
    if (m_services.syncSeenSessions)
        QTimer::singleShot(0, this, [sync = m_services.syncSeenSessions] { sync(); });

    const QString token = accessToken.trimmed();
    if (token.isEmpty()) {
        clear();
        setMessage(signInMessage);
        co_return;
    }
    if (!isCurrentAccount(token))
        co_return;
    QPointer<NativeSessionStore> self(this);
    const bool stillCurrent = co_await restoreCachedInBackground(token);
    if (!self || !stillCurrent)
        co_return; // signed out while the saved copy was read

    if (force && m_isRefreshing) {
        // The refresh in flight loads once more for us; wait until it has ended.
        m_reloadAgain = true;
        // Tests the flag again after each signal, because another refresh may have begun before
        // this coroutine resumes.
        while (self && m_isRefreshing)
            co_await qCoro(this, &NativeSessionStore::refreshEnded);
        co_return;
    }
    if (!force) {
        if (m_isRefreshing)
            co_return;
        if (!m_sessions.isEmpty() && m_lastLoadedKey == m_activeCacheKey && m_lastLoadedAt
            && m_lastLoadedAt->msecsTo(m_clock.now()) < tabRefreshIntervalMs)
            co_return;
    }

    // No wait lies between the checks above and this line, so two reloads cannot both pass them
    // and load side by side.
    m_isRefreshing = true;
    // Loading is shown only when there are no rows; a refresh behind an existing list stays quiet.
    setLoading(m_sessions.isEmpty());
    const quint64 epoch = accountEpoch();
    m_reloadAgain = false;
    // Usually one round. A forced reload that arrives meanwhile sets m_reloadAgain, and the extra
    // round gives it a list requested after its own call.
    while (true) {
        QList<NativeSessionRecord> loaded;
        // Kept rather than handled in the catch, so the epoch check below comes first for a failed
        // load as well.
        std::exception_ptr failure;
        try {
            if (!m_services.loadSessions)
                throw NativeCaptureError::server(QStringLiteral("Could not load your sessions."));
            loaded = co_await m_services.loadSessions(token);
        } catch (...) {
            failure = std::current_exception();
        }
        // The refresh flag is left alone on this path: clear() has already reset it, and a newer
        // reload may own it by now.
        if (!self || epoch != accountEpoch())
            co_return; // the list was cleared meanwhile: this result belongs to nobody
        if (!failure) {
            replace(loaded);
            m_lastLoadedAt = m_clock.now();
            const auto subject = jwtSubject(token);
            m_lastLoadedKey = subject && !subject->isEmpty() ? cachePrefix + QLatin1Char('.') + *subject : QString();
            // Must follow replace(): the copy is taken from m_sessions, with placeholders kept and
            // deleted rows gone, not from the raw answer.
            saveCache(token);
            setMessage(QStringLiteral("Sessions synced."));
            setLastLoadError(QString());
        } else {
            // A failure leaves the rows, the load time and the file copy untouched. The error text
            // always goes to lastLoadError, but becomes the message only when there are no rows to
            // show.
            const QString text = TovrinNativeCaptureAPI::sentenceFor(failure);
            setLastLoadError(text);
            setMessage(m_sessions.isEmpty() ? text : QStringLiteral("Using saved sessions. Refresh failed."));
        }
        if (m_reloadAgain) {
            m_reloadAgain = false;
            continue;
        }
        m_isRefreshing = false;
        setLoading(false);
        emit refreshEnded();
        co_return;
    }
}

QCoro::Task<> NativeSessionStore::reloadForAccount(bool force)
{
    return reload(storedToken(), force);
}

void NativeSessionStore::restoreCachedForAccount()
{
    restoreCached(storedToken());
}

void NativeSessionStore::restoreCached(const QString &accessToken)
{
    const QString token = accessToken.trimmed();
    if (token.isEmpty()) {
        if (!m_sessions.isEmpty()) {
            m_sessions.clear();
            emit sessionsChanged();
        }
        setMessage(signInMessage);
        return;
    }
    if (!isCurrentAccount(token))
        return;
    const auto key = cacheKey(token);
    if (!key)
        return;
    if (*key == m_activeCacheKey && !m_sessions.isEmpty())
        return;
    // Has to come before the new key is set, since clear() empties m_activeCacheKey along with the
    // other account's rows.
    if (!m_activeCacheKey.isEmpty() && m_activeCacheKey != *key)
        clear();
    m_activeCacheKey = *key;
    // A write or removal still queued for this file lands first.
    const QString name = cacheFileName(*key);
    showFileCopy(name, m_copy.readNow(name));
}

void NativeSessionStore::showFileCopy(const QString &name, const std::optional<SessionListCacheFile::Contents> &contents)
{
    m_copy.learn(name, contents);
    if (!contents)
        return;
    replace(contents->records);
    setMessage(QStringLiteral("Sessions loaded from device."));
}

// Takes the same decisions as restoreCached() but waits for the file instead of blocking on it.
// False tells the caller to stop, because the store is gone or the account epoch has changed; true
// means go on, whether or not a copy was found.
QCoro::Task<bool> NativeSessionStore::restoreCachedInBackground(QString accessToken)
{
    const QString token = accessToken.trimmed();
    if (token.isEmpty() || !isCurrentAccount(token)) {
        restoreCached(token);
        co_return true;
    }
    const auto key = cacheKey(token);
    if (!key)
        co_return true;
    if (*key == m_activeCacheKey && !m_sessions.isEmpty())
        co_return true;
    if (!m_activeCacheKey.isEmpty() && m_activeCacheKey != *key)
        clear();
    m_activeCacheKey = *key;
    const QString name = cacheFileName(*key);
    std::optional<DeviceCopyRead> ahead = m_copy.takeReadAhead(name);
    // Noted before the wait and compared after it: the epoch reveals a cleared list, the load time
    // a server answer that arrived while the file was being read.
    const quint64 epoch = accountEpoch();
    const std::optional<QDateTime> loadedAt = m_lastLoadedAt;
    QPointer<NativeSessionStore> self(this);
    const bool wasLoading = m_isLoading;
    if (m_sessions.isEmpty())
        setLoading(true);
    // A count rather than a flag, because restores may overlap; the change is signalled only from
    // 0 to 1 and back from 1 to 0.
    if (++m_deviceReads == 1)
        emit isReadingDeviceCopyChanged();
    // Read on the cache queue, after any write or removal queued before it; the writer learns
    // what the files hold there, before any write queued after it.
    auto decoding = m_copy.readLater(name, std::move(ahead));
    // Through a watcher, so the copy always lands on a later turn of the event loop, never
    // inside the caller's own step, however quickly the file was read.
    QFutureWatcher<std::optional<QList<NativeSessionRecord>>> watcher;
    watcher.setFuture(decoding);
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    const std::optional<QList<NativeSessionRecord>> decoded = decoding.result();
    if (!self)
        co_return false;
    // Ends with the copy in place, so the list never shows empty between the two.
    const auto readEnded = qScopeGuard([this] {
        if (--m_deviceReads == 0)
            emit isReadingDeviceCopyChanged();
    });
    setLoading(wasLoading);
    if (epoch != accountEpoch())
        co_return false;
    // Another account's copy, or the server's list arrived while the file was read: the copy is older.
    if (!decoded || m_activeCacheKey != *key || m_lastLoadedAt != loadedAt)
        co_return true;
    replace(*decoded);
    setMessage(QStringLiteral("Sessions loaded from device."));
    co_return true;
}

void NativeSessionStore::takeReadAhead(const QString &fileName, DeviceCopyRead read)
{
    m_copy.holdReadAhead(fileName, read);
    auto *watcher = new QFutureWatcher<std::optional<SessionListCacheFile::Contents>>(this);
    // Connected before setFuture(), so a read that has already finished is still reported.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        landReadAhead();
    });
    watcher->setFuture(read);
}

void NativeSessionStore::landReadAhead()
{
    // Taken by a restore, dropped, or the store has a list or a file of its own already.
    if (!m_copy.readAheadFinished() || !m_sessions.isEmpty() || !m_activeCacheKey.isEmpty()
        || m_lastLoadedAt)
        return;
    // A token still being read is left to the restore the screens ask for.
    if (!account() || !account()->answersAtOnce())
        return;
    const QString token = account()->storedAccessToken().trimmed();
    const auto key = token.isEmpty() ? std::nullopt : cacheKey(token);
    // The read began under a file name only. It is shown just when the stored token's key leads to
    // that same name, so one account never sees another's copy.
    if (!key || cacheFileName(*key) != m_copy.readAheadName())
        return;
    const std::optional<SessionListCacheFile::Contents> contents = m_copy.takeReadAhead(cacheFileName(*key))->result();
    m_activeCacheKey = *key;
    showFileCopy(cacheFileName(*key), contents);
}

// Empties the state in memory; the saved file and the user defaults stay. The epoch moves on
// before any signal goes out, so whatever resumes later finds its work out of date.
void NativeSessionStore::clear()
{
    beginAccountEpoch();
    m_copy.dropReadAhead();
    if (!m_sessions.isEmpty()) {
        m_sessions.clear();
        emit sessionsChanged();
    }
    setMessage(QString());
    setLastLoadError(QString());
    m_activeCacheKey.clear();
    m_lastLoadedKey.clear();
    m_lastLoadedAt.reset();
    m_recentlyDeleted.clear();
    m_savedPlaceholders.clear();
    const bool wasRefreshing = m_isRefreshing;
    m_isRefreshing = false;
    m_reloadAgain = false;
    setLoading(false);
    // Forced reloads wait for this signal. The refresh they wait on returns early once the epoch
    // has changed and never sends it, so without this line they would hang.
    if (wasRefreshing)
        emit refreshEnded();
}

void NativeSessionStore::forgetAccount()
{
    clear();
    // These prefixes carry no account part, so the defaults entries of every account under them
    // go, not just the current one's.
    const QStringList prefixes{cachePrefix + QLatin1Char('.'), loadedAtPrefix + QLatin1Char('.')};
    QStringList namePrefixes;
    // Turns a key prefix into a file name prefix: "p." is named "p..json", and chopping five
    // characters leaves "p.".
    for (const QString &prefix : prefixes)
        namePrefixes << cacheFileName(prefix).chopped(5);
    QPointer<NativeSessionStore> self(this);
    // The user defaults belong to the main thread; this runs after every earlier write's load
    // time has been stored there.
    m_copy.removeAll(namePrefixes, this, [self, prefixes] {
        if (!self)
            return;
        for (const QString &key : self->m_defaults.keys())
            for (const QString &prefix : prefixes)
                if (key.startsWith(prefix))
                    self->m_defaults.remove(key);
    });
}

// ---- Cache writes ---------------------------------------------------------------------------

void NativeSessionStore::saveCache(const QString &accessToken)
{
    const auto key = cacheKey(accessToken);
    if (!key)
        return;
    m_activeCacheKey = *key;
    writeCache(*key);
}

void NativeSessionStore::saveCacheIfPossible()
{
    if (!m_activeCacheKey.isEmpty())
        writeCache(m_activeCacheKey);
}

void NativeSessionStore::writeCache(const QString &key)
{
    const QList<NativeSessionRecord> copy = m_sessions; // the list as it is now
    QPointer<NativeSessionStore> self(this);
    m_copy.write(cacheFileName(key), copy, this, [self, key] {
        if (!self)
            return;
        // Stored as seconds in a double, so 1500 ms becomes 1.5. The clock is read when this
        // callback runs, not when the list was fetched.
        self->m_defaults.setValue(loadedAtKey(key), double(self->m_clock.now().toMSecsSinceEpoch()) / 1000.0);
        self->m_defaults.remove(key); // an older home of these lists
    });
}

void NativeSessionStore::waitForCacheWrites()
{
    m_copy.wait();
}

// ---- Single records -------------------------------------------------------------------------

void NativeSessionStore::removeSession(const QString &id)
{
    // Noted before the row goes, so a refresh already under way cannot bring it back.
    m_recentlyDeleted.insert(id, m_clock.now());
    removeRowsWhere([&id](const NativeSessionRecord &r) { return r.id == id; });
    saveCacheIfPossible();
}

void NativeSessionStore::upsert(const NativeSessionRecord &record)
{
    // Without a signed-in account a late result is ignored, so it cannot refill a list emptied at
    // sign-out.
    if (!account() || !account()->isSignedIn())
        return;
    merge({record});
    saveCacheIfPossible();
}

// ---- Captures in flight --------------------------------------------------------------------

namespace {
// A record without an owner passes as ours. A named owner counts as foreign when nobody is signed
// in, because the empty user id differs from it.
bool belongsToAnotherAccount(const QString &owner, const AccountSession *account)
{
    if (owner.isEmpty())
        return false;
    const QString me = account ? account->userId() : QString();
    return owner != me;
}
} // namespace

// Kept in the user defaults, so a cancelled capture is still refused after a restart.
QSet<QString> NativeSessionStore::deletedCaptureIds() const
{
    const QStringList ids = m_defaults.value(deletedCapturesKey).toStringList();
    return QSet<QString>(ids.begin(), ids.end());
}

void NativeSessionStore::setDeletedCaptureIds(const QSet<QString> &ids)
{
    QStringList sorted(ids.begin(), ids.end());
    // A set has no fixed order; sorting makes equal sets store equal lists.
    sorted.sort();
    m_defaults.setValue(deletedCapturesKey, sorted);
}

// Lifts both marks that make upsertPlaceholder() refuse a capture: the note that a saved row
// replaced it, and its entry among the deleted ones.
void NativeSessionStore::allowCapture(const QString &captureId)
{
    m_savedPlaceholders.remove(QStringLiteral("native-session-") + captureId);
    QSet<QString> ids = deletedCaptureIds();
    if (ids.remove(captureId))
        setDeletedCaptureIds(ids);
}

void NativeSessionStore::upsertPlaceholder(const NativeSessionRecord &record)
{
    if (belongsToAnotherAccount(record.ownerUserId, account()))
        return;
    if (record.pendingCaptureId && deletedCaptureIds().contains(*record.pendingCaptureId))
        return;
    if (m_savedPlaceholders.contains(record.id))
        return; // the backend's row of this capture has already taken its place
    const auto existing = std::find_if(m_sessions.cbegin(), m_sessions.cend(),
                                       [&record](const auto &row) { return row.id == record.id; });
    if (existing != m_sessions.cend() && !existing->pendingCaptureId)
        return; // the saved session has already arrived
    merge({record});
    saveCacheIfPossible();
}

void NativeSessionStore::upsertCapture(const NativeSessionRecord &session, const QString &statusText)
{
    if (belongsToAnotherAccount(session.ownerUserId, account()))
        return;
    const auto capture = captureId(session);
    // The capture was cancelled while still being worked on. If its saved session arrives, that is
    // deleted on the backend too; a placeholder is just ignored.
    if (capture && deletedCaptureIds().contains(*capture)) {
        if (!session.pendingCaptureId)
            Tasks::launch(deleteSessionAfterCancelledCapture(session.id, *capture), this);
        return;
    }
    merge({session});
    saveCacheIfPossible();
    setMessage(statusText);
}

void NativeSessionStore::markCaptureFailed(const QString &captureId, const QString &message)
{
    for (NativeSessionRecord &row : m_sessions) {
        if (row.pendingCaptureId == captureId) {
            // Once this is set, livePlaceholders() keeps the row through every refresh, whatever
            // its age.
            row.captureFailure = message;
            emit sessionsChanged();
            saveCacheIfPossible();
            return;
        }
    }
}

void NativeSessionStore::markCaptureDeleted(const QString &captureId)
{
    QSet<QString> ids = deletedCaptureIds();
    // Recorded before the row is removed, so a result arriving later is caught by
    // upsertPlaceholder() or upsertCapture().
    ids.insert(captureId);
    setDeletedCaptureIds(ids);
    removeRowsWhere([&captureId](const NativeSessionRecord &r) { return r.pendingCaptureId == captureId; });
    saveCacheIfPossible();
}

void NativeSessionStore::removePlaceholder(const QString &captureId, const QString &savedSessionId)
{
    // With a saved id, late updates of this placeholder are ignored from now on. With an empty id
    // nothing is noted, and a later update may show the row again.
    if (!savedSessionId.isEmpty())
        m_savedPlaceholders.insert(QStringLiteral("native-session-") + captureId, savedSessionId);
    removeRowsWhere([&captureId](const NativeSessionRecord &r) { return r.pendingCaptureId == captureId; });
    saveCacheIfPossible();
}

QCoro::Task<> NativeSessionStore::deleteSessionAfterCancelledCapture(QString sessionId, QString captureId)
{
    QPointer<NativeSessionStore> self(this);
    QString token;
    try {
        if (account())
            token = co_await account()->currentAccessToken();
    } catch (...) {
        // Handled like a missing token: no backend call, the row still leaves the list and the
        // cancelled mark stays.
        token.clear();
    }
    if (!self)
        co_return;
    if (!token.isEmpty() && m_services.deleteSession) {
        bool deleted = false;
        try {
            co_await m_services.deleteSession(sessionId, token);
            deleted = true;
        } catch (...) {
            // Kept in the list: the next arrival of this session tries again.
        }
        if (!self)
            co_return;
        if (deleted) {
            // Read afresh after the wait, because other captures may have been marked or allowed
            // in the meantime.
            QSet<QString> ids = deletedCaptureIds();
            ids.remove(captureId);
            setDeletedCaptureIds(ids);
        }
    }
    removeRowsWhere([&sessionId](const NativeSessionRecord &r) { return r.id == sessionId; });
    saveCacheIfPossible();
}

// Returns no value on success, otherwise the sentence to show.
QCoro::Task<std::optional<QString>> NativeSessionStore::retryCaptureJob(QString jobId)
{
    const QString fallback = QStringLiteral("Could not try again.");
    const QString offline = QStringLiteral("No internet. Try again when you're back online.");
    const QString signIn = QStringLiteral("Sign in again to retry.");
    if (jobId.isEmpty())
        co_return fallback;

    QPointer<NativeSessionStore> self(this);
    QString token;
    try {
        if (account())
            token = co_await account()->currentAccessToken();
    } catch (...) {
        co_return TovrinNativeCaptureAPI::isConnectivityError(std::current_exception()) ? offline : signIn;
    }
    if (token.isEmpty())
        co_return signIn;

    std::pair<int, QJsonObject> reply;
    try {
        // Thrown inside the try, so a destroyed store or an unset service ends in the same handler
        // as a failed request.
        if (!self || !m_services.retryCaptureJob)
            throw NativeCaptureError::invalidBackendURL();
        reply = co_await m_services.retryCaptureJob(jobId, token);
    } catch (...) {
        co_return TovrinNativeCaptureAPI::isConnectivityError(std::current_exception())
            ? offline
            : QStringLiteral("Could not reach Tovrin. Try again.");
    }
    const auto [status, object] = reply;
    if (status < 200 || status > 299)
        co_return TovrinNativeCaptureAPI::errorMessage(object, fallback);
    // A successful status is not enough: a 200 reply whose job has the status "failed" is still
    // reported as an error.
    const QJsonValue job = object.value(QLatin1String("job"));
    if (job.isObject() && job.toObject().value(QLatin1String("status")) == QJsonValue(QStringLiteral("failed")))
        co_return TovrinNativeCaptureAPI::errorMessage(object, fallback);
    // Forced, so the list is fetched again even if it is young. If the store is gone, the retry
    // itself still counts as successful.
    if (self)
        co_await reload(token, true);
    co_return std::nullopt;
}
