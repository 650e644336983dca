/*
 * Carries a study model's backend calls from a wish to load up to a reply the model may store.
 * LectureStudyLoader::loadIfNeeded() goes through LectureLoadJoin, so callers that ask for the
 * same key during a load share one request, and load() sends it with LectureStudyRequests::send().
 * That notes whether the account changed on the way, and a stale reply reaches neither the apply
 * nor the message hook. A joined load runs as a launched task, while its callers wait on a future
 * that ends with it.
 */
#include "classes/LectureStudyServices.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPIAccount.h"
#include "backend/classes/ClassesClient.h"
#include "backend/classes/LectureStudyReply.h"
#include "platform/Tasks.h"

#include <QCoroFuture>
#include <QPromise>

namespace {

// Runs the load to its end, whatever becomes of its callers, then tells them.
QCoro::Task<> runThenFinish(QCoro::Task<> load, std::shared_ptr<QPromise<void>> promise)
{
    // The waiting callers learn only that the load has ended: the promise is finished on failure
    // too, and the exception goes on to the launched task instead of to them.
    try {
        co_await std::move(load);
    } catch (...) {
        promise->finish();
        throw;
    }
    promise->finish();
}

} // namespace

QCoro::Task<> LectureLoadJoin::join(QPointer<QObject> owner, std::shared_ptr<LectureLoadJoin> self, QString key,
                                    std::function<QString()> loadedFor, std::function<QCoro::Task<>()> begin)
{
    for (;;) {
        // Checked again on each turn, because the owner may die or another load may fill the model
        // during a wait.
        if (!owner || key == loadedFor())
            co_return;
        if (self->m_running) {
            const std::shared_ptr<Flight> flight = self->m_running;
            const bool sameKey = flight->key == key;
            QFuture<void> done = flight->done;
            co_await done;
            if (!owner)
                co_return;
            // Several waiters can wake for the same flight. The comparison lets the first one
            // clear it and keeps the later ones from clearing a newer flight that has started
            // meanwhile.
            if (self->m_running == flight)
                self->m_running.reset();
            // The wanted load has ended, well or badly, so a failure is not retried here. A caller
            // with another key goes round again: waiting for "s1|v2" while "s1|v1" runs, it then
            // starts its own load or joins one begun by another waiter.
            if (sameKey)
                co_return;
            continue;
        }
        auto flight = std::make_shared<Flight>();
        flight->key = key;
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        flight->done = promise->future();
        // Published before begin() runs, so a caller arriving from within the new load finds this
        // flight and joins it.
        self->m_running = flight;
        QCoro::Task<> load = begin();
        Tasks::launch(runThenFinish(std::move(load), promise), owner.data());
        QFuture<void> done = flight->done;
        co_await done;
        if (owner && self->m_running == flight)
            self->m_running.reset();
        co_return;
    }
}

LectureStudyRequests::LectureStudyRequests(AccountSession *account, LectureStudyServices services)
    : m_account(account), m_client(services.client), m_services(std::move(services))
{
}

QString LectureStudyRequests::userId() const
{
    return m_account ? m_account->userId() : QString();
}

QCoro::Task<LectureStudyRequests::Sent> LectureStudyRequests::send(std::shared_ptr<LectureStudyRequests> self,
                                                                    ClassesClient::StudyCall call, QJsonObject body,
                                                                    double timeout,
                                                                    QString fallback, bool bootstrap)
{
    // The epoch is taken before the account's start and the user id after it: the start may itself
    // settle who is signed in, which must not make the reply stale, while a forgetAccount() during
    // it must.
    const quint64 epoch = self->m_epoch;
    if (bootstrap && self->m_services.bootstrap) {
        QCoro::Task<> starting = self->m_services.bootstrap();
        co_await std::move(starting);
    }
    const QString user = self->userId();
    Tasks::Attempt<QJsonObject> attempt;
    if (self->m_services.request) {
        QCoro::Task<QJsonObject> sending =
            self->m_services.request(call, std::move(body), timeout, std::move(fallback));
        attempt = co_await Tasks::attempt(std::move(sending));
    } else if (const QPointer<ClassesClient> client = self->m_client) {
        QCoro::Task<QJsonObject> sending =
            client->study(call, std::move(body), timeout, std::move(fallback));
        attempt = co_await Tasks::attempt(std::move(sending));
    } else {
        // With neither a request function nor a living client, the caller gets an ordinary error
        // in Sent and no exception.
        attempt.error = std::make_exception_ptr(NativeCaptureError::server(QStringLiteral("Sign in to study.")));
    }
    Sent sent;
    sent.reply = std::move(attempt.value);
    sent.error = attempt.error;
    sent.stale = epoch != self->m_epoch || user != self->userId();
    co_return sent;
}

LectureStudyLoader::LectureStudyLoader(QObject *owner, std::shared_ptr<LectureStudyRequests> requests, Item item,
                                       Hooks hooks)
    : m_owner(owner), m_requests(std::move(requests)), m_item(std::move(item)), m_hooks(std::move(hooks))
{
}

QCoro::Task<> LectureStudyLoader::loadIfNeeded(QString sessionId, QString notesVersion)
{
    const QString key = LectureStudyReply::loadKey(sessionId, notesVersion);
    const QPointer<QObject> owner(m_owner);
    // The loader lives as long as its owner, which the join checks before either call.
    QCoro::Task<> joining = LectureLoadJoin::join(
        owner, m_join, key, [this, owner] { return owner ? m_loadedFor : QString(); },
        [this, sessionId, notesVersion]() -> QCoro::Task<> {
            m_notesVersion = notesVersion;
            return load(sessionId, false);
        });
    co_await std::move(joining);
}

QCoro::Task<> LectureStudyLoader::load(QString sessionId, bool regenerate)
{
    if (m_loading)
        co_return;
    m_loading = true;
    m_hooks.stateChanged();
    Tasks::Guard guard(m_owner);
    const QJsonObject body = TovrinNativeCaptureAPI::lectureStudyBody(sessionId, regenerate);
    QCoro::Task<LectureStudyRequests::Sent> sending =
        LectureStudyRequests::send(m_requests, m_item.call, body, m_item.timeout, m_item.fallback, true);
    const LectureStudyRequests::Sent sent = co_await guard(std::move(sending));
    m_loading = false;
    // A stale result leaves data and message alone, but loading still ends and stateChanged()
    // still fires below.
    if (!sent.stale) {
        if (sent.reply) {
            m_hooks.apply(*sent.reply);
            // Recorded only after a good reply. A failed load keeps the former key, so the next
            // loadIfNeeded() for the wanted key sends again.
            m_loadedFor = LectureStudyReply::loadKey(sessionId, m_notesVersion);
            m_hooks.message(QString());
        } else {
            m_hooks.message(Tasks::messageFor(sent.error));
        }
    }
    m_hooks.stateChanged();
}
