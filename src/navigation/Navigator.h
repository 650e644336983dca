#pragma once

#include "navigation/Destination.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Who decides what the navigator's requests do while the signed-in window's host is shown. The
// host answers each request and writes the resulting stack back with Navigator::setStack().
class NavigationHost
{
public:
    virtual ~NavigationHost() = default;
    // True when a page was pushed.
    virtual bool hostOpen(const Destination &destination) = 0;
    virtual bool hostOpenAtRoot(const Destination &destination) = 0;
    // Takes the page with this key off the stack; false when none has it.
    virtual bool hostDismiss(int key) = 0;
    virtual void hostReset() = 0;
    // The page with this key moved on by itself (another lecture of its class, its exam sheet):
    // the host records the destination it now shows, without opening anything.
    virtual void hostRetarget(int key, const Destination &destination) = 0;
};

// The signed-in window's stack of screens, as data: home at the bottom, the shown screen on
// top. Screens open others only through open(); the window's stack view follows stackChanged.
// Each pushed page has its own key, so a page dismisses itself and nothing else.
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
    // pushes nothing: it takes the new tab, time and title and reopened() tells its page.
    // Home goes back to the bottom; a settings page is presented, not pushed.
    Q_INVOKABLE bool open(const Destination &destination);
    // The sidebar's, a link's or a finished recording's road: the destination becomes the only
    // page over home. When it already is, nothing is pushed, as with open().
    Q_INVOKABLE bool openAtRoot(const Destination &destination);
    // Removes the shown page; false on home.
    Q_INVOKABLE bool back();
    // Removes only the page with this key; nothing when it is no longer on the stack.
    Q_INVOKABLE bool dismiss(int key);
    // Home only (the account ended).
    Q_INVOKABLE void reset();
    // The page with this key now shows another place of its own (a class page choosing another
    // lecture or its exam sheet): the stack records it so the sidebar and a later return agree,
    // and the page, which made the move, is not told through reopened(). Nothing when no page
    // has the key.
    Q_INVOKABLE void retarget(int key, const Destination &destination);

    // While a host is set, open, openAtRoot, back, dismiss and reset are its to answer (the
    // settings are still presented here). The host must outlive its registration.
    void setHost(NavigationHost *host) { m_host = host; }
    NavigationHost *host() const { return m_host; }
    // The host's stack, bottom (the root page) first, each page with its key: a page that keeps
    // its key keeps its screen; a new key (newKey()) makes a fresh one. A top page that keeps its
    // key and changes its destination is told through reopened().
    void setStack(const QList<Entry> &entries);
    int newKey() { return m_nextKey++; }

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
    // After m_entries changed: topKeyChanged when the top's key is another, then stackChanged.
    void changed(int topKeyBefore);
    // Home and the presented kinds, which never push; true when handled.
    bool openWithoutPush(const Destination &destination);
    // The shown page takes the destination's tab, time and title.
    void reopenTop(const Destination &destination);

    QList<Entry> m_entries;
    int m_nextKey = 1;
    NavigationHost *m_host = nullptr;
    // The page whose own move the host is writing back: not told of it through reopened().
    int m_retargeting = -1;
};
