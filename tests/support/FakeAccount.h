#pragma once

#include "backend/AccountSession.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <functional>
#include <optional>

// A token the account reads its user from ("sub"), unsigned: what a test hands the account.
inline QString unsignedToken(const QString &subject)
{
    const QByteArray payload = QJsonDocument(QJsonObject{{"sub", subject}}).toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QStringLiteral("eyJhbGciOiJub25lIn0.") + QString::fromLatin1(payload) + QStringLiteral(".sig");
}

// A signed-in account a test sets by hand. The token answers hand out accessToken (a renewal
// hands out refreshedToken); a test that needs more (a list of tokens, a wait, a failure)
// replaces them through onCurrent / onRefreshed.
class FakeAccount : public AccountSession
{
    Q_OBJECT
public:
    using AccountSession::AccountSession;

    QString accessToken;
    QString refreshedToken;
    // Unset: signed in while accessToken is not empty.
    std::optional<bool> signedIn;
    QString id;
    QString email;
    QString displayName;
    std::function<QCoro::Task<QString>()> onCurrent;
    std::function<QCoro::Task<QString>()> onRefreshed;
    int currentCalls = 0;
    int refreshCalls = 0;

    // Counted; onBootstrap / onRefreshAccount (when set) run in their place, to fill the profile.
    int bootstrapCalls = 0;
    int refreshAccountCalls = 0;
    std::function<QCoro::Task<>()> onBootstrap;
    std::function<QCoro::Task<>()> onRefreshAccount;
    QCoro::Task<> bootstrapIfNeeded() override
    {
        ++bootstrapCalls;
        if (onBootstrap)
            co_await onBootstrap();
    }
    QCoro::Task<> refreshAccount() override
    {
        ++refreshAccountCalls;
        if (onRefreshAccount)
            co_await onRefreshAccount();
    }

    QCoro::Task<QString> currentAccessToken() override;
    QCoro::Task<QString> refreshedAccessToken() override;
    QCoro::Task<> requireSession() override;
    QString storedAccessToken() override { return accessToken; }
    // False: the account is still reading its token, as at start-up; isSignedIn() counts its calls.
    bool atOnce = true;
    int signedInReads = 0;
    bool isSignedIn() override
    {
        ++signedInReads;
        return signedIn.value_or(!accessToken.isEmpty());
    }
    bool answersAtOnce() override { return atOnce; }
    QString userId() const override { return id; }
    QString userEmail() const override { return email; }
    QString userDisplayName() const override { return displayName; }
    // Unset: the seen tips are not known yet. dismissTip adds the tip here.
    std::optional<QStringList> seenTips;
    std::optional<bool> tipSeenState(const QString &tip) const override
    {
        return seenTips ? std::optional<bool>(seenTips->contains(tip)) : std::nullopt;
    }
    void dismissTip(const QString &tip) override
    {
        seenTips = seenTips.value_or(QStringList()) << tip;
        emit tipsChanged();
    }

    // Switches to this account and says so, as a sign-in does.
    void signIn(const QString &userId, const QString &token, const QString &mail = {});
    // Forgets tokens and profile and says so, as a sign-out does.
    void signOut();
};
