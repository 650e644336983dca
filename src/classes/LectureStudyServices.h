#pragma once

#include "backend/classes/ClassesClient.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>

// What the flashcards and practice models reach of the backend and the account store.
struct LectureStudyServices
{
    // The lecture study requests as the account sends them; `request` goes through it when empty.
    ClassesClient *client = nullptr;
    // One study call: which, its body, time-out in seconds and the sentence for a refusal
    // without one of its own. The client's study() when empty.
    std::function<QCoro::Task<QJsonObject>(ClassesClient::StudyCall call, QJsonObject body, double timeout,
                                           QString fallback)>
        request;
    // The account's once-per-launch start, finished before a load reads the token; nothing when
    // empty.
    std::function<QCoro::Task<>()> bootstrap;
};

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <exception>
#include <memory>
#include <optional>

class AccountSession;

// Sends the requests of one study model for the account it belongs to. A reply is marked stale
// when the account changed while it was on its way (another user, or forgetAccount()): such a
// reply is never stored.
class LectureStudyRequests
{
public:
    struct Sent
    {
        std::optional<QJsonObject> reply; // none when the request failed
        std::exception_ptr error;
        bool stale = false;
    };

    LectureStudyRequests(AccountSession *account, LectureStudyServices services);

    // One POST with the token held now; with `bootstrap`, after the account's start.
    static QCoro::Task<Sent> send(std::shared_ptr<LectureStudyRequests> self, ClassesClient::StudyCall call,
                                  QJsonObject body, double timeout, QString fallback, bool bootstrap);
    void forgetAccount() { ++m_epoch; }

private:
    QString userId() const;

    QPointer<AccountSession> m_account;
    QPointer<ClassesClient> m_client;
    LectureStudyServices m_services;
    quint64 m_epoch = 0;
};

// Joins the automatic loads of one model by their load key ("sessionId|notesVersion"). The load
// runs in a task of its own: a caller that stops waiting never stops the request.
class LectureLoadJoin
{
public:
    // Returns once the model holds the key's data or the load for the key has ended (whatever
    // its outcome). `loadedFor` reads the key of the last successful load; `begin` is called
    // right before a new load starts and returns that load.
    static QCoro::Task<> join(QPointer<QObject> owner, std::shared_ptr<LectureLoadJoin> self, QString key,
                              std::function<QString()> loadedFor, std::function<QCoro::Task<>()> begin);

    // The key of the load now running; empty when none.
    QString runningKey() const { return m_running ? m_running->key : QString(); }

private:
    struct Flight
    {
        QString key;
        QFuture<void> done;
    };
    std::shared_ptr<Flight> m_running;
};

// The load of one lecture's study item (a flashcard deck, a practice set), the same for its
// two models: joins the automatic loads by their key, runs one load at a time (a first load or
// a regeneration) and hands a reply that is still for the account to the model. Lives inside
// the model it loads for (`owner`).
class LectureStudyLoader
{
public:
    struct Item
    {
        ClassesClient::StudyCall call; // the item's load (Flashcards, Practice)
        double timeout = 0;
        QString fallback; // the sentence for a refusal without one of its own
    };
    struct Hooks
    {
        std::function<void(const QJsonObject &reply)> apply; // a fresh reply of the item
        std::function<void(const QString &message)> message; // a failed load's sentence; empty after a good one
        std::function<void()> stateChanged;                  // loading started or ended
    };

    LectureStudyLoader(QObject *owner, std::shared_ptr<LectureStudyRequests> requests, Item item, Hooks hooks);

    bool loading() const { return m_loading; }
    // The load key ("sessionId|notesVersion") of the last good load; empty before one.
    QString loadedFor() const { return m_loadedFor; }

    // Loads unless the item is held for this key, or joins the load of the key under way.
    QCoro::Task<> loadIfNeeded(QString sessionId, QString notesVersion);
    // Loads (or, with `regenerate`, writes the item again); nothing while a load runs.
    QCoro::Task<> load(QString sessionId, bool regenerate);

private:
    QObject *m_owner;
    std::shared_ptr<LectureStudyRequests> m_requests;
    Item m_item;
    Hooks m_hooks;
    bool m_loading = false;
    QString m_loadedFor;
    QString m_notesVersion;
    std::shared_ptr<LectureLoadJoin> m_join = std::make_shared<LectureLoadJoin>();
};
