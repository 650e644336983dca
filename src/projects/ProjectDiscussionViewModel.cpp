/*
 * Fits the shared discussion thread to a project's chat. It fills the base model's service
 * functions with project endpoints, turns a project id into a thread switch, and keeps the
 * meetings that reads bring along. Opening a mentioned meeting goes through the session store,
 * with one reload when it is missing, and ends in the openSession signal or a status text.
 */
#include "projects/ProjectDiscussionViewModel.h"
#include "projects/ProjectScreenContext.h"

#include "backend/projects/ProjectsClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/DiscussionMentions.h"
#include "platform/Tasks.h"

using namespace Qt::Literals::StringLiterals;

// Empty dependencies leave every service unset, so fillDefaults() supplies the project endpoints.
ProjectDiscussionViewModel::ProjectDiscussionViewModel(QObject *parent)
    : ProjectDiscussionViewModel(Dependencies{}, nullptr, parent)
{
}

ProjectDiscussionViewModel::ProjectDiscussionViewModel(Dependencies deps, NativeSessionStore *sessions, QObject *parent)
    : DiscussionThreadModel(std::move(deps), parent)
    , m_sessions(sessions)
{
    fillDefaults();
}

// Each service is tested separately, so a caller can replace one, such as read, and keep the
// defaults for the others. It runs after the base constructor, which has taken the given
// dependencies by then.
void ProjectDiscussionViewModel::fillDefaults()
{
    using Client = Services::Client;
    Services &s = services();
    if (!s.read) {
        // This lambda is itself a coroutine. It captures nothing and takes its arguments by value,
        // so they live in its frame for as long as the request runs.
        s.read = [](Client client, QString id, QString owner, QString after) -> QCoro::Task<Read> {
            const TovrinNativeCaptureAPI::ProjectDiscussion thread = co_await client.projectThread(id, owner, after);
            Read read;
            read.messages = thread.messages;
            read.people = thread.people;
            read.meetings = thread.meetings;
            read.canPost = thread.canPost;
            co_return read;
        };
    }
    if (!s.post) {
        s.post = [](Client client, QString id, QString owner, QString body) {
            return client.postToProject(std::move(id), std::move(owner), std::move(body));
        };
    }
    if (!s.remove) {
        s.remove = [](Client client, QString id, QString owner, QString messageId) {
            return client.deleteFromProject(std::move(id), std::move(owner), std::move(messageId));
        };
    }
    if (!s.listen) {
        s.listen = [](Client client, QString id, QString owner, TovrinNativeCaptureAPI::LiveEventHandler onEvent,
                      QPointer<NativeCancellation> cancellation) {
            return client.listenToProject(std::move(id), std::move(owner), std::move(onEvent), cancellation);
        };
    }
    fillSafetyDefaults();
}

void ProjectDiscussionViewModel::setProjectId(const QString &id)
{
    if (m_projectId == id)
        return;
    // Stored before the switch and announced after it, so listeners to projectIdChanged find the
    // thread already switched.
    m_projectId = id;
    switchThread(id);
    emit projectIdChanged();
}

// Changes the owner only; the thread is not switched.
void ProjectDiscussionViewModel::setOwnerUserId(const QString &ownerUserId)
{
    if (m_ownerUserId == ownerUserId)
        return;
    m_ownerUserId = ownerUserId;
    emit ownerUserIdChanged();
}

void ProjectDiscussionViewModel::setSessionStore(NativeSessionStore *store)
{
    if (m_sessions == store)
        return;
    m_sessions = store;
    emit sessionStoreChanged();
}

QVariantList ProjectDiscussionViewModel::meetingsVariant() const
{
    QVariantList list;
    for (const NativeDiscussionMeeting &meeting : m_meetings)
        list.append(QVariant::fromValue(meeting));
    return list;
}

QString ProjectDiscussionViewModel::surface() const
{
    return u"project"_s;
}

void ProjectDiscussionViewModel::applyRead(const Read &read)
{
    // An absent list means the read said nothing about meetings and the old ones stay; a present
    // but empty list clears them. An equal list emits no signal.
    if (read.meetings && *read.meetings != m_meetings) {
        m_meetings = *read.meetings;
        emit meetingsChanged();
    }
}

// Replaces both lists on the message with what the text and the picked names yield, rather than
// adding to them.
void ProjectDiscussionViewModel::fillPendingMentions(NativeDiscussionMessage &message, const QString &text,
                                                     const QMap<QString, QString> &picked) const
{
    const DiscussionDraftMentions mentions = discussionDraftMentions(text, picked);
    message.mentions = mentions.meetings;
    message.people = mentions.people;
}

void ProjectDiscussionViewModel::openMeeting(const QString &meetingId)
{
    Tasks::launch(openMeetingNow(meetingId), this);
}

QCoro::Task<> ProjectDiscussionViewModel::openMeetingNow(QString meetingId)
{
    Tasks::Guard guard(this);
    // Returns a copy, so no pointer into the store is held over the reload.
    const auto find = [this, &meetingId]() -> std::optional<NativeSessionRecord> {
        if (const NativeSessionRecord *record = m_sessions ? m_sessions->session(meetingId) : nullptr)
            return *record;
        return std::nullopt;
    };
    // A meeting already in the store opens without any network call.
    if (const auto record = find()) {
        emit openSession(record->rowData());
        co_return;
    }
    // Noted before the first wait, because the user may switch threads while the reload runs.
    const QString noted = threadId();
    const DiscussionsClient client = co_await guard(preparedClient());
    if (QPointer<NativeSessionStore> store = m_sessions) {
        // Built on the discussion client's account, so the reload speaks for the same account as
        // the thread.
        const ProjectsClient sessions(client.account());
        co_await guard(sessions.reloadSessions(*store));
    }
    if (const auto record = find()) {
        emit openSession(record->rowData());
        co_return;
    }
    // After a switch, the text would appear under the wrong thread. Only the message is held back:
    // a meeting that was found opens regardless.
    if (threadId() == noted)
        setStatus(u"That meeting isn't available on this device yet."_s);
}

void ProjectDiscussionViewModel::setContext(ProjectScreenContext *context)
{
    if (m_context == context)
        return;
    m_context = context;
    // A null context is merely remembered; the account and session store set earlier stay in use.
    if (!context)
        return;
    setAccount(context->account());
    setSessionStore(context->sessions());
}
