/*
 * Holds the account's checkpoints in memory and refreshes them from backend replies, while consent
 * and hidden tips are also written to the defaults. Refreshes remember the session generation and
 * drop a reply that arrives after it has changed, so one session's answer does not land in
 * another. Most changes end in stateChanged on the store, which is how readers learn of them.
 */
#include "account/AccountGates.h"
#include "account/AccountRequests.h"
#include "account/AccountStorePrivate.h"

#include "account/AccountLegalPage.h"
#include "backend/auth/NativeAgeGate.h"
#include "backend/NativeCaptureError.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QJsonArray>
#include <QPointer>

// GCC 12 cannot take QStringLiteral inside coroutines.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

namespace {
const QString consentKey = L("vantoq.native.aiConsentAccounts");
} // namespace

AccountGates::AccountGates(AccountStore &store, AccountStorePrivate &state) : m_store(store), m_d(state)
{
    for (const QString &key : m_d.defaults().value(consentKey).toStringList())
        m_aiConsentAccounts.insert(key);
}

void AccountGates::forgetTermsUpdate()
{
    // The hidden version goes too, so the same terms can be offered again in the next session.
    m_termsUpdate.reset();
    m_hiddenTermsVersion.clear();
}

void AccountGates::forgetAgeAndTips()
{
    m_needsAgeConfirmation = false;
    // Back to no value, meaning the backend has not said yet, which differs from an empty list of
    // seen tips.
    m_seenTips.reset();
}

void AccountGates::forgetConsent(const QString &userId)
{
    m_aiConsentAccounts.remove(userId);
    writeConsentAccounts();
}

void AccountGates::writeConsentAccounts()
{
    QStringList keys(m_aiConsentAccounts.cbegin(), m_aiConsentAccounts.cend());
    // A set has no fixed order; sorting makes the same accounts give the same stored list.
    keys.sort();
    m_d.defaults().setValue(consentKey, keys);
}

QCoro::Task<> AccountGates::refreshAgeRequirement()
{
    const qint64 generation = m_d.sessionGeneration;
    QJsonObject reply;
    try {
        reply = co_await m_d.requests.requestJSON(L("/api/user-profile"), L("GET"), std::nullopt, m_store.storedAccessToken());
    } catch (...) {
        // A failed request leaves the earlier requirement and tips untouched.
        co_return;
    }
    if (m_d.sessionGeneration != generation)
        co_return;
    const QJsonValue required = reply.value(L("ageConfirmationRequired"));
    // Only a JSON true asks for confirmation; a missing field or the text "true" counts as no.
    m_needsAgeConfirmation = required.isBool() && required.toBool();
    QStringList tips;
    const QJsonValue seen = reply.value(L("seenTips"));
    // The list is taken whole or not at all: one entry that is not text, or a value that is not an
    // array, gives an empty list.
    bool allText = seen.isArray();
    for (const QJsonValue &tip : seen.toArray()) {
        if (!tip.isString()) {
            allText = false;
            break;
        }
        tips << tip.toString();
    }
    m_seenTips = allText ? tips : QStringList();
    emit m_store.stateChanged();
}

// The caller passes the generation it started under, so a session change before or during the
// request discards the reply.
QCoro::Task<> AccountGates::refreshTermsUpdate(qint64 generation)
{
    QJsonObject reply;
    try {
        reply = co_await m_d.requests.requestJSON(L("/api/account/terms"), L("GET"), std::nullopt, m_store.storedAccessToken());
    } catch (...) {
        co_return;
    }
    if (m_d.sessionGeneration != generation)
        co_return;
    const QString version = reply.value(L("termsVersion")).toString();
    const bool needs = reply.value(L("needsAcceptance")).toBool(false);
    // An update needs a version, because hiding works by version: once "3" is hidden, a reply with
    // "3" clears the update and a reply with "4" shows it.
    if (needs && !version.isEmpty() && version != m_hiddenTermsVersion) {
        NativeTermsUpdate update;
        update.version = version;
        const QString title = reply.value(L("title")).toString();
        update.title = title.isEmpty() ? L("We updated our Terms") : title;
        update.note = reply.value(L("note")).toString();
        const QJsonValue url = reply.value(L("url"));
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        // Without a usable address in the reply, the update links to the public terms page, which
        // may itself be empty when no site is configured.
        if (url.isString() && parsed.isValid() && !url.toString().isEmpty())
            update.url = parsed;
        else
            update.url = AccountLegalPage::publicURL(AccountLegalPage::terms, m_store.bundle());
        m_termsUpdate = update;
    } else {
        m_termsUpdate.reset();
    }
    emit m_store.stateChanged();
}

QCoro::Task<bool> AccountGates::agreeToTermsUpdate()
{
    try {
        co_await m_d.requests.requestJSON(L("/api/account/terms"), L("POST"), QJsonObject(), m_store.storedAccessToken());
    } catch (...) {
        // The update stays in place on failure, so the user can agree again.
        co_return false;
    }
    m_termsUpdate.reset();
    emit m_store.stateChanged();
    co_return true;
}

void AccountGates::hideTermsUpdate()
{
    // Remembered in memory only, so a new instance of this class offers the version again.
    if (m_termsUpdate)
        m_hiddenTermsVersion = m_termsUpdate->version;
    m_termsUpdate.reset();
    emit m_store.stateChanged();
}

QString AccountGates::accountKey() const
{
    // The lowercased e-mail stands in while the profile has no id; with neither, the key is empty.
    return m_d.profile.id.isEmpty() ? m_d.profile.email.toLower() : m_d.profile.id;
}

bool AccountGates::needsAIConsent()
{
    // The age question comes first; consent is not asked for until it is settled.
    if (!m_store.isSignedIn() || m_needsAgeConfirmation)
        return false;
    return !m_aiConsentAccounts.contains(accountKey());
}

void AccountGates::acceptAIConsent()
{
    const QString key = accountKey();
    // An empty key would record a consent shared by every account without an id or e-mail.
    if (key.isEmpty())
        return;
    m_aiConsentAccounts.insert(key);
    writeConsentAccounts();
    emit m_store.stateChanged();
}

QString AccountGates::tipKey(const QString &tip) const
{
    return L("tovrin.tipHidden.") + tip + L(".") + m_d.profile.id;
}

bool AccountGates::tipSeen(const QString &tip) const
{
    if (m_seenTips && m_seenTips->contains(tip))
        return true;
    // The stored value is a time in seconds since 1970: negative hides the tip for good, and the
    // default 0 lies in the past, so the tip shows.
    const double until = m_d.defaults().value(tipKey(tip), 0.0).toDouble();
    if (until < 0)
        return true;
    return until > double(m_d.now().toMSecsSinceEpoch()) / 1000.0;
}

void AccountGates::hideTip(const QString &tip, double until)
{
    m_d.defaults().setValue(tipKey(tip), until);
    // Adding the tip here makes tipSeen true at once, whatever the stored time; the time matters
    // again once the list is replaced or forgotten.
    if (!m_seenTips || !m_seenTips->contains(tip)) {
        QStringList tips = m_seenTips.value_or(QStringList());
        tips << tip;
        m_seenTips = tips;
    }
    emit m_store.stateChanged();
}

void AccountGates::closeTip(const QString &tip)
{
    // Hidden here for three days (259200 seconds) before the backend is told, so the tip closes
    // even when the request fails. Closed at 1000000, it is hidden until 1259200.
    hideTip(tip, double(m_d.now().toMSecsSinceEpoch()) / 1000.0 + 259200);
    // Taken now, so the request carries the token of the session in which the tip was closed.
    const QString token = m_store.storedAccessToken();
    auto task = [](QPointer<AccountStore> self, QString tip, QString token) -> QCoro::Task<> {
        QJsonObject body;
        body.insert(QString::fromUtf8("tip"), tip);
        QJsonObject reply;
        try {
            reply = co_await self->requests().requestJSON(QString::fromUtf8("/api/account/tip-seen"), QString::fromUtf8("POST"),
                                               body, token);
        } catch (...) {
            co_return;
        }
        // Only an explicit null means hidden for good; a missing field or a time leaves the three
        // days as they are.
        if (self && reply.contains(QString::fromUtf8("hiddenUntil")) && reply.value(QString::fromUtf8("hiddenUntil")).isNull())
            self->gates().hideTip(tip, -1);
    };
    Tasks::launch(task(&m_store, tip, token), &m_store);
}

QCoro::Task<> AccountGates::recordTermsAcceptance()
{
    const QString token = m_store.storedAccessToken();
    try {
        co_await m_d.requests.requestJSON(L("/api/account/terms"), L("POST"), QJsonObject(), token);
    } catch (...) {
    }
}

QCoro::Task<> AccountGates::confirmAge(QDate birthDate)
{
    // A second call while one is running does nothing, so the birth date is not sent twice.
    if (!m_store.isSignedIn() || m_isConfirming)
        co_return;
    m_isConfirming = true;
    emit m_store.stateChanged();
    try {
        QJsonObject body;
        body.insert(L("birthDate"), NativeAgeGate::birthDateText(birthDate));
        co_await m_d.requests.requestJSON(L("/api/account/age"), L("POST"), body, m_store.storedAccessToken());
    } catch (const std::exception &error) {
        const auto *account = dynamic_cast<const NativeAccountError *>(&error);
        // Status 403 is the refusal: it is remembered on this computer before signing out. Any
        // other failure only shows its message and leaves the confirmation required, so the user
        // can try again.
        if (account && account->kind() == NativeAccountError::Kind::http && account->status() == 403) {
            NativeAgeGate::rememberRefusal(m_d.defaults(), m_d.now());
            m_store.signOut(true);
            m_store.showError(NativeAgeGate::refusalMessage());
        } else {
            m_store.showError(TovrinNativeCaptureAPI::sentenceFor(error));
        }
        m_isConfirming = false;
        emit m_store.stateChanged();
        co_return;
    }
    m_needsAgeConfirmation = false;
    emit m_store.stateChanged();
    if (m_d.pendingProviderCalendar) {
        // Copied and cleared before the wait, so the pending calendar cannot be picked up a second
        // time. A failed sync does not undo the confirmed age.
        const AccountStore::PendingProviderCalendar pending = *m_d.pendingProviderCalendar;
        m_d.pendingProviderCalendar.reset();
        try {
            co_await m_d.calendars->syncCalendarAfterOAuth(pending.provider, pending.values);
        } catch (...) {
        }
    }
    co_await m_store.refreshAccount();
    m_isConfirming = false;
    emit m_store.stateChanged();
}
