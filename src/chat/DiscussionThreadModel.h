#pragma once

#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/discussions/DiscussionsClient.h"
#include "backend/api/TovrinNativeCaptureAPILive.h"
#include "backend/models/NativeDiscussionMessage.h"
#include "chat/DiscussionMessageListModel.h"
#include "chat/DiscussionSafetyAction.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include "backend/AccountSession.h"
class Clock;

// The state of one discussion thread and what keeps it in step with the backend: full and
// incremental reads merged into the list, the live stream that says when to read again (only
// while the thread is shown and the application is in front), optimistic sending, deleting for
// everyone, reporting a message and blocking its author. The session and the project thread
// differ only in their requests and a few rules (see the two subclasses). Main thread only.
//
// Every operation notes the thread id when it starts; when it ends for a thread that is no
// longer shown it changes neither the messages nor the status line nor the loading state.
class DiscussionThreadModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session and the project thread are made instead")

    Q_PROPERTY(DiscussionMessageListModel *messages READ messages CONSTANT)
    // The thread the state belongs to (the session's or the project's id).
    Q_PROPERTY(QString threadId READ threadId NOTIFY threadIdChanged)
    // The account the requests go out for; set by the screen that shows the thread.
    Q_PROPERTY(AccountSession *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_MOC_INCLUDE("backend/AccountSession.h")
    // The thread is on screen. The live stream runs only while it is and the application is active.
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    // The live loop runs now.
    Q_PROPERTY(bool live READ isLive NOTIFY liveChanged)
    // The error line under the list; empty hides it.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY isSendingChanged)
    // False: the user may read but not post.
    Q_PROPERTY(bool canPost READ canPost NOTIFY canPostChanged)
    // The composer's text, and the mentions picked into it: inserted name (without "@") to
    // "user:" or "meeting:" followed by the id.
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    // The most the draft holds; longer text is cut (the field shows a note).
    Q_PROPERTY(int draftLimit READ draftLimitValue CONSTANT)
    Q_PROPERTY(QVariantMap draftMentions READ draftMentionsVariant WRITE setDraftMentionsVariant NOTIFY draftMentionsChanged)
    // The people who can be mentioned (NativeDiscussionPerson values).
    Q_PROPERTY(QVariantList people READ peopleVariant NOTIFY peopleChanged)
    // The outcome alert of a report or a block ("Reported", "Dana is blocked"); empty: none.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    // The open report or block dialog, as QML shows it.
    Q_PROPERTY(bool reportOpen READ reportOpen NOTIFY safetyActionChanged)
    Q_PROPERTY(bool blockOpen READ blockOpen NOTIFY safetyActionChanged)
    Q_PROPERTY(QString safetyAuthorName READ safetyAuthorName NOTIFY safetyActionChanged)
    // "session" or "project".
    Q_PROPERTY(QString surface READ surface CONSTANT)
    // The report reasons in order, each {id, title}.
    Q_PROPERTY(QVariantList reportReasons READ reportReasonsVariant CONSTANT)

public:
    // What a read of the thread answers; absent lists and flags keep the values shown.
    struct Read
    {
        QList<NativeDiscussionMessage> messages;
        std::optional<QList<NativeDiscussionPerson>> people;
        std::optional<QList<NativeDiscussionMeeting>> meetings;
        std::optional<bool> canPost;
    };

    // The backend calls of a thread, each through the thread's client. Each throws the backend's
    // typed error. Unset ones call the client's endpoints of the thread's kind.
    struct Services
    {
        using Client = const DiscussionsClient &;
        std::function<QCoro::Task<Read>(Client client, QString threadId, QString ownerUserId, QString after)> read;
        std::function<QCoro::Task<NativeDiscussionMessage>(Client client, QString threadId, QString ownerUserId,
                                                           QString body)>
            post;
        std::function<QCoro::Task<>(Client client, QString threadId, QString ownerUserId, QString messageId)> remove;
        // One connection of the live stream: true when the server asked for a reconnect.
        std::function<QCoro::Task<bool>(Client client, QString threadId, QString ownerUserId,
                                        TovrinNativeCaptureAPI::LiveEventHandler onEvent,
                                        QPointer<NativeCancellation> cancellation)>
            listen;
        std::function<QCoro::Task<>(Client client, QJsonObject body)> report;
        std::function<QCoro::Task<>(Client client, QString userId, QString name)> block;
        // Waits the given milliseconds, or less when the cancellation fires. A timer when unset.
        std::function<QCoro::Task<>(qint64 ms, QPointer<NativeCancellation> cancellation)> sleep;
    };

    struct Dependencies
    {
        AccountSession *account = nullptr;
        Clock *clock = nullptr; // Clock::shared() when null
        Services services;
        // Whether the application is in front now; QGuiApplication's state (followed) when unset.
        std::function<bool()> applicationActive;
    };

    ~DiscussionThreadModel() override;

    DiscussionMessageListModel *messages() { return &m_list; }
    const QList<NativeDiscussionMessage> &messageList() const { return m_list.records(); }
    QString threadId() const { return m_threadId; }
    AccountSession *account() const { return m_account; }
    void setAccount(AccountSession *account);
    // What "today" is for the rows' day dividers.
    const Clock &clock() const { return *m_clock; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isLive() const { return m_run != nullptr; }
    QString status() const { return m_status; }
    bool isLoading() const { return m_isLoading; }
    bool isSending() const { return m_isSending; }
    bool canPost() const { return m_canPost; }
    QString draft() const { return m_draft; }
    // A message to the others in the thread: several screens of text.
    static constexpr int draftLimit = 5'000;
    int draftLimitValue() const { return draftLimit; }
    void setDraft(const QString &draft);
    const QMap<QString, QString> &draftMentions() const { return m_draftMentions; }
    void setDraftMentions(const QMap<QString, QString> &mentions);
    QVariantMap draftMentionsVariant() const;
    void setDraftMentionsVariant(const QVariantMap &mentions);
    const QList<NativeDiscussionPerson> &peopleList() const { return m_people; }
    QVariantList peopleVariant() const;
    QString notice() const { return m_notice; }
    const std::optional<DiscussionSafetyAction> &safetyAction() const { return m_safetyAction; }
    void setSafetyAction(std::optional<DiscussionSafetyAction> action);
    bool reportOpen() const { return m_safetyAction && m_safetyAction->kind == DiscussionSafetyAction::Kind::Report; }
    bool blockOpen() const { return m_safetyAction && m_safetyAction->kind == DiscussionSafetyAction::Kind::Block; }
    QString safetyAuthorName() const { return m_safetyAction ? m_safetyAction->message.authorName : QString(); }
    virtual QString surface() const = 0;
    QVariantList reportReasonsVariant() const;
    QString cursor() const { return m_cursor; }

    // Follows the application's activity (tests set it; QGuiApplication's state otherwise).
    void setApplicationActive(bool active);
    bool isApplicationActive() const { return m_applicationActive; }

    // Posts the draft with the picked mentions; the message shows at once as pending.
    Q_INVOKABLE void send();
    // Deletes the message with this id for everyone.
    Q_INVOKABLE void deleteMessage(const QString &messageId);
    // Reports the message with this id for the reason id ("spam", ...); it leaves the thread.
    Q_INVOKABLE void report(const QString &messageId, const QString &reason);
    // Blocks the author of the message with this id; all their messages leave the thread.
    Q_INVOKABLE void block(const QString &messageId);
    // Opens the report or block dialog (a DiscussionSafetyAction::Kind, as the menu entry holds
    // it) for the message with this id, when they are offered for it.
    Q_INVOKABLE void openSafetyAction(int kind, const QString &messageId);
    // The open dialog's answers: each closes it; a reason reports its message, the
    // confirmation blocks its author.
    Q_INVOKABLE void reportOpenMessage(const QString &reason);
    Q_INVOKABLE void blockOpenAuthor();
    Q_INVOKABLE void dismissSafetyAction();
    // Reads the whole thread again.
    Q_INVOKABLE void reload();
    // Dismisses the outcome alert.
    Q_INVOKABLE void dismissNotice();
    // Report and block are offered for the message with this id.
    Q_INVOKABLE bool canReport(const QString &messageId) const;

    // The meetings of the thread that can be mentioned; none unless the kind of thread has them.
    virtual QList<NativeDiscussionMeeting> meetingList() const { return {}; }
    // Opens the meeting a message links to; nothing unless the kind of thread has meetings.
    Q_INVOKABLE virtual void openMeeting(const QString &meetingId) { Q_UNUSED(meetingId) }

    // The operations, for tests and for callers that wait for their end.
    // The client of the thread's account, its session renewed when due.
    QCoro::Task<DiscussionsClient> preparedClient();
    QCoro::Task<> load(bool full);
    QCoro::Task<> sendDraft();
    QCoro::Task<> deleteById(QString messageId);
    QCoro::Task<> reportMessage(QString messageId, QString reason);
    QCoro::Task<> blockAuthor(QString messageId);

signals:
    // The mentionable meetings changed (threads that have them).
    void meetingsChanged();
    void threadIdChanged();
    void accountChanged();
    void activeChanged();
    void liveChanged();
    void statusChanged();
    void isLoadingChanged();
    void isSendingChanged();
    void canPostChanged();
    void draftChanged();
    void draftMentionsChanged();
    void peopleChanged();
    void noticeChanged();
    void safetyActionChanged();
    // The live loop's wait after failed connections began (seconds in all); for tests.
    void backingOff(int rounds);
    // A read ended and its reply was applied (or dropped for another thread); for tests.
    void loaded(bool full);

protected:
    DiscussionThreadModel(Dependencies deps, QObject *parent);

    // The owner's user id sent with every request, read at each request.
    virtual QString ownerUserId() const = 0;
    // Called by the subclass when the thread it shows changes: resets the state for the new id.
    void switchThread(const QString &threadId);
    // What else a switch clears (the session thread clears the picked mentions).
    virtual void clearOnSwitch() {}
    // Applies what only the project thread reads (meetings).
    virtual void applyRead(const Read &) {}
    // The mentions of the optimistic message: meetings and people of the picked names in the text.
    virtual void fillPendingMentions(NativeDiscussionMessage &message, const QString &text,
                                     const QMap<QString, QString> &picked) const;
    void setCanPost(bool canPost);
    void setStatus(const QString &status, bool fromLoad = false);
    Services &services() { return m_services; }
    // Report and block go to the same endpoints from every thread.
    void fillSafetyDefaults();

private:
    struct Run;
    void scheduleLive();
    void restartLive();
    QCoro::Task<> keepLive(std::shared_ptr<Run> run);
    QCoro::Task<> handleEvent(std::shared_ptr<Run> run, QString type, QString messageId);
    void setMessages(QList<NativeDiscussionMessage> messages);
    void setIsLoading(bool loading);
    void setIsSending(bool sending);
    void setNotice(const QString &notice);
    void removeWhere(const std::function<bool(const NativeDiscussionMessage &)> &predicate);
    std::optional<NativeDiscussionMessage> findMessage(const QString &id) const;

    DiscussionMessageListModel m_list;
    QPointer<AccountSession> m_account;
    Clock *m_clock = nullptr;
    Services m_services;
    QString m_threadId;
    QString m_cursor;
    QString m_status;
    bool m_statusFromLoad = false; // a refresh clears only what a refresh said
    QString m_draft;
    QMap<QString, QString> m_draftMentions;
    QList<NativeDiscussionPerson> m_people;
    QString m_notice;
    std::optional<DiscussionSafetyAction> m_safetyAction;
    bool m_active = false;
    bool m_applicationActive = true;
    bool m_isLoading = true;
    bool m_isSending = false;
    bool m_canPost = true;
    bool m_liveScheduled = false;
    std::shared_ptr<Run> m_run;
};
