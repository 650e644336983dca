// Demo data for the session screen's sharing: the demo account's "Weekly product sync" is
// shared with the teammate, so its share button shows a count and its discussion tab is offered.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QJsonObject>
#include <QUuid>

namespace {

// Shares a session that must already exist: this function inserts none, so without a matching
// title no share is added. The teammate's account is still created in that case, because that step
// comes before the search.
void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const QString teammateEmail = QStringLiteral("sam@example.com");
    auto teammate = b.accounts().byEmail(teammateEmail);
    if (!teammate)
        teammate = b.accounts().create(teammateEmail, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Sam Rivera")}});
    if (!teammate)
        return;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_sessions"))
                                      .select({{Condition::eq(QStringLiteral("user_id"), me)}})) {
        // The title is taken from the `data` object, not from the row's `title` column. A row
        // without `data` gives an empty title and is skipped. The loop does not stop at the first
        // match, so each session with this title gets its own share.
        if (row.value(QStringLiteral("data")).toObject().value(QStringLiteral("title")).toString()
            != QLatin1String("Weekly product sync"))
            continue;
        // The demo account is the owner here and the teammate the invited one. The insert goes to
        // the shares table, not to the sessions being looped over.
        b.state().table(QStringLiteral("tovrin_session_shares")).insert(QJsonObject{
            {QStringLiteral("owner_user_id"), me},
            {QStringLiteral("session_id"), row.value(QStringLiteral("id")).toString()},
            {QStringLiteral("invited_email"), teammateEmail},
            {QStringLiteral("invite_code"), QUuid::createUuid().toString(QUuid::Id128).left(12)},
            {QStringLiteral("created_at"), b.nowText()},
            {QStringLiteral("removed_by_recipient"), false},
        });
    }
}

} // namespace

static RouteRegistration reg("demo-sharing",
                             [](LocalBackend &b) { b.addSeeder(QStringLiteral("sharing"), seed); });
