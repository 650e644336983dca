/*
 * Keeps a list of living key sets and installs the newest in BundleInfo. The first one made saves
 * the process's own keys; destroying one reinstalls whichever is then last, or the saved keys when
 * none is left. Edits reach the process only from the set in effect.
 */
#include "BundleKeys.h"

#include <QList>
#include <optional>

namespace {
const QString absentBundle = QStringLiteral("/nonexistent/bundle.ini");

// The keys alive, oldest first (the last is in effect), and the process's keys from before the
// first of them.
QList<const BundleKeys *> &alive()
{
    static QList<const BundleKeys *> list;
    return list;
}
std::optional<BundleInfo> &before()
{
    static std::optional<BundleInfo> keys;
    return keys;
}
} // namespace

BundleKeys::BundleKeys()
    : BundleKeys(absentBundle, QProcessEnvironment())
{
}

BundleKeys::BundleKeys(const QUrl &backend, std::initializer_list<std::pair<QString, QString>> keys)
    : BundleKeys(keys)
{
    set(QStringLiteral("TovrinBackendURL"), backend);
}

BundleKeys::BundleKeys(std::initializer_list<std::pair<QString, QString>> keys)
    : BundleKeys()
{
    for (const auto &[key, value] : keys)
        m_keys.insert(key, value);
    // The constructor delegated to has already applied an empty set, so the inserted keys need
    // this second apply.
    apply();
}

BundleKeys::BundleKeys(const QString &bundleFile, const QProcessEnvironment &environment)
    : m_file(bundleFile)
    , m_keys(environment)
{
    // A later set must not save here, or it would record another set's keys as the process's own.
    if (alive().isEmpty())
        before() = BundleInfo::shared();
    alive().append(this);
    apply();
}

BundleKeys::BundleKeys(BundleKeys &&other) noexcept
    : m_file(other.m_file)
    , m_keys(other.m_keys)
{
    // Takes the other's place among the keys alive; the other then goes without a trace.
    const qsizetype at = alive().indexOf(&other);
    // No apply is needed: the copied file and keys equal those already installed.
    if (at >= 0)
        alive()[at] = this;
}

BundleKeys::~BundleKeys()
{
    // A moved-from object is no longer listed, so its end changes nothing.
    if (!alive().removeOne(this))
        return;
    if (!alive().isEmpty()) {
        alive().constLast()->apply();
    } else if (before()) {
        BundleInfo::setShared(*before());
        before().reset();
    }
}

BundleKeys &BundleKeys::set(const QString &key, const QString &value)
{
    m_keys.insert(key, value);
    applyIfInEffect();
    return *this;
}

BundleKeys &BundleKeys::remove(const QString &key)
{
    m_keys.remove(key);
    applyIfInEffect();
    return *this;
}

BundleKeys &BundleKeys::database(const QUrl &url, const QString &anonKey)
{
    // Inserted directly, so that set() installs both keys together.
    m_keys.insert(QStringLiteral("TovrinSupabaseURL"), url.toString());
    return set(QStringLiteral("TovrinSupabaseAnonKey"), anonKey);
}

void BundleKeys::apply() const
{
    BundleInfo::setShared(BundleInfo(m_file, m_keys));
}

void BundleKeys::applyIfInEffect() const
{
    if (!alive().isEmpty() && alive().constLast() == this)
        apply();
}
