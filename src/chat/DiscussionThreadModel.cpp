/*
 * Keeps one discussion thread's messages, draft and status current from a live stream, plain reads
 * and the user's actions. Changes that bear on the stream queue a restart, which starts or cancels
 * a run; the run's loop loads the thread in full, then listens and turns stream events into loads
 * or removals. A load merges into the list and moves the cursor, while sending, deleting,
 * reporting and blocking change the same list. All of these suspend while the server answers, so
 * they remember the thread id and compare it afterwards to tell whether the answer belongs to what
 * is shown.
 */
#include "chat/DiscussionThreadModel.h"
#include "design/TextLengthGuard.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/api/TovrinNativeCaptureAPIDiscussion.h"
#include "chat/DiscussionMentions.h"
#include "chat/DiscussionSafetyMenu.h"
#include "chat/DiscussionThread.h"
#include "platform/Clock.h"
#include "platform/Tasks.h"

#include <QCoroTimer>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// One round of the wait after a failed connection, and the most rounds in one wait.
constexpr qint64 roundMs = 5000;
constexpr int maxRounds = 12;

// Waits ms, or less when the cancellation fires. It returns at once if the cancellation is gone or
// already cancelled, since that signal would not come again to cut the wait short.
QCoro::Task<> timerSleep(qint64 ms, QPointer<NativeCancellation> cancellation)
{
    if (!cancellation || cancellation->isCancelled())
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    // Restarted at 0 rather than stopped: a stopped timer emits no timeout and the await below
    // would never resume. The timer is also the context object, so the connection ends with this
    // coroutine's frame.
    QObject::connect(cancellation, &NativeCancellation::cancelled, &timer, [&timer] { timer.start(0); });
    timer.start(std::chrono::milliseconds(ms));
    co_await qCoro(timer).waitForTimeout();
}

// Leaves the deletion to the event loop, so the last reference to a run can be dropped inside a
// slot of the cancellation's own signal without destroying the sender during its emission.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

// The state of one live connection loop, shared by the model and the keepLive coroutine. The model
// ends a run by cancelling it; dropping its own reference is not enough, because the coroutine
// holds another.
struct DiscussionThreadModel::Run
{
    // Lives as long as the run's task, which may outlast the model while its stream winds down.
    std::unique_ptr<NativeCancellation, DeleteLater> owned{new NativeCancellation};
    // Must be declared after owned, whose pointer it reads on construction. It turns null once the
    // object is deleted, which cancelled() counts as cancelled.
    QPointer<NativeCancellation> cancellation{owned.get()};
    QString threadId;
    int failures = 0; // connections that failed or ended since the last "ready"
    int readies = 0;  // "ready" events of this run

    bool cancelled() const { return !cancellation || cancellation->isCancelled(); }
};

// A given applicationActive is asked once and the application's own signal is then not connected,
// so later changes have to come through setApplicationActive. Without it the model follows
// QGuiApplication.
DiscussionThreadModel::DiscussionThreadModel(Dependencies deps, QObject *parent)
    : QObject(parent)
    , m_list(this)
    , m_account(deps.account)
    , m_clock(deps.clock ? deps.clock : &Clock::shared())
    , m_services(std::move(deps.services))
{
    // Filled only when none was handed in, so a caller can replace the real wait.
    if (!m_services.sleep)
        m_services.sleep = &timerSleep;
    if (deps.applicationActive) {
        m_applicationActive = deps.applicationActive();
    } else if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_applicationActive = app->applicationState() == Qt::ApplicationActive;
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { setApplicationActive(state == Qt::ApplicationActive); });
    }
}

DiscussionThreadModel::~DiscussionThreadModel()
{
    // The run's coroutine may still hold the run; cancelling tells it to wind down.
    if (m_run && m_run->cancellation)
        m_run->cancellation->cancel();
}

void DiscussionThreadModel::setAccount(AccountSession *account)
{
    if (m_account == account)
        return;
    // Clients prepared from here on use the new account, as preparedClient reads it at each call.
    m_account = account;
    emit accountChanged();
}

void DiscussionThreadModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    scheduleLive();
}

void DiscussionThreadModel::setApplicationActive(bool active)
{
    if (m_applicationActive == active)
        return;
    m_applicationActive = active;
    scheduleLive();
}

void DiscussionThreadModel::setDraft(const QString &typed)
{
    // The limit is applied before the comparison, so input that comes out equal to the stored
    // draft emits nothing.
    const QString draft = TextLengthGuard::within(typed, draftLimit);
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit draftChanged();
}

void DiscussionThreadModel::setDraftMentions(const QMap<QString, QString> &mentions)
{
    if (m_draftMentions == mentions)
        return;
    m_draftMentions = mentions;
    emit draftMentionsChanged();
}

QVariantMap DiscussionThreadModel::draftMentionsVariant() const
{
    QVariantMap map;
    for (auto it = m_draftMentions.cbegin(); it != m_draftMentions.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

void DiscussionThreadModel::setDraftMentionsVariant(const QVariantMap &mentions)
{
    QMap<QString, QString> map;
    for (auto it = mentions.cbegin(); it != mentions.cend(); ++it)
        map.insert(it.key(), it.value().toString());
    setDraftMentions(map);
}

QVariantList DiscussionThreadModel::peopleVariant() const
{
    QVariantList list;
    for (const NativeDiscussionPerson &person : m_people)
        list.append(QVariant::fromValue(person));
    return list;
}

QVariantList DiscussionThreadModel::reportReasonsVariant() const
{
    QVariantList list;
    for (const DiscussionThread::ReportReason &reason : DiscussionThread::reportReasons())
        list.append(QVariantMap{{u"id"_s, reason.id}, {u"title"_s, reason.title}});
    return list;
}

void DiscussionThreadModel::setCanPost(bool canPost)
{
    if (m_canPost == canPost)
        return;
    m_canPost = canPost;
    emit canPostChanged();
}

void DiscussionThreadModel::setStatus(const QString &status, bool fromLoad)
{
    // Set before the early return on purpose: when an action fails with the very sentence a load
    // left behind, the text stays but now belongs to the action, and the next successful load does
    // not clear it.
    m_statusFromLoad = fromLoad && !status.isEmpty();
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void DiscussionThreadModel::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void DiscussionThreadModel::setIsSending(bool sending)
{
    if (m_isSending == sending)
        return;
    m_isSending = sending;
    emit isSendingChanged();
}

void DiscussionThreadModel::setNotice(const QString &notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

void DiscussionThreadModel::setMessages(QList<NativeDiscussionMessage> messages)
{
    m_list.setRecords(std::move(messages));
}

void DiscussionThreadModel::removeWhere(const std::function<bool(const NativeDiscussionMessage &)> &predicate)
{
    QList<NativeDiscussionMessage> kept = messageList();
    kept.removeIf(predicate);
    // removeIf can only shrink the list, so equal sizes mean nothing matched and the list need not
    // be set again.
    if (kept.size() != messageList().size())
        setMessages(std::move(kept));
}

std::optional<NativeDiscussionMessage> DiscussionThreadModel::findMessage(const QString &id) const
{
    for (const NativeDiscussionMessage &message : messageList()) {
        if (message.id == id)
            return message;
    }
    return std::nullopt;
}

void DiscussionThreadModel::switchThread(const QString &threadId)
{
    if (m_threadId == threadId)
        return;
    // Changed first, so a request still in flight for the old thread finds a different id when it
    // returns and leaves this thread's list alone.
    m_threadId = threadId;
    setMessages({});
    // The cursor belongs to the old thread; empty, it makes the next load a replacing one.
    m_cursor.clear();
    // The open action carries a message of the thread being left.
    setSafetyAction(std::nullopt);
    clearOnSwitch();
    setIsLoading(true);
    emit threadIdChanged();
    scheduleLive();
}

// The screen sets the thread, its owner and the account one after another: the stream starts
// once they are all in.
void DiscussionThreadModel::scheduleLive()
{
    // Calls made before the queued one runs collapse into it, so setting several properties in a
    // row restarts the stream once at most.
    if (m_liveScheduled)
        return;
    m_liveScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before restartLive, so a change made while it runs can queue another pass.
            m_liveScheduled = false;
            restartLive();
        },
        Qt::QueuedConnection);
}

// Brings the run in line with what is wanted now: keeps one that already serves this thread, ends
// one that no longer fits, starts one if needed. Because it looks at the state only when the
// queued call runs, switching active off and on again beforehand leaves the stream untouched.
void DiscussionThreadModel::restartLive()
{
    const bool wanted = m_active && m_applicationActive && !m_threadId.isEmpty();
    if (m_run && wanted && m_run->threadId == m_threadId)
        return;
    if (!m_run && !wanted)
        return;
    if (m_run) {
        if (m_run->cancellation)
            m_run->cancellation->cancel();
        m_run.reset();
    }
    if (wanted) {
        auto run = std::make_shared<Run>();
        run->threadId = m_threadId;
        m_run = run;
        Tasks::launch(keepLive(run), this);
    }
    emit liveChanged();
}

// Takes the run by value, so the coroutine's frame keeps it alive after the model has let go of
// it. The loop ends only through cancellation, which is checked after each wait on the stream, the
// client or the sleep.
QCoro::Task<> DiscussionThreadModel::keepLive(std::shared_ptr<Run> run)
{
    Tasks::Guard guard(this);
    // A full load, so messages deleted while no stream was open disappear before listening starts.
    co_await guard(load(true));
    run->failures = 0;
    run->readies = 0;
    while (!run->cancelled()) {
        const DiscussionsClient client = co_await guard(preparedClient());
        if (run->cancelled())
            break;
        // The handler holds its own run, so a late event of a cancelled run meets that run's
        // cancelled() in handleEvent and is dropped, even when a new run has started.
        TovrinNativeCaptureAPI::LiveEventHandler onEvent = [this, run](QString type, QString messageId) {
            return handleEvent(run, std::move(type), std::move(messageId));
        };
        const auto listened = co_await guard(
            Tasks::attempt(m_services.listen(client, run->threadId, ownerUserId(), onEvent, run->cancellation)));
        if (run->cancelled())
            break;
        // A listen that answers true reconnects at once and does not count as a failure; false or
        // an error goes on to the wait.
        if (listened && *listened.value)
            continue;
        // An ended or failed stream is not shown: it only lengthens the wait before the next connect.
        ++run->failures;
        // The wait grows by one round of 5 s per failure: 3 in a row give 15 s, and from the 12th
        // on it stays at 60 s, with the time of the loads in between added.
        const int rounds = std::min(run->failures, maxRounds);
        emit backingOff(rounds);
        for (int round = 0; round < rounds; ++round) {
            // The wait is cut into rounds so that a load follows each one: while the stream is
            // down, the thread still refreshes about every 5 s.
            co_await guard(m_services.sleep(roundMs, run->cancellation));
            if (run->cancelled())
                break;
            co_await guard(load(false));
        }
    }
}

// Takes its strings by value because the coroutine goes on after the caller's have gone. Types
// other than the four handled here are ignored.
QCoro::Task<> DiscussionThreadModel::handleEvent(std::shared_ptr<Run> run, QString type, QString messageId)
{
    if (run->cancelled())
        co_return;
    Tasks::Guard guard(this);
    if (type == u"ready"_s) {
        // A working connection clears the count, so the next drop begins again with a single
        // round.
        run->failures = 0;
        ++run->readies;
        // The first "ready" comes right after keepLive's full load, so an incremental read is
        // enough. A later one follows a gap in which a "deleted" event may have been missed, and
        // only a replacing read removes such messages.
        co_await guard(load(run->readies >= 2));
    } else if (type == u"changed"_s || type == u"ping"_s) {
        // An incremental merge adds and updates but never removes, which is why deletions have an
        // event of their own.
        co_await guard(load(false));
    } else if (type == u"deleted"_s) {
        removeWhere([&messageId](const NativeDiscussionMessage &m) { return m.id == messageId; });
    }
}

QCoro::Task<DiscussionsClient> DiscussionThreadModel::preparedClient()
{
    const DiscussionsClient client(m_account);
    co_await client.renewIfDue(); // a failed renewal still leaves the stored token
    co_return client;
}

// Reads the thread and merges the answer. A full load, or one with an empty cursor, asks for
// everything and replaces; otherwise it asks for what comes after the cursor and adds.
QCoro::Task<> DiscussionThreadModel::load(bool full)
{
    Tasks::Guard guard(this);
    const QString threadId = m_threadId;
    if (threadId.isEmpty())
        co_return;
    const bool replacing = full || m_cursor.isEmpty();
    const QString owner = ownerUserId();
    const QString after = replacing ? QString() : m_cursor;
    const DiscussionsClient client = co_await guard(preparedClient());
    const auto read = co_await guard(Tasks::attempt(m_services.read(client, threadId, owner, after)));
    if (m_threadId != threadId) {
        // The answer is dropped, but loaded is still emitted so whoever waits for this load hears
        // that it ended. isLoading is left alone, as it now speaks for the new thread.
        emit loaded(full);
        co_return;
    }
    if (read) {
        // People and canPost are optional in a read; when absent, the values held so far stay.
        if (read.value->people && *read.value->people != m_people) {
            m_people = *read.value->people;
            emit peopleChanged();
        }
        if (read.value->canPost)
            setCanPost(*read.value->canPost);
        applyRead(*read.value);
        setMessages(DiscussionThread::merging(messageList(), read.value->messages, replacing));
        // Moves only after a successful read, so a failed one is asked again from the same point.
        m_cursor = DiscussionThread::cursor(read.value->messages, m_cursor);
        // A background refresh (a stream ping) must not wipe the refusal of the user's last action.
        if (m_statusFromLoad)
            setStatus(QString());
    } else if (m_isLoading || messageList().isEmpty()) {
        // Reached only during a first load or with nothing to show; a failed refresh behind a
        // filled list stays silent. The true marks the sentence as a load's own, for the next
        // successful load to clear.
        setStatus(TovrinNativeCaptureAPI::sentenceFor(read.error), true);
    }
    setIsLoading(false);
    emit loaded(full);
}

void DiscussionThreadModel::fillPendingMentions(NativeDiscussionMessage &message, const QString &text,
                                                const QMap<QString, QString> &picked) const
{
    // The session thread mentions no meetings.
    message.people = discussionDraftMentions(text, picked).people;
}

// Shows the message at once as pending, posts it, then swaps it for the server's answer or takes
// it back and restores the draft.
QCoro::Task<> DiscussionThreadModel::sendDraft()
{
    Tasks::Guard guard(this);
    const QString text = m_draft.trimmed();
    // While one message is being posted, another send returns here and leaves the draft as it is.
    if (text.isEmpty() || m_isSending || !m_canPost || m_threadId.isEmpty())
        co_return;
    setIsSending(true);
    // Copied because the draft and its picks are emptied before the post, and a failure needs them
    // back.
    const QMap<QString, QString> picked = m_draftMentions;
    const QString body = discussionOutgoingBody(text, picked);
    const QString threadId = m_threadId;
    const QString owner = ownerUserId();

    NativeDiscussionMessage optimistic;
    optimistic.id = DiscussionThread::pendingId();
    optimistic.authorUserId = m_account ? m_account->userId() : QString();
    optimistic.body = body;
    optimistic.createdAt = m_clock->now().toUTC().toString(Qt::ISODate);
    optimistic.mine = true;
    // The flag keeps the message through any load that finishes meanwhile: merging carries pending
    // messages over, even when replacing.
    optimistic.pending = true;
    fillPendingMentions(optimistic, text, picked);
    QList<NativeDiscussionMessage> shown = messageList();
    shown.append(optimistic);
    setMessages(std::move(shown));
    setDraft(QString());
    setDraftMentions({});

    const DiscussionsClient client = co_await guard(preparedClient());
    const auto posted = co_await guard(Tasks::attempt(m_services.post(client, threadId, owner, body)));
    if (m_threadId == threadId) {
        QList<NativeDiscussionMessage> rest = messageList();
        // The server's message has another id, so merging would not replace this one and the text
        // would show twice.
        rest.removeIf([&optimistic](const NativeDiscussionMessage &m) { return m.id == optimistic.id; });
        if (posted) {
            // Merged by id rather than appended: if a stream event has already loaded the posted
            // message, it is replaced and not doubled.
            setMessages(DiscussionThread::merging(rest, {*posted.value}, false));
            setStatus(QString());
        } else {
            setMessages(std::move(rest));
            setStatus(TovrinNativeCaptureAPI::sentenceFor(posted.error));
        }
    }
    // Text typed meanwhile stays; the failed text then is not restored.
    if (!posted && m_draft.isEmpty()) {
        // Restores the text from before discussionOutgoingBody along with its picks, so sending
        // again builds the body anew from the same input.
        setDraft(text);
        setDraftMentions(picked);
    }
    // Released last, once the list, status and draft are settled, because until then sendDraft
    // refuses another message.
    setIsSending(false);
}

// The message leaves the list only after the server has agreed; a failure keeps it and shows why.
QCoro::Task<> DiscussionThreadModel::deleteById(QString messageId)
{
    Tasks::Guard guard(this);
    const QString threadId = m_threadId;
    if (threadId.isEmpty())
        co_return;
    const QString owner = ownerUserId();
    const DiscussionsClient client = co_await guard(preparedClient());
    const auto removed = co_await guard(Tasks::attempt(m_services.remove(client, threadId, owner, messageId)));
    if (m_threadId != threadId)
        co_return;
    if (removed) {
        removeWhere([&messageId](const NativeDiscussionMessage &m) { return m.id == messageId; });
        setStatus(QString());
    } else {
        setStatus(TovrinNativeCaptureAPI::sentenceFor(removed.error));
    }
}

QCoro::Task<> DiscussionThreadModel::reportMessage(QString messageId, QString reason)
{
    Tasks::Guard guard(this);
    const auto message = findMessage(messageId);
    // Checked here again, as the message may have left the list between the menu and this call.
    if (!message || !DiscussionSafetyMenu::isOffered(*message))
        co_return;
    const QString threadId = m_threadId;
    const QJsonObject body = DiscussionThread::reportBody(surface(), threadId, ownerUserId(), messageId, reason);
    const DiscussionsClient client = co_await guard(preparedClient());
    const auto sent = co_await guard(Tasks::attempt(m_services.report(client, body)));
    const bool sameThread = m_threadId == threadId;
    if (!sent) {
        if (sameThread)
            setStatus(TovrinNativeCaptureAPI::sentenceFor(sent.error));
        co_return;
    }
    if (sameThread) {
        removeWhere([&messageId](const NativeDiscussionMessage &m) { return m.id == messageId; });
        setStatus(QString());
    }
    // Outside the thread check: the user hears that the report went through even after moving to
    // another thread, whereas a failure is shown only in the thread it concerns.
    setNotice(u"Reported"_s);
}

QCoro::Task<> DiscussionThreadModel::blockAuthor(QString messageId)
{
    Tasks::Guard guard(this);
    // A copy, so authorName is still there for the notice once the author's messages have been
    // removed.
    const auto message = findMessage(messageId);
    if (!message || !DiscussionSafetyMenu::isOffered(*message))
        co_return;
    const QString threadId = m_threadId;
    const QString authorId = message->authorUserId;
    const DiscussionsClient client = co_await guard(preparedClient());
    const auto blocked = co_await guard(Tasks::attempt(m_services.block(client, authorId, message->authorName)));
    if (!blocked) {
        if (m_threadId == threadId)
            setStatus(TovrinNativeCaptureAPI::sentenceFor(blocked.error));
        co_return;
    }
    // Blocked everywhere: whatever thread shows now loses that person's messages.
    removeWhere([&authorId](const NativeDiscussionMessage &m) { return m.authorUserId == authorId && !m.mine; });
    if (m_threadId == threadId)
        setStatus(QString());
    setNotice(message->authorName + u" is blocked"_s);
}

void DiscussionThreadModel::send()
{
    Tasks::launch(sendDraft(), this);
}

void DiscussionThreadModel::deleteMessage(const QString &messageId)
{
    Tasks::launch(deleteById(messageId), this);
}

void DiscussionThreadModel::report(const QString &messageId, const QString &reason)
{
    Tasks::launch(reportMessage(messageId, reason), this);
}

void DiscussionThreadModel::block(const QString &messageId)
{
    Tasks::launch(blockAuthor(messageId), this);
}

void DiscussionThreadModel::setSafetyAction(std::optional<DiscussionSafetyAction> action)
{
    if (m_safetyAction == action)
        return;
    m_safetyAction = std::move(action);
    emit safetyActionChanged();
}

void DiscussionThreadModel::openSafetyAction(int kind, const QString &messageId)
{
    using Kind = DiscussionSafetyAction::Kind;
    // The kind arrives as a plain int, so it is checked before the cast; other values open
    // nothing.
    if (kind != int(Kind::Report) && kind != int(Kind::Block))
        return;
    const auto message = findMessage(messageId);
    // The action keeps its own copy of the message, which stays readable if a load removes the
    // original from the list.
    if (message && DiscussionSafetyMenu::isOffered(*message))
        setSafetyAction(DiscussionSafetyAction{Kind(kind), *message});
}

void DiscussionThreadModel::reportOpenMessage(const QString &reason)
{
    if (!reportOpen())
        return;
    // Copied first, since clearing the action on the next line destroys the message that holds the
    // id. report then looks the message up anew, and sends nothing if it has gone.
    const QString id = m_safetyAction->message.id;
    setSafetyAction(std::nullopt);
    report(id, reason);
}

void DiscussionThreadModel::blockOpenAuthor()
{
    if (!blockOpen())
        return;
    // Same order as in reportOpenMessage: copy the id, close the action, then act.
    const QString id = m_safetyAction->message.id;
    setSafetyAction(std::nullopt);
    block(id);
}

void DiscussionThreadModel::dismissSafetyAction()
{
    setSafetyAction(std::nullopt);
}

// Does not depend on a live run, so it also works while the stream is off.
void DiscussionThreadModel::reload()
{
    Tasks::launch(load(true), this);
}

void DiscussionThreadModel::dismissNotice()
{
    setNotice(QString());
}

bool DiscussionThreadModel::canReport(const QString &messageId) const
{
    const auto message = findMessage(messageId);
    return message && DiscussionSafetyMenu::isOffered(*message);
}

// Fills in only what was not handed in, so replacements given through the dependencies stay. It
// has to run before reportMessage or blockAuthor needs a missing one, as the constructor supplies
// a default for sleep alone.
void DiscussionThreadModel::fillSafetyDefaults()
{
    Services &s = m_services;
    if (!s.report)
        s.report = [](const DiscussionsClient &client, QJsonObject body) { return client.report(std::move(body)); };
    if (!s.block) {
        s.block = [](const DiscussionsClient &client, QString userId, QString name) {
            return client.block(std::move(userId), std::move(name));
        };
    }
}
