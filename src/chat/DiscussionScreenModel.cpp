/*
 * Stands between a discussion view and its thread: it derives mention options, send state and row
 * texts from the thread and passes the user's choices back. Nearly everything is computed on call
 * from the thread's current data, so the signals matter: each change in the thread is passed on as
 * a mention, send or revision change. Without a thread the getters give empty or false answers, or
 * a general text.
 */
#include "chat/DiscussionScreenModel.h"

#include "chat/DiscussionRowRules.h"
#include "platform/Clock.h"
#include "chat/DiscussionRows.h"
#include "design/TovrinColor.h"
#include "design/UrlOpener.h"

#include <QColor>

DiscussionScreenModel::DiscussionScreenModel(QObject *parent)
    : QObject(parent)
{
}

// Null is allowed and detaches the model. The new thread is stored before any signal goes out, so
// handlers that read back get its data.
void DiscussionScreenModel::setThread(DiscussionThreadModel *thread)
{
    if (m_thread == thread)
        return;
    // Without this the former thread would go on triggering updates here, and setting it again
    // later would connect it twice.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_thread = thread;
    if (thread) {
        auto *list = thread->messages();
        // These two signals share one signature and fit in one list; the moved signal has other
        // parameters and needs its own line.
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            m_connections << connect(list, signal, this, &DiscussionScreenModel::bump);
        m_connections << connect(list, &QAbstractItemModel::rowsMoved, this, &DiscussionScreenModel::bump);
        m_connections << connect(list, &QAbstractItemModel::dataChanged, this, &DiscussionScreenModel::bump);
        m_connections << connect(list, &QAbstractItemModel::modelReset, this, &DiscussionScreenModel::bump);
        const auto mentions = [this] { emit mentionChanged(); };
        // The placeholder depends on canPost as well, so this signal covers it too.
        const auto sending = [this] { emit canSendChanged(); };
        m_connections << connect(thread, &DiscussionThreadModel::draftChanged, this, mentions);
        m_connections << connect(thread, &DiscussionThreadModel::draftChanged, this, sending);
        m_connections << connect(thread, &DiscussionThreadModel::peopleChanged, this, mentions);
        m_connections << connect(thread, &DiscussionThreadModel::isSendingChanged, this, sending);
        m_connections << connect(thread, &DiscussionThreadModel::canPostChanged, this, sending);
        m_connections << connect(thread, &DiscussionThreadModel::meetingsChanged, this, mentions);
    }
    emit threadChanged();
    emit mentionChanged();
    emit canSendChanged();
    bump();
}

void DiscussionScreenModel::setComposerFocused(bool focused)
{
    if (m_composerFocused == focused)
        return;
    m_composerFocused = focused;
    emit composerFocusedChanged();
    // Focus decides whether there is a query at all: losing it empties the options though the
    // draft is unchanged.
    emit mentionChanged();
}

void DiscussionScreenModel::setShowsMeetings(bool shows)
{
    if (m_showsMeetings == shows)
        return;
    m_showsMeetings = shows;
    emit showsMeetingsChanged();
    emit mentionChanged();
    // The placeholder names the project or the session.
    emit canSendChanged();
}

// Day dividers, grouping and body texts are looked up by index and have no signals of their own.
// The growing number tells a view to ask again, and any row change counts, since a row's look
// depends on the one before it.
void DiscussionScreenModel::bump()
{
    ++m_revision;
    emit revisionChanged();
}

QList<NativeDiscussionMeeting> DiscussionScreenModel::meetings() const
{
    return m_thread ? m_thread->meetingList() : QList<NativeDiscussionMeeting>();
}

// None means no mention is being typed; an empty string means "@" alone was typed and everything
// is offered.
std::optional<QString> DiscussionScreenModel::mentionQueryValue() const
{
    if (!m_thread)
        return std::nullopt;
    return discussionMentionQuery(m_thread->draft(), m_composerFocused);
}

QList<NativeDiscussionMentionOption> DiscussionScreenModel::mentionOptions() const
{
    const auto query = mentionQueryValue();
    if (!query)
        return {};
    // The session thread offers people only.
    return discussionMentionOptions(*query, m_thread->peopleList(),
                                    m_showsMeetings ? meetings() : QList<NativeDiscussionMeeting>{});
}

QVariantList DiscussionScreenModel::mentionOptionsVariant() const
{
    QVariantList list;
    // The order is that of mentionOptions, so a position in this list is the index chooseMention
    // expects.
    for (const NativeDiscussionMentionOption &option : mentionOptions()) {
        list.append(QVariantMap{{QStringLiteral("id"), option.id()},
                                {QStringLiteral("title"), option.title()},
                                {QStringLiteral("isMeeting"), option.isMeeting()},
                                {QStringLiteral("shortDate"), option.shortDate()}});
    }
    return list;
}

// Tells "nothing fits the query" from "there is nobody to mention". Meetings count only where they
// are offered.
QString DiscussionScreenModel::mentionEmptyText() const
{
    const bool anyPeople = m_thread && !m_thread->peopleList().isEmpty();
    if (m_showsMeetings) {
        return anyPeople || !meetings().isEmpty() ? QStringLiteral("Nobody and no meeting matches")
                                                  : QStringLiteral("No one else and no meetings in this project yet");
    }
    return anyPeople ? QStringLiteral("No one matches") : QStringLiteral("No one else is on this session yet");
}

// A draft of white space alone cannot be sent, nor can a second message while one is on its way.
bool DiscussionScreenModel::canSend() const
{
    return m_thread && m_thread->canPost() && !m_thread->isSending() && !m_thread->draft().trimmed().isEmpty();
}

QString DiscussionScreenModel::placeholder() const
{
    if (!m_showsMeetings)
        return QStringLiteral("Message everyone on this session · @ to mention someone");
    if (m_thread && !m_thread->canPost())
        return QStringLiteral("Your access to this project is view-only");
    return QStringLiteral("Message the project · @ to mention someone or a meeting");
}

QString DiscussionScreenModel::lastMessageId() const
{
    if (!m_thread || m_thread->messageList().isEmpty())
        return {};
    return m_thread->messageList().constLast().id;
}

void DiscussionScreenModel::chooseMention(int index)
{
    // The options are computed afresh, so the index applies to the draft as it is now. If the list
    // has shrunk since it was drawn, an index past its end does nothing.
    const QList<NativeDiscussionMentionOption> options = mentionOptions();
    if (index < 0 || index >= options.size())
        return;
    chooseMention(options.at(index));
}

void DiscussionScreenModel::chooseMention(const NativeDiscussionMentionOption &option)
{
    if (!m_thread)
        return;
    // Works on copies, so when the draft no longer ends in an "@" query the thread is left
    // untouched.
    QString draft = m_thread->draft();
    QMap<QString, QString> picked = m_thread->draftMentions();
    if (!discussionChooseMention(draft, picked, option))
        return;
    // The picked map first: the draft's change re-reads the query.
    m_thread->setDraftMentions(picked);
    m_thread->setDraft(draft);
    // Sent last, when draft and picked map are both in place, and only for a rewrite made here,
    // not for typing.
    emit draftRewritten();
}

// True means the submit completed a mention with the first option, false that it went on to
// sendNow, even if canSend then held the message back.
bool DiscussionScreenModel::submitDraft()
{
    const QList<NativeDiscussionMentionOption> options = mentionOptions();
    // A query alone is not enough. After picking "Ann Lee" the draft ends in the query "Ann Lee ",
    // which that name does not contain; with no option left, the submit sends.
    if (mentionQueryValue() && !options.isEmpty()) {
        chooseMention(options.constFirst());
        return true;
    }
    sendNow();
    return false;
}

void DiscussionScreenModel::sendNow()
{
    if (canSend())
        m_thread->send();
}

bool DiscussionScreenModel::startsDay(int index) const
{
    // No index check is needed here, because the row rules handle values outside the list
    // themselves.
    return m_thread && discussionStartsDay(m_thread->messageList(), index);
}

bool DiscussionScreenModel::isGrouped(int index) const
{
    return m_thread && discussionIsGrouped(m_thread->messageList(), index);
}

QString DiscussionScreenModel::dayLabel(int index) const
{
    if (!m_thread || index < 0 || index >= m_thread->messageList().size())
        return {};
    // "Today" is judged by the thread's clock, not by the system time directly.
    return DiscussionRowRules::dayLabel(m_thread->messageList().at(index).createdAt, m_thread->clock().now());
}

QString DiscussionScreenModel::bodyText(int index, bool dark) const
{
    if (!m_thread || index < 0 || index >= m_thread->messageList().size())
        return {};
    const NativeDiscussionMessage &message = m_thread->messageList().at(index);
    // The user's own messages use a separate link colour, and both are resolved for the light or
    // dark look passed in.
    const QColor tint = TovrinColor::resolve(message.mine ? TovrinColor::MentionLinkOnOwn : TovrinColor::MentionLink, dark);
    return DiscussionRowRules::bodyText(message, tint);
}

// Joins the same runs the styled text is made from, so the plain text shows "@" and the name where
// the body holds a token.
QString DiscussionScreenModel::bodyPlain(int index) const
{
    if (!m_thread || index < 0 || index >= m_thread->messageList().size())
        return {};
    QString text;
    for (const DiscussionBodyRun &run : discussionBodyRuns(m_thread->messageList().at(index)))
        text += run.text;
    return text;
}

// True means the link named a meeting and was dealt with here, even when no thread is set to open
// it; false means it was handed to UrlOpener.
bool DiscussionScreenModel::activateLink(const QString &link)
{
    const QUrl url(link);
    if (const auto id = discussionMeetingLinkId(url)) {
        if (m_thread)
            m_thread->openMeeting(*id);
        return true;
    }
    UrlOpener::open(url);
    return false;
}
