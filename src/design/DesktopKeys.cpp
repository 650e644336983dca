/*
 * Watches the application's events through one filter on qApp, which records what keys and clicks
 * act on and turns Return on a focused button into Space. A key normally passes as a
 * ShortcutOverride to the focused item, then as a press to the window, then to the item, and each
 * stage is handled separately. Focus changes take another path: they queue a single announcement
 * for screen readers.
 */
#include "design/DesktopKeys.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

bool isReturn(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A button of the controls (its own Space press), focused, that can be pressed now.
bool isPressableButton(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    return item && item->inherits("QQuickAbstractButton") && item->hasActiveFocus() && item->isEnabled()
        && item->isVisible();
}

// What a click on this item acts on: the item, or the nearest one around it the keyboard reaches.
QQuickItem *focusableAround(QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->activeFocusOnTab())
            return item;
    }
    return nullptr;
}

} // namespace

DesktopKeys::DesktopKeys(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, [this] {
        // One queued call serves a whole burst of focus changes, since announceFocus reads the
        // focus object only when it runs.
        if (!QAccessible::isActive() || m_announcePending)
            return;
        m_announcePending = true;
        // After the focus scopes that carried the focus have been announced.
        QMetaObject::invokeMethod(this, &DesktopKeys::announceFocus, Qt::QueuedConnection);
    });
}

DesktopKeys &DesktopKeys::shared()
{
    static DesktopKeys *keys = new DesktopKeys(qApp);
    return *keys;
}

DesktopKeys *DesktopKeys::create(QQmlEngine *, QJSEngine *)
{
    DesktopKeys *keys = &shared();
    // The instance is shared with C++ callers, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(keys, QQmlEngine::CppOwnership);
    return keys;
}

QQuickItem *DesktopKeys::lastActedOn() const
{
    return m_lastActedOn;
}

void DesktopKeys::announceFocus()
{
    m_announcePending = false;
    QObject *focus = QGuiApplication::focusObject();
    if (!focus || !QAccessible::isActive())
        return;
    QAccessibleEvent event(focus, QAccessible::Focus);
    if (event.accessibleInterface())
        QAccessible::updateAccessibility(&event);
}

void DesktopKeys::noteClick(QObject *watched, QEvent *event)
{
    // The window sees a click before its items do. Clearing the record here leaves it null when no
    // item receives the click.
    if (qobject_cast<QQuickWindow *>(watched)) {
        m_lastActedOn = nullptr;
        m_lastWasKey = false;
        m_clickPending = true;
        return;
    }
    // The first item the click reaches is the one on top, which takes it.
    if (!m_clickPending)
        return;
    if (auto *item = qobject_cast<QQuickItem *>(watched)) {
        m_clickPending = false;
        m_lastActedOn = focusableAround(item);
    }
    Q_UNUSED(event);
}

bool DesktopKeys::pressesOnReturn(QObject *watched, QEvent *event)
{
    // The cast needs a key event; eventFilter calls this only for ShortcutOverride, KeyPress and
    // KeyRelease.
    auto *key = static_cast<QKeyEvent *>(event);
    if (event->type() == QEvent::KeyRelease) {
        if (!isReturn(key) || watched != m_pressedByReturn.data())
            return false;
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
        // Cleared before sending, because the Space release can click the button and run handlers
        // that re-enter this filter.
        QQuickItem *button = std::exchange(m_pressedByReturn, nullptr);
        QCoreApplication::sendEvent(button, &release);
        return true;
    }
    // Sending the press again below passes through this filter once more; m_delivering lets that
    // pass reach the button instead of recursing.
    if (m_delivering || !isReturn(key) || !isPressableButton(watched))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // The focused button takes Return before any shortcut of the window.
        event->accept();
        return true;
    }
    // The button's own answer to Return first (its Keys handlers), then Space's.
    m_delivering = true;
    // A handler that declines the key ignores the event, so one still accepted after delivery was
    // answered by the button and needs no Space.
    event->accept();
    QCoreApplication::sendEvent(watched, event);
    m_delivering = false;
    if (event->isAccepted() || !isPressableButton(watched))
        return true;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(watched, &press);
    event->setAccepted(press.isAccepted());
    // Remembered only when the button took the press, so that a Space release is never sent
    // without its press.
    if (press.isAccepted())
        m_pressedByReturn = qobject_cast<QQuickItem *>(watched);
    // The button has already had the original event, and returning false would deliver it a second
    // time.
    return true;
}

int DesktopKeys::tabStepOf(const QKeyEvent *key)
{
    // Ctrl+Tab and the like give 0, as they are not plain steps through the focus chain.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier)))
        return -1;
    return key->key() == Qt::Key_Tab ? 1 : 0;
}

bool DesktopKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        if (auto *item = qobject_cast<QQuickItem *>(watched)) {
            // Noted here as well as on KeyPress, because a key that triggers a shortcut does not
            // go on to arrive as a press.
            m_lastActedOn = item;
            m_lastWasKey = true;
        }
        return pressesOnReturn(watched, event);
    case QEvent::KeyPress:
        if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
            // Read before the window handles the key: when Tab moves the focus from A to B, this
            // records A.
            m_lastActedOn = window->activeFocusItem();
            m_lastWasKey = true;
            m_tabStep = tabStepOf(static_cast<QKeyEvent *>(event));
            return false;
        }
        return pressesOnReturn(watched, event);
    case QEvent::KeyRelease:
        return pressesOnReturn(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        noteClick(watched, event);
        return false;
    default:
        return false;
    }
}
