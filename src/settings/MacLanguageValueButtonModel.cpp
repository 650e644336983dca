/*
 * Holds the language code its owner sets and the open state of the menu. A pick leaves m_current
 * alone: the code goes out through picked(), and the label changes only when setCurrent is called.
 */
#include "settings/MacLanguageValueButtonModel.h"

#include "account/AccountRecords.h"
#include "design/TovrinClick.h"

MacLanguageValueButtonModel::MacLanguageValueButtonModel(QObject *parent) : MacLanguageValueButtonModel({}, parent) {}

MacLanguageValueButtonModel::MacLanguageValueButtonModel(std::function<void()> click, QObject *parent)
    : QObject(parent), m_click(std::move(click))
{
    m_close.setSingleShot(true);
    m_close.setInterval(closeDelayMs);
    connect(&m_close, &QTimer::timeout, this, [this] { setOpen(false); });
}

void MacLanguageValueButtonModel::setCurrent(const QString &code)
{
    if (m_current == code)
        return;
    m_current = code;
    emit currentChanged();
}

QString MacLanguageValueButtonModel::label() const
{
    return NativeContentLanguage::label(m_current);
}

void MacLanguageValueButtonModel::setOpen(bool open)
{
    // Stopped before the equality check, so no old close hits a reopened menu: pick at 0 ms, tap
    // shut at 50, tap open at 80, and the timer would otherwise close it at 120.
    if (!open)
        m_close.stop();
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    emit isOpenChanged();
}

void MacLanguageValueButtonModel::click()
{
    if (m_click)
        m_click();
    else
        TovrinClick::play();
}

void MacLanguageValueButtonModel::tap()
{
    click();
    setOpen(!m_isOpen);
}

void MacLanguageValueButtonModel::pick(const QString &code)
{
    click();
    emit picked(code);
    m_close.start();
}
