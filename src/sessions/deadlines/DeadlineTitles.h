#pragma once

#include "backend/projects/ProjectRecords.h"
#include "sessions/deadlines/DeadlineInfo.h"

#include <QList>
#include <QString>

// Short action titles of deadline sentences, keys that identify one deadline across wordings,
// the hash of task ids and the order of deadline tasks.
namespace Deadlines {

// Lower case, "&" as " and ", every run outside a-z and 0-9 one blank, trimmed.
QString deadlineWordForm(const QString &text);
// The action with the date words taken out ("Send revised slides"); may be empty.
QString deadlineTaskTitle(const QString &text);
// "Meeting", "Call", "Presentation", "Draft", "Review", "Submission" or empty.
QString fallbackDeadlineActionTitle(const QString &title, const QString &dueText);
// The title as shown, with the session's subject where it helps ("Biology Exam").
QString contextualDeadlineTitle(const QString &title, const QString &sessionTitle);
// Up to five hyphenated words of the action ("send-revised-slides"); empty only when every
// word is a stop word.
QString deadlineActionKey(const QString &title, const QString &dueText);
// "<session id>:<action key>:<date key>", or empty.
QString deadlineSemanticKey(const DeadlineContext &context, const ProjectCloudTask &task);
// 32-bit FNV-1a of the lower-cased UTF-8 text in lower-case base 36.
QString stableDeadlineHash(const QString &text);
// Dated tasks first, by due text; then by creation text, then id; stable.
QList<ProjectCloudTask> stableDeadlineOrder(QList<ProjectCloudTask> tasks);

} // namespace Deadlines
