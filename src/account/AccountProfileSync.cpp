/*
 * Loads the account's profile, settings and cloud row counts into the store's private state, and
 * sends name and preference changes back. A load or save function returns a JSON payload and an
 * apply function copies it into the state and emits stateChanged(); replies read directly from
 * Supabase are first reshaped so that the same apply function can take them. Refreshes and
 * settings saves compare the session generation before and after waiting, so a reply from an
 * earlier session is not applied. The direct settings requests need the profile id, so the profile
 * has to be loaded first.
 */
#include "account/AccountProfileSync.h"
#include "account/AccountStorePrivate.h"

#include "backend/NativeCaptureError.h"
#include "platform/Defaults.h"
#include "platform/Tasks.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace AccountJSON;

// GCC 12 cannot take QStringLiteral inside coroutines.
static inline QString L(const char *text) { return QString::fromUtf8(text); }

namespace {
// The value under this key is the id of the profile whose settings were last applied on this
// device. editSettingsData() reads it to choose between local and remote preferences.
const QString preferencesOwnerKey = QString::fromUtf8("vantoq.native.account.preferencesOwner");

// All or nothing: one element that is not an object rejects the whole array. An empty array is
// valid, so callers can tell "no rows" from a malformed reply.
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

QCoro::Task<> AccountProfileSync::refreshAccount()
{
    if (!m_store.isSignedIn())
        co_return;
    // Other code can run during each wait below. The number is compared after each one, and a
    // difference ends the refresh before anything from the earlier session is applied.
    const qint64 generation = m_d.sessionGeneration;
    m_d.isLoading = true;
    emit m_store.stateChanged();
    m_d.setMessage(L("Refreshing account..."));
    // A step that throws inside one of the try blocks adds its name here and the next step still
    // runs, so a failed settings read does not hold back the cloud counts.
    QStringList failed;
    auto stale = [this, generation] { return m_d.sessionGeneration != generation; };

    try {
        co_await m_d.tokens->renewIfNeeded(false);
    } catch (...) {
        failed << L("session");
    }
    if (stale())
        co_return;

    // Declared outside the try block so that the stale check can stand between loading and
    // applying.
    std::optional<QJsonObject> payload;
    try {
        payload = co_await loadProfilePayload();
    } catch (...) {
        failed << L("profile");
    }
    if (stale())
        co_return;
    // Applied before the later steps because the direct reads use m_d.profile.id: without an id
    // the settings read throws and the table reads give no rows.
    if (payload)
        applyProfilePayload(*payload);

    co_await m_d.gates->refreshAgeRequirement();
    if (stale())
        co_return;
    // While the age confirmation is still needed the terms check is skipped; settings and cloud
    // data are loaded either way.
    if (!m_store.needsAgeConfirmation()) {
        co_await m_d.gates->refreshTermsUpdate(generation);
        if (stale())
            co_return;
    }

    // Without the reset, a failed settings load would leave the profile payload here and it would
    // be applied as settings.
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

    // If the profile and cloud steps failed, the text is "Signed in. Could not refresh profile,
    // cloud data."
    m_d.setMessage(failed.isEmpty() ? L("Account synced.")
                                : L("Signed in. Could not refresh ") + failed.join(L(", ")) + L("."));
    m_d.isLoading = false;
    emit m_store.stateChanged();
}

QCoro::Task<> AccountProfileSync::bootstrapIfNeeded()
{
    if (m_d.didBootstrap)
        co_return;
    // Set before the first wait, so a second call made during the renewal returns at once and does
    // not start another refresh.
    m_d.didBootstrap = true;
    if (!m_store.isSignedIn())
        co_return;
    try {
        // The error can be dropped because refreshAccount() tries the renewal again and lists a
        // failure there as "session".
        co_await m_d.tokens->renewIfNeeded(false);
    } catch (...) {
    }
    co_await refreshAccount();
}

QCoro::Task<QJsonObject> AccountProfileSync::loadProfilePayload()
{
    if (m_store.hasSupabaseConfig()) {
        const QJsonValue user = co_await m_d.requests.requestSupabaseValue(L("/auth/v1/user"), L("GET"), std::nullopt,
                                                              m_store.storedAccessToken());
        if (!user.isObject())
            throw NativeAccountError::invalidResponse();
        co_return profilePayload(user.toObject());
    }
    co_return co_await m_d.requests.requestJSON(L("/api/user-profile"), L("GET"), std::nullopt, m_store.storedAccessToken());
}

QJsonObject AccountProfileSync::profilePayload(const QJsonObject &user)
{
    // Gives an auth user the {"profile": {...}} shape that applyProfilePayload() reads. The e-mail
    // is lower-cased on the way, and a user without a display name gets an empty one.
    QJsonObject profile;
    profile.insert(L("id"), string(user.value(L("id"))));
    profile.insert(L("email"), string(user.value(L("email"))).toLower());
    profile.insert(L("displayName"), AccountStore::metadataDisplayName(object(user.value(L("user_metadata")))).value_or(QString()));
    profile.insert(L("accountType"), L("Personal account"));
    QJsonObject payload;
    payload.insert(L("profile"), profile);
    return payload;
}

void AccountProfileSync::applyProfilePayload(const QJsonObject &payload)
{
    const auto profile = object(payload.value(L("profile")));
    if (!profile)
        return;
    // The second argument is the fallback: id, e-mail and display name keep their present value
    // when the payload lacks them, while accountType returns to the fixed text.
    m_d.profile.id = string(profile->value(L("id")), m_d.profile.id);
    m_d.profile.email = string(profile->value(L("email")), m_d.profile.email);
    m_d.profile.displayName = string(profile->value(L("displayName")), m_d.profile.displayName);
    m_d.profile.accountType = string(profile->value(L("accountType")), L("Personal account"));
    // The e-mail is held in two places, and both must change together.
    m_d.email = m_d.profile.email;
    m_d.persistProfile();
    emit m_store.stateChanged();
}

QCoro::Task<QJsonObject> AccountProfileSync::loadSettingsPayload()
{
    if (m_store.hasSupabaseConfig()) {
        const auto row = co_await directSettingsRow();
        co_return settingsPayload(row);
    }
    co_return co_await m_d.requests.requestJSON(L("/api/user-settings"), L("GET"), std::nullopt, m_store.storedAccessToken());
}

QCoro::Task<std::optional<QJsonObject>> AccountProfileSync::directSettingsRow()
{
    // Without an id the filter would name no user, so the request is not sent at all.
    if (m_d.profile.id.isEmpty())
        throw NativeAccountError::server(L("Your session expired. Sign in again."));
    // The id goes into the filter as one encoded value.
    const QString path = L("/rest/v1/tovrin_user_settings?user_id=eq.")
        + QString::fromLatin1(QUrl::toPercentEncoding(m_d.profile.id))
        + L("&select=active_workspace_id,current_session_id,data,updated_at");
    const QJsonValue reply = co_await m_d.requests.requestSupabaseValue(path, L("GET"), std::nullopt, m_store.storedAccessToken());
    const auto rows = arrayOfObjects(reply);
    if (!rows)
        throw NativeAccountError::invalidResponse();
    // No row yet is a normal state, not an error; settingsPayload() then fills in defaults.
    if (rows->isEmpty())
        co_return std::nullopt;
    co_return rows->first().toObject();
}

QJsonObject AccountProfileSync::settingsPayload(const std::optional<QJsonObject> &row)
{
    // The row's own columns win and the copies inside data are the fallback. With
    // active_workspace_id "" and data.activeWorkspaceId "w1" the workspace is "w1"; with
    // current_session_id "s2" and data.currentSession.id "s1" the session is "s2".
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
    // Without stored preferences a fresh set of defaults goes in, so the payload holds a
    // preferences object in either case.
    settings.insert(L("preferences"), object(data.value(L("preferences"))).value_or(NativeAccountPreferences().dictionary()));
    settings.insert(L("updatedAt"), row ? string(row->value(L("updated_at"))) : QString());
    QJsonObject payload;
    payload.insert(L("settings"), settings);
    return payload;
}

void AccountProfileSync::applySettingsPayload(const QJsonObject &payload)
{
    // Preferences are looked for under settings first and then at the top level. If neither is an
    // object, the local preferences stay untouched and no signal is sent.
    std::optional<QJsonObject> values;
    if (const auto settings = object(payload.value(L("settings"))))
        values = object(settings->value(L("preferences")));
    if (!values)
        values = object(payload.value(L("preferences")));
    if (!values)
        return;
    // The order is tied to NativeAccountPreference, because the index is cast to it:
    // "notifications" at index 4 sets the flag for NativeAccountPreference(4). A new name needs
    // the matching enum value and a higher loop bound.
    static const char *const keys[] = {"meetingAi", "chatClearing", "projectMemory", "mobileSync", "notifications",
                                       "meetingNotifications", "taskDeadlineNotifications", "projectTaskNotifications"};
    // A flag missing from the payload counts as on.
    for (int i = 0; i < 8; ++i)
        m_d.preferences.flag(NativeAccountPreference(i)) = boolean(values->value(QLatin1String(keys[i])), true);
    m_d.preferences.notificationDefaultsMigrated = true;
    const QString mode = string(values->value(L("appearanceMode")), L("system"));
    // A mode outside the three known ones, such as "sepia", becomes "system".
    m_d.preferences.appearanceMode = (mode == L("system") || mode == L("light") || mode == L("dark")) ? mode : L("system");
    m_d.preferences.contentLanguage = NativeContentLanguage::normalized(string(values->value(L("contentLanguage"))));
    m_d.preferences.calendarConnections = NativeCalendarConnection::fromDictionary(object(values->value(L("calendarConnections"))));
    m_d.persistPreferences();
    // Records that the local preferences now belong to this profile, which lets editSettingsData()
    // send them in place of the remote ones.
    m_d.defaults().setValue(preferencesOwnerKey, m_d.profile.id);
    emit m_store.stateChanged();
}

QCoro::Task<QJsonObject> AccountProfileSync::loadCloudPayload()
{
    try {
        co_return co_await m_d.requests.requestJSON(L("/api/cloud-rows"), L("GET"), std::nullopt, m_store.storedAccessToken());
    } catch (...) {
        // Without a Supabase configuration there is no second source, so the error goes to the
        // caller. The direct reads stand after the handler because C++ allows no co_await inside a
        // catch block.
        if (!m_store.hasSupabaseConfig())
            throw;
    }
    // The backend's error is dropped: the direct table reads decide. They are read one after
    // another; the first failure in table order fails the whole read either way.
    QJsonObject rowsByTable;
    for (const char *table : {"tovrin_sessions", "tovrin_projects", "tovrin_tasks", "tovrin_meetings"})
        rowsByTable.insert(QLatin1String(table), co_await directRows(QLatin1String(table)));
    QJsonObject payload;
    payload.insert(L("rowsByTable"), rowsByTable);
    payload.insert(L("loadedAt"), m_d.nowText());
    co_return payload;
}

QCoro::Task<QJsonArray> AccountProfileSync::directRows(QString table)
{
    // Unlike the settings read, a missing id gives an empty list here, which is later counted as
    // 0.
    if (m_d.profile.id.isEmpty())
        co_return QJsonArray();
    QList<QPair<QString, QString>> headers;
    // The range is inclusive, so this asks for the first 1000 rows. Only ids are selected, since
    // applyCloudPayload() just counts the rows.
    headers.append({L("Range"), L("0-999")});
    const QJsonValue reply = co_await m_d.requests.requestSupabaseValue(L("/rest/v1/") + table + L("?select=id"), L("GET"),
                                                           std::nullopt, m_store.storedAccessToken(), headers);
    const auto rows = arrayOfObjects(reply);
    if (!rows)
        throw NativeAccountError::invalidResponse();
    co_return *rows;
}

void AccountProfileSync::applyCloudPayload(const QJsonObject &payload)
{
    const QJsonObject rows = object(payload.value(L("rowsByTable"))).value_or(QJsonObject());
    // A table that is missing or not an array counts as 0.
    auto count = [&rows](const char *table) -> qint64 {
        const QJsonValue value = rows.value(QLatin1String(table));
        return value.isArray() ? value.toArray().size() : 0;
    };
    NativeCloudOverview overview;
    overview.sessions = count("tovrin_sessions");
    overview.projects = count("tovrin_projects");
    overview.tasks = count("tovrin_tasks");
    overview.meetings = count("tovrin_meetings");
    // The snapshot is used only when all four counts are 0, so the two sources do not mix: 0
    // sessions with 3 tasks stays that way. A payload built from the direct reads has no snapshot
    // and keeps its zeros.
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
    m_d.cloudOverview = overview;
    emit m_store.stateChanged();
}

// ---- Profile and preference writes

QCoro::Task<> AccountProfileSync::saveDisplayName(QString name)
{
    if (!m_store.isSignedIn()) {
        m_d.setMessage(L("Sign in before saving your name."));
        co_return;
    }
    // Must clean the text just as AccountNameEditViewModel::cleanName() does. The name page closes
    // when the stored name equals its own cleaned text, so a difference would keep it open.
    static const QRegularExpression spaces(L("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QString cleaned = name.replace(spaces, L(" ")).trimmed();
    if (cleaned.isEmpty()) {
        m_d.setMessage(L("Name is required."));
        co_return;
    }
    m_d.isSavingProfile = true;
    emit m_store.stateChanged();
    try {
        // The cut follows the cleaning, so 85 cleaned characters are sent as the first 80. The
        // name in the reply, not the typed one, goes into the profile.
        const QJsonObject reply = co_await saveProfilePayload(leftCharacters(cleaned, 80));
        applyProfilePayload(reply);
        m_d.setMessage(L("Profile name saved."));
    } catch (const std::exception &error) {
        m_d.setMessage(TovrinNativeCaptureAPI::sentenceFor(error));
    }
    // Reached after a success and after a caught error alike, so the page can save again.
    m_d.isSavingProfile = false;
    emit m_store.stateChanged();
}

QCoro::Task<QJsonObject> AccountProfileSync::saveProfilePayload(QString displayName)
{
    if (m_store.hasSupabaseConfig()) {
        QJsonObject data;
        // The same name goes under three metadata keys, which keeps them from disagreeing.
        data.insert(L("name"), displayName);
        data.insert(L("full_name"), displayName);
        data.insert(L("display_name"), displayName);
        QJsonObject body;
        body.insert(L("data"), data);
        const QJsonValue user = co_await m_d.requests.requestSupabaseValue(L("/auth/v1/user"), L("PUT"), QJsonValue(body),
                                                              m_store.storedAccessToken());
        if (!user.isObject())
            throw NativeAccountError::invalidResponse();
        co_return profilePayload(user.toObject());
    }
    QJsonObject body;
    body.insert(L("displayName"), displayName);
    co_return co_await m_d.requests.requestJSON(L("/api/user-profile"), L("PATCH"), body, m_store.storedAccessToken());
}

void AccountProfileSync::setPreference(NativeAccountPreference preference, bool enabled)
{
    // The change is stored and announced before the save starts, so the page shows it without
    // waiting for the network.
    m_d.preferences.flag(preference) = enabled;
    switch (preference) {
    case NativeAccountPreference::meetingAi:
        // chatClearing goes off together with meetingAi, but turning meetingAi on does not bring
        // it back.
        if (!enabled)
            m_d.preferences.chatClearing = false;
        break;
    case NativeAccountPreference::notifications:
        // Only switching off is passed down; switching on leaves the three detailed flags as they
        // are.
        if (!enabled) {
            m_d.preferences.meetingNotifications = false;
            m_d.preferences.taskDeadlineNotifications = false;
            m_d.preferences.projectTaskNotifications = false;
        }
        break;
    case NativeAccountPreference::meetingNotifications:
    case NativeAccountPreference::taskDeadlineNotifications:
    case NativeAccountPreference::projectTaskNotifications:
        // The main flag follows its three parts: turning on one of them turns it on, and turning
        // off the last one turns it off.
        m_d.preferences.notifications = m_d.preferences.meetingNotifications || m_d.preferences.taskDeadlineNotifications
            || m_d.preferences.projectTaskNotifications;
        break;
    default:
        break;
    }
    m_d.persistPreferences();
    emit m_store.stateChanged();
    Tasks::launch(saveSettings(), &m_store);
}

void AccountProfileSync::setContentLanguage(const QString &code)
{
    m_d.preferences.contentLanguage = NativeContentLanguage::normalized(code);
    m_d.persistPreferences();
    emit m_store.stateChanged();
    Tasks::launch(saveSettings(), &m_store);
}

QCoro::Task<> AccountProfileSync::saveSettings()
{
    // Comes before the sign-in check, so a change made while signed out is still kept locally.
    m_d.persistPreferences();
    if (!m_store.isSignedIn())
        co_return;
    // One save in flight: a change made meanwhile is sent next, with the latest local state.
    if (m_saveRunning) {
        // Two changes made during one save both set this same flag, so a single further save
        // carries both.
        m_saveAgain = true;
        co_return;
    }
    m_saveRunning = true;
    m_d.isSavingSettings = true;
    emit m_store.stateChanged();
    do {
        // Cleared before the wait; a call that arrives during it sets the flag again and the loop
        // runs once more.
        m_saveAgain = false;
        const qint64 generation = m_d.sessionGeneration;
        try {
            const QJsonObject reply = co_await saveSettingsPayload();
            // Only the newest save's reply is applied.
            if (m_d.sessionGeneration == generation && !m_saveAgain) {
                // Applying an outdated reply would undo what the user changed during the wait.
                applySettingsPayload(reply);
                m_d.setMessage(L("Settings saved."));
            }
        } catch (const std::exception &error) {
            // When another save follows, its result decides the message, so this error is passed
            // over.
            if (!m_saveAgain)
                m_d.setMessage(TovrinNativeCaptureAPI::sentenceFor(error));
        }
        // A pending change belongs to the session it was made in and is not sent for another one.
        if (m_d.sessionGeneration != generation || !m_store.isSignedIn())
            m_saveAgain = false;
    } while (m_saveAgain);
    m_saveRunning = false;
    m_d.isSavingSettings = false;
    emit m_store.stateChanged();
}

QCoro::Task<QJsonObject> AccountProfileSync::saveSettingsPayload()
{
    // The backend takes the preferences alone, while the direct way writes a whole row and
    // therefore reads the stored one first.
    if (m_store.hasSupabaseConfig())
        co_return settingsPayload(co_await upsertDirectSettings());
    QJsonObject body;
    body.insert(L("preferences"), m_d.preferences.dictionary());
    co_return co_await m_d.requests.requestJSON(L("/api/user-settings"), L("PATCH"), body, m_store.storedAccessToken());
}

void AccountProfileSync::editSettingsData(QJsonObject &data)
{
    const QJsonObject local = m_d.preferences.dictionary();
    const QJsonObject remote = object(data.value(L("preferences"))).value_or(QJsonObject());
    const QVariant owner = m_d.defaults().value(preferencesOwnerKey);
    const bool ownedHere = owner.isValid() && owner.toString() == m_d.profile.id;
    // Local preferences are sent if they belong to this profile or nothing is stored remotely.
    // With owner "u1", profile "u2" and remote preferences present, the remote ones are kept, so
    // another account's choices do not replace them.
    QJsonObject base = (!remote.isEmpty() && !ownedHere) ? remote : local;
    const std::optional<QJsonObject> remoteConnections =
        remote.isEmpty() ? std::nullopt : object(remote.value(L("calendarConnections")));
    // Calendar connections are merged from both sides, whichever side supplied the rest.
    const auto merged = NativeCalendarConnection::merged(remoteConnections, object(local.value(L("calendarConnections"))));
    base.insert(L("calendarConnections"), NativeCalendarConnection::dictionary(merged));
    data.insert(L("preferences"), base);
}

QCoro::Task<QJsonObject> AccountProfileSync::upsertDirectSettings()
{
    if (m_d.profile.id.isEmpty())
        throw NativeAccountError::server(L("Your session expired. Sign in again."));
    const auto stored = co_await directSettingsRow();
    // Starting from the stored data keeps its other keys, because editSettingsData() replaces only
    // "preferences".
    QJsonObject data = stored ? object(stored->value(L("data"))).value_or(QJsonObject()) : QJsonObject();
    editSettingsData(data);
    // Uses the same column-then-data order as settingsPayload(), so writing does not change which
    // workspace and session are read back.
    QString workspace = stored ? string(stored->value(L("active_workspace_id"))) : QString();
    if (workspace.isEmpty())
        workspace = string(data.value(L("activeWorkspaceId")));
    QString session = stored ? string(stored->value(L("current_session_id"))) : QString();
    if (session.isEmpty())
        if (const auto current = object(data.value(L("currentSession"))))
            session = string(current->value(L("id")));
    QJsonObject row;
    row.insert(L("user_id"), m_d.profile.id);
    row.insert(L("active_workspace_id"), workspace);
    row.insert(L("current_session_id"), session);
    row.insert(L("data"), data);
    row.insert(L("updated_at"), m_d.nowText());
    QList<QPair<QString, QString>> headers;
    // Together with on_conflict=user_id this turns the insert into an update when the user already
    // has a row, and asks for the stored row in the reply.
    headers.append({L("Prefer"), L("resolution=merge-duplicates,return=representation")});
    QJsonArray rowsToSend;
    rowsToSend.append(row);
    const QJsonValue reply = co_await m_d.requests.requestSupabaseValue(L("/rest/v1/tovrin_user_settings?on_conflict=user_id"),
                                                           L("POST"), QJsonValue(rowsToSend), m_store.storedAccessToken(),
                                                           headers);
    const auto rows = arrayOfObjects(reply);
    if (!rows)
        throw NativeAccountError::invalidResponse();
    // An empty array still counts as success, and the row as sent stands in for the stored one.
    co_return rows->isEmpty() ? row : rows->first().toObject();
}

QCoro::Task<> AccountProfileSync::saveAndApplySettings()
{
    // Unlike saveSettings(), this lets errors reach the caller and sets neither the message nor
    // the saving flag. A reply that arrives after the session changed is dropped.
    const qint64 generation = m_d.sessionGeneration;
    const QJsonObject reply = co_await saveSettingsPayload();
    if (m_d.sessionGeneration == generation)
        applySettingsPayload(reply);
}
