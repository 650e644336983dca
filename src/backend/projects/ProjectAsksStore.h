#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/projects/ProjectAskAPI.h"
#include "backend/projects/ProjectAsk.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AccountSession;
class NotificationCenter;

// The notices that a draft ask was sent or discarded, posted once the backend confirmed.
namespace ProjectAskDraftEvents {
// "Asked " + recipient's name + ": " + request.
QString sentLine(const ProjectAsk &ask);
QString sentLine(const QString &recipientName, const QString &request);
void sent(NotificationCenter &notices, const ProjectAsk &ask);
void discarded(NotificationCenter &notices, const ProjectAsk &ask);
} // namespace ProjectAskDraftEvents

// The asks of every project the user has opened, by project id. Every view that shows an ask
// looks it up here, and every change goes through here, so one answer of the backend lands in
// one place. One list request per project at a time; each change replaces a project's whole
// list. Emptied when the account changes. Actions started from views run here, so a request
// that was sent still updates the store after its sheet is gone. Main thread only.
class ProjectAsksStore : public QObject
{
    Q_OBJECT

public:
    struct Dependencies
    {
        AccountSession *account = nullptr;
        // Where the draft notices go; none posts nothing.
        NotificationCenter *notices = nullptr;
        // Hides a tip of the account until a time (seconds since 1970; negative: for good).
        std::function<void(const QString &tip, double until)> hideTip;
    };

    explicit ProjectAsksStore(Dependencies deps, QObject *parent = nullptr);

    const QHash<QString, QList<ProjectAsk>> &rows() const { return m_rows; }
    // The project's asks; empty when it never loaded.
    QList<ProjectAsk> asks(const QString &projectId) const { return m_rows.value(projectId); }
    bool hasLoaded(const QString &projectId) const { return m_rows.contains(projectId); }
    bool isLoading(const QString &projectId) const { return m_loading.contains(projectId); }

    // Loads the project's asks, one load per project at a time; never throws, a failure keeps
    // what was held. Classes have no asks; an empty token loads nothing.
    QCoro::Task<> load(ProjectRowData project, QString token);
    // The first ask of the project with that id.
    std::optional<ProjectAsk> ask(const QString &askId, const ProjectRowData &project) const;
    // The project's pinned asks that are neither limited nor drafts, in list order.
    QList<ProjectAsk> pinned(const ProjectRowData &project) const;
    // Pins or unpins at once and sends it; a refusal puts the old state back (or removes an ask
    // the server calls withdrawn) and rethrows.
    QCoro::Task<> setPinned(bool value, ProjectAsk ask, ProjectRowData project, QString token);
    // Sends one action and puts the returned ask first in its project's list (a withdrawn one is
    // dropped). "create" hides the asks tip for good.
    QCoro::Task<ProjectAsk> act(ProjectRowData project, QString token, QJsonObject body);
    // The same with a grant taken by the caller.
    QCoro::Task<ProjectAsk> act(ProjectRowData project, AccountGrant grant, QJsonObject body)
    {
        return act(std::move(project), AccountCalls::tokenOf(grant), std::move(body));
    }

    // The token for an ask action: renewed first when signed in (a failed renewal is ignored),
    // then the stored one, or the empty text.
    QCoro::Task<QString> accessToken();
    // Empties every project's list and the loads in flight (the account ended).
    void forgetAccount();

    // Actions started by views. Each runs here to its end; `context` is the view or sheet that
    // asked (held weakly): the callbacks run only while it lives.
    //
    // Loads the project's asks with the account's token (see accessToken).
    void reload(const ProjectRowData &project);
    QCoro::Task<> loadForAccount(ProjectRowData project);
    // Runs the actions in order (for example "edit" then "send"), stopping at the first failure;
    // onDone gets the last returned ask. A draft that "send" sent or "withdraw" discarded is
    // announced on the notices.
    void perform(const ProjectRowData &project, const QList<QJsonObject> &bodies, QObject *context,
                 std::function<void(const ProjectAsk &)> onDone, std::function<void(const QString &)> onError);
    void pin(bool value, const ProjectAsk &ask, const ProjectRowData &project, QObject *context,
             std::function<void()> onDone, std::function<void(const QString &)> onError);
    void requestRewrite(const ProjectRowData &project, const QJsonObject &body, QObject *context,
                        std::function<void(const ProjectAskAPI::Rewrite &)> onDone,
                        std::function<void(const QString &)> onError);
    // Uploads the files in turn, then sends "reply" with them after the ones already uploaded.
    // onProgress hears how many files are up so far.
    struct ReplyDraft
    {
        QString askId;
        QString notes;
        QString links;
        QStringList filePaths;
        QList<ProjectAskFile> uploaded;
    };
    void reply(const ProjectRowData &project, const ReplyDraft &draft, QObject *context,
               std::function<void(const ProjectAsk &)> onDone, std::function<void(const QString &)> onError,
               std::function<void(int uploaded)> onProgress = {});
    // One reply file up with the account's token, for a sheet that uploads as files are picked.
    QCoro::Task<ProjectAskFile> upload(ProjectRowData project, QString askId, QString path);
    // Downloads a reply file; onDone gets the local path.
    void download(const ProjectAskFile &file, QObject *context, std::function<void(const QString &)> onDone,
                  std::function<void(const QString &)> onError);

signals:
    // A project's list changed (loaded, acted on, pinned, or emptied: then projectId is empty).
    void rowsChanged(const QString &projectId);

private:
    void store(const QString &projectId, QList<ProjectAsk> list);
    QCoro::Task<ProjectAsk> performAll(ProjectRowData project, QList<QJsonObject> bodies);
    QCoro::Task<ProjectAsk> replyWith(ProjectRowData project, ReplyDraft draft, std::function<void(int)> onProgress);

    QPointer<AccountSession> m_account;
    QPointer<NotificationCenter> m_notices;
    std::function<void(const QString &, double)> m_hideTip;
    QHash<QString, QList<ProjectAsk>> m_rows;
    QSet<QString> m_loading;
    QString m_userId;
    // Moves on when the account changes: replies to requests of the earlier account are dropped.
    quint64 m_generation = 0;
};
