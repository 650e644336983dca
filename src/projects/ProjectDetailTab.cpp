/*
 * Maps each tab to its title and back; the reverse lookup tries the forward one on all tabs, so
 * the titles are written in one place.
 */
#include "projects/ProjectDetailTab.h"

namespace ProjectDetailTab {

const QList<Value> &allCases()
{
    static const QList<Value> cases{Brain, Tasks, Meetings, Files, Discussion};
    return cases;
}

QString rawValue(Value tab)
{
    switch (tab) {
    case Brain: return QStringLiteral("Overview");
    case Tasks: return QStringLiteral("Contribution");
    case Meetings: return QStringLiteral("Sessions");
    case Files: return QStringLiteral("Files");
    case Discussion: return QStringLiteral("Discussion");
    }
    // Reached when an integer outside the enumerators was cast to Value.
    return {};
}

std::optional<Value> fromRawValue(const QString &title)
{
    for (Value tab : allCases())
        if (rawValue(tab) == title)
            return tab;
    return std::nullopt;
}

} // namespace ProjectDetailTab
