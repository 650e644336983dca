#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <functional>

// The compact button that shows a content language by name and hands a new choice to its
// owner: a tap clicks and opens or closes the menu; a choice clicks, is reported through
// picked() and closes the menu 0.12 seconds later.
class MacLanguageValueButtonModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The code in force, passed to the menu unchanged.
    Q_PROPERTY(QString current READ current WRITE setCurrent NOTIFY currentChanged)
    // The language's own name; the code is normalised first.
    Q_PROPERTY(QString label READ label NOTIFY currentChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)
public:
    static constexpr int closeDelayMs = 120;

    // click: the click of every tap and choice; the application's click when empty.
    explicit MacLanguageValueButtonModel(QObject *parent = nullptr);
    explicit MacLanguageValueButtonModel(std::function<void()> click, QObject *parent = nullptr);

    QString current() const { return m_current; }
    void setCurrent(const QString &code);
    QString label() const;
    bool isOpen() const { return m_isOpen; }
    // The popup closed by itself (a click outside, Escape).
    void setOpen(bool open);

    Q_INVOKABLE void tap();
    Q_INVOKABLE void pick(const QString &code);

signals:
    void currentChanged();
    void isOpenChanged();
    void picked(const QString &code);

private:
    void click();

    std::function<void()> m_click;
    QString m_current;
    bool m_isOpen = false;
    QTimer m_close;
};
