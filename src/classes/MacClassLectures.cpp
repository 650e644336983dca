/*
 * Holds the lecture lists of the signed-in account's classes, fills them from cached copies and
 * server reads, and remembers which classes are open between launches. Responses from reads,
 * reorders and callers land in one map keyed by project id, and change signals tell listeners
 * about it. A refresh marks classes stale and the stale reader clears those marks; a change count
 * per class tells it whether news came in while it was reading. Signing out or switching user
 * raises an epoch, which suspended coroutines compare on resuming so that a reply for the previous
 * account is dropped.
 */
#include "classes/MacClassLectures.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/classes/ClassesClient.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <chrono>

MacClassLectures::MacClassLectures(Clock &clock, Defaults &defaults, Services services, QObject *parent)
    : QObject(parent), m_clock(clock), m_defaults(defaults), m_services(std::move(services))
{
    // Services the caller left unset get a default here; ones already set stay as they are.
    if (!m_services.load) {
        m_services.load = [this](QString projectId, QString ownerUserId, qint64 revision,
                                 std::optional<QJsonObject> action) -> QCoro::Task<NativeClassSeriesResponse> {
            // The client is looked up on each call, so a later useClient takes effect without
            // rebuilding this function. Having none ends as an exception in the task, which the
            // callers here receive through Tasks::attempt as a failed result.
            const QPointer<ClassesClient> client = m_client;
            if (!client)
                throw NativeCaptureError::server(QStringLiteral("Sign in to use your class."));
            co_return co_await client->loadClass(std::move(projectId), std::move(ownerUserId), revision,
                                                 std::move(action));
        };
    }
    if (!m_services.cached)
        m_services.cached = NativeClassSeriesAPI::cached;
    if (!m_services.wait)
        m_services.wait = [](qint64 ms) -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); };

    const QVariant stored = m_defaults.value(openClassesKey);
    // A plain string also converts to a QStringList, so convertibility alone is not enough: the
    // type check sends a stored string to the branch that reads the single-class key.
    if (stored.isValid() && stored.canConvert<QStringList>() && stored.typeId() != QMetaType::QString) {
        for (const QString &id : stored.toStringList())
            m_openClassIDs.insert(id);
    } else {
        const QString single = m_defaults.value(openClassKey).toString();
        if (!single.isEmpty())
            m_openClassIDs.insert(single);
    }
}

void MacClassLectures::useClient(ClassesClient *client)
{
    m_client = client;
    followAccount(client ? client->account() : nullptr);
}

bool MacClassLectures::holdsToken() const
{
    return m_client && m_client->holdsToken();
}

void MacClassLectures::followAccount(AccountSession *account)
{
    // Without this, the earlier account's changes would still reach the handler below and be
    // judged against the new account.
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = account;
    // At start-up the account may still be reading its stored token: its stored user stands in
    // for the signed-in one, which at worst makes a later sign-in of another user forget a cache
    // that was empty anyway.
    m_accountUserId =
        account && (!account->answersAtOnce() || account->isSignedIn()) ? account->userId() : QString();
    if (!account)
        return;
    connect(account, &AccountSession::changed, this, [this] {
        // Signed out, or another user: nothing of the last one may stay or arrive later.
        const bool signedIn = m_account && m_account->isSignedIn();
        const QString user = signedIn ? m_account->userId() : QString();
        // A switch needs two known, different ids. Going from "u1" to "u2" counts; going from an
        // empty id to "u2" does not, so what is already held stays.
        const bool switched = !user.isEmpty() && !m_accountUserId.isEmpty() && user != m_accountUserId;
        // While signed in with an id that is still empty, the last known id is kept, so the real
        // id can be compared with it once it arrives. Signing out does empty it.
        if (!user.isEmpty() || !signedIn)
            m_accountUserId = user;
        if (!signedIn || switched)
            forgetAccount();
    });
}

void MacClassLectures::setAddRequest(std::optional<AddRequest> request)
{
    if (m_addRequest == request)
        return;
    m_addRequest = std::move(request);
    emit addRequestChanged();
}

// Hands out the pending request once: a match clears it, so a second call returns nothing. A
// request for another class is left in place for that class.
std::optional<ClassMenuAction> MacClassLectures::takeAddRequest(const QString &projectId)
{
    if (!m_addRequest || m_addRequest->projectID != projectId)
        return std::nullopt;
    const ClassMenuAction action = m_addRequest->action;
    setAddRequest(std::nullopt);
    return action;
}

QList<NativeClassLecture> MacClassLectures::lectures(const QString &projectId) const
{
    const auto found = m_classes.constFind(projectId);
    return found == m_classes.cend() ? QList<NativeClassLecture>() : found->lectures;
}

bool MacClassLectures::canAddLectures(const QString &projectId) const
{
    const auto found = m_classes.constFind(projectId);
    return found != m_classes.cend() && found->canEdit;
}

// Reordering depends on canManage while adding depends on canEdit, so the two answers can differ
// for one class. A class that is not held gives false for both. The same flag is checked again in
// move.
bool MacClassLectures::canReorder(const QString &projectId) const
{
    const auto found = m_classes.constFind(projectId);
    return found != m_classes.cend() && found->canManage;
}

// A short text for comparing responses by revision, lecture ids, titles and order. Revision 7 with
// lectures a "Intro" and b "Limits" gives "7|a=Intro|b=Limits"; no lectures gives "7|", which
// still differs from the empty text of a missing response.
QString MacClassLectures::key(const std::optional<NativeClassSeriesResponse> &response)
{
    if (!response)
        return {};
    QStringList items;
    for (const NativeClassLecture &lecture : response->lectures)
        items.append(lecture.record.id + QLatin1Char('=') + lecture.record.title);
    return QString::number(response->revision) + QLatin1Char('|') + items.join(QLatin1Char('|'));
}

void MacClassLectures::store(const QString &projectId, const NativeClassSeriesResponse &response)
{
    // Compares the whole response, unlike update, which compares keys. An equal one emits nothing,
    // so storing the same answer again does not disturb listeners.
    const auto found = m_classes.constFind(projectId);
    if (found != m_classes.cend() && *found == response)
        return;
    m_classes.insert(projectId, response);
    emit classesChanged();
}

void MacClassLectures::update(const NativeClassSeriesResponse &response, const QString &projectId)
{
    // refresh leaves the workspace class out of its reads, so a response handed in here counts as
    // its read. This comes before the comparison below because an unchanged response is just as
    // fresh as a changed one.
    if (m_workspaceClassID == projectId) {
        m_stale.remove(projectId);
        m_lastRead.insert(projectId, m_clock.now());
    }
    const auto found = m_classes.constFind(projectId);
    const std::optional<NativeClassSeriesResponse> held =
        found == m_classes.cend() ? std::nullopt : std::optional<NativeClassSeriesResponse>(*found);
    // With equal keys the held copy stays, even if other fields of the response differ.
    if (key(held) == key(response) && held)
        return;
    store(projectId, response);
}

// Takes the lectures out of the held classes other than the target. The target's list is not
// extended here; it gains them when a response containing them is stored.
void MacClassLectures::moved(const QSet<QString> &sessionIds, const QString &projectId)
{
    bool changed = false;
    for (auto it = m_classes.begin(); it != m_classes.end(); ++it) {
        if (it.key() == projectId)
            continue;
        const qsizetype before = it->lectures.size();
        it->lectures.removeIf([&](const NativeClassLecture &l) { return sessionIds.contains(l.record.id); });
        changed = changed || it->lectures.size() != before;
    }
    if (changed)
        emit classesChanged();
}

void MacClassLectures::removed(const QString &sessionId)
{
    bool changed = false;
    for (auto it = m_classes.begin(); it != m_classes.end(); ++it) {
        const qsizetype before = it->lectures.size();
        it->lectures.removeIf([&](const NativeClassLecture &l) { return l.record.id == sessionId; });
        changed = changed || it->lectures.size() != before;
    }
    if (changed)
        emit classesChanged();
}

void MacClassLectures::removeClass(const QString &projectId)
{
    if (m_classes.remove(projectId) > 0)
        emit classesChanged();
}

void MacClassLectures::setExpanded(const QString &projectId, bool expanded)
{
    if (expanded) {
        const bool added = !m_openClassIDs.contains(projectId);
        m_openClassIDs.insert(projectId);
        // Only a newly opened class takes the focus. Open A, then B, and B has it; expanding A
        // again changes nothing. Closing B then leaves no focus, although A is still open.
        if (added) {
            m_openClassID = projectId;
            emit openClassIDsChanged();
            emit openClassIDChanged();
        }
    } else {
        if (m_openClassIDs.remove(projectId))
            emit openClassIDsChanged();
        if (m_openClassID == projectId) {
            m_openClassID.reset();
            emit openClassIDChanged();
        }
    }
    writeOpenClasses();
}

void MacClassLectures::writeOpenClasses()
{
    // The set has no defined order, so the order of the stored list carries no meaning.
    m_defaults.setValue(openClassesKey, QStringList(m_openClassIDs.cbegin(), m_openClassIDs.cend()));
}

void MacClassLectures::forgetAccount()
{
    // Coroutines waiting on a reply captured the old number and stop when they see this one, so
    // they cannot refill the maps cleared below.
    ++m_accountEpoch;
    // Noted before clearing, since the class signals go out only after all state is reset; a
    // listener that reads back then finds everything empty.
    const bool hadClasses = !m_classes.isEmpty();
    const bool hadOpen = !m_openClassIDs.isEmpty();
    const bool hadFocus = m_openClassID.has_value();
    m_classes.clear();
    m_openClassIDs.clear();
    m_openClassID.reset();
    m_reading.clear();
    m_stale.clear();
    m_changeCount.clear();
    m_lastRead.clear();
    m_catchUpPending = false;
    m_workspaceClassID.reset();
    setAddRequest(std::nullopt);
    // Both keys have to go, because the constructor falls back to the single-class key when the
    // list is absent and would reopen a class of the previous account.
    m_defaults.remove(openClassesKey);
    m_defaults.remove(openClassKey);
    if (hadClasses)
        emit classesChanged();
    if (hadOpen)
        emit openClassIDsChanged();
    if (hadFocus)
        emit openClassIDChanged();
}

QList<ProjectRowData> MacClassLectures::classProjects(const QList<ProjectRowData> &projects)
{
    QList<ProjectRowData> classes;
    for (const ProjectRowData &row : projects) {
        if (row.isClass())
            classes.append(row);
    }
    return classes;
}

QString MacClassLectures::ownerOf(const ProjectRowData &row)
{
    return row.cloud ? row.cloud->ownerUserId : QString();
}

// A plain load: revision 0 and no action. move instead passes the held revision together with its
// new order.
QCoro::Task<NativeClassSeriesResponse> MacClassLectures::read(const ProjectRowData &row)
{
    return m_services.load(row.id, ownerOf(row), 0, std::nullopt);
}

// Works in three passes: cached copies, then server reads for classes that still have nothing,
// then a stale read of the open ones. The list is taken by value because the coroutine uses it
// after suspending.
QCoro::Task<> MacClassLectures::prepare(QList<ProjectRowData> projects)
{
    const QList<ProjectRowData> classes = classProjects(projects);
    // Runs before the token check, so cached lists appear even when no server read is possible.
    for (const ProjectRowData &row : classes) {
        if (m_classes.contains(row.id))
            continue;
        if (const auto copy = m_services.cached(row.id, ownerOf(row)))
            store(row.id, *copy);
    }
    if (!holdsToken())
        co_return;

    Tasks::Guard guard(this);
    const quint64 epoch = m_accountEpoch;
    for (const ProjectRowData &row : classes) {
        // Checked anew for each class, since an earlier await may have let another call store or
        // start reading it. m_reading is shared with readStale, which keeps the two from reading
        // one class at the same time.
        if (m_classes.contains(row.id) || m_reading.contains(row.id))
            continue;
        m_reading.insert(row.id);
        const auto result = co_await guard(Tasks::attempt(read(row)));
        // Leaves without removing the reading mark: forgetAccount has already cleared the set, and
        // a mark present now may belong to the next account's read.
        if (m_accountEpoch != epoch)
            co_return;
        // A failed read leaves the class unheld, so the next prepare tries it again.
        if (result)
            store(row.id, *result.value);
        m_reading.remove(row.id);
    }
    // Collected after the reads, so classes opened or closed in the meantime are judged by their
    // current state.
    QList<ProjectRowData> open;
    for (const ProjectRowData &row : classes) {
        if (m_openClassIDs.contains(row.id))
            open.append(row);
    }
    co_await readStale(open);
}

QCoro::Task<> MacClassLectures::readStale(QList<ProjectRowData> projects)
{
    Tasks::Guard guard(this);
    const quint64 epoch = m_accountEpoch;
    for (const ProjectRowData &row : projects) {
        if (!m_stale.contains(row.id) || m_reading.contains(row.id))
            continue;
        m_reading.insert(row.id);
        int tries = 0;
        while (true) {
            // Taken before the read. If refresh raises the count while the reply is on its way,
            // the reply may predate that change and cannot clear the stale mark.
            const int seen = m_changeCount.value(row.id, 0);
            const auto result = co_await guard(Tasks::attempt(read(row)));
            if (m_accountEpoch != epoch)
                co_return;
            // A failure ends the attempts but keeps the stale mark, so a later call reads the
            // class again.
            if (!result)
                break;
            m_lastRead.insert(row.id, m_clock.now());
            update(*result.value, row.id);
            const bool differs = m_changeCount.value(row.id, 0) != seen;
            // Allows three reads at most. If the count moves during the first and second, tries
            // goes to 1 and then 2 and the loop repeats; after the third it stops, and the class
            // stays stale if the count moved once more.
            if (tries != 2) {
                ++tries;
                if (differs)
                    continue;
            }
            if (!differs)
                m_stale.remove(row.id);
            break;
        }
        m_reading.remove(row.id);
    }
}

QCoro::Task<> MacClassLectures::refresh(QList<ProjectRowData> projects)
{
    if (!holdsToken())
        co_return;
    const QList<ProjectRowData> classes = classProjects(projects);
    if (classes.isEmpty())
        co_return;
    // Closed classes and the workspace class are marked too, though not read below. A closed one
    // is read when prepare or a later refresh finds it open.
    for (const ProjectRowData &row : classes) {
        m_stale.insert(row.id);
        m_changeCount[row.id] += 1;
    }
    const QDateTime now = m_clock.now();
    QList<ProjectRowData> candidates;
    QList<ProjectRowData> due;
    for (const ProjectRowData &row : classes) {
        if (!m_openClassIDs.contains(row.id) || m_workspaceClassID == row.id)
            continue;
        candidates.append(row);
        const auto last = m_lastRead.constFind(row.id);
        // A class never read is due at once, as is one whose last read is exactly refreshSpacingMs
        // old. A more recently read one remains a candidate and waits for the catch-up.
        if (last == m_lastRead.cend() || last->msecsTo(now) >= refreshSpacingMs)
            due.append(row);
    }
    Tasks::Guard guard(this);
    co_await guard(readStale(due));
    // With three candidates and two due, the third needs a later read. The flag allows one waiting
    // catch-up at a time, so a burst of refreshes does not start a burst of delayed reads.
    if (due.size() < candidates.size() && !m_catchUpPending) {
        m_catchUpPending = true;
        const quint64 epoch = m_accountEpoch;
        QPointer<MacClassLectures> self(this);
        // Everything is passed as a parameter instead of captured: parameters are kept in the
        // coroutine's frame, while captures would vanish with the lambda object when this function
        // ends.
        auto catchUp = [](QPointer<MacClassLectures> self, quint64 epoch, QList<ProjectRowData> classes) -> QCoro::Task<> {
            co_await self->m_services.wait(refreshSpacingMs);
            // On an epoch change the pending flag is left alone, because forgetAccount has reset
            // it and it may since have been set for the next account.
            if (!self || self->m_accountEpoch != epoch)
                co_return;
            // Cleared before reading, so a refresh that arrives during these reads can schedule a
            // catch-up of its own.
            self->m_catchUpPending = false;
            QList<ProjectRowData> open;
            for (const ProjectRowData &row : classes) {
                if (self->m_openClassIDs.contains(row.id) && self->m_workspaceClassID != row.id)
                    open.append(row);
            }
            co_await self->readStale(open);
        };
        Tasks::launch(catchUp(self, epoch, classes), this);
    }
}

QCoro::Task<> MacClassLectures::move(QString lectureId, QString targetId, ProjectRowData project)
{
    const auto found = m_classes.constFind(project.id);
    if (found == m_classes.cend() || !found->canManage)
        co_return;
    // A copy, because storing the new order replaces the map entry. It supplies the order to
    // return to on failure and the revision sent with the request.
    const NativeClassSeriesResponse fallback = *found;
    qsizetype from = -1;
    qsizetype to = -1;
    for (qsizetype i = 0; i < fallback.lectures.size(); ++i) {
        if (fallback.lectures.at(i).record.id == lectureId)
            from = i;
        if (fallback.lectures.at(i).record.id == targetId)
            to = i;
    }
    if (from < 0 || to < 0 || from == to)
        co_return;
    NativeClassSeriesResponse moved = fallback;
    const NativeClassLecture lecture = moved.lectures.takeAt(from);
    // The index is the target's place before the removal. In a, b, c, d, dropping a on c gives b,
    // c, a, d, so a downward move lands after the target; dropping d on b gives a, d, b, c, before
    // it.
    moved.lectures.insert(to, lecture);
    // Shows the new order before the server has answered.
    store(project.id, moved);

    QJsonArray order;
    for (const NativeClassLecture &l : std::as_const(moved.lectures))
        order.append(l.record.id);
    const QJsonObject action{{QStringLiteral("action"), QStringLiteral("reorder")}, {QStringLiteral("sessionIds"), order}};
    Tasks::Guard guard(this);
    const quint64 epoch = m_accountEpoch;
    const auto sent = co_await guard(
        Tasks::attempt(m_services.load(project.id, ownerOf(project), fallback.revision, action)));
    // A reply for an account that is gone is neither shown nor followed by a read.
    if (m_accountEpoch != epoch)
        co_return;
    if (sent) {
        // The server's answer replaces the local guess, bringing the revision that the next move
        // will send.
        store(project.id, *sent.value);
        co_return;
    }
    // The old order returns first, so it stands even if the read that follows fails. That read
    // then fetches the current state, as the held copy may be out of date.
    store(project.id, fallback);
    const auto reread = co_await guard(Tasks::attempt(read(project)));
    if (reread && m_accountEpoch == epoch)
        store(project.id, *reread.value);
}
