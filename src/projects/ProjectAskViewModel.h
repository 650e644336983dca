#pragma once

#include "backend/projects/ProjectsClient.h"

#include "backend/models/NativeChatMessageRecord.h"
#include "chat/ChatAnswerStream.h"
#include "chat/AskAttachFlow.h"
#include "chat/AskConversation.h"
#include "projects/ProjectAskMentions.h"
#include "projects/ProjectAskServices.h"
#include "projects/ProjectChatRules.h"
#include "chat/AskChatMessage.h"
#include "projects/ProjectChatPhase.h"
#include "projects/TeammateAskLines.h"
#include "projects/TeammateAskMembersModel.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AccountSession;
class Clock;
class NativeCancellation;
class NativeSessionStore;
class ProjectAsksStore;
class ProjectCloudStore;
class ProjectScreenContext;

// The AI chat about one project: the conversation and the composer's state, questions sent to
// the streaming chat with the project digest, the phase of the answer, questions routed to a
// teammate as asks, files and photos for the next question, and the stored history (loaded
// once, saved after every change, cleared on request). Operations never fail towards the
// screen: problems become the one line `syncMessage` or the chat's own reply. Every call takes
// the account's stored token itself; no token passes through QML. Main thread only.
//
// Made in C++ with its dependencies and the project row (the project screen's view model makes
// the screen's); the screen reads the account and the stores it was made with for its sheets.
class ProjectAskViewModel : public QObject, public AskAttachTarget
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project screen's view model makes it.")
    Q_MOC_INCLUDE("backend/AccountSession.h")
    Q_MOC_INCLUDE("backend/stores/NativeSessionStore.h")
    Q_MOC_INCLUDE("backend/projects/ProjectCloudStore.h")
    Q_MOC_INCLUDE("backend/projects/ProjectAsksStore.h")

    Q_MOC_INCLUDE("projects/ProjectScreenContext.h")

    // ---- What it was made with (the screen hands the context and the id to its sheets) ---------
    Q_PROPERTY(ProjectScreenContext *context READ context CONSTANT)
    Q_PROPERTY(QString projectId READ projectId CONSTANT)
    Q_PROPERTY(QString initialDraft READ initialDraft CONSTANT)

    // ---- What the screen shows ------------------------------------------------------------------
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    // The most the draft holds; longer text is cut (the field shows a note).
    Q_PROPERTY(int draftLimit READ draftLimitValue CONSTANT)
    Q_PROPERTY(AskMessageListModel *messages READ messages CONSTANT)
    // The phase's text ("Finding project memory", …), empty while no answer is produced.
    Q_PROPERTY(QString phase READ phaseText NOTIFY phaseChanged)
    // The thinking row shows the phase while it is the first or second one.
    Q_PROPERTY(bool showsThinking READ showsThinking NOTIFY phaseChanged)
    Q_PROPERTY(QString askingName READ askingNameText NOTIFY askingNameChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(bool isClearing READ isClearing NOTIFY isClearingChanged)
    Q_PROPERTY(QString syncMessage READ syncMessage NOTIFY syncMessageChanged)
    // Something worth clearing and keeping: not only the greeting and blank messages.
    Q_PROPERTY(bool canClear READ canClear NOTIFY messagesChanged)
    Q_PROPERTY(int uploadingAttachments READ uploadingAttachments NOTIFY uploadingAttachmentsChanged)
    Q_PROPERTY(QVariantList attachments READ attachmentsVariant NOTIFY attachmentsChanged)
    Q_PROPERTY(QStringList prompts READ prompts CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY projectChanged)
    // The @mention list: maps {name, email, initial} while the draft is "@" and one word.
    Q_PROPERTY(QVariantList mentionOptions READ mentionOptionsVariant NOTIFY mentionChanged)
    // The list's highlighted row, the "Who should reply?" picker and both as list models.
    Q_PROPERTY(ProjectAskMentions *mentions READ mentions CONSTANT)
    // The lines that stand for asks to teammates: the pins button, an ask's message.
    Q_PROPERTY(TeammateAskLines *asks READ asks CONSTANT)
    // The asks intro card: the account knows its seen tips, has not seen this one, and no
    // mention list is shown.
    Q_PROPERTY(bool showsIntro READ showsIntro NOTIFY introChanged)

public:
    // The sheet an ask opens from the chat.
    enum class Sheet { NoSheet, EditSheet, ReplySheet, EditSentSheet, DetailSheet };
    Q_ENUM(Sheet)

    using Services = ProjectAskServices;
    using StreamCall = Services::StreamCall;
    using Client = Services::Client;
    using LoadCall = Services::LoadCall;
    using SaveCall = Services::SaveCall;
    using ClearCall = Services::ClearCall;
    using DeleteCall = Services::DeleteCall;
    using AskCall = Services::AskCall;

    struct Dependencies
    {
        AccountSession *account = nullptr;
        ProjectCloudStore *projects = nullptr;   // the live row (members); none: the given row only
        NativeSessionStore *sessions = nullptr;  // sessions whose transcripts answers link to
        ProjectAsksStore *asks = nullptr;        // creates asks; none: asking a teammate fails
        Clock *clock = nullptr;                  // the system clock when null
        // What the chat's cards and sheets work with; none: one made of the stores above.
        ProjectScreenContext *context = nullptr;
        Services services;
    };

    ProjectAskViewModel(ProjectRowData project, QString initialDraft, Dependencies deps, QObject *parent = nullptr);
    ~ProjectAskViewModel() override;

    static constexpr const char *greetingID = "project-chat-greeting";
    static constexpr int revealWordMs = 28;
    static QString failureReply();

    // ---- Properties -----------------------------------------------------------------------------
    AccountSession *account() const { return m_deps.account; }
    ProjectCloudStore *projectStore() const { return m_deps.projects; }
    NativeSessionStore *sessionStore() const { return m_deps.sessions; }
    ProjectAsksStore *asksStore() const { return m_deps.asks; }
    ProjectScreenContext *context() const { return m_deps.context; }
    QString projectId() const { return m_project.id; }
    QString initialDraft() const { return m_initialDraft; }

    QString draft() const { return m_draft; }
    // A question: long enough for any typed question or pasted passage, short enough to send and show at once.
    static constexpr int draftLimit = 20'000;
    int draftLimitValue() const { return draftLimit; }
    void setDraft(const QString &draft);
    AskMessageListModel *messages() { return m_chat.model(); }
    // The conversation under the list: its messages as they stand.
    const AskConversation &conversation() const { return m_chat; }
    std::optional<ProjectChatPhase> phase() const { return m_phase; }
    QString phaseText() const;
    bool showsThinking() const;
    std::optional<QString> askingName() const { return m_askingName; }
    QString askingNameText() const { return m_askingName.value_or(QString()); }
    // An answer or an ask under way, or a send or ask that passed its guards.
    bool isBusy() const { return m_phase.has_value() || m_askingName.has_value() || m_claimed; }
    bool isClearing() const { return m_isClearing; }
    QString syncMessage() const { return m_syncMessage; }
    bool canClear() const { return !persistedMessages().isEmpty(); }
    int uploadingAttachments() const override { return m_uploadingAttachments; }
    void setUploadingAttachments(int count) override;
    QList<ChatAttachment> attachments() const override { return m_attachments; }
    void setAttachments(const QList<ChatAttachment> &attachments) override;
    QObject *holderObject() override { return this; }
    using ChatAttachmentHolder::removeAttachment;
    // The attachment target: files and photos are stored under the project, with the stored
    // token; files that could not be read become the sync line.
    QString attachmentScope() const override { return QStringLiteral("project"); }
    QString attachmentScopeId() const override { return m_project.id; }
    int photoMaxSide() const override { return 2048; }
    ChatClient attachClient() const override { return ChatClient(m_deps.account); }
    ChatClient::Grant attachGrant() const override { return ChatClient::Grant::Stored; }
    void showAttachProblems(const QString &text) override { setSyncMessage(text); }
    QVariantList attachmentsVariant() const;
    QStringList prompts() const;
    QString title() const;
    bool didLoadSavedHistory() const { return m_didLoadSavedHistory; }
    // The row the model was made with: the memory sent with every question.
    const ProjectRowData &project() const { return m_project; }
    // The store's copy of the row when it has one (members, asks), else the row made with.
    ProjectRowData currentProject() const;

    QList<AskChatMessage> persistedMessages() const;

    // The composer's mention list and picker.
    QList<ProjectChatMember> askableMembers() const;
    QList<ProjectChatMember> mentionOptions() const;
    QVariantList mentionOptionsVariant() const;
    ProjectAskMentions *mentions() { return &m_mentions; }
    TeammateAskLines *asks() { return &m_asks; }
    bool showsIntro() const;
    static constexpr const char *introTip = "project-agent";

    // ---- Actions of the screen ------------------------------------------------------------------
    // The one send of the composer: routes the text (none: the draft) to the AI chat, a
    // teammate, or the picker, and runs it as the one send task (a new one stops the last).
    Q_INVOKABLE void startSend(const QVariant &text = QVariant());
    // Stops the running send task.
    Q_INVOKABLE void stop();
    // The picker's three actions (by index into its candidates).
    Q_INVOKABLE void pickTeammate(int index);
    Q_INVOKABLE void askTovrinInstead();
    Q_INVOKABLE void closePicker();
    // The mention list's keys; each answers whether it handled the key.
    Q_INVOKABLE bool mentionDown();
    Q_INVOKABLE bool mentionUp();
    // Tab and Return with a highlighted row put that teammate into the draft.
    Q_INVOKABLE bool chooseHighlightedMention();
    Q_INVOKABLE void chooseMention(int index);
    // The list views name a member by its id.
    Q_INVOKABLE void chooseMentionById(const QString &memberId);
    Q_INVOKABLE void pickTeammateById(const QString &memberId);
    // The intro card's "Try it" (a draft that does not begin with "@" becomes "@") and close.
    Q_INVOKABLE void tryIntro();
    Q_INVOKABLE void closeIntro();
    Q_INVOKABLE void clearChat();
    // What the chat loads each time it is shown: its saved history (once), then the project's asks.
    Q_INVOKABLE void loadSavedHistory();
    // "TovrinAsksChanged": the project's asks are read again.
    Q_INVOKABLE void reloadAsks();
    Q_INVOKABLE void removeAttachment(const QString &id);
    // The ask notices: a draft sent (its new line) or withdrawn.
    Q_INVOKABLE void noteAskSent(const QString &id, const QString &line);
    Q_INVOKABLE void noteAskDiscarded(const QString &id);
    // The row of that message in `messages`, -1 when none.
    Q_INVOKABLE int rowOfMessage(const QString &messageId) const;
    // Which sheet the ask opens; none when the asks store does not hold it.
    Q_INVOKABLE Sheet sheetForAsk(const QString &askId) const;

    // ---- The model's operations as awaitable steps ----------------------------------------------
    QCoro::Task<> send(std::optional<QString> text, QString userId, QPointer<NativeCancellation> cancellation = {});
    QCoro::Task<> askTeammate(ProjectChatMember member, QString note, QString userId);
    QCoro::Task<> askSent(QString id, QString line, QString userId);
    QCoro::Task<> askDiscarded(QString id, QString userId);
    QCoro::Task<> loadSavedHistory(QString userId);
    QCoro::Task<> clearHistory(QString userId);
    // The running send task, for tests and the screen.
    QCoro::Task<> waitForSendTask();

signals:
    void projectChanged();
    void draftChanged();
    void messagesChanged();
    void phaseChanged();
    void askingNameChanged();
    void busyChanged();
    void isClearingChanged();
    void syncMessageChanged();
    void uploadingAttachmentsChanged();
    void attachmentsChanged();
    void mentionChanged();
    // An answer's text grew (a delta or its final text): the screen keeps the newest in view.
    void answerTextChanged();
    // The picked teammate is in the draft: the composer takes the focus.
    void mentionChosen();
    void introChanged();
    // "Try it" on the intro card: the composer takes the focus.
    void composerFocusRequested();

private:
    struct SendTask;

    void setUp();
    void setPhase(std::optional<ProjectChatPhase> phase);
    void setAskingName(std::optional<QString> name);
    void setClaimed(bool claimed);
    void setClearing(bool clearing);
    void setSyncMessage(const QString &text);
    AskMessageRow rowFor(const AskChatMessage &message) const;
    void relayConversation();
    QDateTime now() const;
    static QString newMessageID();
    AskChatMessage greetingMessage() const;
    QList<AskChatMessage> messagesFrom(const QList<NativeChatMessageRecord> &records) const;
    ProjectsClient client() const;
    QString userId() const;
    void runTask(ProjectChatRoute route);
    QCoro::Task<> runRoute(std::shared_ptr<SendTask> task, ProjectChatRoute route);
    QCoro::Task<> clearChatAndReload();
    QCoro::Task<> appear();
    void watchAccount();

    QCoro::Task<> saveHistory(QString userId);
    QCoro::Task<> readSavedHistory(ProjectsClient client, QString user);
    QCoro::Task<> reveal(QString text, QList<NativeChatSource> sources, QPointer<NativeCancellation> cancellation);

    Dependencies m_deps;
    ProjectRowData m_project;
    QString m_initialDraft;

    QString m_draft;
    QList<ChatAttachment> m_attachments;
    int m_uploadingAttachments = 0;
    AskConversation m_chat;
    std::optional<ProjectChatPhase> m_phase;
    std::optional<QString> m_askingName;
    bool m_claimed = false;
    bool m_isClearing = false;
    QString m_syncMessage;
    bool m_didLoadSavedHistory = false;
    ProjectAskMentions m_mentions;
    TeammateAskLines m_asks;
    QMetaObject::Connection m_accountTips;

    std::shared_ptr<SendTask> m_sendTask;
};
