/*
 * Holds the asks of each project in memory for the current account and keeps them in step with the
 * backend. The entry points with callbacks launch coroutines that first get an access token and
 * then call the ask endpoints; changed lists go through one function that replaces the project's
 * list and emits rowsChanged. An account change raises a generation counter, and coroutines that
 * would write rows compare it after waiting, so a late reply for the previous account is not
 * stored. Rewrites, single uploads and downloads leave the rows alone.
 */
#include "backend/projects/ProjectAsksStore.h"

#include "backend/AccountSession.h"
#include "design/NotificationCenter.h"
#include "platform/Tasks.h"

namespace {

const QString asksTip = QStringLiteral("project-agent");

bool isClass(const ProjectRowData &project)
{
    return project.projectType == QLatin1String("class_series");
}

} // namespace

namespace ProjectAskDraftEvents {

QString sentLine(const ProjectAsk &ask)
{
    return sentLine(ask.to.name, ask.request);
}

QString sentLine(const QString &recipientName, const QString &request)
{
    return QStringLiteral("Asked ") + recipientName + QStringLiteral(": ") + request;
}

void sent(NotificationCenter &notices, const ProjectAsk &ask)
{
    emit notices.tovrinAskDraftSent(ask.id, sentLine(ask));
}

void discarded(NotificationCenter &notices, const ProjectAsk &ask)
{
    emit notices.tovrinAskDraftDiscarded(ask.id);
}

} // namespace ProjectAskDraftEvents

ProjectAsksStore::ProjectAsksStore(Dependencies deps, QObject *parent)
    : QObject(parent), m_account(deps.account), m_notices(deps.notices), m_hideTip(std::move(deps.hideTip))
{
    if (m_account) {
        m_userId = m_account->userId();
        // Another account (or nobody) must never see these asks.
        connect(m_account, &AccountSession::changed, this, [this] {
            const QString userId = m_account && m_account->isSignedIn() ? m_account->userId() : QString();
            // A change signal for the same signed-in user keeps the rows. Being signed out gives
            // an empty id, which clears them even if the id was empty before.
            if (userId == m_userId && !userId.isEmpty())
                return;
            m_userId = userId;
            forgetAccount();
        });
    }
}

// Emits even when the new list equals the old one; load() makes that comparison itself before
// calling.
void ProjectAsksStore::store(const QString &projectId, QList<ProjectAsk> list)
{
    m_rows.insert(projectId, std::move(list));
    emit rowsChanged(projectId);
}

void ProjectAsksStore::forgetAccount()
{
    // Raised before the early return below, because a first load may be running while no rows are
    // held yet. Clearing the loading marks lets the next account load the same project at once.
    ++m_generation;
    m_loading.clear();
    if (m_rows.isEmpty())
        return;
    m_rows.clear();
    // The empty project id stands for all projects, as the whole map was cleared.
    emit rowsChanged(QString());
}

QCoro::Task<> ProjectAsksStore::load(ProjectRowData project, QString token)
{
    // Class projects, an empty token and a project already being loaded all end here without an
    // error.
    if (isClass(project) || token.isEmpty() || m_loading.contains(project.id))
        co_return;
    // Copied now because `project` is moved into the request below.
    const QString projectId = project.id;
    const quint64 generation = m_generation;
    m_loading.insert(projectId);
    QPointer<ProjectAsksStore> self(this);
    const auto listed = co_await Tasks::attempt(ProjectAskAPI::list(std::move(project), std::move(token)));
    // The loading mark is left alone here: forgetAccount() has already cleared the set, and a mark
    // for this project could now belong to a newer load.
    if (!self || generation != m_generation)
        co_return;
    m_loading.remove(projectId);
    // A failed load keeps the rows held so far, and its mark is already gone, so the next call can
    // try again.
    if (!listed)
        co_return;
    const auto held = m_rows.constFind(projectId);
    // An unchanged list emits nothing. An empty reply for a project not held yet is still stored,
    // which records it as loaded.
    if (held != m_rows.constEnd() && *held == *listed.value)
        co_return;
    store(projectId, *listed.value);
}

std::optional<ProjectAsk> ProjectAsksStore::ask(const QString &askId, const ProjectRowData &project) const
{
    for (const ProjectAsk &ask : m_rows.value(project.id)) {
        if (ask.id == askId)
            return ask;
    }
    return std::nullopt;
}

QList<ProjectAsk> ProjectAsksStore::pinned(const ProjectRowData &project) const
{
    QList<ProjectAsk> result;
    for (const ProjectAsk &ask : m_rows.value(project.id)) {
        // Drafts and limited asks are left out even when their pin flag is set.
        if (ask.pinned && !ask.limited && !ask.draft)
            result.append(ask);
    }
    return result;
}

// Shows the new pin state at once and then asks the backend. Success replaces the row with the
// returned ask; failure sets the flag back or removes the row, and then throws so that the caller
// can show the message.
QCoro::Task<> ProjectAsksStore::setPinned(bool value, ProjectAsk ask, ProjectRowData project, QString token)
{
    const QString projectId = project.id;
    const quint64 generation = m_generation;
    // Sets `pinned` of the first ask with the id; false when there is none.
    const auto setFlag = [this, &projectId, &ask](bool pinned) {
        auto it = m_rows.find(projectId);
        if (it == m_rows.end())
            return;
        QList<ProjectAsk> list = *it;
        for (ProjectAsk &row : list) {
            if (row.id == ask.id) {
                row.pinned = pinned;
                store(projectId, std::move(list));
                return;
            }
        }
    };
    setFlag(value);

    QPointer<ProjectAsksStore> self(this);
    const auto sent = co_await Tasks::attempt(ProjectAskAPI::act(
        std::move(project), std::move(token),
        ProjectAskAPI::simpleBody(value ? QStringLiteral("pin") : QStringLiteral("unpin"), ask.id)));
    // With the store gone or the account changed, the rows are not touched, but a failure still
    // reaches the caller.
    if (!self || generation != m_generation) {
        if (!sent)
            std::rethrow_exception(sent.error);
        co_return;
    }
    if (sent) {
        // Looked up afresh, since a load or another action may have replaced the list during the
        // wait.
        auto it = m_rows.find(projectId);
        if (it == m_rows.end())
            co_return;
        QList<ProjectAsk> list = *it;
        for (ProjectAsk &row : list) {
            if (row.id == ask.id) {
                row = *sent.value;
                store(projectId, std::move(list));
                break;
            }
        }
        co_return;
    }
    const QString message = Tasks::messageFor(sent.error);
    if (message.contains(QLatin1String("withdrawn"), Qt::CaseInsensitive)) {
        // The server no longer has the ask: it leaves every view.
        if (m_rows.contains(projectId)) {
            QList<ProjectAsk> list = m_rows.value(projectId);
            list.removeIf([&ask](const ProjectAsk &row) { return row.id == ask.id; });
            store(projectId, std::move(list));
        }
    } else {
        // The flag becomes the opposite of `value`, as no earlier state is remembered: a failed
        // pin ends as unpinned.
        setFlag(!value);
    }
    std::rethrow_exception(sent.error);
}

QCoro::Task<ProjectAsk> ProjectAsksStore::act(ProjectRowData project, QString token, QJsonObject body)
{
    const QString projectId = project.id;
    const quint64 generation = m_generation;
    // Read before `body` is moved into the request.
    const bool creates = body.value(QStringLiteral("action")).toString() == QLatin1String("create");
    QPointer<ProjectAsksStore> self(this);
    // An error leaves the coroutine here, before any row has changed.
    ProjectAsk returned = co_await ProjectAskAPI::act(std::move(project), std::move(token), std::move(body));
    // The action has taken place on the backend, so its result is returned even though it is no
    // longer stored.
    if (!self || generation != m_generation)
        co_return returned;
    if (creates && m_hideTip)
        m_hideTip(asksTip, -1);
    QList<ProjectAsk> list = m_rows.value(projectId);
    // Removing before prepending avoids a duplicate and moves the changed ask to the front. With
    // rows A, B, C, a reply to C gives C, A, B, while withdrawing C gives A, B.
    list.removeIf([&returned](const ProjectAsk &row) { return row.id == returned.id; });
    if (returned.status != QLatin1String("withdrawn"))
        list.prepend(returned);
    store(projectId, std::move(list));
    co_return returned;
}

QCoro::Task<QString> ProjectAsksStore::accessToken()
{
    // A local guarded pointer, so that nothing of the store is needed after the wait, when the
    // store may be gone.
    QPointer<AccountSession> account = m_account;
    if (!account)
        co_return QString();
    // The outcome is dropped, failure included; the caller gets whichever token the account holds
    // afterwards.
    if (account->isSignedIn())
        co_await Tasks::attempt(AccountSession::currentTokenOf(account));
    // Tested again because the account object may have been destroyed during the wait.
    co_return account ? account->storedAccessToken() : QString();
}

void ProjectAsksStore::reload(const ProjectRowData &project)
{
    Tasks::launch(loadForAccount(project), this);
}

QCoro::Task<> ProjectAsksStore::loadForAccount(ProjectRowData project)
{
    Tasks::Guard guard(this);
    const QString token = co_await guard(accessToken());
    // Not wrapped in the guard: nothing of the store is used after this step, and load() checks
    // its own lifetime.
    co_await load(std::move(project), token);
}

// Runs the bodies strictly in order with one token. The first failure throws, so later bodies are
// not sent while earlier ones stay done. An empty list returns a default ask.
QCoro::Task<ProjectAsk> ProjectAsksStore::performAll(ProjectRowData project, QList<QJsonObject> bodies)
{
    Tasks::Guard guard(this);
    const QString token = co_await guard(accessToken());
    ProjectAsk last;
    for (const QJsonObject &body : std::as_const(bodies)) {
        const QString action = body.value(QStringLiteral("action")).toString();
        const QString askId = body.value(QStringLiteral("id")).toString();
        // Read before the request, because act() replaces the row with the returned ask and the
        // draft state would be lost. A body without an id, or an ask not held, counts as no draft.
        const std::optional<ProjectAsk> before = askId.isEmpty() ? std::nullopt : ask(askId, project);
        const bool wasDraft = before && before->draft;
        last = co_await guard(act(project, token, body));
        // Only sending or withdrawing a draft is announced. For an edit followed by a send, the
        // notice comes after the send.
        if (m_notices && wasDraft && action == QLatin1String("send"))
            ProjectAskDraftEvents::sent(*m_notices, last);
        else if (m_notices && wasDraft && action == QLatin1String("withdraw"))
            ProjectAskDraftEvents::discarded(*m_notices, last);
    }
    co_return last;
}

void ProjectAsksStore::perform(const ProjectRowData &project, const QList<QJsonObject> &bodies, QObject *context,
                               std::function<void(const ProjectAsk &)> onDone,
                               std::function<void(const QString &)> onError)
{
    Tasks::launch<ProjectAsk>(performAll(project, bodies), context ? context : this,
                              [onDone = std::move(onDone)](ProjectAsk ask) {
                                  if (onDone)
                                      onDone(ask);
                              },
                              [onError = std::move(onError)](const QString &message) {
                                  if (onError)
                                      onError(message);
                              });
}

void ProjectAsksStore::pin(bool value, const ProjectAsk &ask, const ProjectRowData &project, QObject *context,
                           std::function<void()> onDone, std::function<void(const QString &)> onError)
{
    // The lambda captures nothing and takes its values as parameters: the coroutine keeps its
    // parameters, whereas captures would die with the temporary closure at the end of this
    // statement.
    Tasks::launch(
        [](ProjectAsksStore *self, bool value, ProjectAsk ask, ProjectRowData project) -> QCoro::Task<> {
            Tasks::Guard guard(self);
            const QString token = co_await guard(self->accessToken());
            co_await guard(self->setPinned(value, std::move(ask), std::move(project), token));
        }(this, value, ask, project),
        context ? context : this,
        [onDone = std::move(onDone)] {
            if (onDone)
                onDone();
        },
        [onError = std::move(onError)](const QString &message) {
            if (onError)
                onError(message);
        });
}

void ProjectAsksStore::requestRewrite(const ProjectRowData &project, const QJsonObject &body, QObject *context,
                                      std::function<void(const ProjectAskAPI::Rewrite &)> onDone,
                                      std::function<void(const QString &)> onError)
{
    Tasks::launch<ProjectAskAPI::Rewrite>(
        [](ProjectAsksStore *self, ProjectRowData project, QJsonObject body) -> QCoro::Task<ProjectAskAPI::Rewrite> {
            Tasks::Guard guard(self);
            const QString token = co_await guard(self->accessToken());
            // The rewrite is only handed to the caller; no row changes until an edit is performed.
            co_return co_await ProjectAskAPI::rewrite(std::move(project), token, std::move(body));
        }(this, project, body),
        context ? context : this,
        [onDone = std::move(onDone)](ProjectAskAPI::Rewrite rewrite) {
            if (onDone)
                onDone(rewrite);
        },
        [onError = std::move(onError)](const QString &message) {
            if (onError)
                onError(message);
        });
}

QCoro::Task<ProjectAsk> ProjectAsksStore::replyWith(ProjectRowData project, ReplyDraft draft,
                                                    std::function<void(int)> onProgress)
{
    Tasks::Guard guard(this);
    const QString token = co_await guard(accessToken());
    // Starts with the files uploaded earlier, so they go into the reply without being sent again.
    QList<ProjectAskFile> files = draft.uploaded;
    for (const QString &path : std::as_const(draft.filePaths)) {
        // Files go up one at a time, and a failure ends the coroutine before the reply is sent.
        files.append(co_await guard(ProjectAskAPI::upload(project, token, draft.askId, path)));
        // Counts only the files of this run: with two uploaded earlier and three paths, it reports
        // 1, 2, 3.
        if (onProgress)
            onProgress(int(files.size() - draft.uploaded.size()));
    }
    // Sent last because the body lists the uploaded files; act() then puts the answered ask into
    // the rows.
    co_return co_await guard(act(std::move(project), token,
                                 ProjectAskAPI::replyBody(draft.askId, draft.notes, draft.links, files)));
}

void ProjectAsksStore::reply(const ProjectRowData &project, const ReplyDraft &draft, QObject *context,
                             std::function<void(const ProjectAsk &)> onDone,
                             std::function<void(const QString &)> onError, std::function<void(int)> onProgress)
{
    // Progress is called from inside the coroutine and not through the callbacks given to launch,
    // so it needs its own check that the context still exists.
    QPointer<QObject> watched(context ? context : this);
    std::function<void(int)> progress;
    if (onProgress) {
        progress = [watched, onProgress = std::move(onProgress)](int uploaded) {
            if (watched)
                onProgress(uploaded);
        };
    }
    Tasks::launch<ProjectAsk>(replyWith(project, draft, std::move(progress)), context ? context : this,
                              [onDone = std::move(onDone)](ProjectAsk ask) {
                                  if (onDone)
                                      onDone(ask);
                              },
                              [onError = std::move(onError)](const QString &message) {
                                  if (onError)
                                      onError(message);
                              });
}

// Uploads one file without sending a reply; the result can be passed later in the draft's
// `uploaded` list.
QCoro::Task<ProjectAskFile> ProjectAsksStore::upload(ProjectRowData project, QString askId, QString path)
{
    Tasks::Guard guard(this);
    const QString token = co_await guard(accessToken());
    co_return co_await ProjectAskAPI::upload(std::move(project), token, std::move(askId), std::move(path));
}

// Needs no project, as the store contributes only the access token; `onDone` receives the local
// path of the copy.
void ProjectAsksStore::download(const ProjectAskFile &file, QObject *context,
                                std::function<void(const QString &)> onDone,
                                std::function<void(const QString &)> onError)
{
    Tasks::launch<QString>(
        [](ProjectAsksStore *self, ProjectAskFile file) -> QCoro::Task<QString> {
            Tasks::Guard guard(self);
            const QString token = co_await guard(self->accessToken());
            co_return co_await ProjectAskAPI::download(std::move(file), token);
        }(this, file),
        context ? context : this,
        [onDone = std::move(onDone)](QString path) {
            if (onDone)
                onDone(path);
        },
        [onError = std::move(onError)](const QString &message) {
            if (onError)
                onError(message);
        });
}
