#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The text a chat bubble shows: a question as typed, an answer cleaned. While an answer streams
// its content changes with every delta; the shown text follows at most once a frame (just before
// the scene is synchronised), so the answer's renderer is updated at most once a frame however
// fast the deltas come. Outside a window it follows at once.
class SessionChatBubbleText : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(bool isAnswer READ isAnswer WRITE setIsAnswer NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit SessionChatBubbleText(QQuickItem *parent = nullptr);

    QString content() const { return m_content; }
    void setContent(const QString &content);
    bool isAnswer() const { return m_isAnswer; }
    void setIsAnswer(bool isAnswer);
    QString text() const { return m_text; }
    // How many times the shown text changed (for the streaming benchmark).
    int publishCount() const { return m_publishCount; }

signals:
    void contentChanged();
    void textChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private:
    void schedule();
    void publish();

    QString m_content;
    bool m_isAnswer = false;
    QString m_text;
    bool m_dirty = false;
    int m_publishCount = 0;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameHook;
};
