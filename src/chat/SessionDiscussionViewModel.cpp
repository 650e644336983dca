/*
 * Binds the general discussion thread to one session by supplying the service calls that address
 * it by session id and owner. Both constructors end in fillDefaults(), which leaves calls already
 * supplied through the dependencies alone. A new session id switches the base's thread, while a
 * new owner is only stored and announced.
 */
#include "chat/SessionDiscussionViewModel.h"

#include "backend/api/TovrinNativeCaptureAPIDiscussion.h"
#include "backend/api/TovrinNativeCaptureAPILive.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The discussion calls take the whole record; only its id and owner are read.
NativeSessionRecord recordOf(const QString &sessionId, const QString &ownerUserId)
{
    // The other fields keep their defaults, so this record is fit only for addressing a call.
    NativeSessionRecord record;
    record.id = sessionId;
    record.ownerUserId = ownerUserId;
    return record;
}

} // namespace

SessionDiscussionViewModel::SessionDiscussionViewModel(QObject *parent)
    : SessionDiscussionViewModel(Dependencies{}, parent)
{
}

SessionDiscussionViewModel::SessionDiscussionViewModel(Dependencies deps, QObject *parent)
    : DiscussionThreadModel(std::move(deps), parent)
{
    fillDefaults();
}

void SessionDiscussionViewModel::fillDefaults()
{
    using Client = Services::Client;
    Services &s = services();
    // Each call is tested on its own, so a caller can replace one and keep the defaults for the
    // rest.
    if (!s.read) {
        // The lambda captures nothing and takes its arguments by value: they live in the
        // coroutine's frame and stay valid while the request is suspended.
        s.read = [](Client client, QString id, QString owner, QString after) -> QCoro::Task<Read> {
            const TovrinNativeCaptureAPI::SessionDiscussion thread = co_await client.sessionThread(recordOf(id, owner), after);
            Read read;
            read.messages = thread.messages;
            read.people = thread.people;
            co_return read;
        };
    }
    if (!s.post) {
        s.post = [](Client client, QString id, QString owner, QString body) {
            return client.postToSession(recordOf(id, owner), std::move(body));
        };
    }
    if (!s.remove) {
        s.remove = [](Client client, QString id, QString owner, QString messageId) {
            return client.deleteFromSession(recordOf(id, owner), std::move(messageId));
        };
    }
    if (!s.listen) {
        s.listen = [](Client client, QString id, QString owner, TovrinNativeCaptureAPI::LiveEventHandler onEvent,
                      QPointer<NativeCancellation> cancellation) {
            return client.listenToSession(recordOf(id, owner), std::move(onEvent), cancellation);
        };
    }
    fillSafetyDefaults();
}

void SessionDiscussionViewModel::setSessionId(const QString &id)
{
    if (m_sessionId == id)
        return;
    // Stored before the switch, so code that reads sessionId() during it, or on the signal, gets
    // the new id.
    m_sessionId = id;
    switchThread(id);
    emit sessionIdChanged();
}

void SessionDiscussionViewModel::setOwnerUserId(const QString &ownerUserId)
{
    if (m_ownerUserId == ownerUserId)
        return;
    m_ownerUserId = ownerUserId;
    emit ownerUserIdChanged();
}

QString SessionDiscussionViewModel::surface() const
{
    return u"session"_s;
}

void SessionDiscussionViewModel::clearOnSwitch()
{
    setDraftMentions({});
}
