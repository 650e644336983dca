#pragma once

// Accounts of the local backend, in the internal table "_accounts". Passwords are kept only
// as salted PBKDF2-SHA256 hashes.

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

class State;
class Table;

class Accounts
{
public:
    Accounts(State &state, std::function<QString()> nowText);

    Table &table();

    // Nothing when the e-mail is taken (compared case-insensitively) or empty.
    std::optional<QJsonObject> create(const QString &email, const QString &password,
                                      const QJsonObject &extra = {});
    std::optional<QJsonObject> byEmail(const QString &email);
    std::optional<QJsonObject> byId(const QString &id);
    // The account when the password is right.
    std::optional<QJsonObject> signIn(const QString &email, const QString &password);
    void setPassword(const QString &id, const QString &password);
    bool remove(const QString &id);

    // The row without its secrets: what a "user" object may show.
    static QJsonObject publicUser(const QJsonObject &row);

    static QString hashPassword(const QString &password);
    static bool checkPassword(const QString &password, const QString &stored);

private:
    State &m_state;
    std::function<QString()> m_nowText;
};
