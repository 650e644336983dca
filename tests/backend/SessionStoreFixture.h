/*
 * Wires the session store's service callbacks to a scripted object: a test queues replies with
 * answer() and fail(), lets the store run, then reads what was counted or recorded. setUp() must
 * come first, as the pointers are null until then, and tearDown() last. Between them makeStore()
 * can open another store over the same folder, defaults and account.
 */
#pragma once

// What the session store's tests share: a store over a scripted backend, a manual clock, a
// temporary folder and a signed-in fake account, made afresh for every test.
#include "Gate.h"
#include "FakeAccount.h"
#include "backend/NativeCaptureError.h"
#include "backend/models/NativeLenientReaders.h"
#include "backend/stores/NativeSessionStore.h"
#include "backend/stores/SessionListModel.h"
#include "backend/stores/SessionRowData.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QAbstractItemModelTester>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>

namespace SessionStoreTesting {
inline QString token(const QString &subject)
{
    // The exp of 1 is one second after the epoch, so by its own claim the token has long expired.
    // The payload is base64url without padding, as JWTs use.
    const QByteArray payload = QJsonDocument(QJsonObject{{"sub", subject}, {"exp", 1}}).toJson(QJsonDocument::Compact);
    return "eyJhbGciOiJIUzI1NiJ9." + QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) + ".sig";
}

inline NativeSessionRecord session(const QString &id, const QDateTime &created, const QString &owner = {})
{
    // Goes through the JSON reader, so a record is filled as one from a reply would be.
    NativeSessionRecord r = NativeSessionRecord::fromBackendSession(
        QJsonObject{{"id", id}, {"title", "Session " + id}, {"createdAt", nativeTimestamp(created)}, {"ownerUserId", owner}});
    return r;
}

inline QStringList ids(const QList<NativeSessionRecord> &list)
{
    QStringList out;
    for (const auto &r : list)
        out << r.id;
    return out;
}

// A scripted backend: each load takes the next answer (a list or an error).
struct Backend
{
    struct Answer
    {
        QList<NativeSessionRecord> sessions;
        // When set, load() throws it and ignores sessions.
        std::shared_ptr<std::exception> error;
    };
    std::deque<Answer> answers;
    int loads = 0;
    TestGate gate{true};
    QStringList deleted;
    bool deleteFails = false;
    std::pair<int, QJsonObject> retryReply{200, {}};
    QStringList retried;

    QCoro::Task<QList<NativeSessionRecord>> load(QString)
    {
        ++loads;
        // The call is counted before the wait and its answer taken after it, so loads held at the
        // gate are already in the count but have not used up the script.
        co_await gate.wait();
        // A used-up script gives an empty list, not an error.
        Answer a = answers.empty() ? Answer{} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        if (a.error) {
            // Throwing through the base pointer would slice the error to std::exception, so it is
            // cast back first. What is not a NativeURLError must be a NativeCaptureError.
            if (auto *url = dynamic_cast<NativeURLError *>(a.error.get()))
                throw *url;
            throw *static_cast<NativeCaptureError *>(a.error.get());
        }
        co_return a.sessions;
    }
};

template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
} // namespace SessionStoreTesting

using namespace SessionStoreTesting;

struct SessionStoreFixture
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<Backend> backend;
    FakeAccount account;
    // Aliases into account: writing them changes what the account holds.
    QString &currentToken = account.accessToken;
    QString &userId = account.id;
    std::unique_ptr<NativeSessionStore> store;

    std::unique_ptr<NativeSessionStore> makeStore()
    {
        auto s = std::make_unique<NativeSessionStore>(*clock, *defaults, dir->filePath("support/ListCache"));
        NativeSessionStore::Services services;
        // The callbacks look backend up through this at each call, so the fixture must outlive the
        // store.
        services.loadSessions = [this](QString t) { return backend->load(t); };
        services.deleteSession = [this](QString id, QString) -> QCoro::Task<void> {
            if (backend->deleteFails)
                throw NativeCaptureError::server("no");
            backend->deleted << id;
            co_return;
        };
        services.retryCaptureJob = [this](QString job, QString) -> QCoro::Task<std::pair<int, QJsonObject>> {
            backend->retried << job;
            co_return backend->retryReply;
        };
        s->setServices(services);
        s->setAccount(&account);
        return s;
    }

    void answer(QList<NativeSessionRecord> list) { backend->answers.push_back({std::move(list), nullptr}); }
    void fail(std::shared_ptr<std::exception> e) { backend->answers.push_back({{}, std::move(e)}); }
    QDateTime now() const { return clock->now(); }

    void setUp()
    {
        dir = std::make_unique<QTemporaryDir>();
        clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 6, 10), QTime(12, 0), Qt::UTC));
        Clock::setShared(clock.get());
        defaults = std::make_unique<Defaults>(dir->filePath("config/defaults.ini"));
        backend = std::make_unique<Backend>();
        // account is not remade here as the pointers are, so what a test changed in it is put back
        // by hand.
        account.onCurrent = nullptr;
        account.signedIn.reset();
        currentToken = token("u1");
        userId = "u1";
        store = makeStore();
    }
    void tearDown()
    {
        // The store goes while the clock and defaults it was given by reference still exist.
        store.reset();
        Clock::setShared(nullptr);
    }
};
