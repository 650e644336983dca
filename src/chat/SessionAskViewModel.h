#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/chat/NativeChatPersistenceAPI.h"
#include "backend/models/NativeChatMessageRecord.h"
#include "backend/stores/DeviceListCache.h"
#include "backend/stores/SessionRowData.h"
#include "chat/ChatAnswerStream.h"
#include "chat/AskAttachFlow.h"
#include "chat/NativeClassTutorContext.h"
#include "chat/AskConversation.h"
#include "chat/AskChatMessage.h"
#include "chat/SessionAskHistory.h"
#include "chat/SessionAskServices.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AccountSession;
class Clock;
class NativeSessionStore;
class ProjectCloudStore;

// The Ask chat of one session, or the class tutor chat when it has a class context: the
// conversation, sending a question and following its streamed answer, retry and stop, and the
// stored copy of the conversation (the class's chat, the private chat of someone else's
// session, or the session's own chat). Loads, saves and clears never fail towards the screen:
// their state is the one line `syncMessage`. No token passes through QML: the chat client takes
// the account's current token for each run of calls. Main thread only.
//
// Made in C++ with its dependencies and the session (the session screen's and the class screen's
// view models make the ones they show); a new session or lecture gets a new model.
class SessionAskViewModel : public QObject, public AskAttachTarget
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The screen's view model makes it.")
    Q_MOC_INCLUDE("backend/AccountSession.h")

    // The account it asks for (the attachments' images read their files through it).
    Q_PROPERTY(AccountSession *account READ account CONSTANT)

    // ---- What the screen shows ------------------------------------------------------------------
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    // The most the draft holds; longer text is cut (the field shows a note).
    Q_PROPERTY(int draftLimit READ draftLimitValue CONSTANT)
    // Roles: id, role ("user"/"assistant"), text, createdAt (ISO text), attachments (list of
    // attachment maps), sources (list of {label, text}), isCutOff, isGreeting.
    Q_PROPERTY(AskMessageListModel *messages READ messages CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    Q_PROPERTY(bool isClearing READ isClearing NOTIFY isClearingChanged)
    Q_PROPERTY(QString syncMessage READ syncMessage NOTIFY syncMessageChanged)
    Q_PROPERTY(QString requestError READ requestError NOTIFY requestErrorChanged)
    // A failed request is kept: "Retry answer" is offered.
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY canRetryChanged)
    // The conversation holds something worth clearing (not only the greeting, cut-off answers or
    // blank messages); the prompts show while it is false.
    Q_PROPERTY(bool canClear READ canClear NOTIFY messagesChanged)
    // An answer is running (the composer's stop action applies).
    Q_PROPERTY(bool isAnswering READ isAnswering NOTIFY isAnsweringChanged)
    Q_PROPERTY(int uploadingAttachments READ uploadingAttachments NOTIFY uploadingAttachmentsChanged)
    // The files waiting for the next question: maps with id, name, kind, textExcerpt, byteCount,
    // imageDataURL, storagePath, isImage.
    Q_PROPERTY(QVariantList attachments READ attachmentsVariant NOTIFY attachmentsChanged)
    // The suggested prompts of a new conversation.
    Q_PROPERTY(QStringList prompts READ prompts NOTIFY contextChanged)
    Q_PROPERTY(bool isLecture READ isLecture NOTIFY contextChanged)
    Q_PROPERTY(bool hasClassContext READ hasClassContext NOTIFY contextChanged)
    // The session's current title (the store's record, else the row's display title).
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // The row's own title (shown above a class chat's conversation).
    Q_PROPERTY(QString rowTitle READ rowTitle NOTIFY contextChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY contextChanged)
    Q_PROPERTY(QString sourcesTitle READ sourcesTitle NOTIFY contextChanged)
    // The transcript that times in answers refer to: its session and its length in seconds.
    Q_PROPERTY(QString timeTargetSessionId READ timeTargetSessionId NOTIFY timeTargetChanged)
    Q_PROPERTY(double timeTargetDuration READ timeTargetDuration NOTIFY timeTargetChanged)
    // Where picked files are stored: ("project", class id) or ("session", session id).
    Q_PROPERTY(QString attachmentScope READ attachmentScope NOTIFY contextChanged)
    Q_PROPERTY(QString attachmentScopeId READ attachmentScopeId NOTIFY contextChanged)
    // Longest side of a picked photo: 1600 for a lecture or a class chat, else 2048.
    Q_PROPERTY(int photoMaxSide READ photoMaxSide NOTIFY contextChanged)
    // Files of the last pick that could not be read, until the next question or retry.
    Q_PROPERTY(QString attachProblems READ attachProblems NOTIFY attachProblemsChanged)

public:
    using Services = SessionAskServices;
    using StreamCall = Services::StreamCall;
    using LoadCall = Services::LoadCall;
    using SaveCall = Services::SaveCall;
    using ClearCall = Services::ClearCall;

    struct Dependencies
    {
        AccountSession *account = nullptr;
        NativeSessionStore *sessions = nullptr; // none: no store to read titles from or update
        ProjectCloudStore *projects = nullptr;  // the class row of a class chat
        // Where the device copy of a private chat lives; the list cache's own folder when unset.
        std::optional<DeviceListCache> deviceCache;
        Clock *clock = nullptr; // the system clock when null
        Services services;
    };

    // A session given by id and title alone takes its row from the session store when it holds
    // the record.
    SessionAskViewModel(SessionRowData session, QString initialDraft,
                        std::optional<NativeClassTutorContext> classContext, Dependencies deps,
                        QObject *parent = nullptr);
    ~SessionAskViewModel() override;

    static constexpr const char *greetingID = "session-chat-greeting";
    // "Ask about <title>." or, for a lecture, "Ask about <title>, or practice one question at a time."
    static QString greetingText(const QString &title, bool isLecture);

    // The class tutor context of a class and a lecture: the store's row of the class when it has
    // one, else a class row with the id alone; none without a class id.
    static std::optional<NativeClassTutorContext> classTutorContext(const ProjectCloudStore *projects,
                                                                    const QString &classProjectId,
                                                                    const QString &lectureId);

    // ---- Properties -----------------------------------------------------------------------------
    AccountSession *account() const { return m_deps.account; }
    QString sessionId() const { return m_session.id; }
    // The lecture a class chat is focused on; empty for a session's own chat.
    QString lectureId() const { return m_classContext ? m_classContext->lectureId : QString(); }

    QString draft() const { return m_draft; }
    // A question: long enough for any typed question or pasted passage, short enough to send and show at once.
    static constexpr int draftLimit = 20'000;
    int draftLimitValue() const { return draftLimit; }
    void setDraft(const QString &draft);
    AskMessageListModel *messages() { return m_chat.model(); }
    // The conversation under the list: its messages as they stand.
    const AskConversation &conversation() const { return m_chat; }
    QString statusText() const { return m_statusText; }
    bool isSending() const { return m_isSending; }
    bool isClearing() const { return m_isClearing; }
    QString syncMessage() const { return m_syncMessage; }
    QString requestError() const { return m_requestError; }
    bool canRetry() const { return m_failedRequest.has_value(); }
    bool canClear() const { return !persistedMessages().isEmpty(); }
    bool isAnswering() const { return m_answerRunning; }
    // The attachment holder: the store appends and counts uploads; sending takes the list.
    int uploadingAttachments() const override { return m_uploadingAttachments; }
    void setUploadingAttachments(int count) override;
    QList<ChatAttachment> attachments() const override { return m_attachments; }
    void setAttachments(const QList<ChatAttachment> &attachments) override;
    QObject *holderObject() override { return this; }
    using ChatAttachmentHolder::removeAttachment;
    QVariantList attachmentsVariant() const;
    QStringList prompts() const;
    bool isLecture() const;
    bool hasClassContext() const { return m_classContext.has_value(); }
    QString title() const;
    QString rowTitle() const { return m_session.title; }
    QString placeholder() const;
    QString sourcesTitle() const;
    QString timeTargetSessionId() const;
    double timeTargetDuration() const;
    // The attachment target: the current token, the stored one when renewal fails.
    QString attachmentScope() const override;
    QString attachmentScopeId() const override;
    int photoMaxSide() const override;
    ChatClient attachClient() const override { return ChatClient(m_deps.account); }
    ChatClient::Grant attachGrant() const override { return ChatClient::Grant::CurrentOrStored; }
    void showAttachProblems(const QString &text) override;
    QString attachProblems() const { return m_attachProblems; }
    bool didLoadSavedHistory() const { return m_didLoadSavedHistory; }
    const QSet<QString> &cutOffAnswerIDs() const { return m_cutOffAnswerIDs; }
    const SessionRowData &session() const { return m_session; }
    const std::optional<NativeClassTutorContext> &classContext() const { return m_classContext; }

    // The conversation as it is stored: without the greeting, cut-off answers and blank messages.
    QList<AskChatMessage> persistedMessages() const;
    // Where the conversation is kept: the private scope and device copy of someone else's session.
    const SessionAskHistory &history() const { return m_history; }

    // ---- Actions (the screen's; each starts its own task) ---------------------------------------
    // Sends the text, or the draft when the text is empty.
    Q_INVOKABLE void send(const QString &text = QString());
    Q_INVOKABLE void retryAnswer();
    // Stops the running answer: what arrived stays, counts as cut off, and is not saved.
    Q_INVOKABLE void stopAnswer();
    Q_INVOKABLE void clearChat();
    // The screen's start, each time it is shown: the account's one-time start-up refresh, then the
    // stored conversation (loaded once).
    Q_INVOKABLE void start();
    Q_INVOKABLE void retrySync();
    Q_INVOKABLE void removeAttachment(const QString &id);
    // Re-words the greeting for a new title (the model follows the store's title itself).
    Q_INVOKABLE void refreshGreeting(const QString &title);

    // ---- The same as awaitable steps (tests and C++ callers) ------------------------------------
    QCoro::Task<> sendAsync(QString text = QString());
    QCoro::Task<> retryAnswerAsync();
    QCoro::Task<> clearHistoryAsync();
    QCoro::Task<> startAsync();
    QCoro::Task<> loadSavedHistoryAsync();
    QCoro::Task<> retrySyncAsync();

signals:
    void contextChanged();
    void draftChanged();
    void messagesChanged();
    void statusTextChanged();
    void isSendingChanged();
    void isClearingChanged();
    void syncMessageChanged();
    void requestErrorChanged();
    void canRetryChanged();
    void isAnsweringChanged();
    void uploadingAttachmentsChanged();
    void attachmentsChanged();
    void titleChanged();
    void timeTargetChanged();
    void attachProblemsChanged();
    // An answer's text grew (a delta or its final text): the screen keeps the newest text in view.
    void answerTextChanged();

private:
    struct FailedRequest
    {
        QString question;
        QList<ChatAttachment> files;
    };

    void setUp();
    AskConversation::RowOf rowMaker();
    void relayConversation();
    void setStatusText(const QString &text);
    void setSending(bool sending);
    void setClearing(bool clearing);
    void setSyncMessage(const QString &text);
    void setRequestError(const QString &text);
    void setFailedRequest(std::optional<FailedRequest> request, std::optional<QString> answerID);
    void setAnswerRunning(bool running);
    void followStoreTitle();
    bool adoptStoreRecord();
    QDateTime now() const;
    QString newMessageID() const;
    AskChatMessage greetingMessage() const;
    QList<AskChatMessage> messagesFrom(const QList<NativeChatMessageRecord> &records) const;

    // The grant a run of calls carries: the current token, the stored one when renewal fails.
    QCoro::Task<AccountGrant> grant();
    QCoro::Task<> requestAnswer(QString question, QList<ChatAttachment> files, AccountGrant grant,
                                QString userId);
    QJsonObject requestBody(const QString &question, const QList<ChatAttachment> &files) const;
    QCoro::Task<> runLoad();
    QCoro::Task<> saveHistory(AccountGrant grant, QString userId);
    QCoro::Task<> clearHistory(AccountGrant grant, QString userId);
    QList<NativeChatMessageRecord> persistedRecords() const;

    Dependencies m_deps;
    SessionRowData m_session;
    std::optional<NativeClassTutorContext> m_classContext;
    SessionAskHistory m_history;

    QString m_draft;
    QList<ChatAttachment> m_attachments;
    int m_uploadingAttachments = 0;
    QString m_statusText;
    AskConversation m_chat;
    bool m_isSending = false;
    bool m_isClearing = false;
    QString m_syncMessage;
    QString m_requestError;
    QString m_attachProblems;
    std::optional<FailedRequest> m_failedRequest;
    std::optional<QString> m_failedAnswerID;
    QSet<QString> m_cutOffAnswerIDs;
    bool m_didLoadSavedHistory = false;
    QString m_lastTitle;

    // The running answer: stopping it cancels its stream.
    bool m_answerRunning = false;
    QPointer<NativeCancellation> m_answerCancellation;
    // The conversation's generation when the running history load began.
    quint64 m_loadGeneration = 0;
    // Bumped whenever the conversation changes by the user's hand (a question, a clear), so a
    // load that started before never replaces it.
    quint64 m_conversationGeneration = 0;
};
