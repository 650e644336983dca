#pragma once

#include "backend/AccountSession.h"
#include "tutor/TutorWebPort.h"

#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

class MacTutorWebCoordinator;
class TutorMicrophone;

// The one object the tutor page reaches through the web channel (as
// window.webkit.messageHandlers.tovrinTutor): it forwards each message to its coordinator while
// that lives and is attached, and drops it otherwise.
class TutorScriptProxy : public QObject
{
    Q_OBJECT
public:
    explicit TutorScriptProxy(MacTutorWebCoordinator *target);
    Q_INVOKABLE void postMessage(const QVariant &body);
    void detach() { m_target.clear(); }

private:
    QPointer<MacTutorWebCoordinator> m_target;
};

// The bridge between one tutor web view and the application: hands the page the access token,
// takes its messages, relays the microphone as Base64 chunks, keeps links to other hosts out of
// the view and lets only the tutor's own origin capture the microphone. One per web view: a new
// view (another try, another study) gets a new coordinator.
//
// Everything handed to the page and everything taken from it is bound to the origin (scheme,
// host, port) of the tutor's address, checked against the main frame's current document; when
// the main frame shows another origin the microphone stops.
class MacTutorWebCoordinator : public QObject, public TutorWebHost
{
    Q_OBJECT
    Q_INTERFACES(TutorWebHost)
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tutor page for each web view.")
    Q_PROPERTY(QObject *proxy READ proxy CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    // Name filters of the page's file inputs.
    Q_PROPERTY(QStringList fileNameFilters READ fileNameFilters CONSTANT)
    Q_PROPERTY(bool relaying READ relaying NOTIFY relayingChanged)

public:
    struct Dependencies
    {
        QPointer<AccountSession> account;
        // A new microphone for each start.
        std::function<std::unique_ptr<TutorMicrophone>()> makeMicrophone;
        // Asks whether the microphone may be used; the answer may come later, on the main thread.
        std::function<void(std::function<void(bool granted)>)> askMicrophone;
        // Opens a link outside the application.
        std::function<void(const QUrl &)> openExternally;
        // Runs `action` once a page being left has had its time to say goodbye (kLeaveCap),
        // unless `context` is gone by then; a timer when not given.
        std::function<void(QObject *context, std::function<void()> action)> leaveCap;
    };

    // How long a page being left may take over its goodbye before the view stops it anyway.
    static constexpr std::chrono::milliseconds kLeaveCap{5000};

    // The page's token comes with updateToken, before the view attaches.
    MacTutorWebCoordinator(QUrl url, Dependencies deps, QObject *parent = nullptr);
    ~MacTutorWebCoordinator() override;

    // A text as a JSON string literal; "\"\"" when it cannot be encoded.
    static QString jsString(const QString &text);
    // "scheme://host[:port]" with the scheme's default port left out; empty without a host.
    static QString originOf(const QUrl &url);
    // The name filters of the page's file inputs: the types the system knows of those the
    // tutor takes.
    static QStringList fileNameFilters();
    // A file input of the page: the picker, one file or several; `done` gets the picked local
    // paths, none when the user cancelled.
    static void chooseFiles(bool multiple, std::function<void(QStringList)> done);
    Q_INVOKABLE void chooseFiles(bool multiple, const QJSValue &done);
    // The account's token for the page (renewed first when `renew`); when that fails, the token
    // as held without renewal; empty when there is none. The classes client hands it out.
    static QCoro::Task<QString> accountToken(QPointer<AccountSession> account, bool renew);

    QObject *proxy() const { return m_proxy; }
    QUrl url() const { return m_url; }
    bool relaying() const { return m_microphone != nullptr; }
    int micRequest() const { return m_micRequest; }
    QString lastToken() const { return m_lastToken; }
    bool isTornDown() const { return m_tornDown; }

    // TutorWebHost
    QString documentStartScript() const override;
    void attachPort(TutorWebPort *port, QObject *lifetime) override;
    void viewClosing() override { teardown(); }

    // A newer token of the page's account: handed over when it is new and not empty; before the
    // view attaches, the one the page starts with.
    void updateToken(const QString &token);
    // One message posted by the page.
    void receive(const QVariant &body);

    // Whether a navigation may go ahead in the view; a clicked link to another host opens in
    // the browser instead.
    Q_INVOKABLE bool allowNavigation(const QUrl &url, bool userClickedLink);
    // A page asks for a new window: the tutor's own host opens in the view, others in the
    // browser. Returns whether the view should load it.
    Q_INVOKABLE bool openInView(const QUrl &url);
    // The main frame's address changed.
    Q_INVOKABLE void mainFrameChanged();
    // The page wants to capture audio; answered through captureAnswered.
    Q_INVOKABLE void requestMicrophoneCapture(const QUrl &securityOrigin);
    // A navigation of the main frame ended.
    Q_INVOKABLE void loadFinished(bool succeeded);
    // The view is going away: tells the page and stops the microphone at once, then, once the
    // page's goodbye has run (or after kLeaveCap), stops its messages and stops loading it and
    // lets the view close. Messages the page posts meanwhile are not taken. The coordinator may
    // be deleted right after this call: the rest runs without it.
    Q_INVOKABLE void teardown();
    // The page took too long: stop loading it.
    void stopLoading();

signals:
    void ended();
    void loadEnded(bool succeeded);
    void captureAnswered(const QUrl &securityOrigin, bool granted);
    void relayingChanged();

private:
    bool onTutorOrigin() const;
    void send(const QString &script);
    void sendMicrophoneState(const QString &state, const QString &detail = {});
    void handOver(const QString &token);
    void needsToken();
    void micStart();
    void startMicrophone(bool granted);
    void micStop();
    void dropMicrophone();

    QUrl m_url;
    QString m_initialToken;
    QString m_lastToken;
    Dependencies m_deps;
    TutorScriptProxy *m_proxy;
    TutorWebPort *m_port = nullptr;
    QPointer<QObject> m_portLifetime;
    std::unique_ptr<TutorMicrophone> m_microphone;
    int m_micRequest = 0;
    int m_tokenRequest = 0;
    bool m_tornDown = false;
};
