/*
 * Adds the project's side to the general discussion thread: the default backend calls, the project
 * and owner ids, the meetings that can be mentioned, and opening such a meeting. The base class
 * holds the services and the thread id; this class fills the services left empty and uses the
 * project id as the thread id. Meetings arrive with a thread read through applyRead(), while the
 * session records needed to open one come from the session store.
 */
#include "chat/ProjectDiscussionViewModel.h"

#include "backend/api/TovrinNativeCaptureAPIDiscussion.h"
#include "backend/api/TovrinNativeCaptureAPILive.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/DiscussionMentions.h"
#include "platform/Tasks.h"

using namespace Qt::Literals::StringLiterals;

ProjectDiscussionViewModel::ProjectDiscussionViewModel(QObject *parent)
    : ProjectDiscussionViewModel(Dependencies{}, nullptr, parent)
{
}

ProjectDiscussionViewModel::ProjectDiscussionViewModel(Dependencies deps, NativeSessionStore *sessions, QObject *parent)
    : DiscussionThreadModel(std::move(deps), parent)
    , m_sessions(sessions)
{
    // Has to wait until the base has taken over `deps`, because the gaps are looked for in
    // services().
    fillDefaults();
}

// Fills only the services the caller left empty, so a caller can replace one call and keep the
// defaults for the others.
void ProjectDiscussionViewModel::fillDefaults()
{
    namespace API = TovrinNativeCaptureAPI;
    Services &s = services();
    if (!s.read) {
        s.read = [](QString id, QString owner, QString after, QString token) -> QCoro::Task<Read> {
            const API::ProjectDiscussion thread = co_await API::projectDiscussion(id, owner, after, token);
            Read read;
            read.messages = thread.messages;
            read.people = thread.people;
            read.meetings = thread.meetings;
            read.canPost = thread.canPost;
            co_return read;
        };
    }
    if (!s.post) {
        s.post = [](QString id, QString owner, QString body, QString token) -> QCoro::Task<NativeDiscussionMessage> {
            const QJsonObject payload{{u"projectId"_s, id}, {u"ownerUserId"_s, owner}, {u"body"_s, body}};
            const QJsonObject reply = co_await API::requestJSON(u"/api/project-discussion"_s, u"POST"_s, payload, token,
                                                                20, u"Your message was not sent."_s);
            // A reply without a readable message object ends in the same exception as any other
            // invalid response, so the caller never gets an empty message as if it had been
            // posted.
            const QJsonValue message = reply.value(QLatin1String("message"));
            if (message.isObject()) {
                if (auto stored = NativeDiscussionMessage::fromPayload(message.toObject()))
                    co_return *stored;
            }
            throw NativeCaptureError::invalidResponse();
        };
    }
    if (!s.remove) {
        s.remove = [](QString id, QString owner, QString messageId, QString token) -> QCoro::Task<> {
            const QJsonObject payload{{u"projectId"_s, id}, {u"ownerUserId"_s, owner}, {u"messageId"_s, messageId}};
            co_await API::requestJSON(u"/api/project-discussion"_s, u"DELETE"_s, payload, token, 20,
                                      u"The message was not deleted."_s);
        };
    }
    if (!s.listen) {
        s.listen = [](QString id, QString owner, QString token, API::LiveEventHandler onEvent,
                      QPointer<NativeCancellation> cancellation) {
            return API::listenToProjectDiscussion(id, owner, token, std::move(onEvent), cancellation);
        };
    }
    fillSafetyDefaults();
}

void ProjectDiscussionViewModel::setProjectId(const QString &id)
{
    if (m_projectId == id)
        return;
    m_projectId = id;
    // The new id is stored before the switch and announced after it, so code reached from either
    // step already reads the new project id.
    switchThread(id);
    emit projectIdChanged();
}

// Unlike setProjectId(), this does not switch the thread; it stores the id and announces it.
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
    // A read without a meetings value keeps the list already held, while an empty list clears it.
    // An equal list emits nothing, which spares views a rebuild.
    if (read.meetings && *read.meetings != m_meetings) {
        m_meetings = *read.meetings;
        emit meetingsChanged();
    }
}

// Replaces both mention lists with what the typed text and the picked names yield.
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

// Looks in the local records first, so a known meeting opens without a request. Otherwise it
// reloads the store once and looks again. The id is taken by value because the coroutine outlives
// the caller's argument.
QCoro::Task<> ProjectDiscussionViewModel::openMeetingNow(QString meetingId)
{
    Tasks::Guard guard(this);
    // Returns a copy of the record, so the result does not depend on the store's list staying
    // unchanged. Capturing `meetingId` by reference works across the waits because the parameter
    // lives in the coroutine's frame.
    const auto find = [this, &meetingId]() -> std::optional<NativeSessionRecord> {
        if (!m_sessions)
            return std::nullopt;
        for (const NativeSessionRecord &record : m_sessions->sessions()) {
            if (record.id == meetingId)
                return record;
        }
        return std::nullopt;
    };
    if (const auto record = find()) {
        emit openSession(record->rowData());
        co_return;
    }
    // Remembers the thread the request came from. If the user moves from project A to project B
    // during the reload, a failed lookup sets no status in B; a found meeting still opens.
    const QString noted = threadId();
    const QString token = co_await guard(this->token());
    // The store is read after the token wait, so one set in the meantime is the one reloaded.
    // Without a store the second lookup finds nothing and the status below is set.
    if (QPointer<NativeSessionStore> store = m_sessions)
        co_await guard(store->reload(token, true));
    if (const auto record = find()) {
        emit openSession(record->rowData());
        co_return;
    }
    if (threadId() == noted)
        setStatus(u"That meeting isn't available on this device yet."_s);
}
