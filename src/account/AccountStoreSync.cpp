// Keeping the account in step with the services: the account refresh, profile and preference
// writes, and the age, terms, consent and tip checkpoints (calendar connections are in
// AccountStoreCalendars.cpp).
#include "AccountStore.h"

#include "account/AccountLegalPage.h"

#include "backend/NativeCaptureError.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace AccountJSON;

// Loads the account from the services in stages and writes local changes back. Loaders bring
// Supabase rows and backend replies into one payload shape, so the apply methods needn't know
// which source answered. Since sign-out can happen during any await, the refresh and save paths
// compare m_sessionGeneration with an earlier copy before applying a reply. Preferences are
// changed and stored locally first, then sent by a save loop that runs one request at a time. A
// marker in Defaults records whose preferences the local ones are, and decides which side wins
// when they are merged.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

namespace {
// Set by applySettingsPayload, removed by signOut and read by editSettingsData.
const QString preferencesOwnerKey = QString::fromUtf8("vantoq.native.account.preferencesOwner");

Defaults &defaultsFrom(Defaults *defaults)
{
    return defaults ? *defaults : Defaults::shared();
}

// All or nothing: one element that isn't an object rejects the whole array, so callers can treat
// nullopt as a malformed reply and an empty array as a valid answer.
std::optional<QJsonArray> arrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        if (!element.isObject())
            return std::nullopt;
    return array;
}
} // namespace

// ---- Account refresh

QCoro::Task<> AccountStore::refreshAccount()
{
    if (!isSignedIn())
        co_return;
    // Copied before the first await. Each stage below checks it before touching the store, so a
    // reply for an ended session isn't applied to the next one.
    const qint64 generation = m_sessionGeneration;
    m_isLoading = true;
    emit stateChanged();
    setMessage(L("Refreshing account..."));
    // A failed stage is noted and the next one still runs. If settings and cloud data fail, the
    // message reads "Signed in. Could not refresh settings, cloud data."
    QStringList failed;
    auto stale = [this, generation] { return m_sessionGeneration != generation; };

    try {
        co_await refreshStoredSessionIfNeeded(false);
    } catch (...) {
        failed << L("session");
    }
    if (stale())
        co_return;

    // Filled inside the try but applied after the stale check, so an outdated payload is dropped
    // even when the request succeeded.
    std::optional<QJsonObject> payload;
    try {
        payload = co_await loadProfilePayload();
    } catch (...) {
        failed << L("profile");
    }
    if (stale())
        co_return;
    if (payload)
        applyProfilePayload(*payload);

    co_await refreshAgeRequirement();
    if (stale())
        co_return;
    // Terms are asked about only once no age confirmation is outstanding. refreshAgeRequirement
    // must therefore finish first, since it sets this flag.
    if (!m_needsAgeConfirmation) {
        co_await refreshTermsUpdate(generation);
        if (stale())
            co_return;
    }

    payload.reset();
    try {
        payload = co_await loadSettingsPayload();
    } catch (...) {
        failed << L("settings");
    }
    if (stale())
        co_return;
    if (payload)
        applySettingsPayload(*payload);

    payload.reset();
    try {
        payload = co_await loadCloudPayload();
    } catch (...) {
        failed << L("cloud data");
    }
    if (stale())
        co_return;
    if (payload)
        applyCloudPayload(*payload);

    setMessage(failed.isEmpty() ? L("Account synced.")
                                : L("Signed in. Could not refresh ") + failed.join(L(", ")) + L("."));
    m_isLoading = false;
    emit stateChanged();
}

QCoro::Task<> AccountStore::bootstrapIfNeeded()
{
    if (m_didBootstrap)
        co_return;
    // Set before the first await so a second call during loading returns at once. It is also set
    // when signed out, so after a later sign-in this method does nothing and refreshAccount has to
    // be called directly.
    m_didBootstrap = true;
    if (!isSignedIn())
        co_return;
    // The error can be dropped because refreshAccount renews the session again and reports a
    // failure itself.
    try {
        co_await refreshStoredSessionIfNeeded(false);
    } catch (...) {
    }
    co_await refreshAccount();
}

QCoro::Task<QJsonObject> AccountStore::loadProfilePayload()
{
    // With Supabase configured the profile comes from the auth user, and profilePayload reshapes
    // it to match the backend's reply.
    if (hasSupabaseConfig()) {
        const QJsonValue user = co_await requestSupabaseValue(L("/auth/v1/user"), L("GET"), std::nullopt,
                                                              storedAccessToken());
        if (!user.isObject())
            throw NativeAccountError::invalidResponse();
        co_return profilePayload(user.toObject());
    }
    co_return co_await requestJSON(L("/api/user-profile"), L("GET"), std::nullopt, storedAccessToken());
}

QJsonObject AccountStore::profilePayload(const QJsonObject &user)
{
    QJsonObject profile;
    profile.insert(L("id"), string(user.value(L("id"))));
    profile.insert(L("email"), string(user.value(L("email"))).toLower());
    profile.insert(L("displayName"), metadataDisplayName(object(user.value(L("user_metadata")))).value_or(QString()));
    profile.insert(L("accountType"), L("Personal account"));
    QJsonObject payload;
    payload.insert(L("profile"), profile);
    return payload;
}

// The current values are the fallbacks for id, email and name, so a partial payload doesn't blank
// them. The account type falls back to a fixed text instead. A payload without a profile object
// changes nothing.
void AccountStore::applyProfilePayload(const QJsonObject &payload)
{
    const auto profile = object(payload.value(L("profile")));
    if (!profile)
        return;
    m_profile.id = string(profile->value(L("id")), m_profile.id);
    m_profile.email = string(profile->value(L("email")), m_profile.email);
    m_profile.displayName = string(profile->value(L("displayName")), m_profile.displayName);
    m_profile.accountType = string(profile->value(L("accountType")), L("Personal account"));
    m_email = m_profile.email;
    persistProfile();
    emit stateChanged();
}

QCoro::Task<QJsonObject> AccountStore::loadSettingsPayload()
{
    if (hasSupabaseConfig()) {
        const auto row = co_await directSettingsRow();
        co_return settingsPayload(row);
    }
    co_return co_await requestJSON(L("/api/user-settings"), L("GET"), std::nullopt, storedAccessToken());
}

QCoro::Task<std::optional<QJsonObject>> AccountStore::directSettingsRow()
{
    // An empty id would make a filter that matches no real account, so it is treated as an expired
    // session.
    if (m_profile.id.isEmpty())
        throw NativeAccountError::server(L("Your session expired. Sign in again."));
    // The id goes into the filter as one encoded value.
    const QString path = L("/rest/v1/tovrin_user_settings?user_id=eq.")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_profile.id))
        + L("&select=active_workspace_id,current_session_id,data,updated_at");
    const QJsonValue reply = co_await requestSupabaseValue(path, L("GET"), std::nullopt, storedAccessToken());
    const auto rows = arrayOfObjects(reply);
    if (!rows)
        throw NativeAccountError::invalidResponse();
    // No row is a normal answer for an account without stored settings; settingsPayload turns it
    // into defaults. A malformed reply throws instead.
    if (rows->isEmpty())
        co_return std::nullopt;
    co_return rows->first().toObject();
}

// The row's own columns win over the copies inside its data object, which only fill in when a
// column is empty. With no row the result has empty ids, an empty updatedAt and default
// preferences.
QJsonObject AccountStore::settingsPayload(const std::optional<QJsonObject> &row)
{
    const QJsonObject data = row ? object(row->value(L("data"))).value_or(QJsonObject()) : QJsonObject();
    const auto currentSession = object(data.value(L("currentSession")));
    QString workspace = row ? string(row->value(L("active_workspace_id"))) : QString();
    if (workspace.isEmpty())
        workspace = string(data.value(L("activeWorkspaceId")));
    QString session = row ? string(row->value(L("current_session_id"))) : QString();
    if (session.isEmpty() && currentSession)
        session = string(currentSession->value(L("id")));
    QJsonObject settings;
    settings.insert(L("activeWorkspaceId"), workspace);
    settings.insert(L("currentSessionId"), session);
    settings.insert(L("preferences"), object(data.value(L("preferences"))).value_or(NativeAccountPreferences().dictionary()));
    settings.insert(L("updatedAt"), row ? string(row->value(L("updated_at"))) : QString());
    QJsonObject payload;
    payload.insert(L("settings"), settings);
    return payload;
}

void AccountStore::applySettingsPayload(const QJsonObject &payload)
{
    // Preferences are looked for under "settings" first, then at the top level. If neither holds
    // an object, the local preferences and the owner marker stay as they are.
    std::optional<QJsonObject> values;
    if (const auto settings = object(payload.value(L("settings"))))
        values = object(settings->value(L("preferences")));
    if (!values)
        values = object(payload.value(L("preferences")));
    if (!values)
        return;
    // The order must follow NativeAccountPreference, because the index is cast to the enum: index
    // 4 reads "notifications" into the flag numbered 4. A new entry also needs the loop limit of 8
    // raised.
    static const char *const keys[] = {"meetingAi", "chatClearing", "projectMemory", "mobileSync", "notifications",
                                       "meetingNotifications", "taskDeadlineNotifications", "projectTaskNotifications"};
    // A flag missing from the reply counts as on.
    for (int i = 0; i < 8; ++i)
        m_preferences.flag(NativeAccountPreference(i)) = boolean(values->value(QLatin1String(keys[i])), true);
    m_preferences.notificationDefaultsMigrated = true;
    // An unknown mode such as "sepia" becomes "system" rather than being stored.
    const QString mode = string(values->value(L("appearanceMode")), L("system"));
    m_preferences.appearanceMode = (mode == L("system") || mode == L("light") || mode == L("dark")) ? mode : L("system");
    m_preferences.contentLanguage = NativeContentLanguage::normalized(string(values->value(L("contentLanguage"))));
    m_preferences.calendarConnections = NativeCalendarConnection::fromDictionary(object(values->value(L("calendarConnections"))));
    persistPreferences();
    // From here on the local preferences count as this account's, so later saves send them instead
    // of keeping the server's copy.
    defaultsFrom(m_deps.defaults).setValue(preferencesOwnerKey, m_profile.id);
    emit stateChanged();
}

QCoro::Task<QJsonObject> AccountStore::loadCloudPayload()
{
    try {
        co_return co_await requestJSON(L("/api/cloud-rows"), L("GET"), std::nullopt, storedAccessToken());
    } catch (...) {
        // Without Supabase there is no second source, so the backend's error goes on to the
        // caller.
        if (!hasSupabaseConfig())
            throw;
    }
    // The backend's error is dropped: the direct table reads decide. They are read one after
    // another; the first failure in table order fails the whole read either way.
    QJsonObject rowsByTable;
    for (const char *table : {"tovrin_sessions", "tovrin_projects", "tovrin_tasks", "tovrin_meetings"})
        rowsByTable.insert(QLatin1String(table), co_await directRows(QLatin1String(table)));
    QJsonObject payload;
    payload.insert(L("rowsByTable"), rowsByTable);
    payload.insert(L("loadedAt"), nowText());
    co_return payload;
}

QCoro::Task<QJsonArray> AccountStore::directRows(QString table)
{
    // No id gives an empty list and so a count of zero, whereas directSettingsRow throws in the
    // same case.
    if (m_profile.id.isEmpty())
        co_return QJsonArray();
    QList<QPair<QString, QString>> headers;
    // Asks for rows 0 to 999, so a count taken from this read stops at 1000. Only the ids are
    // selected, as just the number of rows is used.
    headers.append({L("Range"), L("0-999")});
    const QJsonValue reply = co_await requestSupabaseValue(L("/rest/v1/") + table + L("?select=id"), L("GET"),
                                                           std::nullopt, storedAccessToken(), headers);
    const auto rows = arrayOfObjects(reply);
    if (!rows)
        throw NativeAccountError::invalidResponse();
    co_return *rows;
}

void AccountStore::applyCloudPayload(const QJsonObject &payload)
{
    const QJsonObject rows = object(payload.value(L("rowsByTable"))).value_or(QJsonObject());
    // A table that is missing or isn't an array counts as zero.
    auto count = [&rows](const char *table) -> qint64 {
        const QJsonValue value = rows.value(QLatin1String(table));
        return value.isArray() ? value.toArray().size() : 0;
    };
    NativeCloudOverview overview;
    overview.sessions = count("tovrin_sessions");
    overview.projects = count("tovrin_projects");
    overview.tasks = count("tovrin_tasks");
    overview.meetings = count("tovrin_meetings");
    // The snapshot is used only when all four counts are zero. With 3 sessions and nothing else,
    // the zeros for projects, tasks and meetings stand.
    if (overview.sessions == 0 && overview.projects == 0 && overview.tasks == 0 && overview.meetings == 0) {
        if (const auto snapshot = object(payload.value(L("snapshot"))))
            if (const auto data = object(snapshot->value(L("data")))) {
                overview.sessions = jsonArrayCount(data->value(L("meeting-tovrin-sessions")));
                overview.projects = jsonArrayCount(data->value(L("meeting-tovrin-projects")));
                overview.tasks = jsonArrayCount(data->value(L("meeting-tovrin-tasks")));
                overview.meetings = jsonArrayCount(data->value(L("meeting-tovrin-scheduled-meetings")));
            }
    }
    overview.loadedAt = string(payload.value(L("loadedAt")));
    m_cloudOverview = overview;
    emit stateChanged();
}

// ---- Profile and preference writes

QCoro::Task<> AccountStore::saveDisplayName(QString name)
{
    if (!isSignedIn()) {
        setMessage(L("Sign in before saving your name."));
        co_return;
    }
    // The Unicode option lets \s match characters such as the no-break space too. Each run becomes
    // one space and the ends are trimmed, so "  Ada \n Lovelace " gives "Ada Lovelace".
    static const QRegularExpression spaces(L("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QString cleaned = name.replace(spaces, L(" ")).trimmed();
    if (cleaned.isEmpty()) {
        setMessage(L("Name is required."));
        co_return;
    }
    m_isSavingProfile = true;
    emit stateChanged();
    try {
        // Shortened after the clean-up, so surplus spaces don't use up the 80 characters.
        const QJsonObject reply = co_await saveProfilePayload(leftCharacters(cleaned, 80));
        // The name shown afterwards is the one the service returned, not the text typed.
        applyProfilePayload(reply);
        setMessage(L("Profile name saved."));
    } catch (const std::exception &error) {
        setMessage(TovrinNativeCaptureAPI::friendly(error));
    }
    m_isSavingProfile = false;
    emit stateChanged();
}

QCoro::Task<QJsonObject> AccountStore::saveProfilePayload(QString displayName)
{
    if (hasSupabaseConfig()) {
        QJsonObject data;
        // The same name goes under all three metadata keys, so none of them keeps an older one.
        data.insert(L("name"), displayName);
        data.insert(L("full_name"), displayName);
        data.insert(L("display_name"), displayName);
        QJsonObject body;
        body.insert(L("data"), data);
        const QJsonValue user = co_await requestSupabaseValue(L("/auth/v1/user"), L("PUT"), QJsonValue(body),
                                                              storedAccessToken());
        if (!user.isObject())
            throw NativeAccountError::invalidResponse();
        co_return profilePayload(user.toObject());
    }
    QJsonObject body;
    body.insert(L("displayName"), displayName);
    co_return co_await requestJSON(L("/api/user-profile"), L("PATCH"), body, storedAccessToken());
}

// Keeps dependent flags consistent before anything is stored or sent. Switching a parent off
// clears its children, but switching it on doesn't bring them back.
void AccountStore::setPreference(NativeAccountPreference preference, bool enabled)
{
    m_preferences.flag(preference) = enabled;
    switch (preference) {
    case NativeAccountPreference::meetingAi:
        if (!enabled)
            m_preferences.chatClearing = false;
        break;
    case NativeAccountPreference::notifications:
        if (!enabled) {
            m_preferences.meetingNotifications = false;
            m_preferences.taskDeadlineNotifications = false;
            m_preferences.projectTaskNotifications = false;
        }
        break;
    case NativeAccountPreference::meetingNotifications:
    case NativeAccountPreference::taskDeadlineNotifications:
    case NativeAccountPreference::projectTaskNotifications:
        // The parent follows its three children: turning off the last active one turns
        // notifications off, and turning any one on turns it on again.
        m_preferences.notifications = m_preferences.meetingNotifications || m_preferences.taskDeadlineNotifications
            || m_preferences.projectTaskNotifications;
        break;
    default:
        break;
    }
    // Stored and announced before the network save, so the change shows at once and is kept if the
    // save fails.
    persistPreferences();
    emit stateChanged();
    Tasks::launch(saveSettings(), this);
}

void AccountStore::setContentLanguage(const QString &code)
{
    m_preferences.contentLanguage = NativeContentLanguage::normalized(code);
    persistPreferences();
    emit stateChanged();
    Tasks::launch(saveSettings(), this);
}

QCoro::Task<> AccountStore::saveSettings()
{
    // Comes before the sign-in check so that changes made while signed out are still kept locally.
    persistPreferences();
    if (!isSignedIn())
        co_return;
    // One save in flight: a change made meanwhile is sent next, with the latest local state.
    if (m_settingsSaveRunning) {
        m_settingsSaveAgain = true;
        co_return;
    }
    // Set before the first await; calls arriving while it is true only ask for another round. If
    // changes B and C come while A is being sent, one further round sends both.
    m_settingsSaveRunning = true;
    m_isSavingSettings = true;
    emit stateChanged();
    do {
        // Cleared before the request so that it records only changes made during this round.
        m_settingsSaveAgain = false;
        const qint64 generation = m_sessionGeneration;
        try {
            const QJsonObject reply = co_await saveSettingsPayload();
            // Only the newest save's reply is applied.
            if (m_sessionGeneration == generation && !m_settingsSaveAgain) {
                applySettingsPayload(reply);
                setMessage(L("Settings saved."));
            }
        } catch (const std::exception &error) {
            // The error of an outdated round stays quiet, because the next round reports its own
            // result.
            if (!m_settingsSaveAgain)
                setMessage(TovrinNativeCaptureAPI::friendly(error));
        }
        // A changed or ended session drops the waiting round, so the loop ends here and the saving
        // flags are cleared below.
        if (m_sessionGeneration != generation || !isSignedIn())
            m_settingsSaveAgain = false;
    } while (m_settingsSaveAgain);
    m_settingsSaveRunning = false;
    m_isSavingSettings = false;
    emit stateChanged();
}

QCoro::Task<QJsonObject> AccountStore::saveSettingsPayload()
{
    // The direct route reads the stored row, edits it and writes it back, while the backend route
    // sends only the preferences.
    if (hasSupabaseConfig())
        co_return settingsPayload(co_await upsertDirectSettings());
    QJsonObject body;
    body.insert(L("preferences"), m_preferences.dictionary());
    co_return co_await requestJSON(L("/api/user-settings"), L("PATCH"), body, storedAccessToken());
}

QCoro::Task<QJsonObject> AccountStore::saveSettingsPayloadOnce()
{
    // Sends outside the loop in saveSettings: it doesn't wait for a running save, apply the reply
    // or set a message, and errors reach the caller.
    co_return co_await saveSettingsPayload();
}

// Replaces only "preferences" in the data and leaves its other entries alone. The server's copy is
// the base when it is non-empty and the owner marker doesn't match this account; otherwise the
// local one is. For account "u1", a missing marker or "u2" keeps the server's values, while "u1"
// sends the local ones.
void AccountStore::editSettingsData(QJsonObject &data)
{
    const QJsonObject local = m_preferences.dictionary();
    const QJsonObject remote = object(data.value(L("preferences"))).value_or(QJsonObject());
    const QVariant owner = defaultsFrom(m_deps.defaults).value(preferencesOwnerKey);
    const bool ownedHere = owner.isValid() && owner.toString() == m_profile.id;
    QJsonObject base = (!remote.isEmpty() && !ownedHere) ? remote : local;
    const std::optional<QJsonObject> remoteConnections =
        remote.isEmpty() ? std::nullopt : object(remote.value(L("calendarConnections")));
    // Connections are merged from both sides whichever base was chosen, so picking one side
    // doesn't by itself discard the other's.
    const auto merged = NativeCalendarConnection::merged(remoteConnections, object(local.value(L("calendarConnections"))));
    base.insert(L("calendarConnections"), NativeCalendarConnection::dictionary(merged));
    data.insert(L("preferences"), base);
}

QCoro::Task<QJsonObject> AccountStore::upsertDirectSettings()
{
    if (m_profile.id.isEmpty())
        throw NativeAccountError::server(L("Your session expired. Sign in again."));
    // Read first because the write replaces the whole data column; entries this code doesn't know
    // would be lost otherwise.
    const auto stored = co_await directSettingsRow();
    QJsonObject data = stored ? object(stored->value(L("data"))).value_or(QJsonObject()) : QJsonObject();
    editSettingsData(data);
    // Same order as in settingsPayload: the column first, then the copy in data.
    QString workspace = stored ? string(stored->value(L("active_workspace_id"))) : QString();
    if (workspace.isEmpty())
        workspace = string(data.value(L("activeWorkspaceId")));
    QString session = stored ? string(stored->value(L("current_session_id"))) : QString();
    if (session.isEmpty())
        if (const auto current = object(data.value(L("currentSession"))))
            session = string(current->value(L("id")));
    QJsonObject row;
    row.insert(L("user_id"), m_profile.id);
    row.insert(L("active_workspace_id"), workspace);
    row.insert(L("current_session_id"), session);
    row.insert(L("data"), data);
    row.insert(L("updated_at"), nowText());
    QList<QPair<QString, QString>> headers;
    // With on_conflict=user_id this updates an existing row instead of failing on the duplicate,
    // and makes the service return the stored row.
    headers.append({L("Prefer"), L("resolution=merge-duplicates,return=representation")});
    QJsonArray rowsToSend;
    rowsToSend.append(row);
    const QJsonValue reply = co_await requestSupabaseValue(L("/rest/v1/tovrin_user_settings?on_conflict=user_id"),
                                                           L("POST"), QJsonValue(rowsToSend), storedAccessToken(),
                                                           headers);
    const auto rows = arrayOfObjects(reply);
    if (!rows)
        throw NativeAccountError::invalidResponse();
    // If no row comes back, the one just sent stands in for it.
    co_return rows->isEmpty() ? row : rows->first().toObject();
}

// ---- Age requirement, terms, consent, tips

QCoro::Task<> AccountStore::refreshAgeRequirement()
{
    const qint64 generation = m_sessionGeneration;
    QJsonObject reply;
    try {
        // Asked of the backend even when Supabase is configured, since the auth user's payload
        // carries neither the age flag nor the tips. A failure keeps the earlier values.
        reply = co_await requestJSON(L("/api/user-profile"), L("GET"), std::nullopt, storedAccessToken());
    } catch (...) {
        co_return;
    }
    if (m_sessionGeneration != generation)
        co_return;
    const QJsonValue required = reply.value(L("ageConfirmationRequired"));
    // Only a real JSON true asks for confirmation; a missing value or the text "true" doesn't.
    m_needsAgeConfirmation = required.isBool() && required.toBool();
    QStringList tips;
    const QJsonValue seen = reply.value(L("seenTips"));
    // One entry that isn't text discards the whole list. The result is then an empty list, not an
    // unset one.
    bool allText = seen.isArray();
    for (const QJsonValue &tip : seen.toArray()) {
        if (!tip.isString()) {
            allText = false;
            break;
        }
        tips << tip.toString();
    }
    m_seenTips = allText ? tips : QStringList();
    emit stateChanged();
}

// Uses the caller's generation, so a session change since the start of the refresh counts as well.
QCoro::Task<> AccountStore::refreshTermsUpdate(qint64 generation)
{
    QJsonObject reply;
    try {
        reply = co_await requestJSON(L("/api/account/terms"), L("GET"), std::nullopt, storedAccessToken());
    } catch (...) {
        co_return;
    }
    if (m_sessionGeneration != generation)
        co_return;
    const QString version = reply.value(L("termsVersion")).toString();
    const bool needs = reply.value(L("needsAcceptance")).toBool(false);
    // A version hidden earlier stays hidden, but a newer one appears: after hiding "3", a reply
    // with "3" clears the notice and "4" shows it. The hidden version is cleared at sign-out.
    if (needs && !version.isEmpty() && version != m_termsUpdateHiddenVersion) {
        NativeTermsUpdate update;
        update.version = version;
        const QString title = reply.value(L("title")).toString();
        update.title = title.isEmpty() ? L("We updated our Terms") : title;
        update.note = reply.value(L("note")).toString();
        const QJsonValue url = reply.value(L("url"));
        // Strict parsing rejects malformed addresses. Those, empty text and values that aren't
        // text fall back to the app's own terms page.
        const QUrl parsed(url.toString(), QUrl::StrictMode);
        if (url.isString() && parsed.isValid() && !url.toString().isEmpty())
            update.url = parsed;
        else
            update.url = AccountLegalPage::publicURL(AccountLegalPage::terms, bundle());
        m_termsUpdate = update;
    } else {
        m_termsUpdate.reset();
    }
    emit stateChanged();
}

QCoro::Task<bool> AccountStore::agreeToTermsUpdate()
{
    try {
        // On failure the notice stays, so the user can agree again.
        co_await requestJSON(L("/api/account/terms"), L("POST"), QJsonObject(), storedAccessToken());
    } catch (...) {
        co_return false;
    }
    m_termsUpdate.reset();
    emit stateChanged();
    co_return true;
}

void AccountStore::hideTermsUpdate()
{
    // Hiding isn't agreeing: the version is only remembered here and the backend isn't told.
    if (m_termsUpdate)
        m_termsUpdateHiddenVersion = m_termsUpdate->version;
    m_termsUpdate.reset();
    emit stateChanged();
}

QString AccountStore::accountKey() const
{
    // The email stands in while no id is known, in lower case so that its spelling doesn't matter.
    return m_profile.id.isEmpty() ? m_profile.email.toLower() : m_profile.id;
}

bool AccountStore::needsAIConsent()
{
    // The age question comes first, so consent isn't requested while that is open.
    if (!isSignedIn() || m_needsAgeConfirmation)
        return false;
    return !m_aiConsentAccounts.contains(accountKey());
}

void AccountStore::acceptAIConsent()
{
    const QString key = accountKey();
    // An empty key would record a consent that belongs to no account.
    if (key.isEmpty())
        return;
    m_aiConsentAccounts.insert(key);
    writeConsentAccounts();
    emit stateChanged();
}

QString AccountStore::tipKey(const QString &tip) const
{
    // Ending in the id gives each account its own hide time and lets removeLocalData find the key.
    return L("tovrin.tipHidden.") + tip + L(".") + m_profile.id;
}

bool AccountStore::tipSeen(const QString &tip) const
{
    if (m_seenTips && m_seenTips->contains(tip))
        return true;
    // The stored value is a time in seconds since the epoch. A negative one hides the tip for
    // good, and the default of 0 lies in the past, so the tip shows.
    const double until = defaultsFrom(m_deps.defaults).value(tipKey(tip), 0.0).toDouble();
    if (until < 0)
        return true;
    return until > double(now().toMSecsSinceEpoch()) / 1000.0;
}

void AccountStore::hideTip(const QString &tip, double until)
{
    defaultsFrom(m_deps.defaults).setValue(tipKey(tip), until);
    // Once listed, tipSeen returns true whatever the stored time says, until m_seenTips is
    // replaced or reset. The check avoids duplicates.
    if (!m_seenTips || !m_seenTips->contains(tip)) {
        QStringList tips = m_seenTips.value_or(QStringList());
        tips << tip;
        m_seenTips = tips;
    }
    emit stateChanged();
}

void AccountStore::closeTip(const QString &tip)
{
    // 259200 seconds are 3 days of 86400. The tip is hidden locally first, so it disappears even
    // if the request fails.
    hideTip(tip, double(now().toMSecsSinceEpoch()) / 1000.0 + 259200);
    const QString token = storedAccessToken();
    auto task = [](QPointer<AccountStore> self, QString tip, QString token) -> QCoro::Task<> {
        QJsonObject body;
        body.insert(QString::fromUtf8("tip"), tip);
        QJsonObject reply;
        try {
            reply = co_await self->requestJSON(QString::fromUtf8("/api/account/tip-seen"), QString::fromUtf8("POST"),
                                               body, token);
        } catch (...) {
            co_return;
        }
        // Only an explicit null turns the three days into a permanent hide (-1); a reply without
        // the field leaves them. The store is checked again because it may be gone after the
        // await.
        if (self && reply.contains(QString::fromUtf8("hiddenUntil")) && reply.value(QString::fromUtf8("hiddenUntil")).isNull())
            self->hideTip(tip, -1);
    };
    Tasks::launch(task(this, tip, token), this);
}
