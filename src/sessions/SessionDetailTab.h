#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The tabs a session screen can show. The titles are the tabs' raw values; the class workspace
// reads the same type for its lecture pages.
namespace SessionDetail {
Q_NAMESPACE

enum class Tab {
    StudyNotes,
    ExamHints,
    Practice,
    Flashcards,
    LectureActions,
    Overview,
    Decisions,
    Transcript,
    Files,
    Discussion,
};
Q_ENUM_NS(Tab)

// Every tab in declaration order.
QList<Tab> allTabs();
// The raw value ("Study notes", "Overview", ...).
QString rawValue(Tab tab);
// The tab of a raw value; any other text gives none.
std::optional<Tab> tabFromRawValue(const QString &raw);
// The tabs a meeting or a lecture offers, in bar order, with the discussion last when offered.
QList<Tab> tabsFor(bool isLecture, bool showsDiscussion);
// The tab bar's title: lecture actions read "Tasks", study notes "Notes".
QString barTitle(Tab tab);
// The tab bar's element id: "session-tab-" + the raw value.
QString barId(Tab tab);
} // namespace SessionDetail

using SessionDetailTab = SessionDetail::Tab;
