#pragma once

#include "backend/api/TovrinNativeCaptureAPISupabase.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QUrl>
#include <functional>
#include <optional>

// The account store's requests: JSON calls to the product backend and to the database service
// with their time-outs by path, the error text of a refused reply, and the password sign-in
// gate (after too many attempts the next password sign-in waits until the time the service
// named). Main thread only.
class AccountRequests
{
public:
    // Where the calls go and the time, read at each call.
    struct Endpoints
    {
        std::function<QUrl()> backendBaseURL;
        std::function<std::optional<QUrl>()> supabaseBaseURL;
        std::function<QString()> supabaseAnonKey;
        std::function<QDateTime()> now;
    };

    // fetch: the HTTP send of every call (the backend client's when empty).
    AccountRequests(NativeSupabasePagination::FetchPage fetch, Endpoints endpoints);

    // The product backend: a reply object, or NativeAccountError.
    QCoro::Task<QJsonObject> requestJSON(QString path, QString method, std::optional<QJsonObject> body,
                                         QString authorization);
    // The database service (its public key beside the authorization, the key itself without one).
    QCoro::Task<QJsonValue> requestSupabaseValue(QString path, QString method, std::optional<QJsonValue> body,
                                                 QString authorization, QList<QPair<QString, QString>> extraHeaders = {});

    std::optional<QDateTime> passwordSignInRetryAt() const { return m_passwordSignInRetryAt; }
    // Holds password sign-ins until then, unless they are held longer already.
    void holdPasswordSignIn(const QDateTime &until);

private:
    QCoro::Task<QJsonValue> perform(TovrinNativeCaptureAPI::URLRequest request);

    NativeSupabasePagination::FetchPage m_fetch;
    Endpoints m_endpoints;
    std::optional<QDateTime> m_passwordSignInRetryAt;
};
