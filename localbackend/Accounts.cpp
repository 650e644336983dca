/*
 * Creates, looks up, signs in and removes accounts, stored as JSON rows in one table of the shared
 * State. E-mail addresses are trimmed and lowercased both on writing and on lookup, so the two
 * sides agree. hashPassword() packs the method, round count, salt and key into one string, and
 * checkPassword() reads them back from it to derive the key again. Rows returned by create(),
 * byEmail(), byId() and signIn() still carry the hash, so pass them through publicUser() before
 * showing them.
 */
#include "Accounts.h"

#include "State.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {

const QString accountsTable = QStringLiteral("_accounts");
const int iterations = 20000;

// Folds the differences of all bytes together instead of stopping at the first, so the time taken
// does not tell how many leading bytes matched.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString normalEmail(const QString &email) { return email.trimmed().toLower(); }

} // namespace

Accounts::Accounts(State &state, std::function<QString()> nowText)
    : m_state(state), m_nowText(std::move(nowText))
{
}

Table &Accounts::table()
{
    return m_state.table(accountsTable);
}

QString Accounts::hashPassword(const QString &password)
{
    // The salt can start uninitialized because the next call overwrites all of it: 4 values of 4
    // bytes make 16.
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt, iterations, 32);
    // Base64 contains no "$", so checkPassword() can split the text into exactly four parts.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool Accounts::checkPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    // The round count comes from the stored text, not from the constant, so older hashes stay
    // checkable after the constant changes.
    const int rounds = parts[1].toInt(&ok);
    if (!ok || rounds < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(),
                                                              salt, rounds, expected.size());
    // An empty stored key is refused outright, since it would equal a derived key of length zero.
    return !expected.isEmpty() && sameBytes(key, expected);
}

std::optional<QJsonObject> Accounts::create(const QString &email, const QString &password,
                                            const QJsonObject &extra)
{
    const QString normal = normalEmail(email);
    if (normal.isEmpty() || byEmail(normal))
        return std::nullopt;
    // The caller's extra fields go in first, so they cannot replace the e-mail, hash or timestamps
    // set below.
    QJsonObject row = extra;
    row.insert(QStringLiteral("email"), normal);
    row.insert(QStringLiteral("password_hash"), hashPassword(password));
    row.insert(QStringLiteral("created_at"), m_nowText());
    row.insert(QStringLiteral("updated_at"), m_nowText());
    return table().insert(row);
}

std::optional<QJsonObject> Accounts::byEmail(const QString &email)
{
    return table().findOne({Condition::eq(QStringLiteral("email"), normalEmail(email))});
}

std::optional<QJsonObject> Accounts::byId(const QString &id)
{
    if (id.isEmpty())
        return std::nullopt;
    return table().find(id);
}

std::optional<QJsonObject> Accounts::signIn(const QString &email, const QString &password)
{
    const auto row = byEmail(email);
    if (!row || !checkPassword(password, row->value(QStringLiteral("password_hash")).toString()))
        return std::nullopt;
    return row;
}

void Accounts::setPassword(const QString &id, const QString &password)
{
    table().update({Condition::eq(QStringLiteral("id"), id)},
                   QJsonObject{{QStringLiteral("password_hash"), hashPassword(password)},
                               {QStringLiteral("updated_at"), m_nowText()}});
}

bool Accounts::remove(const QString &id)
{
    return !table().remove({Condition::eq(QStringLiteral("id"), id)}).isEmpty();
}

QJsonObject Accounts::publicUser(const QJsonObject &row)
{
    QJsonObject user = row;
    user.remove(QStringLiteral("password_hash"));
    return user;
}
