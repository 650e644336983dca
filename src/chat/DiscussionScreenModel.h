#pragma once

#include "chat/DiscussionMentions.h"
#include "chat/DiscussionThreadModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What a discussion screen derives from its thread: the mention being typed and the options
// offered for it, whether the draft can be sent, the Return rule, and for each row its day
// divider, grouping and drawn body. Both the session and the project screen use it.
class DiscussionScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DiscussionThreadModel *thread READ thread WRITE setThread NOTIFY threadChanged)
    // The composer has the keyboard focus; a mention query exists only then.
    Q_PROPERTY(bool composerFocused READ composerFocused WRITE setComposerFocused NOTIFY composerFocusedChanged)
    // The picker shows meetings with section headers (the project screen).
    Q_PROPERTY(bool showsMeetings READ showsMeetings WRITE setShowsMeetings NOTIFY showsMeetingsChanged)
    Q_PROPERTY(bool hasMentionQuery READ hasMentionQuery NOTIFY mentionChanged)
    Q_PROPERTY(QString mentionQuery READ mentionQuery NOTIFY mentionChanged)
    // Each {id, title, isMeeting, shortDate}.
    Q_PROPERTY(QVariantList mentionOptions READ mentionOptionsVariant NOTIFY mentionChanged)
    Q_PROPERTY(QString mentionEmptyText READ mentionEmptyText NOTIFY mentionChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY canSendChanged)
    // Changes whenever the rows change, so row bindings that read neighbours are asked again.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    // The id of the last message ("" for none); the list scrolls when it changes.
    Q_PROPERTY(QString lastMessageId READ lastMessageId NOTIFY revisionChanged)

public:
    explicit DiscussionScreenModel(QObject *parent = nullptr);

    DiscussionThreadModel *thread() const { return m_thread; }
    void setThread(DiscussionThreadModel *thread);
    bool composerFocused() const { return m_composerFocused; }
    void setComposerFocused(bool focused);
    bool showsMeetings() const { return m_showsMeetings; }
    void setShowsMeetings(bool shows);

    bool hasMentionQuery() const { return mentionQueryValue().has_value(); }
    QString mentionQuery() const { return mentionQueryValue().value_or(QString()); }
    std::optional<QString> mentionQueryValue() const;
    QList<NativeDiscussionMentionOption> mentionOptions() const;
    QVariantList mentionOptionsVariant() const;
    QString mentionEmptyText() const;
    bool canSend() const;
    QString placeholder() const;
    int revision() const { return m_revision; }
    QString lastMessageId() const;

    // Puts the option at this index of mentionOptions into the draft.
    Q_INVOKABLE void chooseMention(int index);
    void chooseMention(const NativeDiscussionMentionOption &option);
    // Return in the composer: picks the first option while the picker offers any, else sends
    // when the draft can be sent. Answers whether it picked.
    Q_INVOKABLE bool submitDraft();
    // The send button: sends without picking.
    Q_INVOKABLE void sendNow();

    Q_INVOKABLE bool startsDay(int index) const;
    Q_INVOKABLE bool isGrouped(int index) const;
    Q_INVOKABLE QString dayLabel(int index) const;
    // The body of the row as a styled text of escaped runs, its links (mentions among them) in
    // the palette's colour for one's own or another's bubble in that appearance.
    Q_INVOKABLE QString bodyText(int index, bool dark = false) const;
    Q_INVOKABLE QString bodyPlain(int index) const;
    // A link from a body: a meeting link opens the meeting (project thread); any other goes to
    // the desktop. Answers whether it was a meeting link.
    Q_INVOKABLE bool activateLink(const QString &link);

signals:
    void threadChanged();
    void composerFocusedChanged();
    void showsMeetingsChanged();
    void mentionChanged();
    void canSendChanged();
    void revisionChanged();
    // The draft was rewritten by a pick; the composer moves its caret to the end.
    void draftRewritten();

private:
    void bump();
    QList<NativeDiscussionMeeting> meetings() const;

    QPointer<DiscussionThreadModel> m_thread;
    QList<QMetaObject::Connection> m_connections;
    bool m_composerFocused = false;
    bool m_showsMeetings = false;
    int m_revision = 0;
};
