/*
 * Keeps a chat's messages and mirrors them, row for row, into the list model. Adding or removing
 * messages goes through publish(), which rebuilds the rows, while a further line of a streamed
 * answer goes through publishAt(), which updates one. streamAnswer() routes the stream's callbacks
 * into contentLine() and returns a failure as a value. A shared end marker, m_load, lets others
 * wait for the history load.
 */
#include "chat/AskConversation.h"

#include "platform/Tasks.h"

#include <memory>

using namespace Qt::Literals::StringLiterals;

AskConversation::AskConversation(RowOf rowOf, AskMessageListModel::SourcesShown sourcesShown, QObject *parent)
    : QObject(parent), m_rowOf(std::move(rowOf)), m_model(this, std::move(sourcesShown))
{
}

qsizetype AskConversation::indexOf(const QString &id) const
{
    // Searched from the newest message back, so of two messages with the same id the later one is
    // found.
    for (qsizetype i = m_messages.size() - 1; i >= 0; --i)
        if (m_messages.at(i).id == id)
            return i;
    return -1;
}

void AskConversation::setMessages(QList<AskChatMessage> messages)
{
    m_messages = std::move(messages);
    publish();
}

void AskConversation::append(const AskChatMessage &message)
{
    m_messages.append(message);
    publish();
}

bool AskConversation::remove(const QString &id)
{
    const qsizetype removed = m_messages.removeIf([&id](const AskChatMessage &m) { return m.id == id; });
    // Runs even when nothing matched, so rowsChanged() is emitted either way.
    publish();
    return removed > 0;
}

void AskConversation::publish()
{
    QList<AskMessageRow> rows;
    rows.reserve(m_messages.size());
    for (const AskChatMessage &m : std::as_const(m_messages))
        rows.append(m_rowOf(m));
    m_model.setRecords(std::move(rows));
    emit rowsChanged();
}

void AskConversation::publishAt(qsizetype index)
{
    // The index must be valid in both lists, so a message added or removed has to be published
    // first. Starting from the old row keeps its cut-off mark, greeting flag and time target.
    AskMessageRow row = m_model.records().at(index);
    row.message = m_messages.at(index);
    m_model.setTextAt(index, row);
    emit textChanged();
}

QCoro::Task<> AskConversation::joinLoad() const
{
    // The copy keeps this load's marker alive and fixed, even if a later runLoad() replaces m_load
    // or the conversation goes during the wait.
    const std::shared_ptr<ChatStepEnd> end = m_load;
    co_await ChatStepEnd::join(end);
}

QCoro::Task<> AskConversation::runLoad(QCoro::Task<> load)
{
    // Held here: the conversation may go while the load runs.
    const auto end = std::make_shared<ChatStepEnd>();
    // An earlier load is not waited for here, its marker is just replaced; callers keep to one
    // load at a time by joining first.
    m_load = end;
    std::exception_ptr failure;
    try {
        co_await std::move(load);
    } catch (...) {
        // Kept rather than passed on at once, so that finish() runs before the failure leaves;
        // otherwise those waiting in joinLoad() would never resume.
        failure = std::current_exception();
    }
    // Those who joined hear of the end however it went.
    end->finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<AskConversation::Streamed> AskConversation::streamAnswer(ChatAnswerStream::StreamCall stream,
                                                                     ChatClient client, QJsonObject payload,
                                                                     QString answerID,
                                                                     std::function<QDateTime()> now,
                                                                     Progress progress,
                                                                     QPointer<NativeCancellation> cancellation)
{
    QPointer<AskConversation> self(this);
    // Held apart from this frame: a line may come while the conversation goes.
    auto sawDone = std::make_shared<bool>(false);
    const auto onEvent = [self, answerID, now, progress, sawDone](QString type, QString text) {
        if (self)
            self->contentLine(answerID, type, text, now(), *sawDone, progress);
    };
    const auto onSources = [self, answerID](QList<NativeChatSource> sources) {
        // Sources change more than the text role, so the rows are rebuilt; publishAt() would
        // announce only the text.
        if (self && ChatAnswerStream::applySources(self->m_messages, answerID, std::move(sources)))
            self->publish();
    };
    Tasks::Guard guard(this);
    // (Made before the co_await: the handlers' conversions are temporaries g++ 12 mishandles there.)
    QCoro::Task<> streaming = stream(client, std::move(payload), onSources, onEvent, cancellation);
    auto streamed = co_await guard(Tasks::attempt(std::move(streaming)));
    co_return Streamed{streamed.error, *sawDone};
}

void AskConversation::contentLine(const QString &answerID, const QString &type, const QString &text,
                                  const QDateTime &now, bool &sawDone, const Progress &progress)
{
    if (type == u"status"_s) {
        if (progress.status)
            progress.status(text);
        return;
    }
    const bool delta = type == u"delta"_s;
    // Lines of an unknown type change nothing and do not count as content.
    if (!delta && type != u"done"_s)
        return;
    if (!delta)
        sawDone = true;
    // Called for each content line, not just the first, and before the message changes.
    if (progress.content)
        progress.content();
    bool added = false;
    // Deltas "Hel" and "lo" build "Hello"; a done line "Hello!" then replaces it whole. `added` is
    // true only for the line that created the answer, which has no row yet, so publishAt() could
    // not be used for it.
    const qsizetype index = ChatAnswerStream::applyContent(m_messages, answerID, delta, text, now, added);
    if (!added) {
        publishAt(index);
        return;
    }
    publish();
    emit answerAdded();
}
