/*
 * Exposes the rows of a conversation to QML, keyed by message id. Each role is a small function
 * from a row to a QVariant, handed to KeyedListModel as a table. Only the sources role can be
 * swapped by the creator; setTextAt() is the narrow update for streamed text.
 */
#include "chat/AskMessageListModel.h"

#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace {

QVariant targetOf(const AskMessageRow &row)
{
    // An invalid QVariant rather than an empty map, which a script would take as true.
    if (!row.timeTarget)
        return QVariant();
    return QVariantMap{{u"sessionId"_s, row.timeTarget->sessionId},
                       {u"durationSeconds"_s, row.timeTarget->durationSeconds}};
}

} // namespace

// Calling an empty std::function throws, so allSources takes its place here, once. sourceCount
// counts the message's own sources and can differ from the number of maps the sources role shows.
AskMessageListModel::AskMessageListModel(QObject *parent, SourcesShown sourcesShown)
    : KeyedListModel<AskMessageRow>(
          [](const AskMessageRow &row) { return row.message.id; },
          {
              {"id", [](const AskMessageRow &r) { return QVariant(r.message.id); }},
              {"role", [](const AskMessageRow &r) { return QVariant(AskChatMessage::rawValue(r.message.role)); }},
              {"text", [](const AskMessageRow &r) { return QVariant(r.message.content); }},
              {"createdAt",
               [](const AskMessageRow &r) { return QVariant(AskChatMessage::isoText(r.message.createdAt)); }},
              {"attachments",
               [](const AskMessageRow &r) { return QVariant(ChatAttachment::toVariantList(r.message.attachments)); }},
              {"sources",
               [shown = sourcesShown ? sourcesShown : SourcesShown(&AskMessageListModel::allSources)](
                   const AskMessageRow &r) { return QVariant(shown(r.message.sources)); }},
              {"isCutOff", [](const AskMessageRow &r) { return QVariant(r.isCutOff); }},
              {"isGreeting", [](const AskMessageRow &r) { return QVariant(r.isGreeting); }},
              {"sourceCount", [](const AskMessageRow &r) { return QVariant(int(r.message.sources.size())); }},
              {"handoffId", [](const AskMessageRow &r) { return QVariant(r.message.handoffId.value_or(QString())); }},
              {"timeTarget", targetOf},
          },
          parent)
{
}

void AskMessageListModel::setTextAt(qsizetype row, const AskMessageRow &record)
{
    // Must match the "text" entry of the constructor's table. Static, so the name is not built
    // again for each streamed line.
    static const QByteArray name("text");
    setRecordAt(row, record, {roleNumber(name)});
}

QVariantList AskMessageListModel::allSources(const QList<NativeChatSource> &sources)
{
    QVariantList list;
    // Order and duplicates are kept, one map for each source.
    for (const NativeChatSource &s : sources)
        list.append(QVariantMap{{u"label"_s, s.label}, {u"text"_s, s.text}});
    return list;
}
