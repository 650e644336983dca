#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class Navigator;
class QWindow;

// Whether an item is on show, for the work a screen does "each time it is shown" and "when it
// disappears". A page of the navigation stack names its navigator and key: it is shown while its
// key is the navigator's top and its window is visible and not minimised. Anything inside a page
// follows its page; a tab host (or any item) sets `active: false` on content that is not on show,
// which hides everything inside it. An item inside no page (a sheet over the window, a view a
// test shows alone) is shown while its window is.
//
//   Item {   // a page
//       PageLifecycle.navigator: page.navigator
//       PageLifecycle.pageKey: page.pageKey
//   }
//   Item {   // anything inside it
//       PageLifecycle.onShown: model.appear()
//       PageLifecycle.onDisappeared: model.disappear()
//   }
//
// An item counts only once it is complete (its whole tree made and placed), so content made
// inside a page that is being pushed below the top is never told it was shown. On each change
// the items that stop being shown hear disappeared() first (innermost first), then the items
// that start hear shown() (outermost first).
class PageLifecycleAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Navigator *navigator READ navigator WRITE setNavigator NOTIFY pageChanged)
    Q_PROPERTY(int pageKey READ pageKey WRITE setPageKey NOTIFY pageChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool isShown READ isShown NOTIFY isShownChanged)

public:
    explicit PageLifecycleAttached(QObject *item);
    ~PageLifecycleAttached() override;

    Navigator *navigator() const { return m_navigator; }
    void setNavigator(Navigator *navigator);
    int pageKey() const { return m_pageKey; }
    void setPageKey(int key);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool isShown() const { return m_shown; }

    // The item's attached object, made when create is true; nullptr for an object that is not an
    // item.
    static PageLifecycleAttached *of(QObject *item, bool create = true);

signals:
    void pageChanged();
    void activeChanged();
    void isShownChanged();
    void shown();
    void disappeared();

private slots:
    void completed();

private:
    bool isPage() const { return m_navigator && m_pageKey >= 0; }
    bool computeShown() const;
    void watchWindow();
    void watchNavigator();
    // Brings every attached object up to date and tells those that changed.
    static void refreshAll();

    // Cleared as soon as the item starts to go, so nothing reads a dying item.
    QPointer<QQuickItem> m_item;
    QPointer<Navigator> m_navigator;
    int m_pageKey = -1;
    bool m_active = true;
    bool m_complete = false;
    bool m_shown = false;
};

// The attaching type: `PageLifecycle.onShown`, `PageLifecycle.active`, ...
class PageLifecycle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PageLifecycle is only attached to items.")
    QML_ATTACHED(PageLifecycleAttached)

public:
    static PageLifecycleAttached *qmlAttachedProperties(QObject *object) { return new PageLifecycleAttached(object); }
};
