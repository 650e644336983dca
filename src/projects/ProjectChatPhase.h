#pragma once

#include <QString>
#include <optional>

// The stage of the answer a project chat is producing; its text is what the chat shows.
enum class ProjectChatPhase { finding, searching, generating };

namespace ProjectChatPhases {
QString rawValue(ProjectChatPhase phase);
// Exactly one of the three texts; anything else is none.
std::optional<ProjectChatPhase> fromRawValue(const QString &text);
} // namespace ProjectChatPhases
