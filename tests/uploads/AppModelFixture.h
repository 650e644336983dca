/*
 * Gives the save queue a small world the test controls, with every outside part replaced by a
 * member that can be changed while the model runs. dependencies() hands the model pointers and
 * callbacks into that world, and the constructor signs in before it builds the model over them. A
 * test then puts recordings straight into the library, calls the model and turns the event loop
 * until idle() holds. saved() supplies the reply body of a successful save.
 */
#pragma once

// The save queue's test fixture: an application model over a scripted server, a temporary
// library and defaults, and a fake account.
#include "FakeAccount.h"

#include "backend/auth/AuthError.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/NetworkPath.h"
#include "recorder/RecordingLibrary.h"
#include "recorder/RecordingListModel.h"
#include "recorder/SaveFailureText.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "support/WaitTask.h"
#include "uploads/AppModel.h"
#include "uploads/CaptureStreamOutbox.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {

// Declaration order matters: the library and defaults need temp, the uploader needs the server's
// address, and the model comes last so that it is destroyed first, while all it points to still
// exists.
struct Fixture
{
    TempFolders temp;
    ManualClock clock;
    Defaults defaults{temp.path("defaults.ini")};
    RecordingLibrary library{temp.path("Recordings")};
    NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
    FakeServer server;
    CaptureUploader uploader{server.baseUrl()};
    FakeNetworkPath network;
    FakeAccount account;
    // A reference to the account's own counter, so it never lags behind.
    int &refreshes = account.refreshCalls;
    double jitter = 1.0;
    QStringList notices;
    bool deliverNotices = true;
    QList<QUrl> opened;
    std::unique_ptr<AppModel> model;

    AppModel::Dependencies dependencies()
    {
        AppModel::Dependencies deps;
        deps.library = &library;
        deps.uploader = &uploader;
        deps.sessions = &sessions;
        deps.network = &network;
        deps.clock = &clock;
        deps.backendURL = QUrl("https://tovrin.example/app");
        deps.account = &account;
        // Read through this at each call, so a test can set jitter after the model is built.
        deps.jitter = [this] { return jitter; };
        deps.postSaveNotice = [this](QString title, QString body, QString id) -> QCoro::Task<bool> {
            notices.append(id + " | " + title + " | " + body);
            co_return deliverNotices;
        };
        deps.openURL = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        deps.stagePollMs = 50;
        return deps;
    }

    Fixture()
    {
        uploader.sleeper = [](double, CaptureUploadCancel) -> QCoro::Task<> { co_return; };
        signIn();
        // Differs from the first token, so a request shows which one it carried.
        account.refreshedToken = "tok-2";
        sessions.setAccount(&account);
        model = std::make_unique<AppModel>(dependencies());
    }

    void signIn()
    {
        account.signIn("user-1", "tok-1", "a@example.com");
        account.displayName = "A";
    }

    // Writes to the library only; the model learns of it through reloadRecordings() or a call with
    // the id. The returned manifest is a copy that later changes do not reach.
    RecordingManifest addRecording(const QString &owner = "user-1", RecordingMode mode = RecordingMode::onlineMeeting,
                                   bool withAudio = true)
    {
        RecordingManifest m(QUuid::createUuid().toString(QUuid::WithoutBraces), mode, false, "Planning",
                            clock.now(), owner, owner.isEmpty() ? QString() : "a@example.com");
        m.state = RecordingState::ready;
        m.durationMs = 5000;
        library.create(m);
        if (withAudio) {
            QFile f(library.audioURL(m.id));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(4096, 'x'));
        }
        return m;
    }

    // Reads the current state; the id must exist.
    RecordingManifest manifest(const QString &id) { return *library.manifest(id); }

    // A model over changed dependencies in place of the default one.
    AppModel &rebuild(const std::function<void(AppModel::Dependencies &)> &change)
    {
        // The old model goes first, so two never work on one library.
        model.reset();
        AppModel::Dependencies deps = dependencies();
        change(deps);
        model = std::make_unique<AppModel>(deps);
        return *model;
    }

    // Also true before any work has begun, so wait on it only after queuing something.
    bool idle() const { return model->uploadStatus().isEmpty() && !model->isSaving(); }
};

QJsonObject saved(const QString &id)
{
    return QJsonObject{{"session", QJsonObject{{"id", id}, {"title", "Planning notes"}}}, {"audioSaved", true}};
}

} // namespace
