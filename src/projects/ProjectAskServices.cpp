/*
 * Fills in the calls a project chat needs, so that a caller can replace some and leave the rest to
 * the real backend. Each empty member gets a default built on the project client, the asks store
 * or the account; members already set are kept. Without a store, creating an ask throws; without
 * an account, nobody can be asked.
 */
#include "projects/ProjectAskServices.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/chat/ChatClient.h"
#include "backend/projects/ProjectAsksStore.h"
#include "chat/NativeChatAttachmentStore.h"
#include "projects/ProjectAskContext.h"
#include "projects/TeammateAskMembers.h"

#include <QCoroTimer>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

// The struct comes in by value, so the defaults go into this copy and the caller's own stays as it
// was.
ProjectAskServices ProjectAskServices::withDefaults(ProjectAskServices s, ProjectAsksStore *asks, AccountSession *account)
{
    if (!s.stream)
        s.stream = ChatAnswerStream::backendStream();
    if (!s.loadMessages)
        s.loadMessages = [](const ProjectsClient &client, QString projectId, QString userId) {
            return client.loadChat(std::move(projectId), std::move(userId));
        };
    if (!s.saveMessages)
        s.saveMessages = [](const ProjectsClient &client, QList<NativeChatMessageRecord> records,
                            ProjectRowData project, QString userId) {
            return client.saveChat(std::move(records), std::move(project), std::move(userId));
        };
    if (!s.clearMessages)
        s.clearMessages = [](const ProjectsClient &client, QString projectId, QString userId) {
            return client.clearChat(std::move(projectId), std::move(userId));
        };
    if (!s.deleteMessages)
        s.deleteMessages = [](const ProjectsClient &client, QStringList ids, QString projectId, QString userId) {
            return client.deleteChatMessages(std::move(ids), std::move(projectId), std::move(userId));
        };
    if (!s.clearAttachments)
        s.clearAttachments = [](const ProjectsClient &client, QString scope, QString scopeId) {
            // Clearing needs an account grant as well as the scope. The scope is packed into this
            // function, and the chat client calls it with the stored grant.
            const auto clear = [scope = std::move(scope), scopeId = std::move(scopeId)](AccountGrant grant) {
                return NativeChatAttachmentStore::clear(scope, scopeId, std::move(grant));
            };
            return ChatClient(client.account()).withGrant(clear, ChatClient::Grant::Stored);
        };
    if (!s.readMention)
        s.readMention = &ProjectAskMention::find;
    // The pause suspends the coroutine rather than the thread, so the event loop keeps running
    // meanwhile.
    if (!s.sleep)
        s.sleep = [](int ms) -> QCoro::Task<> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); };
    // The asks' calls read the store and the account when the call is made.
    if (!s.createAsk)
        s.createAsk = [asks](const ProjectsClient &client, ProjectRowData project,
                             QJsonObject body) -> QCoro::Task<ProjectChatAskReply> {
            QPointer<ProjectAsksStore> store = asks;
            if (!store)
                throw NativeCaptureError::server(u"The ask could not be sent. Please try again."_s);
            // The token held now, as every project call takes.
            const AccountGrant grant = AccountCalls(client.account()).storedGrant();
            // The client is only a reference, so its grant is read before this suspension and the
            // client is not used afterwards. The reply is built from the ask the store returns,
            // not from the body sent.
            const ProjectAsk ask = co_await store->act(std::move(project), grant, std::move(body));
            co_return ProjectChatAskReply{ask.id, ask.draft, ask.to.name, ask.request};
        };
    if (!s.askableMembers)
        s.askableMembers = [account](const ProjectRowData &project) {
            // Worked out at each call, so the list follows the project passed in and the account's
            // state at that time.
            return account ? TeammateAskMembers::askable(project, *account) : QList<ProjectAskMember>();
        };
    return s;
}
