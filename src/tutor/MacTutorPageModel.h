#pragma once

#include "services/TutorStudyRequest.h"
#include "tutor/MacTutorWebCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <optional>

// The tutor page: its address, the account's token for it, and the loading and failed states.
// The web view itself is made by the page for each coordinator this model hands out: a new one
// for every try and every study request, so a token change alone keeps the page.
class MacTutorPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application's tutor screens.")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // The first token fetch has finished (the token itself stays in C++).
    Q_PROPERTY(bool hasToken READ hasToken NOTIFY stateChanged)
    Q_PROPERTY(int reloadEpoch READ reloadEpoch NOTIFY stateChanged)
    Q_PROPERTY(QUrl pageURL READ pageURL CONSTANT)
    // The web view the page loads by address (empty: none, for screens without a web engine).
    Q_PROPERTY(QUrl webViewSource READ webViewSource CONSTANT)
    // "<reloadEpoch>-<study id>": a new identity is a new web view.
    Q_PROPERTY(QString identity READ identity NOTIFY stateChanged)
    // The bridge of the web view to show; none until the token is known.
    Q_PROPERTY(MacTutorWebCoordinator *coordinator READ coordinator NOTIFY coordinatorChanged)

public:
    struct Dependencies
    {
        QPointer<AccountSession> account;
        // The product backend's base URL.
        std::function<QUrl()> baseURL;
        MacTutorWebCoordinator::Dependencies web;
        // A page that has not finished loading by then has failed.
        std::chrono::milliseconds loadTimeout{60000};
        QUrl webViewSource;

        // The running application's microphone, permission and browser.
        static Dependencies standard(AccountSession *account);
    };

    MacTutorPageModel(Dependencies deps, std::optional<QString> sessionID, std::optional<TutorStudyRequest> study,
                      QObject *parent = nullptr);
    ~MacTutorPageModel() override;

    // The tutor page's address: a session wins over a study; either missing, the bare page.
    static QUrl pageURL(const QUrl &base, const std::optional<QString> &sessionID,
                        const std::optional<TutorStudyRequest> &study);

    // Fetches the token (again after every sign-in and sign-out) and shows the page once known.
    void start();

    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool hasToken() const { return m_token.has_value(); }
    int reloadEpoch() const { return m_reloadEpoch; }
    QUrl pageURL() const;
    QUrl webViewSource() const { return m_deps.webViewSource; }
    QString identity() const;
    MacTutorWebCoordinator *coordinator() const { return m_coordinator; }

    // After a failure: a fresh web view with the current token.
    Q_INVOKABLE void tryAgain();

signals:
    void stateChanged();
    void coordinatorChanged();
    // The page said it has ended; the host leaves it.
    void ended();

private:
    void fetchToken();
    void tokenFetched(const QString &token);
    void rebuild();
    void loadEnded(bool succeeded);
    void setState(bool loading, bool failed);

    Dependencies m_deps;
    std::optional<QString> m_sessionID;
    std::optional<TutorStudyRequest> m_study;
    std::optional<QString> m_token;
    int m_tokenFetch = 0;
    bool m_loading = true;
    bool m_failed = false;
    int m_reloadEpoch = 0;
    QPointer<MacTutorWebCoordinator> m_coordinator;
    QTimer m_loadTimer;
};
