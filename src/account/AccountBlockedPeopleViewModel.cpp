/*
 * Loads the account's blocked list from the backend and takes people off it after a successful
 * unblock. appear() and startUnblock() launch the two coroutines, which each get a token through
 * accessToken(), make one backend call and emit changed() at the end. Tasks::attempt hands a
 * failure back as a value, so it becomes status text instead of leaving the coroutine as an
 * exception.
 */
#include "account/AccountBlockedPeopleViewModel.h"
#include "account/AccountTokens.h"

#include "account/AccountStore.h"
#include "backend/NativeCaptureError.h"
#include "platform/Tasks.h"

AccountBlockedPeopleViewModel::AccountBlockedPeopleViewModel(AccountStore *account, QObject *parent)
    : QObject(parent),
      m_account(account),
      m_people([](const Person &p) { return p.userId; },
               {{"userId", [](const Person &p) { return QVariant(p.userId); }},
                {"name", [](const Person &p) { return QVariant(p.name); }}})
{
}

AccountStore &AccountBlockedPeopleViewModel::account() const
{
    Q_ASSERT(m_account);
    return *m_account;
}

QString AccountBlockedPeopleViewModel::messageLine() const
{
    if (!m_status.isEmpty())
        return m_status;
    // Until the first load ends, an empty list only means the answer is not in yet, so m_loaded
    // has to be tested too.
    if (m_loaded && m_people.rowCount() == 0)
        return QStringLiteral("No one blocked");
    return {};
}

// Renewed when due (a failed renewal is ignored), then the stored token; a signed-out account
// sends none and shows the server's refusal.
QCoro::Task<QString> AccountBlockedPeopleViewModel::accessToken()
{
    Tasks::Guard guard(this);
    if (account().isSignedIn())
        co_await guard(Tasks::attempt(account().tokens().renewIfNeeded(false)));
    co_return account().storedAccessToken();
}

QCoro::Task<> AccountBlockedPeopleViewModel::load()
{
    Tasks::Guard guard(this);
    const QString token = co_await accessToken();
    const auto loaded = co_await guard(Tasks::attempt(TovrinNativeCaptureAPI::blockedDiscussionAuthors(token)));
    if (loaded) {
        m_people.setRecords(*loaded.value);
        m_status.clear();
    } else {
        m_status = TovrinNativeCaptureAPI::sentenceFor(loaded.error);
    }
    // Set after a failure as well: it means that a load has ended. messageLine() tests m_status
    // first, so a failed load does not read as an empty list.
    m_loaded = true;
    emit changed();
}

QCoro::Task<> AccountBlockedPeopleViewModel::unblock(QString userId)
{
    Tasks::Guard guard(this);
    const QString token = co_await accessToken();
    const auto done = co_await guard(Tasks::attempt(TovrinNativeCaptureAPI::unblockDiscussionAuthor(userId, token)));
    if (done) {
        // The records are read after the await, so a load that finished in the meantime is
        // filtered and not replaced by an older copy.
        QList<Person> kept = m_people.records();
        kept.removeIf([&](const Person &p) { return p.userId == userId; });
        m_people.setRecords(kept);
    } else {
        m_status = TovrinNativeCaptureAPI::sentenceFor(done.error);
    }
    emit changed();
}

void AccountBlockedPeopleViewModel::appear()
{
    Tasks::launch(load(), this);
}

void AccountBlockedPeopleViewModel::startUnblock(const QString &userId)
{
    Tasks::launch(unblock(userId), this);
}
