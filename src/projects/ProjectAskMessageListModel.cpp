/*
 * Turns each conversation row into the role values its bubble shows, computing them from the
 * stored record on request. The constructor gives the keyed base model a function for the row's
 * key and one per role; setTextAt() is the narrow path for an answer that is still growing.
 */
#include "projects/ProjectAskMessageListModel.h"

#include "projects/ProjectAskRules.h"

#include <QVariantList>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace {

QVariant attachmentsOf(const ProjectAskMessageRow &row)
{
    return ProjectChatAttachment::toVariantList(row.message.attachments);
}

// The bubble lists the first five sources.
QVariant sourcesOf(const ProjectAskMessageRow &row)
{
    QVariantList list;
    // mid() copes with shorter lists: seven sources give five maps, three give three. The
    // sourceCount role still reports the full seven.
    for (const NativeChatSource &s : row.message.sources.mid(0, 5))
        list.append(QVariantMap{{u"label"_s, ProjectAskRules::sourceLabel(s.label)}, {u"text"_s, s.text}});
    return list;
}

QVariant targetOf(const ProjectAskMessageRow &row)
{
    // An invalid QVariant, not an empty map, marks a message without a target.
    if (!row.timeTarget)
        return QVariant();
    return QVariantMap{{u"sessionId"_s, row.timeTarget->sessionId},
                       {u"durationSeconds"_s, row.timeTarget->durationSeconds}};
}

} // namespace

// Rows are keyed by message id, which therefore has to be unique within the conversation.
ProjectAskMessageListModel::ProjectAskMessageListModel(QObject *parent)
    : KeyedListModel<ProjectAskMessageRow>(
          [](const ProjectAskMessageRow &row) { return row.message.id; },
          {
              {"id", [](const ProjectAskMessageRow &r) { return QVariant(r.message.id); }},
              {"role", [](const ProjectAskMessageRow &r) { return QVariant(ProjectChatMessage::rawValue(r.message.role)); }},
              {"text", [](const ProjectAskMessageRow &r) { return QVariant(r.message.content); }},
              {"attachments", attachmentsOf},
              {"sources", sourcesOf},
              {"sourceCount", [](const ProjectAskMessageRow &r) { return QVariant(int(r.message.sources.size())); }},
              {"handoffId", [](const ProjectAskMessageRow &r) { return QVariant(r.message.handoffId.value_or(QString())); }},
              {"isGreeting", [](const ProjectAskMessageRow &r) { return QVariant(r.isGreeting); }},
              {"timeTarget", targetOf},
          },
          parent)
{
}

void ProjectAskMessageListModel::setTextAt(qsizetype row, const ProjectAskMessageRow &record)
{
    static const QByteArray name("text");
    // Names "text" as the one changed role, so the record passed should differ from the stored one
    // in its text alone.
    setRecordAt(row, record, {roleNumber(name)});
}
