#pragma once

#include "projects/TeammateAskViewBase.h"

#include <QJsonObject>

// The ask shown in place of a chat message: which section to draw (chosen afresh from the
// store's copy and the viewer on every change), its texts, and the viewer's actions (send,
// discard or withdraw, pin). The actions run in the store and finish even when the bubble goes.
class ProjectAskBubbleModel : public TeammateAskViewBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString askId READ askId WRITE setAskId NOTIFY viewChanged)
    // False: the store holds no such ask and the bubble shows its fallback text.
    Q_PROPERTY(bool found READ found NOTIFY viewChanged)
    // Which of the three the bubble draws (None while the store holds no such ask).
    Q_PROPERTY(Section section READ section NOTIFY viewChanged)
    Q_PROPERTY(QString pillLabel READ pillLabel NOTIFY viewChanged)
    Q_PROPERTY(QString pillTone READ pillTone NOTIFY viewChanged)
    // "To …: request" for a draft, "Asked …: request" while waiting.
    Q_PROPERTY(QString requestLine READ requestLine NOTIFY viewChanged)
    Q_PROPERTY(QString deliverableLine READ deliverableLine NOTIFY viewChanged)
    Q_PROPERTY(QString passedLine READ passedLine NOTIFY viewChanged)
    Q_PROPERTY(bool viewerTakesPart READ viewerTakesPart NOTIFY viewChanged)
    Q_PROPERTY(bool viewerAsked READ viewerAsked NOTIFY viewChanged)
    Q_PROPERTY(bool isDraft READ isDraft NOTIFY viewChanged)
    Q_PROPERTY(bool pinned READ pinned NOTIFY viewChanged)
    Q_PROPERTY(QString recipientName READ recipientName NOTIFY viewChanged)
    // The follow-up to whoever acts next; empty title when none is offered.
    Q_PROPERTY(QString followUpTitle READ followUpTitle NOTIFY viewChanged)
    Q_PROPERTY(QString followUpText READ followUpText NOTIFY viewChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool pinning READ pinning NOTIFY stateChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)

public:
    enum class Section { None, Draft, Waiting, Answered };
    Q_ENUM(Section)

    explicit ProjectAskBubbleModel(QObject *parent = nullptr);

    QString askId() const { return m_askId; }
    void setAskId(const QString &id);
    bool found() const { return m_ask.has_value(); }
    Section section() const;
    QString pillLabel() const;
    QString pillTone() const;
    QString requestLine() const;
    QString deliverableLine() const;
    QString passedLine() const;
    bool viewerTakesPart() const;
    bool viewerAsked() const;
    bool isDraft() const;
    bool pinned() const;
    QString recipientName() const;
    QString followUpTitle() const;
    QString followUpText() const;
    bool busy() const { return m_busy; }
    bool pinning() const { return m_pinning; }
    bool sending() const { return m_sending; }
    QString notice() const { return m_notice; }
    // The edit sheet's success text arrives here.
    void setNotice(const QString &notice);
    QString error() const { return m_error; }

    Q_INVOKABLE void send();
    // Discard of a draft and the confirmed withdraw.
    Q_INVOKABLE void withdraw();
    Q_INVOKABLE void togglePin();

signals:
    void stateChanged();

protected:
    void refresh() override;

private:
    bool followUpOffered() const;
    void setState(bool busy, bool pinning, bool sending);

    QString m_askId;
    std::optional<ProjectAsk> m_ask;
    bool m_busy = false;
    bool m_pinning = false;
    bool m_sending = false;
    QString m_notice;
    QString m_error;
};
