#pragma once

#include <QVariantList>

#include "backend/models/NativeSessionRecord.h"
#include "chat/AskChatMessage.h"
#include "design/TranscriptTime.h"
#include "backend/projects/ProjectAskMention.h"
#include "backend/projects/ProjectAsk.h"
#include "backend/projects/ProjectRecords.h"

#include <QList>
#include <QString>
#include <optional>

// The teammates a question can be routed to and the reading of its "@name" are the asks'.
using ProjectChatMember = ProjectAskMember;
using ProjectChatMention = ProjectAskMention;

// Where one send of the composer goes.
struct ProjectChatRoute
{
    enum class Kind { question, ask, picker };
    Kind kind = Kind::question;
    // question: the explicit text, or none for the model's draft.
    std::optional<QString> text;
    // ask: the teammate and the note; picker: the note forwarded once a teammate is chosen.
    ProjectChatMember member;
    QString note;
    // picker: the typed word and the teammates offered.
    QString label;
    QList<ProjectChatMember> candidates;
};

// The project chat's rules that need no model: which session an answer's times link to, the
// @mention list of the composer and its keys, and where a send goes.
namespace ProjectChatRules {

// The session an assistant answer talks about: the first source whose cleaned title names a
// transcribed session of the project's timeline, else the latest of those sessions.
std::optional<TranscriptTimeTarget> timeTarget(const AskChatMessage &message, const ProjectRowData *project,
                                               const QList<NativeSessionRecord> &sessions);
// A source label as the bubble shows it: cut before " · characters ".
QString sourceLabel(const QString &label);
// What a project chat's bubble lists of an answer's sources: the first five, labels cut.
QVariantList shownSources(const QList<NativeChatSource> &sources);
// The label reduced to a session title for matching.
QString cleanedSourceTitle(const QString &label);

// The teammates offered while the whole draft is "@" and one word (at most six).
QList<ProjectChatMember> mentionOptions(const QString &draft, const QList<ProjectChatMember> &members);
inline constexpr qsizetype mentionLimit = 6;
// The highlighted row for an index that may exceed a shrunk list; -1 without rows.
int clampedIndex(int index, int count);
// The arrow keys move the highlight and wrap around.
int nextIndex(int index, int count);
int previousIndex(int index, int count);
// "@" + the name + " ": what picking a teammate leaves in the composer.
QString chosenMentionDraft(const ProjectChatMember &member);

// Where a send goes: an explicit text and a question with files go to the AI chat; otherwise
// the mention read from the trimmed draft decides.
ProjectChatRoute route(const std::optional<QString> &text, bool hasAttachments, const QString &draft,
                       const ProjectChatMention &mention, const QList<ProjectChatMember> &members);

// The sheet an ask opens from the chat: my draft to edit (with the teammates to choose from),
// an ask to me to answer, my sent ask to rework (no recipient to choose), else its answer.
enum class TeammateAskSheet { edit, reply, editSent, detail };
TeammateAskSheet sheetFor(const ProjectAsk &ask, const QString &viewerId);

} // namespace ProjectChatRules
