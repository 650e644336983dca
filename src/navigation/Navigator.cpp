/*
 * Keeps the window's page stack and decides whether a request adds a page, changes one in place or
 * goes back to a root. Entry 0 is always a root page, and the pages above it fall into slots, of
 * which open() keeps at most one page each. Each entry has a key that stays with the page while
 * its destination changes; a new key means a new page. Methods change m_entries first and signal
 * afterwards: topKeyChanged for another top page, stackChanged for any change, and reopened when
 * the top page must take a new request.
 */
#include "navigation/Navigator.h"

namespace {
const QString discussionTab = QStringLiteral("discussion");
const QString examsTab = QStringLiteral("exams");

bool isClassPage(const Destination &d)
{
    return d.kind == Destination::Kind::Class || d.kind == Destination::Kind::Lecture;
}
} // namespace

Navigator::Navigator(QObject *parent) : QObject(parent)
{
    m_entries.append({0, Destination()});
}

// Call it after the change, with the top key read before it. When a covered page is removed the
// top key is the same, so only stackChanged is sent.
void Navigator::changed(int topKeyBefore)
{
    if (topKey() != topKeyBefore)
        emit topKeyChanged();
    emit stackChanged();
}

QList<Destination> Navigator::stack() const
{
    QList<Destination> out;
    for (const Entry &e : m_entries)
        out.append(e.destination);
    return out;
}

// Projects, classes and lectures share one slot, so opening one of them replaces another instead
// of stacking on it.
Navigator::Slot Navigator::slotOf(const Destination &d)
{
    switch (d.kind) {
    case Destination::Kind::Calendar: return Slot::calendar;
    case Destination::Kind::Tutor: return Slot::tutor;
    case Destination::Kind::Session: return Slot::session;
    case Destination::Kind::Project:
    case Destination::Kind::Class:
    case Destination::Kind::Lecture: return Slot::project;
    default: return Slot::root;
    }
}

// The id that ties a class to its lectures: class c1 and lecture l1 of c1 both give c1.
QString Navigator::projectOf(const Destination &d)
{
    return d.kind == Destination::Kind::Lecture ? d.parentId : d.id;
}

qsizetype Navigator::indexOfSlot(Slot slot) const
{
    // Starts above the root, so the root page is never found or removed through its slot.
    for (qsizetype i = 1; i < m_entries.size(); ++i) {
        if (slotOf(m_entries[i].destination) == slot)
            return i;
    }
    return -1;
}

// Looks at the first page above the root, not at the top one: it sets the mode for what is opened
// over it.
bool Navigator::opensOnDiscussion() const
{
    if (m_entries.size() < 2)
        return false;
    const Destination &first = m_entries[1].destination;
    const Slot slot = slotOf(first);
    return (slot == Slot::session || slot == Slot::project) && first.tab == discussionTab;
}

// Takes the requests that never push a page. The settings only send a signal and leave the stack
// alone.
bool Navigator::openWithoutPush(const Destination &destination)
{
    if (destination.isPresented()) {
        emit presented(destination);
        return true;
    }
    if (destination.isRoot()) {
        openRoot(destination);
        return true;
    }
    return false;
}

void Navigator::openRoot(const Destination &destination)
{
    const int before = topKey();
    // The root page stays the same page while its kind does: home keeps its place.
    Entry root = m_entries.constFirst();
    if (root.destination.kind != destination.kind)
        root = {m_nextKey++, Destination::of(destination.kind, {}, {}, destination.title)};
    // Pages above the root are dropped. From home with a session on it, opening home keeps the
    // home entry and its key, while opening the projects makes a root with a new key.
    const QList<Entry> next{root};
    if (next == m_entries)
        return;
    m_entries = next;
    changed(before);
}

// Keeps the key, so it is still the same page. A covered page is changed without reopened, which
// goes out only for the top one.
void Navigator::replaceAt(qsizetype index, const Destination &destination)
{
    Entry &entry = m_entries[index];
    if (entry.destination == destination)
        return;
    entry.destination = destination;
    emit stackChanged();
    if (index == m_entries.size() - 1)
        emit reopened(entry.key, destination);
}

void Navigator::reopenTop(const Destination &destination)
{
    Entry &top = m_entries.last();
    Destination &shown = top.destination;
    const Destination before = shown;
    // Only what the request states is taken over. On a session showing some tab at 30 seconds, a
    // request with offset 90 and no tab keeps the tab and moves to 90.
    if (!destination.tab.isEmpty())
        shown.tab = destination.tab;
    if (destination.timeOffset)
        shown.timeOffset = destination.timeOffset;
    if (!destination.title.isEmpty())
        shown.title = destination.title;
    if (shown != before)
        emit stackChanged();
    // Sent even when nothing changed, so that asking for the same place again still reaches the
    // page.
    emit reopened(top.key, shown);
}

// Returns true only when a new page was pushed. The checks run from the narrowest match to the
// widest: same place on top, same slot, same project, and only then a new page.
bool Navigator::open(const Destination &destination)
{
    if (openWithoutPush(destination))
        return false;
    Destination wanted = destination;
    const Slot slot = slotOf(wanted);
    // A session or project opened over a discussion page also opens on its discussion, unless the
    // request names a tab.
    if (slot != Slot::calendar && slot != Slot::tutor && wanted.tab.isEmpty() && opensOnDiscussion())
        wanted.tab = discussionTab;
    if (current().isSamePlace(wanted)) {
        reopenTop(wanted);
        return false;
    }
    const qsizetype at = indexOfSlot(slot);
    if (at >= 0 && (slot == Slot::calendar || slot == Slot::tutor))
        return false;
    // The page is changed where it lies. With a session above class c1, opening lecture l1 of c1
    // changes the class entry and leaves the session on top.
    if (at >= 0 && slot == Slot::project && projectOf(m_entries[at].destination) == projectOf(wanted)) {
        // The project or class already open takes the request in place: a lecture, the exam
        // sheet, a newer title.
        const Destination &shown = m_entries[at].destination;
        Destination placed = shown;
        if (wanted.kind == Destination::Kind::Lecture
            || (wanted.kind == Destination::Kind::Class && wanted.tab == examsTab)) {
            placed = wanted;
            // A lecture opened without a tab keeps the tab being shown, except the exam sheet,
            // which belongs to the class.
            if (wanted.kind == Destination::Kind::Lecture && wanted.tab.isEmpty())
                placed.tab = shown.tab == examsTab ? QString() : shown.tab;
            if (placed.title.isEmpty())
                placed.title = shown.title;
        } else if (shown.kind != Destination::Kind::Lecture && !wanted.title.isEmpty()) {
            placed.title = wanted.title;
        }
        replaceAt(at, placed);
        return false;
    }
    const int before = topKey();
    // Another item in the slot gives way to the new one on top: home, session s1, project p1
    // becomes home, project p1, session s2 when s2 is opened.
    if (at >= 0)
        m_entries.removeAt(at);
    m_entries.append({m_nextKey++, wanted});
    changed(before);
    return true;
}

// Puts the page directly on the root and drops the others. Even an item that is already open gets
// a new key, and so a new page, except for the moves within a class below.
bool Navigator::openAtRoot(const Destination &destination)
{
    if (openWithoutPush(destination))
        return false;
    Destination wanted = destination;
    const Slot slot = slotOf(wanted);
    // A class's own tabs other than the ones a page opens on: its exam sheet, or an add action
    // the class page takes from the class store.
    const bool classMove = wanted.kind == Destination::Kind::Lecture
        || (wanted.kind == Destination::Kind::Class && !wanted.tab.isEmpty() && wanted.tab != discussionTab);
    // The move happens in place only when the class or one of its lectures is the sole page above
    // the root.
    if (classMove && m_entries.size() == 2 && isClassPage(current()) && projectOf(current()) == projectOf(wanted)) {
        const Destination &shown = current();
        Destination placed = shown;
        if (wanted.kind == Destination::Kind::Lecture) {
            placed = wanted;
            placed.tab = shown.tab == examsTab ? QString() : shown.tab;
        } else if (wanted.tab == examsTab) {
            placed = wanted;
        } else if (shown.tab == examsTab) {
            // For an add action the page stays where it is, apart from leaving the exam sheet; the
            // action's own tab is not stored in the stack.
            placed.tab.clear();
        }
        if (placed.title.isEmpty())
            placed.title = shown.title;
        replaceAt(1, placed);
        return false;
    }
    // A fresh session or project page keeps only the discussion tab, and a class also its exam
    // sheet; other tabs are cleared. Calendar and tutor requests keep theirs.
    if ((slot == Slot::session || slot == Slot::project) && wanted.tab != discussionTab
        && !(wanted.kind == Destination::Kind::Class && wanted.tab == examsTab))
        wanted.tab.clear();
    const int before = topKey();
    m_entries.resize(1);
    m_entries.append({m_nextKey++, wanted});
    changed(before);
    return true;
}

bool Navigator::back()
{
    if (m_entries.size() < 2)
        return false;
    const int before = topKey();
    m_entries.removeLast();
    changed(before);
    return true;
}

// Finds the page by key, as its index may have shifted. A covered page can go too; an unknown key
// or the root's returns false.
bool Navigator::dismiss(int key)
{
    // The root page is never dismissed.
    for (qsizetype i = 1; i < m_entries.size(); ++i) {
        if (m_entries[i].key == key) {
            const int before = topKey();
            m_entries.removeAt(i);
            changed(before);
            return true;
        }
    }
    return false;
}

void Navigator::reset()
{
    openRoot(Destination());
}

// Records where a page has moved by itself. Unlike replaceAt() it never sends reopened, so the
// page is not asked to open what it already shows.
void Navigator::retarget(int key, const Destination &destination)
{
    for (qsizetype i = 1; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (entry.key != key)
            continue;
        const Destination &shown = entry.destination;
        // Only within the page's own item: a class page among its lectures and its exam sheet.
        const bool own = isClassPage(shown) ? isClassPage(destination) && projectOf(shown) == projectOf(destination)
                                            : shown.isSamePlace(destination);
        if (!own || shown == destination)
            return;
        entry.destination = destination;
        emit stackChanged();
        return;
    }
}

// Removes the pages of an item that is gone. With lecture l1 of class c1 open, closing c1 removes
// the page, while closing l1 turns it into the page of c1, with the same key and tab but no title.
void Navigator::closeItem(const QString &id)
{
    if (id.isEmpty())
        return;
    QList<Entry> next{m_entries.constFirst()};
    for (qsizetype i = 1; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        const Slot slot = slotOf(e.destination);
        if ((slot == Slot::session && e.destination.id == id) || (slot == Slot::project && projectOf(e.destination) == id))
            continue;
        next.append(e);
        if (e.destination.kind == Destination::Kind::Lecture && e.destination.id == id) {
            Destination &d = next.last().destination;
            d = Destination::of(Destination::Kind::Class, d.parentId, d.tab);
        }
    }
    setStack(next);
}

void Navigator::setStack(const QList<Entry> &entries)
{
    // An empty list is refused, because the other methods rely on a root entry being there.
    if (entries.isEmpty() || entries == m_entries)
        return;
    const Entry topBefore = m_entries.constLast();
    m_entries = entries;
    changed(topBefore.key);
    const Entry &top = m_entries.constLast();
    // The same page on top with another destination has to be told. This is the case when a closed
    // lecture falls back to its class.
    if (top.key == topBefore.key && top.destination != topBefore.destination)
        emit reopened(top.key, top.destination);
}

QVariantList Navigator::stackVariant() const
{
    QVariantList out;
    for (const Entry &e : m_entries)
        out.append(QVariant::fromValue(e.destination));
    return out;
}

// Runs parallel to stackVariant(): index i in both lists is the same entry.
QVariantList Navigator::keysVariant() const
{
    QVariantList out;
    for (const Entry &e : m_entries)
        out.append(e.key);
    return out;
}
