#pragma once

#include "chat/ChatAttachment.h"
#include "chat/AskChatMessage.h"
#include "backend/projects/ProjectRecords.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The request body of one question of a project's Ask chat: the question and a digest of the
// whole project. The backend answers from this object alone, so its keys, types and limits are
// fixed. Dates are written by AskChatMessage::isoText (UTC, "Z", no fractions).
namespace ProjectAskContext {

QJsonObject payload(const QString &question, const ProjectRowData &project,
                    const QList<ChatAttachment> &attachments, const QList<AskChatMessage> &history);

// The title as shown: "Q2 Launch" (exactly) reads "ECG".
QString displayTitle(const QString &title);

// The one-paragraph context line of the project.
QString projectContext(const ProjectRowData &project);

// The suggested prompts of an empty chat.
QStringList promptSuggestions();

// Messages of the conversation sent with a question, at most (the greeting never counts).
inline constexpr qsizetype chatLimit = 10;

} // namespace ProjectAskContext
