/*
 * Maps the session screen's tabs to their raw texts, bar titles and element ids, and picks the
 * tabs a meeting or a lecture offers. rawValue is the base: the lookup, the ids and most bar
 * titles are built on it, so a changed text there changes them too.
 */
#include "sessions/SessionDetailTab.h"

namespace SessionDetail {

QList<Tab> allTabs()
{
    return {Tab::StudyNotes, Tab::ExamHints, Tab::Practice, Tab::Flashcards, Tab::LectureActions,
            Tab::Overview,   Tab::Decisions, Tab::Transcript, Tab::Files,     Tab::Discussion};
}

QString rawValue(Tab tab)
{
    switch (tab) {
    case Tab::StudyNotes: return QStringLiteral("Study notes");
    case Tab::ExamHints: return QStringLiteral("Exam hints");
    case Tab::Practice: return QStringLiteral("Practice");
    case Tab::Flashcards: return QStringLiteral("Flashcards");
    case Tab::LectureActions: return QStringLiteral("Actions");
    case Tab::Overview: return QStringLiteral("Overview");
    case Tab::Decisions: return QStringLiteral("Decisions");
    case Tab::Transcript: return QStringLiteral("Transcript");
    case Tab::Files: return QStringLiteral("Files");
    case Tab::Discussion: return QStringLiteral("Discussion");
    }
    return {};
}

std::optional<Tab> tabFromRawValue(const QString &raw)
{
    // Searches allTabs(), so a tab left out of that list cannot be found by its text. The match is
    // exact, including letter case.
    for (Tab tab : allTabs()) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

QList<Tab> tabsFor(bool isLecture, bool showsDiscussion)
{
    // Files is in neither list, though it has a raw value and can be looked up.
    QList<Tab> tabs = isLecture ? QList<Tab>{Tab::StudyNotes, Tab::ExamHints, Tab::Practice, Tab::Flashcards,
                                             Tab::LectureActions, Tab::Transcript}
                                : QList<Tab>{Tab::Overview, Tab::Decisions, Tab::Transcript};
    if (showsDiscussion)
        tabs.append(Tab::Discussion);
    return tabs;
}

QString barTitle(Tab tab)
{
    switch (tab) {
    case Tab::StudyNotes: return QStringLiteral("Notes");
    case Tab::LectureActions: return QStringLiteral("Tasks");
    default: return rawValue(tab);
    }
}

QString barId(Tab tab)
{
    // Built on the raw value, not the bar title: lecture actions read "Tasks" but have the id
    // "session-tab-Actions".
    return QStringLiteral("session-tab-") + rawValue(tab);
}

} // namespace SessionDetail
