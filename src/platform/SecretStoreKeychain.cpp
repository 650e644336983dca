#include "SecretStore.h"
#include "SecretPrefetch.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QPointer>
#include <qt6keychain/keychain.h>

namespace {

// A Secret Service that does not answer a search within this long is read the usual way.
constexpr int searchTimeoutMs = 5000;

// Runs a job to its end on this thread and gives its error.
QKeychain::Error runJob(QKeychain::Job &job)
{
    // Never keep a secret in a plain file when the Secret Service is missing.
    job.setInsecureFallback(false);
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

} // namespace

SecretLookup KeychainSecretStore::read(const QString &service, const QString &account)
{
    // An item read ahead at start-up is taken once; after that, and for any other answer, the
    // store is asked.
    if (std::optional<SecretLookup> prefetched = SecretPrefetch::take(service, account))
        return std::move(*prefetched);
    SecretPrefetch::settle();
    QKeychain::ReadPasswordJob job(service);
    job.setKey(account);
    switch (runJob(job)) {
    case QKeychain::NoError:
        return SecretLookup::found(job.binaryData());
    case QKeychain::EntryNotFound:
        return SecretLookup::notFound();
    default:
        return SecretLookup::failed();
    }
}

bool KeychainSecretStore::mayHold(const QString &service, const QString &account)
{
    if (!SecretPrefetch::secretServiceIsTheBackend())
        return true;
    static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QString>>();
    Q_UNUSED(registered);
    // The keychain library's items carry the account as "user" and the service as "server";
    // a search by those two finds them (and any other item that has both), locked or not.
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    const QMap<QString, QString> attributes{{QStringLiteral("user"), account}, {QStringLiteral("server"), service}};
    search << QVariant::fromValue(attributes);
    // Waited for as the keychain library's jobs are: the window paints meanwhile, input waits.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(search, searchTimeoutMs);
    QDBusPendingCallWatcher watcher(pending);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!pending.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return true;
    for (const QVariant &paths : reply.arguments()) {
        if (!qdbus_cast<QList<QDBusObjectPath>>(paths).isEmpty())
            return true;
    }
    return false;
}

bool KeychainSecretStore::readWaits(const QString &service, const QString &account)
{
    return SecretPrefetch::isReading(service, account);
}

bool KeychainSecretStore::write(const QString &service, const QString &account, const QByteArray &data,
                                const QString &label)
{
    SecretPrefetch::forget(service, account);
    SecretPrefetch::settle();
    // The keychain library labels every item with its service: an item with a label of its own
    // is written straight to the Secret Service, with the same attributes the library reads.
    if (!label.isEmpty() && SecretPrefetch::secretServiceIsTheBackend()) {
        if (const std::optional<bool> written = SecretPrefetch::writeDirect(service, account, data, label))
            return *written;
    }
    QKeychain::WritePasswordJob job(service);
    job.setKey(account);
    job.setBinaryData(data);
    return runJob(job) == QKeychain::NoError;
}

bool KeychainSecretStore::remove(const QString &service, const QString &account)
{
    SecretPrefetch::forget(service, account);
    SecretPrefetch::settle();
    QKeychain::DeletePasswordJob job(service);
    job.setKey(account);
    const QKeychain::Error error = runJob(job);
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
