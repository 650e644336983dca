/*
 * Runs the conversation of the session Ask: it loads the saved chat, sends questions, streams
 * answers, saves and clears. A question first waits for the account grant and the saved history,
 * is then appended and saved, and only after that is the answer streamed and the chat saved again.
 * The sending and clearing flags keep these runs apart, and they are tested again after waits
 * because another run may have started meanwhile. m_conversationGeneration tells a load whether
 * the conversation changed under it, and m_cutOffAnswerIDs keeps unfinished answers out of saves
 * and later requests.
 */
#include "chat/SessionAskViewModel.h"

#include "backend/AccountSession.h"
#include "backend/chat/TovrinSessionChatAPI.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/NativeChatAttachmentStore.h"
#include "chat/SessionAskContext.h"
#include "design/TextLengthGuard.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"

#include <algorithm>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

// m_history holds references to m_deps.services, m_session and m_classContext, so these members
// are changed in place and have to live as long as it does.
SessionAskViewModel::SessionAskViewModel(SessionRowData session, QString initialDraft,
                                         std::optional<NativeClassTutorContext> classContext, Dependencies deps,
                                         QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_session(std::move(session)), m_classContext(std::move(classContext)),
      m_history(this, m_deps.services, m_deps.sessions, m_deps.deviceCache, m_session, m_classContext),
      m_draft(std::move(initialDraft)), m_chat(rowMaker(), {}, this)
{
    // The result goes back into the same object, so m_history, which was built before this line,
    // sees the filled-in calls.
    m_deps.services = Services::withDefaults(std::move(m_deps.services));
    // Connected before setUp so that the first rows are already passed on as messagesChanged.
    relayConversation();
    setUp();
}

// An empty project id means there is no class, and the chat is then the session's own or a private
// one.
std::optional<NativeClassTutorContext> SessionAskViewModel::classTutorContext(const ProjectCloudStore *projects,
                                                                              const QString &classProjectId,
                                                                              const QString &lectureId)
{
    if (classProjectId.isEmpty())
        return std::nullopt;
    // Starts from a bare class project with just its id and type, so a class chat can open before
    // the project list holds its row. A matching row then replaces it whole.
    NativeClassTutorContext context;
    context.project.id = classProjectId;
    context.project.projectType = u"class_series"_s;
    if (projects) {
        for (const ProjectRowData &row : projects->projects())
            if (row.id == classProjectId)
                context.project = row;
    }
    context.lectureId = lectureId;
    return context;
}

// Should the cancellation be deleted before the queued call is delivered, Qt drops the call.
SessionAskViewModel::~SessionAskViewModel()
{
    // A running answer stops with its screen. The cancel is queued: cancelling now would resume
    // the answer's coroutine inside this destructor; later it finds the model gone and ends.
    if (m_answerCancellation)
        QMetaObject::invokeMethod(m_answerCancellation.data(), &NativeCancellation::cancel, Qt::QueuedConnection);
}

// ---- Setting up -------------------------------------------------------------------------------------

void SessionAskViewModel::setUp()
{
    // Comes first because the stored messages and the lecture wording below both depend on the
    // record it may bring in.
    adoptStoreRecord();
    QList<AskChatMessage> initial;
    // A class chat does not start from the session's own messages: its conversation belongs to the
    // class and arrives with the load.
    if (!m_classContext && m_session.nativeSession)
        initial = messagesFrom(m_session.nativeSession->chat);
    if (initial.isEmpty())
        initial = {greetingMessage()};
    m_chat.setMessages(initial);

    if (m_deps.sessions)
        connect(m_deps.sessions, &NativeSessionStore::sessionsChanged, this, &SessionAskViewModel::followStoreTitle);
    // Remembered so that followStoreTitle reports a title only when it differs from this one.
    m_lastTitle = title();
    refreshGreeting(m_lastTitle);
    emit contextChanged();
    emit draftChanged();
    emit titleChanged();
    emit timeTargetChanged();
}

// A screen hands the session by id: the store's record makes the row when it has one.
bool SessionAskViewModel::adoptStoreRecord()
{
    // A row that already carries its record is left as it is; later title changes are read from
    // the store by title().
    if (!m_deps.sessions || m_session.nativeSession)
        return false;
    const NativeSessionRecord *record = m_deps.sessions->session(m_session.id);
    if (!record)
        return false;
    // The whole row is replaced below, so the given title is set aside and put back if the record
    // has none.
    const QString title = m_session.title;
    m_session = record->rowData();
    if (m_session.title.isEmpty())
        m_session.title = title;
    return true;
}

void SessionAskViewModel::followStoreTitle()
{
    // A screen can open before the list holds its session (a link, a fresh sign-in): once the
    // record arrives, the chat speaks of what it is (a lecture's prompts and greeting) and shows
    // its stored conversation, unless the user has already begun one.
    if (!m_classContext && adoptStoreRecord()) {
        // Untouched means no question, retry or clear has happened, nothing is being sent, and the
        // greeting is the only message. Replacing the list in another state could drop what the
        // user has just asked.
        const bool untouched = m_conversationGeneration == 0 && !m_isSending && m_chat.messages().size() == 1
                               && m_chat.messages().first().id == QLatin1StringView(greetingID);
        if (untouched) {
            QList<AskChatMessage> stored = messagesFrom(m_session.nativeSession->chat);
            m_chat.setMessages(stored.isEmpty() ? QList<AskChatMessage>{greetingMessage()} : stored);
        }
        emit contextChanged();
    }
    // Sent on each store change, even under the same title, since the record's duration may have
    // changed.
    emit timeTargetChanged();
    const QString current = title();
    if (current == m_lastTitle)
        return;
    m_lastTitle = current;
    emit titleChanged();
    refreshGreeting(current);
}

// ---- Plain state ------------------------------------------------------------------------------------

void SessionAskViewModel::setDraft(const QString &typed)
{
    // The text is cut to the limit before the comparison, so the stored draft stays within
    // draftLimit whichever caller sets it.
    const QString draft = TextLengthGuard::within(typed, draftLimit);
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit draftChanged();
}

void SessionAskViewModel::setUploadingAttachments(int count)
{
    if (m_uploadingAttachments == count)
        return;
    m_uploadingAttachments = count;
    emit uploadingAttachmentsChanged();
}

void SessionAskViewModel::setAttachments(const QList<ChatAttachment> &attachments)
{
    if (m_attachments == attachments)
        return;
    m_attachments = attachments;
    emit attachmentsChanged();
}

QVariantList SessionAskViewModel::attachmentsVariant() const
{
    QVariantList list;
    for (const ChatAttachment &a : m_attachments)
        list.append(a.toVariantMap());
    return list;
}

void SessionAskViewModel::removeAttachment(const QString &id)
{
    // Text that is not a UUID becomes the null id here.
    removeAttachment(QUuid(id));
}

void SessionAskViewModel::setStatusText(const QString &text)
{
    if (m_statusText == text)
        return;
    m_statusText = text;
    emit statusTextChanged();
}

void SessionAskViewModel::setSending(bool sending)
{
    if (m_isSending == sending)
        return;
    m_isSending = sending;
    emit isSendingChanged();
    // A new question (or retry) starts over without the last pick's problems.
    if (sending)
        showAttachProblems(QString());
}

void SessionAskViewModel::showAttachProblems(const QString &text)
{
    if (m_attachProblems == text)
        return;
    m_attachProblems = text;
    emit attachProblemsChanged();
}

void SessionAskViewModel::setClearing(bool clearing)
{
    if (m_isClearing == clearing)
        return;
    m_isClearing = clearing;
    emit isClearingChanged();
}

void SessionAskViewModel::setSyncMessage(const QString &text)
{
    if (m_syncMessage == text)
        return;
    m_syncMessage = text;
    emit syncMessageChanged();
}

void SessionAskViewModel::setRequestError(const QString &text)
{
    if (m_requestError == text)
        return;
    m_requestError = text;
    emit requestErrorChanged();
}

// The request and its answer's id are set together, as a retry needs the files and question from
// one and the row to remove from the other. The signal follows only the change between having a
// request and having none.
void SessionAskViewModel::setFailedRequest(std::optional<FailedRequest> request, std::optional<QString> answerID)
{
    const bool had = m_failedRequest.has_value();
    m_failedRequest = std::move(request);
    m_failedAnswerID = std::move(answerID);
    if (had != m_failedRequest.has_value())
        emit canRetryChanged();
}

// Narrower than sending: it ends with the stream, while m_isSending stays set until the final save
// is done.
void SessionAskViewModel::setAnswerRunning(bool running)
{
    if (m_answerRunning == running)
        return;
    m_answerRunning = running;
    emit isAnsweringChanged();
}

AskConversation::RowOf SessionAskViewModel::rowMaker()
{
    // The cut-off set is read when a row is built, not watched. Code that adds an id for a message
    // already shown has to publish the rows again, as requestAnswer does.
    return [this](const AskChatMessage &m) {
        return AskMessageRow{m, m_cutOffAnswerIDs.contains(m.id), m.id == QLatin1String(greetingID), std::nullopt};
    };
}

void SessionAskViewModel::relayConversation()
{
    // Changes to the rows and growth of an answer leave as separate signals, so a listener can
    // treat streamed text apart from a changed list. A newly added answer counts as answer text.
    connect(&m_chat, &AskConversation::rowsChanged, this, &SessionAskViewModel::messagesChanged);
    connect(&m_chat, &AskConversation::textChanged, this, &SessionAskViewModel::answerTextChanged);
    connect(&m_chat, &AskConversation::answerAdded, this, &SessionAskViewModel::answerTextChanged);
}

QDateTime SessionAskViewModel::now() const
{
    return (m_deps.clock ? *m_deps.clock : Clock::shared()).now();
}

QString SessionAskViewModel::newMessageID() const
{
    return u"session-chat-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// ---- Derived values ---------------------------------------------------------------------------------

QString SessionAskViewModel::greetingText(const QString &title, bool isLecture)
{
    // For the title "Algebra" a lecture gives "Ask about Algebra, or practice one question at a
    // time." and another session "Ask about Algebra."
    return u"Ask about "_s + title + (isLecture ? u", or practice one question at a time."_s : u"."_s);
}

AskChatMessage SessionAskViewModel::greetingMessage() const
{
    AskChatMessage m;
    // The fixed id is how other methods recognise the greeting: it is left out of saves, dropped
    // when a load is merged, and found again when the title changes.
    m.id = QString::fromLatin1(greetingID);
    m.role = AskChatMessage::Role::assistant;
    m.content = greetingText(SessionAskContext::title(m_session), isLecture());
    m.createdAt = now();
    return m;
}

QList<AskChatMessage> SessionAskViewModel::messagesFrom(const QList<NativeChatMessageRecord> &records) const
{
    QList<AskChatMessage> out;
    const QDateTime at = now();
    for (const NativeChatMessageRecord &r : records) {
        // A record that cannot be turned into a message is skipped, and the rest still load.
        std::optional<AskChatMessage> m = AskChatMessage::fromRecord(r, at);
        if (!m)
            continue;
        // A session's chat has no teammate asks.
        m->handoffId.reset();
        out.append(*m);
    }
    return out;
}

bool SessionAskViewModel::isLecture() const
{
    // False while the session has no record, so a lecture is treated as a meeting until
    // adoptStoreRecord brings the record in. A class context does not count here, which is why
    // other methods test it separately.
    return m_session.nativeSession && m_session.nativeSession->capturePurpose == NativeCapturePurpose::Lecture;
}

QStringList SessionAskViewModel::prompts() const
{
    if (isLecture())
        return {u"Explain the main ideas"_s, u"Quiz me one question at a time"_s, u"Help with a practice question"_s};
    return {u"What changed?"_s, u"What deadline?"_s, u"Next steps"_s};
}

QString SessionAskViewModel::title() const
{
    // The store's record comes first, so a rename shows at once although m_session keeps its older
    // copy.
    if (m_deps.sessions)
        if (const NativeSessionRecord *record = m_deps.sessions->session(m_session.id))
            return record->title;
    return SessionAskContext::title(m_session);
}

QString SessionAskViewModel::placeholder() const
{
    return isLecture() ? u"Ask about this lecture…"_s : u"Ask about this conversation…"_s;
}

QString SessionAskViewModel::sourcesTitle() const
{
    return m_classContext || isLecture() ? u"Lecture sources"_s : u"Meeting sources"_s;
}

QString SessionAskViewModel::timeTargetSessionId() const
{
    // A class chat points at the lecture it was opened from, which may be empty, and not at the
    // session row.
    return m_classContext ? m_classContext->lectureId : m_session.id;
}

double SessionAskViewModel::timeTargetDuration() const
{
    const QString id = timeTargetSessionId();
    std::optional<NativeSessionRecord> record;
    if (m_deps.sessions)
        if (const NativeSessionRecord *stored = m_deps.sessions->session(id))
            record = *stored;
    // Without a stored record the session row's own is used; with neither, the duration is 0.
    if (!record)
        record = m_session.nativeSession;
    if (!record)
        return 0;
    const auto ms = record->displayDurationMs();
    // Milliseconds become seconds: 90500 gives 90.5. A missing, zero or negative duration gives 0.
    return ms && *ms > 0 ? double(*ms) / 1000.0 : 0.0;
}

QString SessionAskViewModel::attachmentScope() const
{
    // Has to choose by the same test as attachmentScopeId, since clearHistory passes the two as a
    // pair.
    return m_classContext ? u"project"_s : u"session"_s;
}

QString SessionAskViewModel::attachmentScopeId() const
{
    return m_classContext ? m_classContext->project.id : m_session.id;
}

int SessionAskViewModel::photoMaxSide() const
{
    return m_classContext || isLecture() ? 1600 : 2048;
}

// The part of the conversation worth storing: the greeting, cut-off answers and blank messages
// stay on screen only. clearHistoryAsync also uses it to decide whether there is anything to
// clear.
QList<AskChatMessage> SessionAskViewModel::persistedMessages() const
{
    QList<AskChatMessage> out;
    for (const AskChatMessage &m : m_chat.messages()) {
        if (m.id == QLatin1String(greetingID) || m_cutOffAnswerIDs.contains(m.id) || m.content.trimmed().isEmpty())
            continue;
        out.append(m);
    }
    return out;
}

QList<NativeChatMessageRecord> SessionAskViewModel::persistedRecords() const
{
    QList<NativeChatMessageRecord> records;
    for (const AskChatMessage &m : persistedMessages())
        records.append(m.record());
    return records;
}

void SessionAskViewModel::refreshGreeting(const QString &title)
{
    const QString trimmed = title.trimmed();
    // A blank title would give "Ask about ." so the old greeting stays.
    if (trimmed.isEmpty())
        return;
    // Missing once stored messages or a merged load have taken the greeting's place.
    const qsizetype index = m_chat.indexOf(QString::fromLatin1(greetingID));
    if (index < 0)
        return;
    const QString text = greetingText(trimmed, isLecture());
    if (m_chat.messages().at(index).content == text)
        return;
    // Written straight into the message, so the row has to be published afterwards for the screen
    // to see it.
    m_chat.message(index).content = text;
    m_chat.publishAt(index);
}

// ---- The account ------------------------------------------------------------------------------------

QCoro::Task<AccountGrant> SessionAskViewModel::grant()
{
    // Lives in the coroutine's frame, so it is still there when the awaited grant call resumes.
    const ChatClient chat(m_deps.account);
    co_return co_await chat.grant(ChatClient::Grant::CurrentOrStored);
}

// ---- Actions ----------------------------------------------------------------------------------------

void SessionAskViewModel::send(const QString &text)
{
    Tasks::launch(sendAsync(text), this);
}

void SessionAskViewModel::retryAnswer()
{
    Tasks::launch(retryAnswerAsync(), this);
}

void SessionAskViewModel::stopAnswer()
{
    // This only asks the stream to end. requestAnswer then marks the answer as cut off, saves and
    // leaves the sending state itself.
    if (m_answerCancellation)
        m_answerCancellation->cancel();
}

void SessionAskViewModel::clearChat()
{
    Tasks::launch(clearHistoryAsync(), this);
}

void SessionAskViewModel::start()
{
    Tasks::launch(startAsync(), this);
}

void SessionAskViewModel::retrySync()
{
    Tasks::launch(retrySyncAsync(), this);
}

// Takes its text by value because the coroutine outlives the caller's string. An empty argument
// means the draft is sent; files without text get a standard question.
QCoro::Task<> SessionAskViewModel::sendAsync(QString given)
{
    QString text = (given.isEmpty() ? m_draft : given).trimmed();
    if (text.isEmpty() && !m_attachments.isEmpty())
        text = u"Use the attached file with this conversation."_s;
    if (text.isEmpty())
        co_return;
    if (m_isSending || m_isClearing || m_uploadingAttachments != 0)
        co_return;

    Tasks::Guard guard(this);
    const AccountGrant grant = co_await guard(this->grant());
    // Read after the wait, so it is the user of the account as it stands now.
    const QString userId = m_deps.account ? m_deps.account->userId() : QString();
    // The draft and the files have not been touched yet, so the user can sign in and send again.
    if (grant.isEmpty()) {
        setRequestError(u"Sign in before asking the tutor."_s);
        co_return;
    }
    // A load that runs (the screen's own at start-up) ends first, so it cannot wipe this question.
    co_await guard(m_chat.joinLoad());
    // saveHistory refuses to store before a load has succeeded, so a question is not accepted
    // until then. If the load fails, the draft stays in the field and the sync message tells why.
    if (!m_didLoadSavedHistory) {
        co_await guard(loadSavedHistoryAsync());
        if (!m_didLoadSavedHistory)
            co_return;
    }
    // Another question may have started while this one waited.
    if (m_isSending || m_isClearing || m_uploadingAttachments != 0)
        co_return;

    // No await may be added between the check above and setSending in requestAnswer, or a second
    // question that also waited could pass the same check. The files are copied because the next
    // lines empty the composer.
    const QList<ChatAttachment> questionFiles = m_attachments;
    setDraft(QString());
    setAttachments({});

    AskChatMessage question;
    question.id = newMessageID();
    question.role = AskChatMessage::Role::user;
    question.content = text;
    question.attachments = questionFiles;
    question.createdAt = now();
    // Raised before the message is added, so a load that began earlier merges with the question
    // instead of replacing it.
    ++m_conversationGeneration;
    m_chat.append(question);

    // A meeting's follow-up question without files refers to the latest files asked about.
    QList<ChatAttachment> files = questionFiles;
    if (files.isEmpty() && !isLecture()) {
        // Starts before the question just added. With four messages the question is at index 3 and
        // the search runs from 2 down to 0, stopping at the newest user message with files. They
        // go with the request only; the question itself keeps no attachments.
        for (qsizetype i = m_chat.messages().size() - 2; i >= 0; --i) {
            const AskChatMessage &m = m_chat.messages().at(i);
            if (m.role == AskChatMessage::Role::user && !m.attachments.isEmpty()) {
                files = m.attachments;
                break;
            }
        }
    }
    co_await guard(requestAnswer(text, files, grant, userId));
}

QCoro::Task<> SessionAskViewModel::retryAnswerAsync()
{
    if (!m_failedRequest || m_isSending || m_isClearing)
        co_return;
    Tasks::Guard guard(this);
    const AccountGrant grant = co_await guard(this->grant());
    const QString userId = m_deps.account ? m_deps.account->userId() : QString();
    // Tested again because a new question, a clear or another retry may have run while the grant
    // was fetched.
    if (!m_failedRequest || m_isSending || m_isClearing)
        co_return;
    // A copy is needed: requestAnswer resets m_failedRequest before it uses the question and
    // files.
    const FailedRequest request = *m_failedRequest;
    // Only the failed answer is removed. Its question is still in the conversation and is not
    // added a second time.
    if (m_failedAnswerID) {
        ++m_conversationGeneration;
        m_chat.remove(*m_failedAnswerID);
    }
    co_await guard(requestAnswer(request.question, request.files, grant, userId));
}

QJsonObject SessionAskViewModel::requestBody(const QString &question, const QList<ChatAttachment> &files) const
{
    // Cut-off answers are left out so that the tutor does not build on half a text.
    QList<AskChatMessage> history;
    for (const AskChatMessage &m : m_chat.messages())
        if (!m_cutOffAnswerIDs.contains(m.id))
            history.append(m);

    QJsonObject body;
    if (m_classContext) {
        QList<NativeChatMessageRecord> records;
        for (const AskChatMessage &m : std::as_const(history))
            records.append(m.record());
        body = m_classContext->payload(question, records);
    } else {
        body = SessionAskContext::payload(question, m_session, history, now());
    }

    // Pictures go inline where the server cannot fetch them (no stored copy) or where a tutor
    // reads them (lectures and classes).
    const bool inlineImages = m_classContext || isLecture();
    // A picture with neither inline data nor a stored copy is skipped, as there is nothing to
    // send. One with both goes inline for a lecture or class, and by its stored copy alone for a
    // meeting.
    QJsonArray attached;
    for (const ChatAttachment &file : files) {
        const bool image = file.kind.startsWith(u"image/"_s);
        if (image && !file.imageDataURL && !file.storagePath)
            continue;
        QJsonObject entry = file.historyPayload();
        if (file.imageDataURL && (inlineImages || !file.storagePath))
            entry.insert(u"dataUrl"_s, *file.imageDataURL);
        attached.append(entry);
    }
    // Inserted last and even when empty, so it replaces an entry of that name the payload may
    // hold.
    body.insert(u"attachedFiles"_s, attached);
    return body;
}

// Expects the question to be in the conversation already. It is saved before the stream starts, so
// it is stored even if the answer fails, and the chat is saved again once the answer has ended.
QCoro::Task<> SessionAskViewModel::requestAnswer(QString question, QList<ChatAttachment> files,
                                                 AccountGrant grant, QString userId)
{
    // Set before the first wait, since this flag is what turns away other questions, retries and
    // clears.
    setSending(true);
    setStatusText(u"Connecting…"_s);
    setRequestError(QString());
    setFailedRequest(std::nullopt, std::nullopt);

    // Not a child of the model: it outlives a model that goes while the answer runs.
    ChatAnswerStream::OwnedCancellation owned(new NativeCancellation);
    NativeCancellation *cancellation = owned.get();
    // Available before the first save, so a stop pressed during that save is noticed and the
    // stream is not started at all.
    m_answerCancellation = cancellation;
    setAnswerRunning(true);

    // The progress callbacks go to the stream and may be called after the model is gone, so they
    // test this pointer first.
    QPointer<SessionAskViewModel> self(this);
    Tasks::Guard guard(this);
    const QString answerID = newMessageID();

    co_await guard(saveHistory(grant, userId));

    AskConversation::Streamed streamed;
    if (!cancellation->isCancelled()) {
        AskConversation::Progress progress;
        progress.status = [self](const QString &status) {
            if (self)
                self->setStatusText(status);
        };
        progress.content = [self]() {
            if (self)
                self->setStatusText(QString());
        };
        // The conversation is the model's own: it never outlives the model.
        const auto clock = [this]() { return now(); };
        // The token held now: the one taken above, renewed then when it was due.
        const ChatClient chat(m_deps.account);
        // The request body is built here, after the first save, from the conversation as it is
        // now.
        QCoro::Task<AskConversation::Streamed> streaming =
            m_chat.streamAnswer(m_deps.services.stream, chat, requestBody(question, files), answerID, clock, progress,
                                QPointer<NativeCancellation>(cancellation));
        streamed = co_await guard(std::move(streaming));
    }
    const std::exception_ptr failure = streamed.failure;
    const bool sawDone = streamed.sawDone;

    // A stop by the user is not an error: it shows no message and offers no retry. Other failures
    // keep the question and its files for retryAnswer.
    if (failure && !ChatAnswerStream::wasCancelled(failure) && !cancellation->isCancelled()) {
        setRequestError(TovrinNativeCaptureAPI::sentenceFor(failure));
        m_cutOffAnswerIDs.insert(answerID);
        setFailedRequest(FailedRequest{question, files}, answerID);
    }
    // A stream can also end without an error and without its done mark. That answer counts as cut
    // off too, as does one the user stopped.
    if (!sawDone)
        m_cutOffAnswerIDs.insert(answerID);
    // The row was built before its id entered the set, so it is published again to show the
    // cut-off state. An answer that never got a row needs no update.
    if (m_cutOffAnswerIDs.contains(answerID) && m_chat.indexOf(answerID) >= 0)
        m_chat.publish();
    setAnswerRunning(false);
    // Forgotten before the final save, so a late stop or the destructor finds nothing to cancel.
    m_answerCancellation = nullptr;

    setStatusText(u"Saving chat…"_s);
    // A finished answer is stored by this save; a cut-off one is left out by persistedMessages.
    co_await guard(saveHistory(grant, userId));
    setStatusText(QString());
    // Comes last, so that a new question or a clear cannot start while this save is still running.
    setSending(false);
}

// The session Ask's saved conversation: loading it (the account's copy, or this computer's for a
// chat about someone else's session), saving it after each answer, clearing it, and syncing again.
namespace {

const QString savedElsewhere = u"Chat saved on this computer, but it could not sync. It will try again."_s;
const QString notCleared = u"Chat could not be cleared. Your saved conversation is still here."_s;
const QString loadFirst = u"Load saved chat before syncing this conversation."_s;

} // namespace

// ---- History ----------------------------------------------------------------------------------------

QCoro::Task<> SessionAskViewModel::startAsync()
{
    Tasks::Guard guard(this);
    // The token below must be the renewed session's when the app has not refreshed the account
    // yet (an Ask opened straight from a link); a failed refresh still lets the stored copy load.
    if (m_deps.account)
        co_await guard(Tasks::attempt(m_deps.account->bootstrapIfNeeded()));
    co_await guard(loadSavedHistoryAsync());
}

QCoro::Task<> SessionAskViewModel::loadSavedHistoryAsync()
{
    if (m_didLoadSavedHistory)
        co_return;
    Tasks::Guard guard(this);
    // A later loader joins the running load.
    if (m_chat.isLoading()) {
        // Joining does not mean the load succeeded, so callers that need the history test
        // m_didLoadSavedHistory afterwards, as sendAsync does.
        co_await guard(m_chat.joinLoad());
        co_return;
    }
    // Noted before runLoad is called, because a QCoro task starts running at once and compares
    // this value when its data arrives.
    m_loadGeneration = m_conversationGeneration;
    QCoro::Task<> loading = runLoad();
    // Waits without the guard, which is fine only while nothing after this line uses the model.
    co_await m_chat.runLoad(std::move(loading));
}

QCoro::Task<> SessionAskViewModel::runLoad()
{
    Tasks::Guard guard(this);
    const AccountGrant grant = co_await guard(this->grant());
    const QString userId = m_deps.account ? m_deps.account->userId() : QString();
    // Another load may have finished during the wait for the grant; applying a second one would
    // replace the conversation again.
    if (m_didLoadSavedHistory)
        co_return;
    if (grant.isEmpty()) {
        setSyncMessage(u"Sign in to load this chat."_s);
        co_return;
    }

    const auto loaded = co_await guard(m_history.load(grant, userId));
    // The loaded flag stays false after a failure, as it does without a grant, so saves remain
    // blocked and retrySync tries the load again.
    if (!loaded) {
        setSyncMessage(u"Chat history could not load: "_s + TovrinNativeCaptureAPI::sentenceFor(loaded.error));
        co_return;
    }

    // An empty result is a successful load as well: from here on the conversation may be saved.
    m_didLoadSavedHistory = true;
    setSyncMessage(QString());
    QList<AskChatMessage> messages = messagesFrom(*loaded.value);
    // With A and B stored and the greeting, B and C on screen, the result is A, B, C. For an id
    // found in both, the message on screen wins, and the greeting is dropped.
    if (m_loadGeneration != m_conversationGeneration) {
        // The conversation changed while the load ran: keep it, with stored messages it lacks first.
        QSet<QString> present;
        for (const AskChatMessage &m : std::as_const(m_chat.messages()))
            present.insert(m.id);
        QList<AskChatMessage> merged;
        for (const AskChatMessage &m : std::as_const(messages))
            if (!present.contains(m.id))
                merged.append(m);
        for (const AskChatMessage &m : std::as_const(m_chat.messages()))
            if (m.id != QLatin1String(greetingID))
                merged.append(m);
        messages = merged;
    }
    if (messages.isEmpty())
        messages = {greetingMessage()};
    m_chat.setMessages(std::move(messages));
}

QCoro::Task<> SessionAskViewModel::saveHistory(AccountGrant grant, QString userId)
{
    // The screen may hold only the greeting or part of the chat at this point, and storing that
    // could overwrite the saved conversation.
    if (!m_didLoadSavedHistory) {
        setSyncMessage(loadFirst);
        co_return;
    }
    Tasks::Guard guard(this);
    // The records are fixed when the save starts, while the callback reads the conversation again
    // when it is called. A failed save only sets the sync message and does not stop the answer
    // that follows.
    const bool saved =
        co_await guard(m_history.save(persistedRecords(), grant, userId, [this] { return persistedRecords(); }));
    setSyncMessage(saved ? QString() : savedElsewhere);
}

QCoro::Task<> SessionAskViewModel::clearHistoryAsync()
{
    Tasks::Guard guard(this);
    // A load that runs ends first: it would otherwise bring the cleared conversation back.
    co_await guard(m_chat.joinLoad());
    // Tested after the wait, since a question may have started meanwhile and the load decides
    // whether there is anything to clear.
    if (m_isSending || m_isClearing || persistedMessages().isEmpty())
        co_return;
    // Set before the grant is fetched, so no question can begin during that wait.
    setClearing(true);
    const AccountGrant grant = co_await guard(this->grant());
    const QString userId = m_deps.account ? m_deps.account->userId() : QString();
    co_await guard(clearHistory(grant, userId));
}

// Empties the screen first and puts the conversation back if the stored copy could not be cleared.
QCoro::Task<> SessionAskViewModel::clearHistory(AccountGrant grant, QString userId)
{
    Tasks::Guard guard(this);
    setClearing(true);
    setDraft(QString());
    const QList<AskChatMessage> setAside = m_chat.messages();
    // Raised so that the emptied chat is not taken for an untouched one, which followStoreTitle
    // would fill again from the session's record.
    ++m_conversationGeneration;
    m_chat.setMessages({greetingMessage()});

    const bool privateChat = !m_classContext && m_history.isSomeoneElsesSession(userId);
    const bool cleared = co_await guard(m_history.clear(grant, userId));
    if (cleared) {
        // Attachments go only after the conversation is cleared: if that fails, the restored
        // messages still refer to their files.
        co_await guard(m_deps.services.clearAttachments(attachmentScope(), attachmentScopeId(), grant));
        setRequestError(QString());
        setSyncMessage(QString());
        // The failed question belonged to the cleared chat, so it can no longer be retried.
        setFailedRequest(std::nullopt, std::nullopt);
        setClearing(false);
        co_return;
    }
    // Has to come before the device copy is written, because persistedRecords reads the
    // conversation on screen, which until here holds just the greeting.
    m_chat.setMessages(setAside);
    // The device copy was emptied first: the conversation comes back there too, or device-only
    // messages would be lost at the next load.
    if (privateChat)
        m_history.keepOnDevice(persistedRecords(), userId);
    setSyncMessage(notCleared);
    setClearing(false);
}

QCoro::Task<> SessionAskViewModel::retrySyncAsync()
{
    if (m_isSending || m_isClearing)
        co_return;
    // Before a first successful load, syncing again means loading; afterwards it means saving what
    // is on screen.
    if (!m_didLoadSavedHistory) {
        co_await loadSavedHistoryAsync();
        co_return;
    }
    Tasks::Guard guard(this);
    // Takes a new grant for this run instead of reusing the one from the save that failed.
    const AccountGrant grant = co_await guard(this->grant());
    const QString userId = m_deps.account ? m_deps.account->userId() : QString();
    co_await guard(saveHistory(grant, userId));
}
