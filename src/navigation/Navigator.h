#pragma once

#include "navigation/Destination.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The signed-in window's stack of screens, as data, and the only record of where the user is:
// a root page at the bottom (home, or the sessions or projects tab), the shown screen on top.
// Screens open others only through open(); the window's stack view follows stackChanged. Each
// page has its own key, so a page dismisses itself and nothing else, and a page that keeps its
// key keeps its screen: the root page keeps its key while its kind stays, so home keeps its
// place under everything opened over it. Over the root stands at most one page of each kind of
// place (the calendar, the tutor, one session, one project, class or lecture).
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList stack READ stackVariant NOTIFY stackChanged)
    Q_PROPERTY(QVariantList keys READ keysVariant NOTIFY stackChanged)
    Q_PROPERTY(Destination current READ current NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(int topKey READ topKey NOTIFY topKeyChanged)

public:
    struct Entry
    {
        int key = 0;
        Destination destination;
        bool operator==(const Entry &) const = default;
    };

    explicit Navigator(QObject *parent = nullptr);

    const QList<Entry> &entries() const { return m_entries; }
    QList<Destination> stack() const;
    Destination current() const { return m_entries.constLast().destination; }
    int depth() const { return int(m_entries.size()); }
    // The key of the page on top, the one on show (see PageLifecycle).
    int topKey() const { return m_entries.constLast().key; }

    // Pushes the destination; true when a page was pushed. The destination already shown
    // pushes nothing: it takes the new tab, time and title and reopened() tells its page. A page
    // of the same kind lower down leaves the stack first; the calendar or tutor already on it,
    // or the project or class already on it (a lecture, its exam sheet), take the request where
    // they stand. A root kind (home, the sessions or projects tab) becomes the root with nothing
    // over it; a settings page is presented, not pushed.
    Q_INVOKABLE bool open(const Destination &destination);
    // The sidebar's, a link's or a finished recording's road: a fresh page of the destination
    // becomes the only one over the root page. The tab a link names counts only when it is
    // "discussion"; a class's "exams" or another of its own tabs (an add action) with only that
    // class over the root changes its page in place.
    Q_INVOKABLE bool openAtRoot(const Destination &destination);
    // Removes the shown page; false on the root page.
    Q_INVOKABLE bool back();
    // Removes only the page with this key; nothing when it is no longer on the stack.
    Q_INVOKABLE bool dismiss(int key);
    // Home only (the account ended).
    Q_INVOKABLE void reset();
    // The page with this key now shows another place of its own (a class page choosing another
    // lecture or its exam sheet): the stack records it so the sidebar and a later return agree,
    // and the page, which made the move, is not told through reopened(). Nothing when no page
    // has the key or the place is not the page's own item.
    Q_INVOKABLE void retarget(int key, const Destination &destination);
    // The item with this id was deleted or left: the session or project page showing it
    // leaves, and a class page at that lecture shows the class alone.
    Q_INVOKABLE void closeItem(const QString &id);

    // Replaces the stack, bottom (the root page) first, each page with its key: a page that keeps
    // its key keeps its screen; a new key (newKey()) makes a fresh one. A top page that keeps its
    // key and changes its destination is told through reopened().
    void setStack(const QList<Entry> &entries);
    int newKey() { return m_nextKey++; }

    // The page of each kind of place, -1 when the stack has none.
    qsizetype indexOfCalendar() const { return indexOfSlot(Slot::calendar); }
    qsizetype indexOfTutor() const { return indexOfSlot(Slot::tutor); }
    qsizetype indexOfSession() const { return indexOfSlot(Slot::session); }
    // A project, a class or a lecture of a class.
    qsizetype indexOfProject() const { return indexOfSlot(Slot::project); }
    // Whether a session or project pushed over the root opens on its discussion tab: the page
    // opened at the root by a link to a discussion hands its tab to those pushed after it.
    bool opensOnDiscussion() const;

    // For QML, which cannot build a gadget itself.
    Q_INVOKABLE Destination destination(Destination::Kind kind, const QString &id = {}, const QString &tab = {},
                                        const QString &title = {}) const
    {
        return Destination::of(kind, id, tab, title);
    }
    Q_INVOKABLE Destination lectureDestination(const QString &classId, const QString &lectureId,
                                               const QString &title = {}) const
    {
        Destination d = Destination::lecture(classId, lectureId);
        d.title = title;
        return d;
    }

    QVariantList stackVariant() const;
    QVariantList keysVariant() const;

signals:
    // A new page is on top. Told before stackChanged, so the page that leaves the top hears
    // that it disappeared while it is still there, before the stack view takes it away.
    void topKeyChanged();
    void stackChanged();
    // The shown page was opened again, perhaps on another tab or time.
    void reopened(int key, const Destination &destination);
    // A destination shown over the window rather than on the stack.
    void presented(const Destination &destination);

private:
    // The kinds of place over the root page, one page of each at most.
    enum class Slot { root, calendar, tutor, session, project };
    static Slot slotOf(const Destination &destination);
    // The project a page of the project slot shows (a lecture's class).
    static QString projectOf(const Destination &destination);
    qsizetype indexOfSlot(Slot slot) const;
    // After m_entries changed: topKeyChanged when the top's key is another, then stackChanged.
    void changed(int topKeyBefore);
    // Home and the presented kinds, which never push; true when handled.
    bool openWithoutPush(const Destination &destination);
    // The root page becomes the destination's, with nothing over it.
    void openRoot(const Destination &destination);
    // The page at index takes the destination in place; told through reopened() when on top.
    void replaceAt(qsizetype index, const Destination &destination);
    // The shown page takes the destination's tab, time and title.
    void reopenTop(const Destination &destination);

    QList<Entry> m_entries;
    int m_nextKey = 1;
};
