#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

// The keys every control answers as the desktop's do, for the whole application, and what the
// user last acted on. Made the first time a screen reads it (the window's FocusReveal does).
// - Return and keypad Enter press a focused button as Space does, unless the button answers
//   them itself; a shortcut on Return (a sheet's default action) waits while a button has focus.
// - The control the last key or click acted on, and whether it was a key: a surface that opens
//   gives the focus back to it when it closes (FocusReturn).
// - A screen reader hears the object that holds the focus last, after the focus scopes that
//   carried it there.
class QKeyEvent;

class DesktopKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static DesktopKeys *create(QQmlEngine *, QJSEngine *);
    static DesktopKeys &shared();

    // The focusable control the user's last key press (the focused one) or click (the pressed
    // one) acted on; null after a click on nothing focusable.
    Q_INVOKABLE QQuickItem *lastActedOn() const;
    // Whether that last act was a key.
    Q_INVOKABLE bool lastActWasKey() const { return m_lastWasKey; }
    // Whether the last key pressed was Tab (forward is then +1) or Backtab (-1); 0 otherwise.
    Q_INVOKABLE int lastTabStep() const { return m_lastWasKey ? m_tabStep : 0; }
    // 1 for a plain Tab, -1 for Backtab or Shift+Tab, 0 for any other key.
    static int tabStepOf(const QKeyEvent *key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DesktopKeys(QObject *parent = nullptr);
    bool pressesOnReturn(QObject *watched, QEvent *event);
    void noteClick(QObject *watched, QEvent *event);
    void announceFocus();

    QPointer<QQuickItem> m_lastActedOn;
    bool m_lastWasKey = false;
    int m_tabStep = 0;
    // A click on its way to the items under the pointer: the first to receive it is noted.
    bool m_clickPending = false;
    // The button a Return is pressing (its release ends the press).
    QPointer<QQuickItem> m_pressedByReturn;
    bool m_delivering = false;
    bool m_announcePending = false;
};
