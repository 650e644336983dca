#pragma once

#include "projects/TeammateAskMembersModel.h"
#include "projects/TeammateAskViewBase.h"

#include <QJsonObject>

// The author reworks an ask: request, what to share and (for a draft) the recipient; then
// Save, Send (a changed draft is saved first), Discard / Withdraw, or a rewrite by the backend.
// The ask is the one opened and every comparison is made against it. One operation at a time.
class ProjectAskEditSheetModel : public TeammateAskViewBase
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString askId READ askId WRITE setAskId NOTIFY viewChanged)
    // False: no member list (the contributions tab); only the current recipient is offered.
    Q_PROPERTY(bool withMembers READ withMembers WRITE setWithMembers NOTIFY viewChanged)
    Q_PROPERTY(bool isDraft READ isDraft NOTIFY viewChanged)
    Q_PROPERTY(QString requestTitle READ requestTitle NOTIFY viewChanged)
    Q_PROPERTY(QString sourcesLine READ sourcesLine NOTIFY viewChanged)
    Q_PROPERTY(QString noteLine READ noteLine NOTIFY viewChanged)
    Q_PROPERTY(QString request READ request WRITE setRequest NOTIFY fieldsChanged)
    Q_PROPERTY(QString deliverable READ deliverable WRITE setDeliverable NOTIFY fieldsChanged)
    Q_PROPERTY(QString recipientId READ recipientId WRITE setRecipientId NOTIFY fieldsChanged)
    Q_PROPERTY(QString recipientName READ recipientName NOTIFY fieldsChanged)
    Q_PROPERTY(QAbstractListModel *choices READ choices CONSTANT)
    Q_PROPERTY(bool changed READ changed NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY fieldsChanged)
    // The action under way (None while idle).
    Q_PROPERTY(Action busy READ busy NOTIFY fieldsChanged)
    Q_PROPERTY(QString error READ error NOTIFY fieldsChanged)

public:
    enum class Action { None, Edit, Withdraw, Send, Rewrite };
    Q_ENUM(Action)

    explicit ProjectAskEditSheetModel(QObject *parent = nullptr);

    QString askId() const { return m_askId; }
    void setAskId(const QString &id);
    // Opens the sheet on this ask with these members (tests and C++ hosts).
    void open(const ProjectAsk &ask, const QList<ProjectAskMember> &members);
    bool withMembers() const { return m_withMembers; }
    void setWithMembers(bool on);
    bool isDraft() const;
    QString requestTitle() const;
    QString sourcesLine() const;
    QString noteLine() const;
    QString request() const { return m_request; }
    void setRequest(const QString &text);
    QString deliverable() const { return m_deliverable; }
    void setDeliverable(const QString &text);
    QString recipientId() const { return m_recipientId; }
    void setRecipientId(const QString &id);
    QString recipientName() const;
    QAbstractListModel *choices() { return &m_choices; }
    const QList<ProjectAskMember> &choiceList() const { return m_choices.records(); }
    bool changed() const;
    bool canSave() const;
    bool canSend() const;
    Action busy() const { return m_busy; }
    QString error() const { return m_error; }

    // The body of "edit" (or "rewrite"): trimmed texts, and "recipient" only for a draft whose
    // chosen recipient differs from the current one.
    QJsonObject editBody(const QString &action = QStringLiteral("edit")) const;

    Q_INVOKABLE void save();
    // Discard (a draft) or Withdraw (a sent ask).
    Q_INVOKABLE void withdraw();
    Q_INVOKABLE void sendDraft();
    Q_INVOKABLE void rewrite();

signals:
    void fieldsChanged();
    // Success of save, send, discard or withdraw: the host closes the sheet.
    void dismiss();
    // After a successful send: "Sent to <name>."
    void done(const QString &notice);

protected:
    void refresh() override;

private:
    void start(Action action);
    void finish(const QString &error);
    void run(Action action, const QJsonObject &body);
    QString currentId() const;
    std::optional<ProjectAskMember> chosen() const;
    void rebuildChoices();

    QString m_askId;
    bool m_withMembers = true;
    std::optional<ProjectAsk> m_ask;
    QList<ProjectAskMember> m_members;
    TeammateAskMembersModel m_choices;
    QString m_request;
    QString m_deliverable;
    QString m_recipientId;
    Action m_busy = Action::None;
    QString m_error;
};
