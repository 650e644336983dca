/*
 * Connects calendars through a browser OAuth session, syncs their meetings and disconnects them.
 * connectCalendar() passes the callback's values to syncCalendarAfterOAuth(), which stores the
 * provider token on the backend, syncs, marks the connection and saves the settings, in that
 * order. Connecting and disconnecting share m_busyProvider as their lock. The request helpers
 * throw, and the two entry points turn a failure into the store's message. Connection records live
 * in the preferences of m_d, keyed by the provider's raw value.
 */
#include "account/AccountCalendarConnections.h"
#include "account/AccountStorePrivate.h"

#include "account/AccountBrowserSignIn.h"
#include "account/AccountProfileSync.h"
#include "backend/NativeCaptureError.h"

#include <QJsonArray>

using namespace AccountJSON;

// GCC 12 cannot take QStringLiteral inside coroutines.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

NativeCalendarConnection AccountCalendarConnections::calendarConnection(NativeCalendarProvider provider) const
{
    const QString raw = NativeCalendarProviders::rawValue(provider);
    // A provider without an entry gets a fresh record, so callers can read and change the result
    // without checking that it exists.
    return NativeCalendarConnection::normalized(m_d.preferences.calendarConnections).value(raw, NativeCalendarConnection::fresh(raw));
}

QCoro::Task<> AccountCalendarConnections::connectCalendar(NativeCalendarProvider provider)
{
    // Returns without a message: another connect, disconnect or sign-in is already running, and
    // its own message should stay.
    if (!m_busyProvider.isEmpty() || m_store.isAuthenticating())
        co_return;
    const QString name = NativeCalendarProviders::calendarName(provider);
    if (!m_store.isSignedIn()) {
        m_d.setMessage(L("Sign in before connecting a calendar."));
        co_return;
    }
    if (!m_store.hasSupabaseConfig()) {
        m_d.setMessage(L("Calendar connections aren't available right now."));
        co_return;
    }
    const auto url = m_store.oauthURL(NativeCalendarProviders::oauthProvider(provider), NativeCalendarProviders::scopes(provider), true);
    if (!url) {
        m_d.setMessage(name + L(" connection URL could not be created."));
        co_return;
    }
    // No co_await comes before this, so no second call can slip in between the check at the top
    // and the lock.
    m_busyProvider = NativeCalendarProviders::rawValue(provider);
    m_d.isOAuthSigningIn = true;
    emit m_store.stateChanged();
    m_d.setMessage(L("Opening ") + name + L(" connection..."));
    std::optional<NativeCalendarSyncResult> result;
    // C++ does not allow co_await inside a catch handler, so the failure is kept here and dealt
    // with after the try block.
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        const auto values = co_await m_d.signIn->openOAuthSession(*url);
        result = co_await syncCalendarAfterOAuth(provider, values);
    } catch (const std::exception &error) {
        cancelled = AccountBrowserSignIn::isCancellation(error);
        failure = std::current_exception();
    }
    // The result is set only when every step succeeded: token stored, meetings synced, settings
    // saved. The success text comes after the refresh, so a message set during the refresh does
    // not replace it.
    if (result) {
        co_await m_store.refreshAccount();
        m_d.setMessage(calendarSuccessMessage(*result));
    } else if (cancelled) {
        // The stored record is left alone here, so backing out of the browser while reconnecting
        // keeps an earlier connection.
        m_d.setMessage(name + L(" connection canceled."));
    } else {
        // Also undoes markCalendarConnected() when the sync worked but the settings save after it
        // threw.
        markCalendarDisconnected(provider, true);
        try {
            // A second failure is dropped, so the message below reports the one that ended the
            // connection.
            co_await m_d.sync->saveAndApplySettings();
        } catch (...) {
        }
        m_d.setMessage(TovrinNativeCaptureAPI::sentenceFor(failure));
    }
    m_d.isOAuthSigningIn = false;
    m_busyProvider.clear();
    emit m_store.stateChanged();
}

QCoro::Task<AccountStore::NativeCalendarSyncResult> AccountCalendarConnections::syncCalendarAfterOAuth(NativeCalendarProvider provider,
                                                                                   QMap<QString, QString> values)
{
    // Checked before any request, so a callback without calendar access stores nothing on the
    // backend and starts no sync.
    if (calendarProviderToken(values).isEmpty())
        throw NativeAccountError::server(missingCalendarProviderTokenMessage(provider, values));
    const QString sourceEmail = co_await saveCalendarProviderToken(provider, values);
    NativeCalendarSyncResult result = co_await syncCalendar(provider);
    // The address returned when the token was stored wins over the sync's, which may be no more
    // than the profile's own email.
    if (!sourceEmail.isEmpty())
        result.accountEmail = sourceEmail;
    // The record is marked before the save, so the settings that are saved already include the
    // connection.
    markCalendarConnected(provider, result);
    co_await m_d.sync->saveAndApplySettings();
    co_return result;
}

QString AccountCalendarConnections::calendarSuccessMessage(const NativeCalendarSyncResult &result)
{
    const QString name = result.accountEmail.isEmpty() ? NativeCalendarProviders::calendarName(result.provider)
                                                       : result.accountEmail;
    if (result.meetingCount < 1)
        return L("No upcoming meetings in ") + name + L(".");
    // A count of 1 gives "Synced 1 meeting from", a count of 3 gives "Synced 3 meetings from",
    // followed by the account address or, without one, the calendar's name.
    return L("Synced %1 meeting%2 from ").arg(result.meetingCount).arg(result.meetingCount == 1 ? QString() : L("s"))
        + name + L(".");
}

QString AccountCalendarConnections::calendarProviderToken(const QMap<QString, QString> &values)
{
    // The presence of the first spelling decides, not its content: an empty "provider_token" gives
    // an empty result even if "providerToken" has text.
    if (values.contains(L("provider_token")))
        return values.value(L("provider_token")).trimmed();
    return values.value(L("providerToken")).trimmed();
}

QString AccountCalendarConnections::calendarProviderRefreshToken(const QMap<QString, QString> &values)
{
    if (values.contains(L("provider_refresh_token")))
        return values.value(L("provider_refresh_token")).trimmed();
    return values.value(L("providerRefreshToken")).trimmed();
}

QString AccountCalendarConnections::missingCalendarProviderTokenMessage(NativeCalendarProvider provider,
                                                          const QMap<QString, QString> &values)
{
    const QString name = NativeCalendarProviders::calendarName(provider);
    // The order matters when a callback has several values: one with both a code and an access
    // token gets this first text.
    if (!values.value(L("code")).isEmpty())
        return name + L(" did not share calendar access. Reconnect and approve calendar access.");
    if (!values.value(L("access_token")).isEmpty())
        return name + L(" sign-in finished without calendar access. Reconnect and approve calendar access.");
    return name + L(" did not return a calendar access token. Reconnect and approve calendar access.");
}

QCoro::Task<QString> AccountCalendarConnections::saveCalendarProviderToken(NativeCalendarProvider provider, QMap<QString, QString> values)
{
    const QString token = calendarProviderToken(values);
    if (token.isEmpty())
        throw NativeAccountError::server(missingCalendarProviderTokenMessage(provider, values));
    const QString authorization = co_await m_d.currentBackendAuthorizationToken();
    QJsonObject body;
    body.insert(L("provider"), NativeCalendarProviders::rawValue(provider));
    body.insert(L("providerToken"), token);
    body.insert(L("providerRefreshToken"), calendarProviderRefreshToken(values));
    body.insert(L("scopes"), NativeCalendarProviders::scopes(provider));
    body.insert(L("sourceEmail"), m_d.profile.email);
    // Passed on as the text the callback held, for example "3600", and left out when absent. The
    // refresh token above is sent even when empty.
    if (!values.value(L("expires_in")).isEmpty())
        body.insert(L("expiresIn"), values.value(L("expires_in")));
    const QJsonObject reply = co_await m_d.requests.requestJSON(L("/api/calendar/provider-token"), L("POST"), body, authorization);
    // Empty when the reply names no address, which makes syncCalendarAfterOAuth() keep the address
    // found by the sync.
    co_return string(reply.value(L("sourceEmail"))).trimmed().toLower();
}

QCoro::Task<> AccountCalendarConnections::deleteCalendarProviderToken(NativeCalendarProvider provider)
{
    const QString authorization = co_await m_d.currentBackendAuthorizationToken();
    // The request has no body, so the provider travels in the query.
    co_await m_d.requests.requestJSON(L("/api/calendar/provider-token?provider=") + NativeCalendarProviders::rawValue(provider),
                         L("DELETE"), std::nullopt, authorization);
}

QCoro::Task<AccountStore::NativeCalendarSyncResult> AccountCalendarConnections::syncCalendar(NativeCalendarProvider provider)
{
    const QString authorization = co_await m_d.currentBackendAuthorizationToken();
    const QJsonObject reply = co_await m_d.requests.requestJSON(NativeCalendarProviders::syncPath(provider), L("POST"), QJsonObject(),
                                                   authorization);
    const QJsonArray meetings = reply.value(L("meetings")).toArray();
    QString mail = string(reply.value(L("sourceEmail")));
    // The address is looked up in three places: the reply itself, then its first meeting, then the
    // profile. If the reply has none but its first meeting does, the meeting's address is used.
    if (mail.isEmpty() && !meetings.isEmpty() && meetings.first().isObject())
        mail = string(meetings.first().toObject().value(L("sourceEmail")));
    if (mail.isEmpty())
        mail = m_d.profile.email;
    NativeCalendarSyncResult result;
    result.provider = provider;
    result.meetingCount = meetings.size();
    result.accountEmail = mail.trimmed().toLower();
    result.syncedAt = string(reply.value(L("syncedAt")));
    // The backend's own sync time is preferred; the local time only fills the gap.
    if (result.syncedAt.isEmpty())
        result.syncedAt = m_d.nowText();
    co_return result;
}

void AccountCalendarConnections::markCalendarConnected(NativeCalendarProvider provider, const NativeCalendarSyncResult &result)
{
    const QString syncedAt = result.syncedAt.isEmpty() ? m_d.nowText() : result.syncedAt;
    const NativeCalendarConnection current = calendarConnection(provider);
    // Built from a blank record, so only connectedAt carries over from the current one. Details of
    // an earlier disconnect are dropped, and both sync switches are turned on.
    NativeCalendarConnection c;
    c.provider = NativeCalendarProviders::rawValue(provider);
    c.connected = true;
    // Keeps the first connection time: a calendar connected on Monday and reconnected on Friday
    // still shows Monday, while lastSyncedAt moves to Friday.
    c.connectedAt = current.connectedAt.isEmpty() ? syncedAt : current.connectedAt;
    const QString mail = result.accountEmail.trimmed().toLower();
    c.accountEmail = mail.isEmpty() ? m_d.profile.email : mail;
    c.syncMeetings = true;
    c.syncDeadlines = true;
    c.authMethod = L("oauth");
    c.lastSyncedAt = syncedAt;
    m_d.preferences.calendarConnections.insert(c.provider, c);
    m_d.persistPreferences();
    emit m_store.stateChanged();
}

void AccountCalendarConnections::markCalendarDisconnected(NativeCalendarProvider provider, bool clearAccount)
{
    // Starts from the current record, unlike markCalendarConnected(), so connectedAt and
    // lastSyncedAt outlive the disconnect.
    NativeCalendarConnection c = calendarConnection(provider);
    c.provider = NativeCalendarProviders::rawValue(provider);
    c.connected = false;
    c.disconnectedAt = m_d.nowText();
    // Without clearAccount the address and method stay in the record, so it still tells which
    // account was linked.
    if (clearAccount) {
        c.accountEmail.clear();
        c.authMethod.clear();
    }
    m_d.preferences.calendarConnections.insert(c.provider, c);
    m_d.persistPreferences();
    emit m_store.stateChanged();
}

QCoro::Task<> AccountCalendarConnections::disconnectCalendar(NativeCalendarProvider provider)
{
    if (!m_busyProvider.isEmpty())
        co_return;
    m_busyProvider = NativeCalendarProviders::rawValue(provider);
    emit m_store.stateChanged();
    std::exception_ptr failure;
    try {
        co_await deleteCalendarProviderToken(provider);
    } catch (...) {
        failure = std::current_exception();
    }
    // The record changes only after the backend has deleted the token; if that request fails, the
    // calendar stays marked as connected.
    if (!failure) {
        markCalendarDisconnected(provider, true);
        try {
            co_await m_d.sync->saveAndApplySettings();
        } catch (...) {
            // Only the message changes at this point: the local record is already marked
            // disconnected and stays so when the settings save fails.
            failure = std::current_exception();
        }
    }
    m_d.setMessage(failure ? TovrinNativeCaptureAPI::sentenceFor(failure)
                       : NativeCalendarProviders::calendarName(provider) + L(" disconnected."));
    // Released after the message is set, so the signal below finds the final text and a free lock
    // together.
    m_busyProvider.clear();
    emit m_store.stateChanged();
}
