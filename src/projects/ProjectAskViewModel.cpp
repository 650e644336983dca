/*
 * Runs the chat about one project: the composer's draft and files, questions to the streaming chat
 * or to a teammate, and the saved history. A question enters at startSend, which picks a route;
 * runTask makes the one current SendTask, and runRoute awaits send or askTeammate. Both of these
 * append the question, save, wait for the reply and save again. The phase, the asking name and the
 * claim together make isBusy, and their setters emit busyChanged only when that combined answer
 * flips. Reading the stored history replaces the whole message list, so sending, asking and
 * clearing first wait for a running load.
 */
#include "projects/ProjectAskViewModel.h"

#include "backend/AccountSession.h"
#include "backend/chat/ChatClient.h"
#include "backend/chat/NativeChatPersistenceAPI.h"
#include "backend/chat/TovrinSessionChatAPI.h"
#include "backend/NativeCaptureError.h"
#include "backend/projects/ProjectAsksStore.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/ChatAttachmentImport.h"
#include "design/TextLengthGuard.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"
#include "projects/ProjectAskContext.h"
#include "projects/ProjectScreenContext.h"

#include <QCoroSignal>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

} // namespace

// One run of the composer's send. The coroutine holds its own shared pointer to it, so a newer run
// can take over m_sendTask while the older one still ends with its own cancellation and its own
// end.
struct ProjectAskViewModel::SendTask
{
    // Finished by runRoute and joined by waitForSendTask, which keeps its own copy.
    std::shared_ptr<ChatStepEnd> end = std::make_shared<ChatStepEnd>();
    // Not a child of the model: a stream it stops may end after the model is gone.
    ChatAnswerStream::OwnedCancellation cancellation{new NativeCancellation};
};

ProjectAskViewModel::ProjectAskViewModel(ProjectRowData project, QString initialDraft, Dependencies deps,
                                         QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_project(std::move(project)),
      m_initialDraft(std::move(initialDraft)),
      m_chat([this](const AskChatMessage &m) { return rowFor(m); }, &ProjectChatRules::shownSources, this),
      m_mentions([this] { return askableMembers(); }),
      m_asks(m_chat, m_deps.services, m_deps.account, m_deps.asks,
             {[this] { return currentProject(); }, [this](QString user) { return saveHistory(std::move(user)); }})
{
    // The ask lines hold the services by reference: they are filled in before any call.
    m_deps.services = Services::withDefaults(std::move(m_deps.services), m_deps.asks, m_deps.account);
    // A context made here is a child of the model and goes with it; one passed in keeps the owner
    // it had.
    if (!m_deps.context)
        m_deps.context = new ProjectScreenContext(
            {m_deps.account, nullptr, m_deps.projects, m_deps.sessions, m_deps.asks, nullptr}, this);
    relayConversation();
    setUp();
}

// The queued call has the cancellation itself as its receiver, so Qt drops the call if that object
// is destroyed before the event is delivered.
ProjectAskViewModel::~ProjectAskViewModel()
{
    // The running send stops with its chat. The cancel is queued: cancelling now would resume
    // the send's coroutine inside this destructor.
    if (m_sendTask && m_sendTask->cancellation)
        QMetaObject::invokeMethod(m_sendTask->cancellation.get(), &NativeCancellation::cancel, Qt::QueuedConnection);
}

// ---- Setting up -------------------------------------------------------------------------------------

void ProjectAskViewModel::setUp()
{
    if (!m_initialDraft.isEmpty())
        m_draft = m_initialDraft;
    // The row's own copy of the history fills the chat until loadSavedHistory reads the stored
    // one. The greeting stands in when the row has no cloud part or when no record in it turns
    // into a message.
    QList<AskChatMessage> initial;
    if (m_project.cloud)
        initial = messagesFrom(m_project.cloud->chatHistory);
    if (initial.isEmpty())
        initial = {greetingMessage()};
    m_chat.setMessages(initial);

    // Answers link their times to the sessions the store holds now; members come from the live row.
    if (m_deps.sessions)
        connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, &m_chat, &AskConversation::publish);
    // Without this store the members come from the row given at construction, which does not
    // change, so there is nothing to listen to.
    if (m_deps.projects) {
        connect(m_deps.projects, &ProjectCloudStore::projectsChanged, this, &ProjectAskViewModel::mentionChanged);
        connect(m_deps.projects, &ProjectCloudStore::projectsChanged, &m_asks, &TeammateAskLines::pinnedChanged);
    }
    // The intro card hides while the mention list shows.
    connect(this, &ProjectAskViewModel::mentionChanged, this, [this] {
        m_mentions.publish(m_draft);
        emit introChanged();
    });
    watchAccount();
    emit projectChanged();
    emit draftChanged();
    emit mentionChanged();
}

// ---- Plain state ------------------------------------------------------------------------------------

void ProjectAskViewModel::setDraft(const QString &typed)
{
    // The comparison below uses the text after the cut, so typing past a full draft changes
    // nothing and emits nothing.
    const QString draft = TextLengthGuard::within(typed, draftLimit);
    if (m_draft == draft)
        return;
    m_draft = draft;
    // The options depend on the draft. The highlight goes back to the first row before the
    // signals, so listeners do not meet an old index with a new, perhaps shorter, list.
    m_mentions.setIndex(0);
    emit draftChanged();
    emit mentionChanged();
}

// The count is more than display state: send refuses to start until it is back at 0.
void ProjectAskViewModel::setUploadingAttachments(int count)
{
    if (m_uploadingAttachments == count)
        return;
    m_uploadingAttachments = count;
    emit uploadingAttachmentsChanged();
}

void ProjectAskViewModel::setAttachments(const QList<ChatAttachment> &attachments)
{
    if (m_attachments == attachments)
        return;
    m_attachments = attachments;
    emit attachmentsChanged();
}

QVariantList ProjectAskViewModel::attachmentsVariant() const
{
    return ChatAttachment::toVariantList(m_attachments);
}

void ProjectAskViewModel::removeAttachment(const QString &id)
{
    // QML passes the id as text, while the overload taken over from ChatAttachmentHolder works
    // with a QUuid. Text that is not a UUID becomes the null QUuid.
    removeAttachment(QUuid(id));
}

void ProjectAskViewModel::setPhase(std::optional<ProjectChatPhase> phase)
{
    if (m_phase == phase)
        return;
    // Busy is computed from three fields, so it is read before and after the change. Going from
    // finding to searching keeps it true and emits phaseChanged alone; going from generating to
    // none with no other field set emits both signals.
    const bool wasBusy = isBusy();
    m_phase = phase;
    emit phaseChanged();
    if (wasBusy != isBusy())
        emit busyChanged();
}

void ProjectAskViewModel::setAskingName(std::optional<QString> name)
{
    if (m_askingName == name)
        return;
    const bool wasBusy = isBusy();
    m_askingName = std::move(name);
    emit askingNameChanged();
    if (wasBusy != isBusy())
        emit busyChanged();
}

// The claim covers the stretch between passing the guards of send or askTeammate and setting the
// phase or the asking name. It has no signal of its own, because the screen sees it only through
// isBusy.
void ProjectAskViewModel::setClaimed(bool claimed)
{
    if (m_claimed == claimed)
        return;
    const bool wasBusy = isBusy();
    m_claimed = claimed;
    if (wasBusy != isBusy())
        emit busyChanged();
}

void ProjectAskViewModel::setClearing(bool clearing)
{
    if (m_isClearing == clearing)
        return;
    m_isClearing = clearing;
    emit isClearingChanged();
}

void ProjectAskViewModel::setSyncMessage(const QString &text)
{
    if (m_syncMessage == text)
        return;
    m_syncMessage = text;
    emit syncMessageChanged();
}

QString ProjectAskViewModel::phaseText() const
{
    return m_phase ? ProjectChatPhases::rawValue(*m_phase) : QString();
}

bool ProjectAskViewModel::showsThinking() const
{
    return m_phase == ProjectChatPhase::finding || m_phase == ProjectChatPhase::searching;
}

void ProjectAskViewModel::relayConversation()
{
    connect(&m_chat, &AskConversation::rowsChanged, this, &ProjectAskViewModel::messagesChanged);
    connect(&m_chat, &AskConversation::textChanged, this, &ProjectAskViewModel::answerTextChanged);
    // canClear counts only messages with text and is notified by messagesChanged, so an answer
    // that grows from empty can change it without any row being added.
    connect(&m_chat, &AskConversation::textChanged, this, &ProjectAskViewModel::messagesChanged);
    connect(&m_chat, &AskConversation::answerAdded, this, &ProjectAskViewModel::answerTextChanged);
}

AskMessageRow ProjectAskViewModel::rowFor(const AskChatMessage &message) const
{
    AskMessageRow row{message, false, message.id == QLatin1StringView(greetingID), std::nullopt};
    // An ask line shows its card; only answers drawn as text link their times.
    if (message.role == AskChatMessage::Role::assistant && !message.handoffId.value_or(QString()).isEmpty())
        return row;
    const ProjectRowData project = currentProject();
    // Stands in when there is no session store, so that timeTarget then looks through an empty
    // list.
    static const QList<NativeSessionRecord> none;
    row.timeTarget = ProjectChatRules::timeTarget(message, &project, m_deps.sessions ? m_deps.sessions->sessions() : none);
    return row;
}

QDateTime ProjectAskViewModel::now() const
{
    return (m_deps.clock ? *m_deps.clock : Clock::shared()).now();
}

QString ProjectAskViewModel::newMessageID()
{
    return u"project-chat-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QString ProjectAskViewModel::failureReply()
{
    return u"I could not reach Tovrin. Check your internet connection. Your question and attachments are ready to "
           "send again."_s;
}

QString ProjectAskViewModel::title() const
{
    return ProjectAskContext::displayTitle(m_project.title);
}

QStringList ProjectAskViewModel::prompts() const
{
    return ProjectAskContext::promptSuggestions();
}

// The fixed id is what marks this message: rowFor flags its row by it and persistedMessages leaves
// it out, so the greeting is never saved as part of the history.
AskChatMessage ProjectAskViewModel::greetingMessage() const
{
    AskChatMessage m;
    m.id = QString::fromLatin1(greetingID);
    m.role = AskChatMessage::Role::assistant;
    m.content = u"Ask about "_s + title() + u"."_s;
    m.createdAt = now();
    return m;
}

QList<AskChatMessage> ProjectAskViewModel::messagesFrom(const QList<NativeChatMessageRecord> &records) const
{
    QList<AskChatMessage> out;
    const QDateTime at = now();
    // Records that fromRecord cannot turn into a message are skipped, so the result may be shorter
    // than the input or empty. Callers then show the greeting.
    for (const NativeChatMessageRecord &r : records)
        if (auto m = AskChatMessage::fromRecord(r, at))
            out.append(*m);
    return out;
}

// The one rule for what counts as conversation: it decides what saveHistory stores, whether
// canClear holds and whether clearHistory has work. With the greeting, the question "Hi" and an
// answer that is still blank, only "Hi" is returned.
QList<AskChatMessage> ProjectAskViewModel::persistedMessages() const
{
    QList<AskChatMessage> out;
    for (const AskChatMessage &m : m_chat.messages())
        if (m.id != QLatin1StringView(greetingID) && !m.content.trimmed().isEmpty())
            out.append(m);
    return out;
}

ProjectRowData ProjectAskViewModel::currentProject() const
{
    // Looks the row up by id on each call, so changed members are seen at once. A project that is
    // no longer in the store falls back to the row given at construction.
    if (m_deps.projects)
        for (const ProjectRowData &row : m_deps.projects->projects())
            if (row.id == m_project.id)
                return row;
    return m_project;
}

ProjectsClient ProjectAskViewModel::client() const
{
    return ProjectsClient(m_deps.account);
}

QString ProjectAskViewModel::userId() const
{
    return m_deps.account ? m_deps.account->userId() : QString();
}

// ---- Mentions and routing ---------------------------------------------------------------------------

QList<ProjectChatMember> ProjectAskViewModel::askableMembers() const
{
    return m_deps.services.askableMembers(currentProject());
}

QList<ProjectChatMember> ProjectAskViewModel::mentionOptions() const
{
    return m_mentions.options(m_draft);
}

QVariantList ProjectAskViewModel::mentionOptionsVariant() const
{
    return ProjectAskMentions::maps(mentionOptions());
}

bool ProjectAskViewModel::mentionDown()
{
    // An empty result means there is no row to move to. The false returned then tells the caller
    // that the key was not handled here.
    const std::optional<int> next = m_mentions.below(m_draft);
    if (next)
        m_mentions.setIndex(*next);
    return next.has_value();
}

bool ProjectAskViewModel::mentionUp()
{
    const std::optional<int> next = m_mentions.above(m_draft);
    if (next)
        m_mentions.setIndex(*next);
    return next.has_value();
}

bool ProjectAskViewModel::chooseHighlightedMention()
{
    const int index = m_mentions.highlighted(m_draft);
    if (index < 0)
        return false;
    chooseMention(index);
    return true;
}

void ProjectAskViewModel::chooseMention(int index)
{
    // The options are copied before setDraft runs, because the new draft changes the list that the
    // index refers to.
    const QList<ProjectChatMember> options = mentionOptions();
    if (index < 0 || index >= options.size())
        return;
    setDraft(ProjectChatRules::chosenMentionDraft(options.at(index)));
    // setDraft returns early when the draft already holds this text, so the highlight is reset
    // here as well.
    m_mentions.setIndex(0);
    emit mentionChosen();
}

void ProjectAskViewModel::watchAccount()
{
    // Dropping the kept connection first means that a repeated call does not emit introChanged
    // twice for one change. Before the first call the handle is empty and disconnecting it does
    // nothing.
    disconnect(m_accountTips);
    if (m_deps.account)
        m_accountTips = connect(m_deps.account, &AccountSession::tipsChanged, this, &ProjectAskViewModel::introChanged);
}

bool ProjectAskViewModel::showsIntro() const
{
    return m_deps.account && m_deps.account->tipSeenState(QString::fromLatin1(introTip)) == false
           && mentionOptions().isEmpty();
}

void ProjectAskViewModel::tryIntro()
{
    if (!m_draft.startsWith(u'@'))
        setDraft(u"@"_s);
    emit composerFocusRequested();
}

void ProjectAskViewModel::closeIntro()
{
    if (m_deps.account)
        m_deps.account->dismissTip(QString::fromLatin1(introTip));
}

void ProjectAskViewModel::chooseMentionById(const QString &memberId)
{
    if (const int row = m_mentions.rowOf(m_draft, memberId); row >= 0)
        chooseMention(row);
}

void ProjectAskViewModel::pickTeammateById(const QString &memberId)
{
    if (const int row = m_mentions.candidateOf(memberId); row >= 0)
        pickTeammate(row);
}

int ProjectAskViewModel::rowOfMessage(const QString &messageId) const
{
    return int(m_chat.indexOf(messageId));
}

ProjectAskViewModel::Sheet ProjectAskViewModel::sheetForAsk(const QString &askId) const
{
    const auto sheet = m_asks.sheetFor(askId, userId());
    if (!sheet)
        return Sheet::NoSheet;
    switch (*sheet) {
    case ProjectChatRules::TeammateAskSheet::edit:
        return Sheet::EditSheet;
    case ProjectChatRules::TeammateAskSheet::reply:
        return Sheet::ReplySheet;
    case ProjectChatRules::TeammateAskSheet::editSent:
        return Sheet::EditSentSheet;
    // Leaves the switch for the return below it. With no default case, a compiler can warn when a
    // new kind of sheet is added and not handled here.
    case ProjectChatRules::TeammateAskSheet::detail:
        break;
    }
    return Sheet::DetailSheet;
}

void ProjectAskViewModel::startSend(const QVariant &text)
{
    std::optional<QString> given;
    if (text.isValid() && !text.isNull())
        given = text.toString();
    const QList<ProjectChatMember> members = askableMembers();
    // A mention is read only when the draft itself is being sent without files. A given text, such
    // as a prompt, or waiting files go to the routing with an empty mention.
    const ProjectChatMention mention = given || !m_attachments.isEmpty()
                                           ? ProjectChatMention()
                                           : m_deps.services.readMention(m_draft.trimmed(), members);
    ProjectChatRoute route = ProjectChatRules::route(given, !m_attachments.isEmpty(), m_draft, mention, members);
    // A picker route only waits for the user's choice. It returns before runTask, so a running
    // send is not stopped by it.
    if (route.kind == ProjectChatRoute::Kind::picker) {
        m_mentions.setPicker(std::move(route));
        return;
    }
    runTask(std::move(route));
}

void ProjectAskViewModel::pickTeammate(int index)
{
    if (!m_mentions.picker() || index < 0 || index >= m_mentions.picker()->candidates.size())
        return;
    ProjectChatRoute route;
    route.kind = ProjectChatRoute::Kind::ask;
    route.member = m_mentions.picker()->candidates.at(index);
    route.note = m_mentions.picker()->note;
    // The member and the note were copied into the route above, because clearing the picker takes
    // its candidates away.
    m_mentions.setPicker(std::nullopt);
    runTask(std::move(route));
}

void ProjectAskViewModel::askTovrinInstead()
{
    if (!m_mentions.picker())
        return;
    // Only the text is set. The kind keeps its default, and runRoute passes each route that is not
    // Kind::ask to send.
    ProjectChatRoute route;
    route.text = m_mentions.picker()->note;
    m_mentions.setPicker(std::nullopt);
    runTask(std::move(route));
}

void ProjectAskViewModel::closePicker()
{
    m_mentions.setPicker(std::nullopt);
}

void ProjectAskViewModel::runTask(ProjectChatRoute route)
{
    // Cancelling only signals the old run. It ends in its own time and finishes the end in its own
    // SendTask, not the one made below.
    if (m_sendTask)
        m_sendTask->cancellation->cancel();
    auto task = std::make_shared<SendTask>();
    m_sendTask = task;
    Tasks::launch(runRoute(task, std::move(route)), this);
}

QCoro::Task<> ProjectAskViewModel::runRoute(std::shared_ptr<SendTask> task, ProjectChatRoute route)
{
    Tasks::Guard guard(this);
    // The token held when each call goes; never renewed here.
    const QString user = userId();
    // Keeps the failure until the end is finished, so a waiter in waitForSendTask is not left
    // hanging by an exception. The exception is then thrown on to the launcher.
    std::exception_ptr failure;
    try {
        if (route.kind == ProjectChatRoute::Kind::ask)
            co_await guard(askTeammate(route.member, route.note, user));
        else
            co_await guard(send(route.text, user, QPointer<NativeCancellation>(task->cancellation.get())));
    } catch (...) {
        failure = std::current_exception();
    }
    task->end->finish();
    if (failure)
        std::rethrow_exception(failure);
}

void ProjectAskViewModel::stop()
{
    // Nothing else is reset here: the stopped send clears the phase and saves the history itself
    // on its way out.
    if (m_sendTask)
        m_sendTask->cancellation->cancel();
}

QCoro::Task<> ProjectAskViewModel::waitForSendTask()
{
    // A named copy: GCC mishandles a conditional's temporary inside co_await.
    std::shared_ptr<ChatStepEnd> end;
    // The copy keeps this end alive even if a new run replaces m_sendTask during the wait.
    if (m_sendTask)
        end = m_sendTask->end;
    co_await ChatStepEnd::join(end);
}

// The project Ask chat's conversation: sending a question and streaming its answer, the saved
// history and asks for teammates.
namespace {

const QString notSaved = u"Project chat saved on this computer, but it could not sync. It will try again."_s;
const QString notLoaded = u"Project chat history could not load."_s;
const QString notCleared = u"Project chat cleared on this computer, but it could not sync. Try again."_s;
const QString attachedOnly = u"Use the attached file with this project memory."_s;

} // namespace

// ---- Sending and streaming --------------------------------------------------------------------------

QCoro::Task<> ProjectAskViewModel::send(std::optional<QString> text, QString user,
                                        QPointer<NativeCancellation> cancellation)
{
    // The arguments are taken by value because the coroutine goes on after its caller's frame is
    // gone; references could dangle after the first co_await.
    const ProjectsClient client = this->client();
    QString question = (text ? *text : m_draft).trimmed();
    // Files alone are enough to ask. A blank draft with one file sends the fixed sentence as the
    // question, while a blank draft without files stays empty and ends at the guard below.
    if (question.isEmpty() && !m_attachments.isEmpty())
        question = attachedOnly;
    // No co_await stands between this check and setClaimed(true), so on the main thread two sends
    // cannot both pass it.
    if (question.isEmpty() || isBusy() || m_isClearing || m_uploadingAttachments != 0)
        co_return;

    Tasks::Guard guard(this);
    // Busy from here on, so a second send during the first save or the load is refused.
    setClaimed(true);
    // A load that finished later would replace the message list and drop the question appended
    // below.
    co_await guard(m_chat.joinLoad());

    // Copied before the composer is emptied: the files are needed for the message, for the payload
    // and to refill the composer after a failure.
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
    // Saved before the answer is requested, so the question is handed to storage even if the
    // stream then fails or is stopped.
    co_await guard(saveHistory(user));

    // Chosen before streaming so that a partial answer can be found and removed by this id after a
    // failure.
    const QString answerID = newMessageID();
    // The phase is set before the claim is released. In the other order isBusy would turn false
    // for a moment and a second send could pass the guard.
    setPhase(ProjectChatPhase::finding);
    setClaimed(false);

    std::exception_ptr failure;
    // A stop during the save above skips the request altogether. The code below then sees a
    // cancelled run without a failure, shows no failure reply and only clears the phase and saves.
    if (!cancellation || !cancellation->isCancelled()) {
        // The message list passed here already contains the question appended above. The project
        // is the row given at construction, not the store's live copy.
        const QJsonObject payload = ProjectAskContext::payload(question, m_project, files, m_chat.messages());
        // The callbacks belong to the stream and may be called after the model is gone, so they
        // check this pointer first. Status moves the phase to searching and content to generating;
        // repeated calls end at the equality check in setPhase.
        QPointer<ProjectAskViewModel> self(this);
        AskConversation::Progress progress;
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
        failure = streamed.failure;
    }
    // Busy ends here, before the failure reply and the last save, so the user can already ask
    // again. A new run started by runTask cancels this one, and reveal then stops pausing between
    // its words.
    setPhase(std::nullopt);

    // A stop by the user can show up as a cancelled token or as a cancellation carried in the
    // failure. Neither counts as an error, so the answer is not removed and the composer is not
    // refilled.
    const bool cancelled =
        (cancellation && cancellation->isCancelled()) || (failure && ChatAnswerStream::wasCancelled(failure));
    if (failure && !cancelled) {
        // The partial answer goes; the question can be sent again as it was.
        m_chat.remove(answerID);
        setDraft(question);
        setAttachments(files);
        co_await guard(reveal(failureReply(), {}, cancellation));
    }
    co_await guard(saveHistory(user));
}

QCoro::Task<> ProjectAskViewModel::reveal(QString text, QList<NativeChatSource> sources,
                                          QPointer<NativeCancellation> cancellation)
{
    Tasks::Guard guard(this);
    AskChatMessage reply;
    reply.id = newMessageID();
    reply.role = AskChatMessage::Role::assistant;
    reply.createdAt = now();
    m_chat.append(reply);

    QString shown;
    for (const QString &word : text.split(u' ')) {
        shown = shown.isEmpty() ? word : shown + u' ' + word;
        // The index is looked up again for each word, because the list can change during the
        // pause. If the message is gone, for instance after a clear, the remaining words are
        // skipped.
        if (const qsizetype index = m_chat.indexOf(reply.id); index >= 0) {
            m_chat.message(index).content = shown;
            m_chat.publishAt(index);
        }
        // A stopped task shows the rest at once.
        if (!cancellation || !cancellation->isCancelled())
            co_await guard(m_deps.services.sleep(revealWordMs));
    }
    if (const qsizetype index = m_chat.indexOf(reply.id); index >= 0 && !sources.isEmpty()) {
        m_chat.message(index).sources = sources;
        m_chat.publish();
    }
}

QCoro::Task<> ProjectAskViewModel::saveHistory(QString user)
{
    Tasks::Guard guard(this);
    const ProjectsClient client = this->client();
    QList<NativeChatMessageRecord> records;
    // The whole conversation is written each time, not just the newest message. The records are
    // collected before the wait, so later changes need a save of their own.
    for (const AskChatMessage &m : persistedMessages())
        records.append(m.record(AskChatMessage::NoSources::absent));
    const auto saved = co_await guard(Tasks::attempt(m_deps.services.saveMessages(client, records, m_project, user)));
    // A successful save also empties the line, whatever notice stood there before.
    setSyncMessage(saved ? QString() : notSaved);
}

// ---- History ----------------------------------------------------------------------------------------

void ProjectAskViewModel::loadSavedHistory()
{
    Tasks::launch(appear(), this);
}

QCoro::Task<> ProjectAskViewModel::appear()
{
    Tasks::Guard guard(this);
    // The history comes first because reading it replaces every message; the asks are loaded once
    // that list is in place.
    co_await guard(loadSavedHistory(userId()));
    co_await guard(m_asks.load());
}

void ProjectAskViewModel::reloadAsks()
{
    Tasks::launch(m_asks.load(), this);
}

QCoro::Task<> ProjectAskViewModel::loadSavedHistory(QString user)
{
    const ProjectsClient client = this->client();
    if (m_didLoadSavedHistory)
        co_return;
    // Set before the first wait, so showing the chat again during the load does not start a second
    // one. It is not reset on failure, so one model reads the history at most once.
    m_didLoadSavedHistory = true;
    QCoro::Task<> loading = readSavedHistory(client, std::move(user));
    co_await m_chat.runLoad(std::move(loading));
}

QCoro::Task<> ProjectAskViewModel::readSavedHistory(ProjectsClient client, QString user)
{
    Tasks::Guard guard(this);
    const auto loaded = co_await guard(Tasks::attempt(m_deps.services.loadMessages(client, m_project.id, user)));
    // An empty stored history replaces the shown messages with the greeting. A failed read leaves
    // them as they are and only sets the sync line.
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
    // Checked after the wait, because only then is it known whether the loaded history holds
    // anything to clear and whether a send has started meanwhile.
    if (isBusy() || m_isClearing || persistedMessages().isEmpty())
        co_return;
    setClearing(true);
    setPhase(std::nullopt);
    setDraft(QString());
    setAttachments({});
    // The screen is cleared before the stored copy. If the call below fails, the chat stays empty
    // here and the sync line tells the user.
    m_chat.setMessages({greetingMessage()});
    const auto cleared = co_await guard(Tasks::attempt(m_deps.services.clearMessages(client, m_project.id, user)));
    // Returns before the files are deleted, so a stored conversation that could not be cleared
    // does not lose its attachments.
    if (!cleared) {
        setSyncMessage(notCleared);
        setClearing(false);
        co_return;
    }
    // The scope and id must match attachmentScope() and attachmentScopeId(), under which the files
    // were stored.
    co_await guard(m_deps.services.clearAttachments(client, u"project"_s, m_project.id));
    setSyncMessage(QString());
    setClearing(false);
}

// ---- Asks -------------------------------------------------------------------------------------------

QCoro::Task<> ProjectAskViewModel::askTeammate(ProjectChatMember member, QString note, QString user)
{
    const QString question = note.trimmed();
    // As in send, nothing is awaited between this check and the claim, so two asks cannot both
    // start.
    if (question.isEmpty() || isBusy() || m_isClearing)
        co_return;
    Tasks::Guard guard(this);
    setClaimed(true);
    co_await guard(m_chat.joinLoad());

    setDraft(QString());
    AskChatMessage asked;
    asked.id = newMessageID();
    asked.role = AskChatMessage::Role::user;
    asked.content = question;
    asked.createdAt = now();
    m_chat.append(asked);
    co_await guard(saveHistory(user));

    // The name takes over from the claim in the same order as the phase does in send, so isBusy
    // stays true throughout. It is also read here before the member is moved away below.
    setAskingName(member.name);
    setClaimed(false);
    AskChatMessage line = co_await guard(m_asks.ask(std::move(member), question));
    // The line gets its id and time here, after the ask has returned, so it is dated later than
    // the question, not at the moment of asking.
    line.id = newMessageID();
    line.createdAt = now();
    m_chat.append(line);
    setAskingName(std::nullopt);
    co_await guard(saveHistory(user));
}

void ProjectAskViewModel::noteAskSent(const QString &id, const QString &line)
{
    Tasks::launch(askSent(id, line, userId()), this);
}

void ProjectAskViewModel::noteAskDiscarded(const QString &id)
{
    Tasks::launch(askDiscarded(id, userId()), this);
}

QCoro::Task<> ProjectAskViewModel::askSent(QString id, QString line, QString user)
{
    // Not a coroutine itself: it hands on the task made by the ask lines, with the arguments moved
    // into that call.
    return m_asks.sent(std::move(id), std::move(line), std::move(user));
}

QCoro::Task<> ProjectAskViewModel::askDiscarded(QString id, QString user)
{
    Tasks::Guard guard(this);
    // A false result puts up the sync line; a true one leaves whatever text is there.
    if (!co_await guard(m_asks.discarded(std::move(id), std::move(user))))
        setSyncMessage(notSaved);
}
