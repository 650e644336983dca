// HomeViewModel's stack: how each operation writes the navigator's stack, which page shows
// which selection, and the navigator's requests while the model is its host.
#include "app/home/HomeViewModel.h"

#include "classes/ClassMenuAction.h"

#include <algorithm>

namespace {
// Serves both as the value `m_linkedTab` is compared with and as the tab written into
// destinations.
const QString discussionTab = QStringLiteral("discussion");
} // namespace

// ---- The stack

void HomeViewModel::apply(const std::function<void()> &change)
{
    // A nested call only runs its change. The outermost one alone builds the stack and signals, so
    // an operation made of several others reaches the navigator as one write.
    if (m_inApply) {
        change();
        return;
    }
    m_inApply = true;
    // The working copy that `pushed` and `popped` edit; they have an effect only while an
    // operation is running.
    m_writing = m_deps.navigator->entries();
    const int epochBefore = m_navigationEpoch;
    const AppTab::Value tabBefore = m_selectedTab;
    change();
    // Cleared before the stack is handed over and the signals go out, so a listener that starts
    // another operation gets a full one and not a nested call whose change would miss the stack.
    m_inApply = false;
    QList<Navigator::Entry> stack = std::exchange(m_writing, {});
    if (m_navigationEpoch != epochBefore) {
        // An opening operation: exactly what it set, directly over the root page.
        stack = {{newKey(), Destination()}};
        // The fixed order decides which page ends on top: with a session and a project both set,
        // the stack becomes root, session, project. All keys are new, so these count as new pages
        // even when the same ones were shown before.
        for (const Field field : {Field::meetings, Field::tutor, Field::session, Field::project}) {
            if (isSet(field))
                stack.append({newKey(), destinationOf(field)});
        }
    } else {
        // Each page keeps its key; a field that is no longer set takes its page with it.
        stack.erase(std::remove_if(stack.begin() + 1, stack.end(),
                                   [this](const Navigator::Entry &e) { return !isSet(*fieldOf(e.destination)); }),
                    stack.end());
        // Pages that stay are rewritten from the current selection. With root, session and project
        // on the stack and the session cleared, root and project remain with their old keys. The
        // root at index 0 belongs to no field, so both passes start at 1, and each page above it
        // must be of a kind that fieldOf knows, since its result is read unchecked.
        for (qsizetype i = 1; i < stack.size(); ++i)
            stack[i].destination = destinationOf(*fieldOf(stack[i].destination));
    }
    stack.first().destination = rootDestination();
    // Another host may own the navigator's stack at the moment; then it is left alone, while the
    // model's own listeners are still told.
    if (m_deps.navigator->host() == this)
        m_deps.navigator->setStack(stack);
    emit navigationChanged();
    if (tabBefore != m_selectedTab)
        emit languageButtonChanged();
}

// Project, class and lecture pages share one field, because a single selected project stands
// behind all three. Kinds that belong to a tab's root, and settings pages, have no field.
std::optional<HomeViewModel::Field> HomeViewModel::fieldOf(const Destination &d)
{
    switch (d.kind) {
    case Destination::Kind::Calendar: return Field::meetings;
    case Destination::Kind::Tutor: return Field::tutor;
    case Destination::Kind::Session: return Field::session;
    case Destination::Kind::Project:
    case Destination::Kind::Class:
    case Destination::Kind::Lecture: return Field::project;
    default: return std::nullopt;
    }
}

// Finds the lowest page of a field, or -1. The root is skipped, and a page without a field matches
// nothing, as an empty optional does not equal a value.
qsizetype HomeViewModel::indexOf(const QList<Navigator::Entry> &stack, Field field)
{
    for (qsizetype i = 1; i < stack.size(); ++i) {
        if (fieldOf(stack[i].destination) == field)
            return i;
    }
    return -1;
}

bool HomeViewModel::isSet(Field field) const
{
    switch (field) {
    case Field::meetings: return m_showMeetings;
    case Field::tutor: return m_showTutor;
    case Field::session: return m_selectedSession.has_value();
    case Field::project: return m_selectedProject.has_value();
    }
    return false;
}

// Resets the selection only and does not touch the stack; `popped` or the end of `apply` takes the
// page away.
void HomeViewModel::clearField(Field field)
{
    switch (field) {
    case Field::meetings:
        m_showMeetings = false;
        return;
    case Field::tutor:
        m_showTutor = false;
        // The tutor page went away: its study goes with it.
        m_tutorStudy.reset();
        return;
    case Field::session:
        m_selectedSession.reset();
        // The jump's tab and time belong to the session being cleared; left behind, they would be
        // applied to the next one selected.
        m_sessionJump.reset();
        return;
    case Field::project:
        m_selectedProject.reset();
        return;
    }
}

int HomeViewModel::newKey()
{
    return m_deps.navigator->newKey();
}

// Call it inside `apply` with the field already set: destinationOf reads the selected session or
// project without a check. A page of the same field is removed first, so the field moves to the
// top under a new key and does not appear twice.
void HomeViewModel::pushed(Field field)
{
    if (const qsizetype at = indexOf(m_writing, field); at >= 0)
        m_writing.removeAt(at);
    // Its destination is written when the operation ends.
    m_writing.append({newKey(), destinationOf(field)});
}

void HomeViewModel::popped(Field field)
{
    // The field has to be cleared as well as the page removed, or the model would still hold a
    // selection that no page shows.
    clearField(field);
    if (const qsizetype at = indexOf(m_writing, field); at >= 0)
        m_writing.removeAt(at);
}

// The bottom page follows the selected tab alone; Home is the default destination.
Destination HomeViewModel::rootDestination() const
{
    switch (m_selectedTab) {
    case AppTab::Home:
        break;
    case AppTab::Sessions:
        return Destination::of(Destination::Kind::Sessions, {}, {}, QStringLiteral("Sessions"));
    case AppTab::Projects:
        return Destination::of(Destination::Kind::Projects, {}, {}, QStringLiteral("Projects"));
    }
    return Destination();
}

// Derives a page from the model's fields, so the selection stays the single source and the stack a
// picture of it. The session and project cases need their optional to hold a value, which `apply`
// ensures by testing isSet first.
Destination HomeViewModel::destinationOf(Field field) const
{
    const bool discussion = m_linkedTab == discussionTab;
    switch (field) {
    case Field::meetings:
        return Destination::of(Destination::Kind::Calendar, {}, {}, QStringLiteral("Calendar"));
    case Field::tutor:
        return Destination::of(Destination::Kind::Tutor, {}, {}, QStringLiteral("Tutor"));
    case Field::session: {
        Destination d = Destination::session(m_selectedSession->id, discussion ? discussionTab : QString(),
                                             m_selectedSession->title);
        // A jump's tab outranks the linked one when it is not empty. Its time offset is copied
        // either way, so a jump with only a time keeps the linked tab.
        if (m_sessionJump) {
            if (!m_sessionJump->tab.isEmpty())
                d.tab = m_sessionJump->tab;
            d.timeOffset = m_sessionJump->timeOffset;
        }
        return d;
    }
    case Field::project: {
        const ProjectRowData &p = *m_selectedProject;
        const QString tab = discussion ? discussionTab : QStringLiteral("brain");
        if (!p.isClass())
            return Destination::project(p.id, tab, p.title);
        // The exam page is tested before the lecture: a class with a lecture id set still gives a
        // class page with tab "exams" while the exam page shows. The lecture id stays in its field
        // meanwhile.
        if (classPage() == ClassWorkspacePage::examHints)
            return Destination::of(Destination::Kind::Class, p.id, QStringLiteral("exams"), p.title);
        if (!m_classLectureID.isEmpty()) {
            Destination d = Destination::lecture(p.id, m_classLectureID, tab);
            // An untitled lecture shows the class's title.
            d.title = m_classLectureTitle.isEmpty() ? p.title : m_classLectureTitle;
            return d;
        }
        return Destination::of(Destination::Kind::Class, p.id, tab, p.title);
    }
    }
    return {};
}

// ---- The navigator's requests

bool HomeViewModel::hostOpenAtRoot(const Destination &d)
{
    // Remembered to tell afterwards whether a new page arrived: an opening operation hands out new
    // keys, so a changed top key means a new page.
    const int topBefore = m_deps.navigator ? m_deps.navigator->entries().constLast().key : 0;
    switch (d.kind) {
    case Destination::Kind::Home:
        select(AppTab::Home);
        break;
    case Destination::Kind::Sessions:
        select(AppTab::Sessions);
        break;
    case Destination::Kind::Projects:
        select(AppTab::Projects);
        break;
    case Destination::Kind::Calendar:
        openCalendar();
        break;
    case Destination::Kind::Tutor:
        openTutor();
        break;
    case Destination::Kind::Session:
        openLinked(sessionRow(d.id, d.title), std::nullopt, d.tab);
        break;
    case Destination::Kind::Project:
        openLinked(std::nullopt, projectRow(d.id, d.title, false), d.tab);
        break;
    case Destination::Kind::Class: {
        const ProjectRowData row = projectRow(d.id, d.title, true);
        // The tab text has three readings, tried in this order: the exam page, the name of a class
        // menu action, and otherwise a tab to link to.
        if (d.tab == QLatin1String("exams"))
            openClassExams(row);
        else if (const auto action = ClassMenuActions::fromName(d.tab))
            openClassAdd(row, *action);
        else
            openLinked(std::nullopt, row, d.tab);
        break;
    }
    case Destination::Kind::Lecture:
        // One `apply` round both steps, so the lecture's title is already in place when the page's
        // destination is written at the end.
        apply([&] {
            openClassLecture(projectRow(d.parentId, {}, true), d.id);
            m_classLectureTitle = d.title;
        });
        break;
    case Destination::Kind::SettingsPage:
        return false;
    }
    // Choosing a tab leaves only the root, so it returns false even though the root may have a new
    // key; true needs a page above it.
    return m_deps.navigator && m_deps.navigator->depth() > 1 && m_deps.navigator->entries().constLast().key != topBefore;
}

bool HomeViewModel::hostOpen(const Destination &d)
{
    const int topBefore = m_deps.navigator ? m_deps.navigator->entries().constLast().key : 0;
    switch (d.kind) {
    case Destination::Kind::Home:
    case Destination::Kind::Sessions:
    case Destination::Kind::Projects:
        // These kinds are roots, not pages to stack, so the tab is selected and the answer is
        // false: nothing was pushed.
        hostOpenAtRoot(d);
        return false;
    case Destination::Kind::Calendar:
        setShowMeetings(true);
        break;
    case Destination::Kind::Tutor:
        setShowTutor(true);
        break;
    case Destination::Kind::Session:
        apply([&] {
            // Only the same session on the very top is updated in place. If it lies deeper, or
            // another session is shown, it is pushed to the top as a new page. A new page without
            // tab or time drops the old jump, while the page already on top keeps it.
            const bool shownOnTop = m_selectedSession && m_selectedSession->id == d.id && m_writing.size() > 1
                && fieldOf(m_writing.constLast().destination) == Field::session;
            if (!shownOnTop) {
                m_selectedSession = sessionRow(d.id, d.title);
                pushed(Field::session);
            }
            // The shown session takes the new tab and time in place.
            if (!d.tab.isEmpty() || d.timeOffset)
                m_sessionJump = d;
            else if (!shownOnTop)
                m_sessionJump.reset();
        });
        break;
    case Destination::Kind::Project:
    case Destination::Kind::Class:
    case Destination::Kind::Lecture: {
        const bool isLecture = d.kind == Destination::Kind::Lecture;
        const QString projectID = isLecture ? d.parentId : d.id;
        apply([&] {
            // For a lecture, `d.title` names the lecture, so it must not become the class's title:
            // a newly selected class gets an empty title here, and one already shown keeps its
            // own.
            if (!m_selectedProject || m_selectedProject->id != projectID)
                setSelectedProject(projectRow(projectID, isLecture ? QString() : d.title, d.kind != Destination::Kind::Project));
            else if (!isLecture && !d.title.isEmpty())
                m_selectedProject->title = d.title; // the project shown takes the newer title in place
            if (isLecture) {
                m_examsProjectID.reset();
                m_classLectureID = d.id;
                m_classLectureTitle = d.title;
            } else if (d.tab == QLatin1String("exams")) {
                m_examsProjectID = projectID;
            }
        });
        break;
    }
    case Destination::Kind::SettingsPage:
        return false;
    }
    // True only when another page is on top than before. Changing the tab, time or title of the
    // page already on top keeps its key and gives false.
    return m_deps.navigator && m_deps.navigator->entries().constLast().key != topBefore;
}

bool HomeViewModel::hostDismiss(int key)
{
    // Any page above the root can be dismissed, not just the top one, and the pages above it stay.
    // The root's key and unknown keys give false.
    const QList<Navigator::Entry> &stack = m_deps.navigator->entries();
    for (qsizetype i = 1; i < stack.size(); ++i) {
        if (stack[i].key != key)
            continue;
        const std::optional<Field> field = fieldOf(stack[i].destination);
        if (!field)
            return false;
        // The field was copied out beforehand and the loop ends right after, because `apply` may
        // replace the very list being walked.
        apply([&] { popped(*field); });
        return true;
    }
    return false;
}

void HomeViewModel::hostReset()
{
    select(AppTab::Home);
}

void HomeViewModel::hostRetarget(int key, const Destination &d)
{
    // Only the class page moves on by itself: to another of its lectures, to its exam sheet or,
    // with no lecture left, to the class alone.
    const QList<Navigator::Entry> &stack = m_deps.navigator->entries();
    const auto page = std::find_if(stack.begin() + 1, stack.end(), [key](const Navigator::Entry &e) { return e.key == key; });
    // The end test must come first, as it guards the read of `page`. A retarget that arrives for a
    // page since closed, or for another class than the selected one, is dropped.
    if (page == stack.end() || fieldOf(page->destination) != Field::project || !m_selectedProject
        || !m_selectedProject->isClass())
        return;
    const QString projectID = d.kind == Destination::Kind::Lecture ? d.parentId : d.id;
    if (projectID != m_selectedProject->id)
        return;
    // No page is pushed: the fields change and `apply` rewrites the destination under the same
    // key, so the page remains the same one to the navigator.
    apply([&] {
        if (d.kind == Destination::Kind::Lecture) {
            m_examsProjectID.reset();
            m_classLectureID = d.id;
            m_classLectureTitle = d.title;
        } else if (d.kind == Destination::Kind::Class && d.tab == QLatin1String("exams")) {
            m_examsProjectID = projectID;
        } else if (d.kind == Destination::Kind::Class) {
            // The class alone: the exam page and the lecture are both cleared, so destinationOf no
            // longer finds a lecture to show.
            m_examsProjectID.reset();
            m_classLectureID.clear();
            m_classLectureTitle.clear();
        }
    });
}
