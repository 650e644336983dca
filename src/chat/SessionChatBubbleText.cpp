/*
 * Turns a bubble's raw content into its shown text: the setters call schedule(), which marks it
 * dirty, and publish() computes the text and signals only a real difference. In a visible window
 * publishing waits for the frame hook; otherwise it runs within the setter's call.
 */
#include "SessionChatBubbleText.h"

#include "SessionAskRules.h"

SessionChatBubbleText::SessionChatBubbleText(QQuickItem *parent) : QQuickItem(parent) {}

void SessionChatBubbleText::setContent(const QString &content)
{
    if (m_content == content)
        return;
    m_content = content;
    emit contentChanged();
    schedule();
}

void SessionChatBubbleText::setIsAnswer(bool isAnswer)
{
    if (m_isAnswer == isAnswer)
        return;
    m_isAnswer = isAnswer;
    emit contentChanged();
    schedule();
}

void SessionChatBubbleText::componentComplete()
{
    QQuickItem::componentComplete();
    // The first text is there at once, so a bubble never opens empty.
    publish();
}

void SessionChatBubbleText::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange) {
        // The hook belongs to the window being left; kept, it would go on publishing on that
        // window's frames.
        if (m_frameHook)
            disconnect(m_frameHook);
        m_window = value.window;
        if (m_window) {
            m_frameHook = connect(m_window, &QQuickWindow::afterAnimating, this, [this] {
                if (m_dirty)
                    publish();
            });
        }
        if (m_dirty)
            schedule();
    }
    QQuickItem::itemChange(change, value);
}

void SessionChatBubbleText::schedule()
{
    // Values set during QML creation are only stored; componentComplete() publishes them together.
    if (!isComponentComplete())
        return;
    m_dirty = true;
    if (m_window && m_window->isVisible())
        m_window->update();
    else
        publish();
}

void SessionChatBubbleText::publish()
{
    m_dirty = false;
    const QString next = m_isAnswer ? SessionAskRules::cleaned(m_content) : m_content;
    if (next == m_text)
        return;
    m_text = next;
    ++m_publishCount;
    emit textChanged();
}
