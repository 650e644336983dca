#pragma once

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <optional>

class AccountWaitable;

// The browser sign-in with PKCE: the database service's authorize address with a new code
// challenge, the browser opened on it, and the wait for the one callback this application
// started (on "vantoq.native://auth/callback", cancelled after ten minutes). What the callback
// brings is the store's to exchange, with codeVerifier(). Main thread only.
class AccountBrowserSignIn : public QObject
{
public:
    // openURL: opens an address in the browser (the desktop's when empty); redirect: the
    // callback address the authorize address names.
    AccountBrowserSignIn(std::function<bool(const QUrl &)> openURL, QString redirect, QObject *parent = nullptr);
    ~AccountBrowserSignIn() override;

    static QString codeChallenge(const QString &verifier);
    // A new verifier, kept for the exchange; its challenge.
    QString newCodeChallenge();
    QString codeVerifier() const { return m_codeVerifier; }
    // The service's authorize address for a provider under base; none when it is no address.
    std::optional<QUrl> authorizeURL(const QUrl &base, const QString &provider, const QString &scopes,
                                     bool promptConsent);
    // The values of an address's query and fragment.
    static QMap<QString, QString> values(const QUrl &url);
    // Whether a failure of waitForCode() is the wait being cancelled.
    static bool isCancellation(const std::exception &error);

    bool isWaiting() const;
    // A callback on the expected address ends the wait; anything else is ignored.
    void finish(const QUrl &url);
    void cancel();
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // Opens the address and waits for the callback: its values, with a code. Throws
    // NativeAccountError (the service's refusal, no browser, no code) or NativeURLError
    // (cancelled).
    QCoro::Task<QMap<QString, QString>> waitForCode(QUrl url);

private:
    std::function<bool(const QUrl &)> m_openURL;
    QString m_redirect;
    QString m_codeVerifier;
    QSharedPointer<AccountWaitable> m_wait;
    int m_timeoutMs = 600'000;
};
