#include "chat/SessionDiscussionViewModel.h"

#include "backend/api/TovrinNativeCaptureAPIDiscussion.h"
#include "backend/api/TovrinNativeCaptureAPILive.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The discussion calls take the whole record; only its id and owner are read.
NativeSessionRecord recordOf(const QString &sessionId, const QString &ownerUserId)
{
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
    namespace API = TovrinNativeCaptureAPI;
    Services &s = services();
    if (!s.read) {
        s.read = [](QString id, QString owner, QString after, QString token) -> QCoro::Task<Read> {
            const API::SessionDiscussion thread = co_await API::sessionDiscussion(recordOf(id, owner), after, token);
            Read read;
            read.messages = thread.messages;
            read.people = thread.people;
            co_return read;
        };
    }
    if (!s.post) {
        s.post = [](QString id, QString owner, QString body, QString token) {
            return API::postDiscussionMessage(recordOf(id, owner), body, token);
        };
    }
    if (!s.remove) {
        s.remove = [](QString id, QString owner, QString messageId, QString token) {
            return API::deleteDiscussionMessage(recordOf(id, owner), messageId, token);
        };
    }
    if (!s.listen) {
        s.listen = [](QString id, QString owner, QString token, API::LiveEventHandler onEvent,
                      QPointer<NativeCancellation> cancellation) {
            return API::listenToSessionDiscussion(recordOf(id, owner), token, std::move(onEvent), cancellation);
        };
    }
    fillSafetyDefaults();
}

void SessionDiscussionViewModel::setSessionId(const QString &id)
{
    if (m_sessionId == id)
        return;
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
