/*
 * Maps each answer phase to its display text and back; the reverse lookup compares against the
 * forward one, so each text is written only once.
 */
#include "projects/ProjectChatPhase.h"

using namespace Qt::Literals::StringLiterals;

namespace ProjectChatPhases {

QString rawValue(ProjectChatPhase phase)
{
    switch (phase) {
    case ProjectChatPhase::finding:
        return u"Finding project memory"_s;
    case ProjectChatPhase::searching:
        return u"Searching files and timeline"_s;
    case ProjectChatPhase::generating:
        return u"Generating answer"_s;
    }
    // Reached only by a value outside the named phases, which the switch covers in full.
    return QString();
}

std::optional<ProjectChatPhase> fromRawValue(const QString &text)
{
    for (ProjectChatPhase phase : {ProjectChatPhase::finding, ProjectChatPhase::searching, ProjectChatPhase::generating})
        if (rawValue(phase) == text)
            return phase;
    return std::nullopt;
}

} // namespace ProjectChatPhases
