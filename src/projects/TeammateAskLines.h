#pragma once

#include "backend/projects/ProjectRecords.h"
#include "chat/AskChatMessage.h"
#include "projects/ProjectChatRules.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AccountSession;
class AskConversation;
class ProjectAsksStore;
struct ProjectAskServices;

// The lines of the project Ask chat that stand for asks to teammates: the ask a question
// becomes, its line once its draft is sent or withdrawn, and which sheet an ask opens. The
// conversation and its history are the chat's; these only change the ask lines in it.
class TeammateAskLines : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project chat's view model makes it.")

    // The top bar's pins button shows while the project has pinned asks.
    Q_PROPERTY(bool hasPinned READ hasPinned NOTIFY pinnedChanged)

public:
    struct Hooks
    {
        // The project as the store holds it now.
        std::function<ProjectRowData()> project;
        // Saves the conversation for this user; never fails.
        std::function<QCoro::Task<>(QString user)> save;
    };

    TeammateAskLines(AskConversation &chat, const ProjectAskServices &services, AccountSession *account,
                     ProjectAsksStore *asks, Hooks hooks, QObject *parent = nullptr);

    // Asks the member; the answer's content and ask id (the draft or sent line), or the line
    // saying why the member could not be asked. The caller gives it its id and time.
    QCoro::Task<AskChatMessage> ask(ProjectChatMember member, QString question);
    // The ask's line now reads `line` (its draft was sent); saved when it changed.
    QCoro::Task<> sent(QString id, QString line, QString user);
    // The ask's lines go, from the stored history too; false when the history still holds them.
    QCoro::Task<bool> discarded(QString id, QString user);

    // The message of the latest line of this ask, empty when none.
    Q_INVOKABLE QString messageIdFor(const QString &askId) const;
    // Which sheet the ask opens for the viewer; none when the asks store does not hold it.
    std::optional<ProjectChatRules::TeammateAskSheet> sheetFor(const QString &askId, const QString &viewerId) const;
    bool hasPinned() const;
    // Reads the project's asks again.
    QCoro::Task<> load();

signals:
    // The asks were read again or the project changed.
    void pinnedChanged();

private:
    AskConversation &m_chat;
    const ProjectAskServices &m_services;
    QPointer<AccountSession> m_account;
    QPointer<ProjectAsksStore> m_asks;
    Hooks m_hooks;
};
