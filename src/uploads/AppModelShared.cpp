// The process-wide application model, wired to the account store, the session store, the
// recording library at its default root, the system's network path and the recorder.
#include "account/AccountStore.h"
#include "backend/HTTPTransport.h"
#include "backend/NativeBackendConfiguration.h"
#include "backend/NativeSessionStore.h"
#include "platform/NetworkPath.h"
#include "platform/SecretStore.h"
#include "recorder/RecorderController.h"
#include "recorder/RecordingLibrary.h"
#include "uploads/AppModel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A sign-in kept by the earlier desktop package (service "vantoq.mac", account "session") is
// handed to the account store once, and the item is removed either way.
void carryOverEarlierSignIn(AccountStore &account)
{
    SecretStore &secrets = SecretStore::shared();
    const SecretLookup stored = secrets.read(QStringLiteral("vantoq.mac"), QStringLiteral("session"));
    if (stored.status != SecretLookup::Status::Found)
        return;
    const QJsonObject session = QJsonDocument::fromJson(stored.data).object();
    const QJsonObject profile = session.value(QStringLiteral("profile")).toObject();
    if (!account.isSignedIn()) {
        NativeAccountProfile adopted;
        adopted.id = profile.value(QStringLiteral("id")).toString();
        adopted.email = profile.value(QStringLiteral("email")).toString();
        adopted.displayName = profile.value(QStringLiteral("displayName")).toString();
        adopted.accountType = QStringLiteral("Personal account");
        account.adoptSession(session.value(QStringLiteral("accessToken")).toString(),
                             session.value(QStringLiteral("refreshToken")).toString(), adopted);
    }
    secrets.remove(QStringLiteral("vantoq.mac"), QStringLiteral("session"));
}

// Shows the file selected in the file manager (the freedesktop FileManager1 service); without
// one, opens the folder that holds it.
bool revealInFileManager(const QString &file)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

std::optional<AccountProfile> recorderProfile(AccountStore &account)
{
    if (!account.isSignedIn() || account.profile().id.isEmpty())
        return std::nullopt;
    const NativeAccountProfile p = account.profile();
    return AccountProfile{p.id, p.email, p.displayName};
}

} // namespace

AppModel &AppModel::shared()
{
    static AppModel *model = [] {
        AccountStore &account = AccountStore::shared();
        carryOverEarlierSignIn(account);
        auto *library = new RecordingLibrary(RecordingLibrary::defaultRoot());
        auto *uploader = new CaptureUploader(NativeBackendConfiguration::baseURL(), URLSessionTransport::sharedSession());
        RecorderController::Dependencies recorderDeps;
        recorderDeps.library = library;
        auto *recorder = new RecorderController(recorderDeps);

        Dependencies deps;
        deps.library = library;
        deps.uploader = uploader;
        deps.sessions = &NativeSessionStore::shared();
        deps.network = NetworkPath::createSystem();
        deps.recorder = recorder;
        deps.backendURL = NativeBackendConfiguration::baseURL();
        deps.account.profile = [&account] { return recorderProfile(account); };
        deps.account.currentAccessToken = [&account] { return account.currentAccessToken(); };
        deps.account.refreshedAccessToken = [&account] { return account.refreshedAccessToken(); };
        deps.account.requireSession = [&account] { return account.requireSession(); };
        deps.account.storedAccessToken = [&account] { return account.storedAccessToken(); };
        deps.account.signOut = [&account](bool endOnServer) { account.signOut(endOnServer); };
        deps.account.bootstrapIfNeeded = [&account] { return account.bootstrapIfNeeded(); };
        deps.openURL = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
        deps.revealFile = [](const QString &file) { return revealInFileManager(file); };
        auto *m = new AppModel(std::move(deps));
        QObject::connect(&account, &AccountStore::stateChanged, m, &AppModel::accountChanged, Qt::QueuedConnection);
        QObject::connect(&account, &AccountStore::authStateChanged, m, &AppModel::accountChanged, Qt::QueuedConnection);
        return m;
    }();
    return *model;
}

AppModel *AppModel::create(QQmlEngine *, QJSEngine *)
{
    AppModel *model = &shared();
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    return model;
}
