/*
 * Ties lines in the chat to questions put to teammates, using the ask's id, kept in each line's
 * handoffId. ask() creates the ask and returns the line without adding it to the chat; sent() and
 * discarded() later find the line by that id, change the chat and save it. Both wait for a running
 * load before touching the messages. Pinned asks and sheets come from the asks store, which may be
 * absent.
 */
#include "projects/TeammateAskLines.h"

#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/NativeCaptureError.h"
#include "backend/projects/ProjectAskAPI.h"
#include "backend/projects/ProjectAsksStore.h"
#include "chat/AskConversation.h"
#include "platform/Tasks.h"
#include "projects/ProjectAskServices.h"

using namespace Qt::Literals::StringLiterals;

// The chat and the services are held by reference, so both must outlive this object.
TeammateAskLines::TeammateAskLines(AskConversation &chat, const ProjectAskServices &services, AccountSession *account,
                                   ProjectAsksStore *asks, Hooks hooks, QObject *parent)
    : QObject(parent), m_chat(chat), m_services(services), m_account(account), m_asks(asks), m_hooks(std::move(hooks))
{
    if (m_asks)
        connect(m_asks, &ProjectAsksStore::rowsChanged, this, &TeammateAskLines::pinnedChanged);
}

// Member and question are taken by value because the coroutine still needs them after it suspends.
// A failed request comes back as a chat line too, not as an exception.
QCoro::Task<AskChatMessage> TeammateAskLines::ask(ProjectChatMember member, QString question)
{
    Tasks::Guard guard(this);
    const ProjectsClient client(m_account);
    const QJsonObject body = ProjectAskAPI::createBody(question, member);
    const auto created = co_await guard(Tasks::attempt(m_services.createAsk(client, m_hooks.project(), body)));
    AskChatMessage line;
    line.role = AskChatMessage::Role::assistant;
    if (created) {
        const ProjectChatAskReply &ask = *created.value;
        // A draft waits for its sending, which turns the line into the sent one.
        line.content = ask.draft ? u"To "_s + ask.toName + u": "_s + ask.request
                                 : ProjectAskDraftEvents::sentLine(ask.toName, ask.request);
        // Only a created ask gets the id. The failure line below has none, so messageIdFor(),
        // sent() and discarded() pass over it.
        line.handoffId = ask.id;
    } else {
        line.content = u"I couldn\u2019t ask "_s + member.name + u". "_s
                       + TovrinNativeCaptureAPI::sentenceFor(created.error);
    }
    co_return line;
}

QString TeammateAskLines::messageIdFor(const QString &askId) const
{
    // Searches from the newest line back, so if several lines carry the ask's id the latest one is
    // returned; an empty string means no line has it.
    for (qsizetype i = m_chat.messages().size() - 1; i >= 0; --i)
        if (m_chat.messages().at(i).handoffId && *m_chat.messages().at(i).handoffId == askId)
            return m_chat.messages().at(i).id;
    return QString();
}

std::optional<ProjectChatRules::TeammateAskSheet> TeammateAskLines::sheetFor(const QString &askId,
                                                                              const QString &viewerId) const
{
    if (!m_asks)
        return std::nullopt;
    const std::optional<ProjectAsk> ask = m_asks->ask(askId, m_hooks.project());
    if (!ask)
        return std::nullopt;
    return ProjectChatRules::sheetFor(*ask, viewerId);
}

bool TeammateAskLines::hasPinned() const
{
    return m_asks && !m_asks->pinned(m_hooks.project()).isEmpty();
}

QCoro::Task<> TeammateAskLines::load()
{
    QPointer<ProjectAsksStore> store = m_asks;
    if (!store)
        co_return;
    // Nothing of this object is used after the wait, so no guard is needed here.
    co_await store->loadForAccount(m_hooks.project());
}

QCoro::Task<> TeammateAskLines::sent(QString id, QString line, QString user)
{
    Tasks::Guard guard(this);
    // A running load ends first: it would otherwise replace the changed line with the stored one.
    co_await guard(m_chat.joinLoad());
    for (qsizetype i = 0; i < m_chat.messages().size(); ++i) {
        // A line without an ask holds an empty optional, which compares unequal to any id and is
        // skipped.
        if (m_chat.messages().at(i).handoffId != id)
            continue;
        // When the text already matches, a repeated call neither publishes nor saves again.
        if (m_chat.messages().at(i).content == line)
            co_return;
        m_chat.message(i).content = line;
        m_chat.publish();
        co_await guard(m_hooks.save(user));
        co_return;
    }
}

QCoro::Task<bool> TeammateAskLines::discarded(QString id, QString user)
{
    Tasks::Guard guard(this);
    const ProjectsClient client(m_account);
    // A running load ends first: it would otherwise bring the withdrawn line back.
    co_await guard(m_chat.joinLoad());
    QStringList removed;
    QList<AskChatMessage> kept;
    // Takes out every line with this id, whereas sent() stops at the first. The ids are collected
    // because the stored history is deleted by message id.
    for (const AskChatMessage &m : std::as_const(m_chat.messages())) {
        if (m.handoffId == id)
            removed.append(m.id);
        else
            kept.append(m);
    }
    // No line to withdraw counts as success, and nothing is saved or deleted.
    if (removed.isEmpty())
        co_return true;
    m_chat.setMessages(std::move(kept));
    co_await guard(m_hooks.save(user));
    // Saving never removes rows: the withdrawn lines are deleted from the stored history too,
    // or they would come back with the next load.
    const auto deleted = co_await guard(Tasks::attempt(m_services.deleteMessages(client, removed, m_hooks.project().id, user)));
    // False means the stored rows could not be deleted, although the chat itself has already
    // dropped the lines.
    co_return bool(deleted);
}
