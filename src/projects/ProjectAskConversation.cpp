// The project Ask chat's conversation: sending a question and streaming its answer, the saved
// history and asks for teammates.
#include "projects/ProjectAskViewModel.h"
#include "backend/chat/ChatClient.h"

#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/projects/ProjectAskAPI.h"
#include "backend/projects/ProjectAsksStore.h"
#include "backend/projects/ProjectCloudStore.h"
#include "projects/ProjectAskContext.h"
#include "platform/Tasks.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Also shown when withdrawn ask lines could not be deleted from the stored history.
const QString notSaved = u"Project chat saved on this computer, but it could not sync. It will try again."_s;
const QString notLoaded = u"Project chat history could not load."_s;
const QString notCleared = u"Project chat cleared on this computer, but it could not sync. Try again."_s;
// Takes the place of the question when files are sent without any text, so that the request still
// has one.
const QString attachedOnly = u"Use the attached file with this project memory."_s;

} // namespace

// ---- Sending and streaming --------------------------------------------------------------------------

QCoro::Task<> ProjectAskViewModel::send(std::optional<QString> text, QString user,
                                        QPointer<NativeCancellation> cancellation)
{
    const ProjectsClient client = this->client();
    // A given text wins even when it is empty; the draft is read only when no text was passed at
    // all. With empty text and no attachments nothing is sent.
    QString question = (text ? *text : m_draft).trimmed();
    if (question.isEmpty() && !m_attachments.isEmpty())
        question = attachedOnly;
    // These refusals happen before anything changes, so a refused send leaves the draft and the
    // attachments as they were. Files still uploading also hold the send back.
    if (question.isEmpty() || isBusy() || m_isClearing || m_uploadingAttachments != 0)
        co_return;

    Tasks::Guard guard(this);
    // Busy from here on, so a second send during the first save or the load is refused.
    setClaimed(true);
    // A running load ends by replacing the whole message list, so a question appended before that
    // would be lost.
    co_await guard(m_chat.joinLoad());

    // Copied before the fields are cleared: the message, the request body and the restore after a
    // failure all need the files.
    const QList<ChatAttachment> files = m_attachments;
    setDraft(QString());
    setAttachments({});
    AskChatMessage asked;
    asked.id = newMessageID();
    asked.role = AskChatMessage::Role::user;
    asked.content = question;
    asked.attachments = files;
    asked.createdAt = now();
    m_chat.append(asked);
    // The question is saved before the answer is requested, so a failed or stopped answer does not
    // keep it from being stored.
    co_await guard(saveHistory(user));

    // Chosen here, not inside the stream, so that the failure branch can find the partial answer
    // and remove it.
    const QString answerID = newMessageID();
    // The phase is set before the claim is released, so there is no moment between the two with
    // neither in place.
    setPhase(ProjectChatPhase::finding);
    setClaimed(false);

    std::exception_ptr failure;
    // A cancellation during the save above skips the request altogether; the question stays in the
    // conversation. A null token means the send cannot be cancelled through it.
    if (!cancellation || !cancellation->isCancelled()) {
        // The messages already include the question appended above, so it goes out both as
        // "question" and within the chat history.
        const QJsonObject payload = ProjectAskContext::payload(question, m_project, files, m_chat.messages());
        QPointer<ProjectAskViewModel> self(this);
        AskConversation::Progress progress;
        // The status text is ignored: any status report means searching, and content arriving
        // moves the phase on to generating.
        progress.status = [self](const QString &) {
            if (self)
                self->setPhase(ProjectChatPhase::searching);
        };
        progress.content = [self]() {
            if (self)
                self->setPhase(ProjectChatPhase::generating);
        };
        // The conversation is the model's own: it never outlives the model.
        const auto clock = [this]() { return now(); };
        // The token held now, as every project call takes.
        const ChatClient chat(client.account());
        QCoro::Task<AskConversation::Streamed> streaming =
            m_chat.streamAnswer(m_deps.services.stream, chat, payload, answerID, clock, progress, cancellation);
        const AskConversation::Streamed streamed = co_await guard(std::move(streaming));
        // The stream's failure is taken as a value, not rethrown here, so the phase reset, the
        // clean-up and the final save below still run.
        failure = streamed.failure;
    }
    setPhase(std::nullopt);

    // A stop can show up in two ways: as the token's flag or as a failure that is itself a
    // cancellation. Neither counts as an error, so the partial answer is not removed here and no
    // failure reply is shown.
    const bool cancelled =
        (cancellation && cancellation->isCancelled()) || (failure && ChatAnswerStream::wasCancelled(failure));
    if (failure && !cancelled) {
        // The partial answer goes; the question can be sent again as it was.
        m_chat.remove(answerID);
        setDraft(question);
        setAttachments(files);
        co_await guard(reveal(failureReply(), {}, cancellation));
    }
    // The second save covers what came after the question: the answer, or the failure reply in its
    // place.
    co_await guard(saveHistory(user));
}

QCoro::Task<> ProjectAskViewModel::reveal(QString text, QList<NativeChatSource> sources,
                                          QPointer<NativeCancellation> cancellation)
{
    Tasks::Guard guard(this);
    // The reply is appended empty and then grows in place under a fixed id. The text and sources
    // are parameters by value because the coroutine outlives the call that started it, and
    // references could dangle across its waits.
    AskChatMessage reply;
    reply.id = newMessageID();
    reply.role = AskChatMessage::Role::assistant;
    reply.createdAt = now();
    m_chat.append(reply);

    QString shown;
    for (const QString &word : text.split(u' ')) {
        // Puts back the space that split() removed: "a b c" is shown as "a", then "a b", then "a b
        // c".
        shown = shown.isEmpty() ? word : shown + u' ' + word;
        // The index is looked up again for each word because the list can change during the sleep.
        // If the reply has been removed, indexOf() gives a negative value and the write is
        // skipped.
        if (const qsizetype index = m_chat.indexOf(reply.id); index >= 0) {
            m_chat.message(index).content = shown;
            m_chat.publishAt(index);
        }
        // A stopped task shows the rest at once.
        if (!cancellation || !cancellation->isCancelled())
            co_await guard(m_deps.services.sleep(revealWordMs));
    }
    // Sources are attached only once the full text is shown, and only if the reply is still in the
    // list.
    if (const qsizetype index = m_chat.indexOf(reply.id); index >= 0 && !sources.isEmpty()) {
        m_chat.message(index).sources = sources;
        m_chat.publish();
    }
}

// Sends all persisted messages each time, not just the new ones. A failed save is reported through
// the sync message and does not stop the caller; a successful one clears an earlier message.
QCoro::Task<> ProjectAskViewModel::saveHistory(QString user)
{
    Tasks::Guard guard(this);
    const ProjectsClient client = this->client();
    QList<NativeChatMessageRecord> records;
    for (const AskChatMessage &m : persistedMessages())
        records.append(m.record(AskChatMessage::NoSources::absent));
    const auto saved = co_await guard(Tasks::attempt(m_deps.services.saveMessages(client, records, m_project, user)));
    setSyncMessage(saved ? QString() : notSaved);
}

// ---- History ----------------------------------------------------------------------------------------

void ProjectAskViewModel::loadSavedHistory()
{
    // This overload only launches appear(); the one taking a user does the reading.
    Tasks::launch(appear(), this);
}

QCoro::Task<> ProjectAskViewModel::appear()
{
    Tasks::Guard guard(this);
    // The history is read before the asks, one after the other.
    co_await guard(loadSavedHistory(userId()));
    co_await guard(loadAsks());
}

void ProjectAskViewModel::reloadAsks()
{
    Tasks::launch(loadAsks(), this);
}

QCoro::Task<> ProjectAskViewModel::loadAsks()
{
    QPointer<ProjectAsksStore> store = m_deps.asks;
    if (!store)
        co_return;
    co_await store->loadForAccount(currentProject());
}

QCoro::Task<> ProjectAskViewModel::loadSavedHistory(QString user)
{
    const ProjectsClient client = this->client();
    // The flag is set before the read starts, so a second call returns at once, without waiting
    // for the first. A failed read does not reset it here.
    if (m_didLoadSavedHistory)
        co_return;
    m_didLoadSavedHistory = true;
    QCoro::Task<> loading = readSavedHistory(client, std::move(user));
    // Run through m_chat so that joinLoad() in the sending, clearing and ask methods can wait for
    // it.
    co_await m_chat.runLoad(std::move(loading));
}

QCoro::Task<> ProjectAskViewModel::readSavedHistory(ProjectsClient client, QString user)
{
    Tasks::Guard guard(this);
    const auto loaded = co_await guard(Tasks::attempt(m_deps.services.loadMessages(client, m_project.id, user)));
    // A failed read leaves the current messages alone and only sets the sync message. A successful
    // but empty one shows the greeting, so the chat does not appear blank.
    if (loaded) {
        QList<AskChatMessage> messages = messagesFrom(*loaded.value);
        if (messages.isEmpty())
            messages = {greetingMessage()};
        m_chat.setMessages(std::move(messages));
    } else {
        setSyncMessage(notLoaded);
    }
}

void ProjectAskViewModel::clearChat()
{
    Tasks::launch(clearChatAndReload(), this);
}

// The confirmation's action: clear, then read the project again (its stored conversation with it),
// also when the model refused to clear.
QCoro::Task<> ProjectAskViewModel::clearChatAndReload()
{
    Tasks::Guard guard(this);
    co_await guard(clearHistory(userId()));
    if (m_deps.projects) {
        const ProjectsClient client = this->client();
        co_await guard(client.reload(*m_deps.projects, true));
    }
}

QCoro::Task<> ProjectAskViewModel::clearHistory(QString user)
{
    Tasks::Guard guard(this);
    const ProjectsClient client = this->client();
    // A running load ends first: it would otherwise bring the cleared conversation back.
    co_await guard(m_chat.joinLoad());
    // Tested after the wait, since the load may just have brought in messages to clear or another
    // action may have started meanwhile.
    if (isBusy() || m_isClearing || persistedMessages().isEmpty())
        co_return;
    setClearing(true);
    setPhase(std::nullopt);
    setDraft(QString());
    setAttachments({});
    // The conversation is emptied on screen before the stored one is cleared, and it stays empty
    // if that fails; the sync message then says so.
    m_chat.setMessages({greetingMessage()});
    const auto cleared = co_await guard(Tasks::attempt(m_deps.services.clearMessages(client, m_project.id, user)));
    if (!cleared) {
        setSyncMessage(notCleared);
        setClearing(false);
        co_return;
    }
    // Reached only after the stored messages are gone, so a failed clear leaves the project's
    // attachments in place.
    co_await guard(m_deps.services.clearAttachments(client, u"project"_s, m_project.id));
    setSyncMessage(QString());
    setClearing(false);
}

// ---- Asks -------------------------------------------------------------------------------------------

QCoro::Task<> ProjectAskViewModel::askTeammate(ProjectChatMember member, QString note, QString user)
{
    const ProjectsClient client = this->client();
    const QString question = note.trimmed();
    // Unlike send(), this needs real text: attachments neither stand in for it nor are sent or
    // cleared here.
    if (question.isEmpty() || isBusy() || m_isClearing)
        co_return;
    Tasks::Guard guard(this);
    setClaimed(true);
    // The same wait as in send(): the load would overwrite the line appended below.
    co_await guard(m_chat.joinLoad());

    setDraft(QString());
    AskChatMessage asked;
    asked.id = newMessageID();
    asked.role = AskChatMessage::Role::user;
    asked.content = question;
    asked.createdAt = now();
    m_chat.append(asked);
    co_await guard(saveHistory(user));

    // Set before the claim is released, so the hand-over leaves no gap between the two.
    setAskingName(member.name);
    setClaimed(false);
    const QJsonObject body = ProjectAskAPI::createBody(question, member);
    const auto created = co_await guard(Tasks::attempt(m_deps.services.createAsk(client, currentProject(), body)));
    AskChatMessage line;
    line.id = newMessageID();
    line.role = AskChatMessage::Role::assistant;
    line.createdAt = now();
    if (created) {
        const ProjectChatAskReply &ask = *created.value;
        // A draft waits for its sending, which turns the line into the sent one.
        line.content = ask.draft ? u"To "_s + ask.toName + u": "_s + ask.request
                                 : ProjectAskDraftEvents::sentLine(ask.toName, ask.request);
        // Ties the line to its ask. messageIdForAsk(), askSent() and askDiscarded() find it
        // through this id; the failure line below gets none and is therefore never matched by
        // them.
        line.handoffId = ask.id;
    } else {
        line.content = u"I couldn\u2019t ask "_s + member.name + u". "_s + TovrinNativeCaptureAPI::friendly(created.error);
    }
    m_chat.append(line);
    setAskingName(std::nullopt);
    co_await guard(saveHistory(user));
}

QString ProjectAskViewModel::messageIdForAsk(const QString &askId) const
{
    // Searches from the end, so the newest line wins if several carry the same ask. An empty
    // string means there is none.
    for (qsizetype i = m_chat.messages().size() - 1; i >= 0; --i)
        if (m_chat.messages().at(i).handoffId && *m_chat.messages().at(i).handoffId == askId)
            return m_chat.messages().at(i).id;
    return QString();
}

void ProjectAskViewModel::noteAskSent(const QString &id, const QString &line)
{
    // The user id is read now and passed by value, so the save after the wait still uses the user
    // of this moment.
    Tasks::launch(askSent(id, line, userId()), this);
}

void ProjectAskViewModel::noteAskDiscarded(const QString &id)
{
    Tasks::launch(askDiscarded(id, userId()), this);
}

QCoro::Task<> ProjectAskViewModel::askSent(QString id, QString line, QString user)
{
    Tasks::Guard guard(this);
    // A running load ends first: it would otherwise replace the changed line with the stored one.
    co_await guard(m_chat.joinLoad());
    for (qsizetype i = 0; i < m_chat.messages().size(); ++i) {
        // An empty handoffId compares unequal to any id, so ordinary messages are passed over.
        if (m_chat.messages().at(i).handoffId != id)
            continue;
        // The line already reads as sent, so a repeated notice causes no further save.
        if (m_chat.messages().at(i).content == line)
            co_return;
        m_chat.message(i).content = line;
        m_chat.publish();
        co_await guard(saveHistory(user));
        co_return;
    }
}

QCoro::Task<> ProjectAskViewModel::askDiscarded(QString id, QString user)
{
    Tasks::Guard guard(this);
    const ProjectsClient client = this->client();
    // A running load ends first: it would otherwise bring the withdrawn line back.
    co_await guard(m_chat.joinLoad());
    // The ids are collected while filtering because the rows are gone from the list by the time
    // the stored ones are deleted.
    QStringList removed;
    QList<AskChatMessage> kept;
    for (const AskChatMessage &m : std::as_const(m_chat.messages())) {
        if (m.handoffId == id)
            removed.append(m.id);
        else
            kept.append(m);
    }
    // With no matching line there is nothing to save or delete, so a repeated discard ends here.
    if (removed.isEmpty())
        co_return;
    m_chat.setMessages(std::move(kept));
    co_await guard(saveHistory(user));
    // Saving never removes rows: the withdrawn lines are deleted from the stored history too,
    // or they would come back with the next load.
    const auto deleted = co_await guard(
        Tasks::attempt(m_deps.services.deleteMessages(client, removed, m_project.id, user)));
    // saveHistory() has already set the sync message from its own result. Only a failed deletion
    // overrides it, which is why the deletion comes second.
    if (!deleted)
        setSyncMessage(notSaved);
}
