/*
 * Feeds the tutor memory rows of the settings from the account store. load() and clear() are
 * coroutines that set a busy flag, announce it, wait for the store and then write either the
 * memory or an error sentence. A single changed() signal covers all properties, so it has to
 * follow each group of state changes.
 */
#include "settings/MacTutorMemoryRowsModel.h"

#include "account/AccountStore.h"
#include "backend/NativeCaptureError.h"
#include "platform/Tasks.h"

#include <QVariantMap>

MacTutorMemoryRowsModel::MacTutorMemoryRowsModel(AccountStore *account, QObject *parent)
    : QObject(parent), m_account(account)
{
    // Every sign-in and sign-out reads again, dropping a read begun before.
    connect(&this->account(), &AccountStore::authStateVersionChanged, this, [this] {
        // Before the rows first appear a sign-in change reads nothing; appear() does the first
        // read.
        if (m_appeared)
            Tasks::launch(load(), this);
    });
}

AccountStore &MacTutorMemoryRowsModel::account() const
{
    Q_ASSERT(m_account);
    return *m_account;
}

QString MacTutorMemoryRowsModel::detail() const
{
    // An error outranks the loading text, which still shows on a retry because load() clears the
    // error first.
    if (!m_error.isEmpty())
        return m_error;
    if (m_isLoading)
        return QStringLiteral("Loading\u2026");
    return m_memory.summary();
}

QVariantList MacTutorMemoryRowsModel::lines() const
{
    QVariantList out;
    const auto line = [&out](const QString &label, const QString &value) {
        out.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    };
    // Without this an empty memory would still list "Hints only", the one line added
    // unconditionally below.
    if (m_memory.isEmpty())
        return out;
    if (!m_memory.name.isEmpty())
        line(QStringLiteral("Name"), m_memory.name);
    if (!m_memory.level.isEmpty())
        line(QStringLiteral("Level"), m_memory.level);
    line(QStringLiteral("Hints only"), m_memory.hintsOnly ? QStringLiteral("On") : QStringLiteral("Off"));
    if (!m_memory.struggled.isEmpty())
        line(QStringLiteral("Found hard before"), m_memory.struggled.join(QStringLiteral(", ")));
    return out;
}

QCoro::Task<> MacTutorMemoryRowsModel::load()
{
    // Raised before the sign-in check, so signing out also outdates a read still waiting.
    const quint64 generation = ++m_loadGeneration;
    if (!account().isSignedIn()) {
        // A read still under way belongs to the account that is gone.
        m_isLoading = false;
        m_memory = NativeTutorMemory();
        emit changed();
        co_return;
    }
    m_isLoading = true;
    m_error.clear();
    emit changed();
    Tasks::Guard guard(this);
    const auto read = co_await guard(Tasks::attempt(account().tutorMemory()));
    // If read 1 returns after read 2 has begun, 1 != 2 and it leaves everything alone, m_isLoading
    // included, since that flag now belongs to read 2.
    if (generation != m_loadGeneration)
        co_return;
    if (read)
        m_memory = *read.value;
    else
        m_error = TovrinNativeCaptureAPI::sentenceFor(read.error);
    m_isLoading = false;
    emit changed();
}

QCoro::Task<> MacTutorMemoryRowsModel::clear()
{
    // Turns canClear() false, so a second startClear() does nothing while this one waits.
    m_isClearing = true;
    m_error.clear();
    emit changed();
    Tasks::Guard guard(this);
    const auto cleared = co_await guard(Tasks::attempt(account().clearTutorMemory()));
    // The store's answer replaces the memory; after a failure the old lines stay beside the error.
    if (cleared)
        m_memory = *cleared.value;
    else
        m_error = TovrinNativeCaptureAPI::sentenceFor(cleared.error);
    m_isClearing = false;
    emit changed();
}

void MacTutorMemoryRowsModel::appear()
{
    // Only the first appearance reads; later reads come from sign-in changes.
    if (m_appeared)
        return;
    m_appeared = true;
    Tasks::launch(load(), this);
}

void MacTutorMemoryRowsModel::startClear()
{
    if (!canClear())
        return;
    Tasks::launch(clear(), this);
}
