// Test and demo controls for the sign-up and age road: a sign-up that must be confirmed by
// e-mail, and an account that must confirm its age again.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QJsonObject>

static RouteRegistration reg("signupcontrol", [](LocalBackend &b) {
    // {"email": ...}: the next sign-up with that address creates the account but answers
    // without a session, as when the service waits for the address to be confirmed.
    b.route("POST", QStringLiteral("/__control/signup-confirmation"), [&b](Request &req) {
        const QString email = req.json().value(QStringLiteral("email")).toString().trimmed().toLower();
        if (email.isEmpty())
            return Reply::error(400, QStringLiteral("\"email\" is required."));
        b.state().table(QStringLiteral("_signup_confirmations"))
            .upsert(QJsonObject{{QStringLiteral("email"), email}}, {QStringLiteral("email")});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    });

    // {"email": ...}: that account must confirm its age again before it goes on.
    b.route("POST", QStringLiteral("/__control/require-age-confirmation"), [&b](Request &req) {
        const auto account = b.accounts().byEmail(req.json().value(QStringLiteral("email")).toString());
        if (!account)
            return Reply::error(404, QStringLiteral("No such account."));
        b.accounts().table().update({Condition::eq(QStringLiteral("id"), account->value(QStringLiteral("id")))},
                                    QJsonObject{{QStringLiteral("age_confirmation_required"), true}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    });
});
