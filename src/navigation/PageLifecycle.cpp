/*
 * Keeps one list of attached objects and works out again which of their items are on show when a
 * window, a navigator's top key, a parent, an active flag or completion changes. Such a change
 * ends in refreshAll(), which compares computeShown() with the stored m_shown and signals the
 * differences. The list, the watched set and the two refresh flags are plain statics without a
 * lock, so all of this has to run on one thread.
 */
#include "navigation/PageLifecycle.h"

#include "navigation/Navigator.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

#include <algorithm>

namespace {

// Every attached object.
QList<PageLifecycleAttached *> &all()
{
    static QList<PageLifecycleAttached *> list;
    return list;
}
// The windows and navigators already watched, each once however many items use it.
QSet<QObject *> &watched()
{
    // Holds bare addresses; each is taken out on destroyed, so a later object at the same address
    // is watched afresh.
    static QSet<QObject *> set;
    return set;
}
bool refreshing = false;
bool refreshAgain = false;

// Whether the engine has finished making an item (a protected member of every item).
struct CompletionProbe : QQuickItem
{
    // Naming the member through the derived class passes the access check, while the pointer keeps
    // the type of QQuickItem's own member and so can be called on any item.
    static bool complete(const QQuickItem *item) { return (item->*(&CompletionProbe::isComponentComplete))(); }
};

bool windowShows(const QWindow *window)
{
    return window && window->isVisible() && window->visibility() != QWindow::Minimized
        && window->visibility() != QWindow::Hidden;
}

} // namespace

PageLifecycleAttached::PageLifecycleAttached(QObject *item) : QObject(item), m_item(qobject_cast<QQuickItem *>(item))
{
    all().append(this);
    if (!m_item)
        return;
    connect(m_item, &QQuickItem::parentChanged, this, [] { refreshAll(); });
    connect(m_item, &QQuickItem::windowChanged, this, [this] {
        watchWindow();
        refreshAll();
    });
    watchWindow();
    // An object attached after its item was made has missed completed(), so the state is read
    // here.
    if (CompletionProbe::complete(m_item)) {
        m_complete = true;
        refreshAll();
        return;
    }
    // Attached while the item is being made: counted once the whole tree is made and placed.
    if (QObject *component = qmlAttachedPropertiesObject<QQmlComponent>(m_item, true))
        connect(component, SIGNAL(completed()), this, SLOT(completed()));
}

PageLifecycleAttached::~PageLifecycleAttached()
{
    all().removeOne(this);
}

PageLifecycleAttached *PageLifecycleAttached::of(QObject *item, bool create)
{
    if (!qobject_cast<QQuickItem *>(item))
        return nullptr;
    return qobject_cast<PageLifecycleAttached *>(qmlAttachedPropertiesObject<PageLifecycle>(item, create));
}

void PageLifecycleAttached::completed()
{
    m_complete = true;
    refreshAll();
}

void PageLifecycleAttached::setNavigator(Navigator *navigator)
{
    if (m_navigator == navigator)
        return;
    m_navigator = navigator;
    watchNavigator();
    emit pageChanged();
    refreshAll();
}

void PageLifecycleAttached::setPageKey(int key)
{
    if (m_pageKey == key)
        return;
    m_pageKey = key;
    emit pageChanged();
    refreshAll();
}

void PageLifecycleAttached::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    refreshAll();
}

void PageLifecycleAttached::watchWindow()
{
    QQuickWindow *window = m_item ? m_item->window() : nullptr;
    if (!window || watched().contains(window))
        return;
    watched().insert(window);
    // The window is also the context, so the connection outlives the attached object that happened
    // to make it and goes on serving the window's other items.
    connect(window, &QWindow::visibleChanged, window, [] { refreshAll(); });
    connect(window, &QWindow::visibilityChanged, window, [] { refreshAll(); });
    connect(window, &QObject::destroyed, [window] { watched().remove(window); });
}

void PageLifecycleAttached::watchNavigator()
{
    Navigator *navigator = m_navigator;
    if (!navigator || watched().contains(navigator))
        return;
    watched().insert(navigator);
    connect(navigator, &Navigator::topKeyChanged, navigator, [] { refreshAll(); });
    connect(navigator, &QObject::destroyed, [navigator] { watched().remove(navigator); });
}

bool PageLifecycleAttached::computeShown() const
{
    if (!m_complete || !m_item || !windowShows(m_item->window()))
        return false;
    // The nearest page decides and nothing above it is asked; an inactive item met on the way, the
    // page included, ends the walk first. With key 2 on top, content of page 1 gives false.
    for (QQuickItem *item = m_item; item; item = item->parentItem()) {
        // Looked up without creating: refreshAll() is iterating all() at this point, and a new
        // attached object would append to it.
        const PageLifecycleAttached *gate = item == m_item ? this : of(item, false);
        if (!gate)
            continue;
        if (!gate->m_active)
            return false;
        if (gate->isPage())
            return gate->m_navigator->topKey() == gate->m_pageKey;
    }
    return true;
}

void PageLifecycleAttached::refreshAll()
{
    // A handler that navigates, or makes or ends items, asks again: that pass runs after this one.
    if (refreshing) {
        refreshAgain = true;
        return;
    }
    refreshing = true;
    do {
        refreshAgain = false;
        // A handler may delete items still waiting in these lists; their pointers then read null
        // and are skipped.
        QList<QPointer<PageLifecycleAttached>> lost;
        QList<QPointer<PageLifecycleAttached>> gained;
        for (PageLifecycleAttached *a : std::as_const(all())) {
            const bool now = a->computeShown();
            if (now == a->m_shown)
                continue;
            // Every m_shown is settled before the pass sends its first signal, so a handler can
            // read isShown of other items.
            a->m_shown = now;
            // An item already going is not told.
            if (a->m_item)
                (now ? gained : lost).append(a);
        }
        // Inner items hear that they go before their page; a page hears that it is shown first.
        const auto depth = [](const QPointer<PageLifecycleAttached> &a) {
            int d = 0;
            for (QQuickItem *item = a ? a->m_item.data() : nullptr; item; item = item->parentItem())
                ++d;
            return d;
        };
        // Depth counts the item and its parents: a page at 4 with content at 6 is told 6 then 4 on
        // leaving, 4 then 6 on arriving.
        std::stable_sort(lost.begin(), lost.end(), [&](const auto &x, const auto &y) { return depth(x) > depth(y); });
        std::stable_sort(gained.begin(), gained.end(), [&](const auto &x, const auto &y) { return depth(x) < depth(y); });
        for (const QPointer<PageLifecycleAttached> &a : std::as_const(lost)) {
            if (a) {
                emit a->isShownChanged();
                emit a->disappeared();
            }
        }
        for (const QPointer<PageLifecycleAttached> &a : std::as_const(gained)) {
            if (a) {
                emit a->isShownChanged();
                emit a->shown();
            }
        }
    } while (refreshAgain);
    refreshing = false;
}
