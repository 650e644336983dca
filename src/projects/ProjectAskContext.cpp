/*
 * Builds the JSON body of one question from the project record, the attachments and the
 * conversation. payload() is the entry point; the helpers in the unnamed namespace each produce
 * one part of its "session" object, and the functions keep no state between calls. Much of the
 * content comes from project.cloud, which may be absent, so each reader of it has a branch that
 * yields empty values or a "not loaded" sentence instead.
 */
#include "projects/ProjectAskContext.h"

#include "chat/AskChatMessage.h"
#include "projects/ProjectDetailViewModel.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace ProjectAskContext {

namespace {

// Sent word for word as "scopeNote". The u prefix and the _s suffix each stand on one piece but
// apply to the whole joined literal.
const QString scopeNote = u"Native iOS Project AI chat. Use project memory, timeline order, files, meetings, member "
                          "tasks, decisions, unresolved questions, and attached files for this exact project."_s;
// Sent word for word inside "insights", where it tells the answering side how to lay out its
// reply.
const QString organization = u"Answer in Tovrin-style organized sections when useful: short answer first, then "
                             "bullets grouped by source, next steps, decisions, files, or open questions."_s;

QJsonArray strings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// The file's detail text fills both "summary" and "textExcerpt"; an unloaded project gives an
// empty array.
QJsonArray projectFiles(const ProjectRowData &project)
{
    QJsonArray files;
    if (!project.cloud)
        return files;
    for (const ProjectCloudFile &f : project.cloud->files)
        files.append(QJsonObject{{u"id"_s, f.id},
                                 {u"name"_s, f.name},
                                 {u"kind"_s, f.type},
                                 {u"summary"_s, f.detail},
                                 {u"textExcerpt"_s, f.detail}});
    return files;
}

QJsonObject meetingMemory(const ProjectRowData &project)
{
    // Without a snapshot these six lists are still sent, as empty arrays, while "memory" is left
    // out.
    if (!project.cloud)
        return QJsonObject{{u"timeline"_s, QJsonArray()},         {u"recentNextSteps"_s, QJsonArray()},
                           {u"decisions"_s, QJsonArray()},        {u"unresolvedQuestions"_s, QJsonArray()},
                           {u"members"_s, QJsonArray()},          {u"memberTasks"_s, QJsonArray()}};
    const ProjectCloudSnapshot &cloud = *project.cloud;
    QJsonArray timeline;
    const QList<ProjectCloudTimelineItem> items = cloud.timelineItems();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ProjectCloudTimelineItem &item = items.at(i);
        // The item's own source type wins. Only when it is empty does the badge decide: "F" gives
        // "file", and any other badge gives "meeting".
        const QString type = !item.sourceType.isEmpty() ? item.sourceType
                             : item.badge == "F"_L1    ? u"file"_s
                                                       : u"meeting"_s;
        // "order" counts from 1 in the sequence timelineItems() returns, so the item at index 0 is
        // sent as 1.
        timeline.append(QJsonObject{{u"order"_s, double(i + 1)},
                                    {u"title"_s, item.title},
                                    {u"date"_s, item.subtitle},
                                    {u"context"_s, item.detail},
                                    {u"itemType"_s, type},
                                    {u"sessionId"_s, item.sessionId}});
    }
    // Members and tasks are flattened to one string each, such as "name: email role" and "owner:
    // title due label", not sent as objects.
    QJsonArray members;
    for (const ProjectCloudMember &m : cloud.members)
        members.append(m.name + u": "_s + m.email + u" "_s + m.role);
    QJsonArray tasks;
    for (const ProjectCloudTask &t : cloud.tasks)
        tasks.append(t.owner + u": "_s + t.title + u" "_s + t.dueLabel);
    return QJsonObject{{u"timeline"_s, timeline},
                       {u"recentNextSteps"_s, strings(cloud.nextSteps)},
                       {u"decisions"_s, strings(cloud.decisions)},
                       {u"unresolvedQuestions"_s, strings(cloud.openQuestions)},
                       {u"members"_s, members},
                       {u"memberTasks"_s, tasks},
                       {u"memory"_s, strings(cloud.memory)}};
}

QJsonObject insights(const ProjectRowData &project)
{
    // "updated" is an empty string, not a missing key, when there is no snapshot.
    return QJsonObject{{u"organization"_s, organization},
                       {u"project"_s, displayTitle(project.title)},
                       {u"updated"_s, project.cloud ? project.cloud->updatedAt : QString()}};
}

QJsonArray chat(const QList<AskChatMessage> &history)
{
    // The greeting is dropped before the limit is applied, so it takes none of the places. A
    // greeting and 12 messages leave 12 kept; mid(12 - 10) then starts at index 2 and keeps the
    // newest 10 in their order.
    QList<AskChatMessage> kept;
    for (const AskChatMessage &m : history)
        if (!m.id.endsWith(u"-chat-greeting"_s))
            kept.append(m);
    if (kept.size() > chatLimit)
        kept = kept.mid(kept.size() - chatLimit);
    QJsonArray out;
    for (const AskChatMessage &m : std::as_const(kept)) {
        QJsonArray files;
        for (const ChatAttachment &a : m.attachments)
            files.append(a.historyPayload());
        // Only two roles are written: whatever is not the assistant goes out as "user".
        out.append(QJsonObject{{u"role"_s, m.role == AskChatMessage::Role::assistant ? u"assistant"_s : u"user"_s},
                               {u"content"_s, m.content},
                               {u"createdAt"_s, AskChatMessage::isoText(m.createdAt)},
                               {u"files"_s, files}});
    }
    return out;
}

} // namespace

QString displayTitle(const QString &title)
{
    return ProjectDetailViewModel::shownTitle(title);
}

QString projectContext(const ProjectRowData &project)
{
    if (!project.cloud)
        return u"Project "_s + displayTitle(project.title) + u" is selected, but its details have not loaded yet."_s;
    // The parts are joined with single spaces, for example "Project X. 3 meetings/sessions. 2
    // files. 4 members. 1 open tasks." followed by the snapshot's summary.
    const ProjectCloudSnapshot &c = *project.cloud;
    return QStringList{u"Project "_s + c.name + u"."_s,
                       QString::number(c.sessions.size()) + u" meetings/sessions."_s,
                       QString::number(c.files.size()) + u" files."_s,
                       QString::number(c.members.size()) + u" members."_s,
                       QString::number(c.openTaskCount()) + u" open tasks."_s,
                       c.summaryText()}
        .join(u' ');
}

QStringList promptSuggestions()
{
    return {u"What changed?"_s, u"Next steps"_s, u"Decisions"_s, u"Open questions"_s, u"What we did"_s};
}

QJsonObject payload(const QString &question, const ProjectRowData &project,
                    const QList<ChatAttachment> &attachments, const QList<AskChatMessage> &history)
{
    // Serves as both "createdAt" and "occurredAt" of the session below, and is empty while the
    // project has no snapshot.
    const QString updated = project.cloud ? project.cloud->updatedAt : QString();
    QJsonObject body{{u"question"_s, question},
                     {u"scope"_s, u"project"_s},
                     {u"projectId"_s, project.id},
                     {u"ownerUserId"_s, project.cloud ? project.cloud->ownerUserId : QString()}};

    QJsonArray attached;
    for (const ChatAttachment &a : attachments) {
        // An image with neither inline data nor a storage path has no picture to offer and is
        // skipped. Other kinds of file go through even without a storage path.
        if (a.kind.startsWith(u"image/"_s) && !a.imageDataURL && !a.storagePath)
            continue;
        QJsonObject entry = a.historyPayload();
        // Inline data is added only for an image without a storage path. One that has both goes
        // out without the "dataUrl" added here, which keeps the body small.
        if (a.imageDataURL && !a.storagePath)
            entry.insert(u"dataUrl"_s, *a.imageDataURL);
        attached.append(entry);
    }
    body.insert(u"attachedFiles"_s, attached);

    // The project stands in for a session here: its id fills both "id" and "selectedSessionId",
    // matching "projectId" in the outer object.
    const QJsonObject session{{u"id"_s, project.id},
                              {u"selectedSessionId"_s, project.id},
                              {u"scope"_s, u"project"_s},
                              {u"scopeNote"_s, scopeNote},
                              {u"title"_s, displayTitle(project.title)},
                              {u"createdAt"_s, updated},
                              {u"occurredAt"_s, updated},
                              {u"context"_s, projectContext(project)},
                              {u"projectFiles"_s, projectFiles(project)},
                              {u"meetingMemory"_s, meetingMemory(project)},
                              {u"insights"_s, insights(project)},
                              {u"chat"_s, chat(history)}};
    body.insert(u"session"_s, session);
    return body;
}

} // namespace ProjectAskContext
