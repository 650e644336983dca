#pragma once

#include "backend/api/AccountCalls.h"
#include "recorder/RecordingManifest.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <exception>
#include <functional>

class QNetworkAccessManager;
class RecordingLibrary;

// A local recording's audio streamed to the backend while it records, through the capture
// outbox in its folder, and that stream withdrawn when the recording is deleted. Main thread only.
class RecordingStreaming : public QObject
{
public:
    // Withdrawing a streamed capture from the server (the outbox's cancel). Throws on failure;
    // isPermanent tells a failure that no retry can mend.
    struct Withdrawal
    {
        std::function<QCoro::Task<>(RecordingManifest manifest, QString outboxFolder, AccountGrant grant)> withdraw;
        std::function<bool(std::exception_ptr)> isPermanent;
    };

    struct Services
    {
        RecordingLibrary *library = nullptr;
        QUrl backendURL;
        std::function<QNetworkAccessManager *()> session;
        // The account's current token; throws without one.
        std::function<QCoro::Task<AccountGrant>()> grant;
        // Whether the signed-in account is the recording's owner.
        std::function<bool(const QString &ownerUserId)> isCurrentUser;
        // The outbox's own cancel when empty.
        Withdrawal withdrawal;
    };

    // How a withdrawal went: no failure, a failure a later attempt may mend, or one for good.
    struct Withdrawn
    {
        std::exception_ptr failure;
        bool permanent = false;
    };

    explicit RecordingStreaming(Services services, QObject *parent = nullptr);

    // The recording's outbox folder.
    QString outboxFolder(const QString &recordingId) const;
    // Hands the frames on disk to the recording's outbox and sends what is ready; a failure is
    // kept in the manifest, or turns the stream to the whole-file fallback when it is for good.
    QCoro::Task<> streamProgress(RecordingManifest manifest, qint64 frames, bool stopped);
    // Withdraws the recording's stream from the server.
    QCoro::Task<Withdrawn> withdraw(RecordingManifest manifest, QString outboxFolder);

private:
    Services m_services;
};
