#pragma once

#include "account/AccountStore.h"

struct AccountStorePrivate;

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

// The account kept in step with the services: the account refresh (profile, age and terms
// checks, settings, cloud overview), the display name and preference writes (one settings save
// in flight, a change meanwhile sent next), through the product backend or the database
// service's tables directly. Works on its store's state; main thread only.
class AccountProfileSync
{
public:
    explicit AccountProfileSync(AccountStore &store, AccountStorePrivate &state) : m_store(store), m_d(state) {}

    QCoro::Task<> refreshAccount();
    QCoro::Task<> bootstrapIfNeeded();
    void applyProfilePayload(const QJsonObject &payload);
    void applySettingsPayload(const QJsonObject &payload);
    void applyCloudPayload(const QJsonObject &payload);
    static QJsonObject profilePayload(const QJsonObject &user);
    static QJsonObject settingsPayload(const std::optional<QJsonObject> &row);

    QCoro::Task<> saveDisplayName(QString name);
    void setPreference(NativeAccountPreference preference, bool enabled);
    void setContentLanguage(const QString &code);
    QCoro::Task<> saveSettings();
    // Saves the preferences and applies the reply unless the session changed meanwhile.
    QCoro::Task<> saveAndApplySettings();

private:
    QCoro::Task<QJsonObject> loadProfilePayload();
    QCoro::Task<QJsonObject> loadSettingsPayload();
    QCoro::Task<QJsonObject> loadCloudPayload();
    QCoro::Task<std::optional<QJsonObject>> directSettingsRow();
    QCoro::Task<QJsonArray> directRows(QString table);
    QCoro::Task<QJsonObject> saveProfilePayload(QString displayName);
    QCoro::Task<QJsonObject> saveSettingsPayload();
    QCoro::Task<QJsonObject> upsertDirectSettings();
    void editSettingsData(QJsonObject &data);

    AccountStore &m_store;
    AccountStorePrivate &m_d;
    bool m_saveRunning = false;
    bool m_saveAgain = false;
};
