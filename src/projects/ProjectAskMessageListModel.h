#pragma once

#include "chat/ProjectChatMessage.h"
#include "design/TranscriptTime.h"
#include "platform/KeyedListModel.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

// One row of the project Ask conversation: the message and what its bubble needs.
struct ProjectAskMessageRow
{
    ProjectChatMessage message;
    bool isGreeting = false;
    // The session whose transcript times in this answer link to.
    std::optional<TranscriptTimeTarget> timeTarget;

    bool operator==(const ProjectAskMessageRow &) const = default;
};

// The project Ask conversation as a list. Roles: id, role ("user"/"assistant"), text,
// attachments (attachment maps), sources (maps with label, cut for display, and text),
// sourceCount, handoffId (empty for ordinary messages), isGreeting, timeTarget ({sessionId,
// durationSeconds} or null).
class ProjectAskMessageListModel : public KeyedListModel<ProjectAskMessageRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project Ask model holds its conversation.")
public:
    explicit ProjectAskMessageListModel(QObject *parent = nullptr);

    // Only the text of one row changed (a streamed answer).
    void setTextAt(qsizetype row, const ProjectAskMessageRow &record);
};
