/*
 * Turns the Ask conversation's rows into the named roles that QML reads. The constructor hands the
 * base list a key function, the message id, and one reader per role; attachments and sources are
 * built as lists of maps by the two helpers. A streamed answer goes through setTextAt, which
 * reports a change to the text role alone.
 */
#include "chat/SessionAskMessageListModel.h"

#include "chat/SessionAskContext.h"

#include <QVariantList>
#include <QVariantMap>

namespace {
QVariant attachmentsOf(const SessionAskMessageRow &row)
{
    QVariantList list;
    for (const ProjectChatAttachment &a : row.message.attachments)
        list.append(SessionAskMessageListModel::attachmentMap(a));
    return list;
}

QVariant sourcesOf(const SessionAskMessageRow &row)
{
    QVariantList list;
    for (const NativeChatSource &s : row.message.sources)
        list.append(QVariantMap{{QStringLiteral("label"), s.label}, {QStringLiteral("text"), s.text}});
    return list;
}
} // namespace

// The id is the row's key, so it has to stay the same while an answer's text grows. Role and time
// are turned into text here, which spares QML the C++ enum and date.
SessionAskMessageListModel::SessionAskMessageListModel(QObject *parent)
    : KeyedListModel<SessionAskMessageRow>(
          [](const SessionAskMessageRow &row) { return row.message.id; },
          {
              {"id", [](const SessionAskMessageRow &r) { return QVariant(r.message.id); }},
              {"role", [](const SessionAskMessageRow &r) { return QVariant(SessionChatMessage::rawValue(r.message.role)); }},
              {"text", [](const SessionAskMessageRow &r) { return QVariant(r.message.content); }},
              {"createdAt", [](const SessionAskMessageRow &r) { return QVariant(SessionAskContext::isoText(r.message.createdAt)); }},
              {"attachments", attachmentsOf},
              {"sources", sourcesOf},
              {"isCutOff", [](const SessionAskMessageRow &r) { return QVariant(r.isCutOff); }},
              {"isGreeting", [](const SessionAskMessageRow &r) { return QVariant(r.isGreeting); }},
          },
          parent)
{
}

void SessionAskMessageListModel::setTextAt(qsizetype row, const SessionAskMessageRow &record)
{
    // Built once, because this runs for every piece of a streamed answer.
    static const QByteArray name("text");
    setRecordAt(row, record, {roleNumber(name)});
}

QVariantMap SessionAskMessageListModel::attachmentMap(const ProjectChatAttachment &a)
{
    return a.toVariantMap();
}
