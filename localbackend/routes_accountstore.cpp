// The product backend's account endpoints: password sign-in, sign-up, reset and renewal, the
// profile and settings, the age, terms and tip checkpoints, account deletion, tutor memory,
// and the calendar provider tokens with their imports.
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"
#include "Tokens.h"

#include <QDate>
#include <QJsonArray>

namespace {

// The terms version accounts must accept: the one "/__control/terms" published, else the first.
QString termsVersion(LocalBackend &b)
{
    const QString published = b.state().document(QStringLiteral("_terms")).value(QStringLiteral("version")).toString();
    return published.isEmpty() ? QStringLiteral("2025-01") : published;
}
const QString settingsTable = QStringLiteral("tovrin_user_settings");
const QString providerTokens = QStringLiteral("_calendar_provider_tokens");

// The first non-empty name wins, in the order full_name, display_name, name, with the name column
// last. Metadata {"full_name": "", "name": "Ada"} gives "Ada". A handler that changes the name
// must therefore change the metadata too, since an older value there hides the column.
QString nameOf(const QJsonObject &row)
{
    const QJsonObject metadata = row.value(QStringLiteral("user_metadata")).toObject();
    for (const char *key : {"full_name", "display_name", "name"}) {
        const QString value = metadata.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            return value;
    }
    return row.value(QStringLiteral("name")).toString();
}

// Picks three fields of the account row, so columns such as birth_date and terms_version stay out
// of the reply. full_name is filled in from nameOf only when the key is absent; a full_name that
// is present but empty stays empty.
QJsonObject userOf(const QJsonObject &row)
{
    QJsonObject metadata = row.value(QStringLiteral("user_metadata")).toObject();
    const QString name = nameOf(row);
    if (!name.isEmpty() && !metadata.contains(QStringLiteral("full_name")))
        metadata.insert(QStringLiteral("full_name"), name);
    return QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                       {QStringLiteral("email"), row.value(QStringLiteral("email"))},
                       {QStringLiteral("user_metadata"), metadata}};
}

// Sign-in and sign-up leave refreshToken empty and get a newly issued one. Renewal passes the
// token that the rotation produced, because issuing here as well would give the account a second
// refresh token for one request.
QJsonObject sessionOf(LocalBackend &b, const QJsonObject &row, const QString &refreshToken = {})
{
    const QString id = row.value(QStringLiteral("id")).toString();
    return QJsonObject{
        {QStringLiteral("access_token"), b.tokens().accessToken(id, row.value(QStringLiteral("email")).toString())},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), b.tokens().accessTokenSeconds()},
        {QStringLiteral("refresh_token"), refreshToken.isEmpty() ? b.tokens().issueRefreshToken(id) : refreshToken},
        {QStringLiteral("user"), userOf(row)},
    };
}

QJsonObject profileOf(const QJsonObject &row)
{
    return QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                       {QStringLiteral("email"), row.value(QStringLiteral("email"))},
                       {QStringLiteral("displayName"), nameOf(row)},
                       {QStringLiteral("accountType"), QStringLiteral("Personal account")}};
}

// Whole Gregorian years from the birth date to today; -1 for a date that does not parse.
int ageOn(const QString &birthDate, const QDate &today)
{
    // A birth date in the future also gives -1. Otherwise the year difference is one too high
    // until the birthday: born 2012-06-15, 2025 - 2012 is 13, less one on 2025-06-14 and kept from
    // the next day on. Someone born on 29 February turns a year older on 1 March in a common year.
    const QDate born = QDate::fromString(birthDate, QStringLiteral("yyyy-MM-dd"));
    if (!born.isValid() || born > today)
        return -1;
    int years = today.year() - born.year();
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
        --years;
    return years;
}

// An id that matches no account changes nothing, and this helper does not report it, so handlers
// that owe a 404 look the account up first.
void patchAccount(LocalBackend &b, const QString &id, const QJsonObject &patch)
{
    b.accounts().table().update({Condition::eq(QStringLiteral("id"), id)}, patch);
}

// Reading and saving both answer through this function, so the client gets one shape. An account
// without a row gets empty strings, and preferences appears only when an object is stored, which
// lets the client tell no saved preferences from an empty set.
QJsonObject settingsReply(const std::optional<QJsonObject> &row)
{
    const QJsonObject data = row ? row->value(QStringLiteral("data")).toObject() : QJsonObject();
    QJsonObject settings{
        {QStringLiteral("activeWorkspaceId"), row ? row->value(QStringLiteral("active_workspace_id")).toString() : QString()},
        {QStringLiteral("currentSessionId"), row ? row->value(QStringLiteral("current_session_id")).toString() : QString()},
        {QStringLiteral("updatedAt"), row ? row->value(QStringLiteral("updated_at")).toString() : QString()},
    };
    if (data.value(QStringLiteral("preferences")).isObject())
        settings.insert(QStringLiteral("preferences"), data.value(QStringLiteral("preferences")));
    return QJsonObject{{QStringLiteral("settings"), settings}};
}

} // namespace

// The handlers without signedIn are those a client calls before it has an access token or after it
// ran out: sign-in, sign-up, recovery and renewal. The rest act on req.userId and take no account
// id from the request.
static RouteRegistration reg("accountstore", [](LocalBackend &b) {
    // ---- Password sign-in, sign-up, reset and renewal
    b.route("POST", QStringLiteral("/api/auth/password"), [&b](Request &req) {
        const QJsonObject body = req.json();
        const auto account = b.accounts().signIn(body.value(QStringLiteral("email")).toString(),
                                                 body.value(QStringLiteral("password")).toString());
        if (!account)
            return Reply::error(400, QStringLiteral("Invalid login credentials"));
        return Reply::json(sessionOf(b, *account));
    });

    b.route("POST", QStringLiteral("/api/auth/signup"), [&b](Request &req) {
        const QJsonObject body = req.json();
        const QString email = body.value(QStringLiteral("email")).toString().trimmed();
        const QString password = body.value(QStringLiteral("password")).toString();
        if (email.isEmpty() || password.size() < 8)
            return Reply::error(400, QStringLiteral("Enter an email and a password of at least 8 characters."));
        // ageOn gives -1 for a missing, malformed or future date, and -1 is below 13, so those get
        // the same refusal as a child's date. The check comes before the address lookup, so a
        // refused visitor does not learn whether the address is taken.
        if (ageOn(body.value(QStringLiteral("birthDate")).toString(), b.now().date()) < 13)
            return Reply::error(403, QStringLiteral("We can't continue with this registration."));
        if (b.accounts().byEmail(email))
            return Reply::error(409, QStringLiteral("An account with this email already exists."));
        QJsonObject metadata = body.value(QStringLiteral("data")).toObject();
        const QString name = body.value(QStringLiteral("displayName")).toString();
        const auto account = b.accounts().create(email, password,
                                                 QJsonObject{{QStringLiteral("name"), name},
                                                             {QStringLiteral("user_metadata"), metadata},
                                                             {QStringLiteral("birth_date"), body.value(QStringLiteral("birthDate"))}});
        // create can still return nothing after the lookup above, and the account must not be
        // dereferenced then; the client gets the same 409 in both cases.
        if (!account)
            return Reply::error(409, QStringLiteral("An account with this email already exists."));
        // An address put on the confirmation list gets the created user without a session.
        const QString pending = QStringLiteral("_signup_confirmations");
        const QList<Condition> listed{Condition::eq(QStringLiteral("email"), email.toLower())};
        // The listing is used up by one sign-up. The account already exists at this point, so the
        // client gets a user without tokens and has to sign in to get a session. The lookup is in
        // lower case, so listed addresses have to be stored that way.
        if (b.state().table(pending).findOne(listed)) {
            b.state().table(pending).remove(listed);
            return Reply::json(QJsonObject{{QStringLiteral("user"), userOf(*account)}});
        }
        return Reply::json(sessionOf(b, *account));
    });

    b.route("POST", QStringLiteral("/api/auth/recover"), [](Request &req) {
        if (req.json().value(QStringLiteral("email")).toString().trimmed().isEmpty())
            return Reply::error(400, QStringLiteral("Enter your email address."));
        // Same answer whether or not the address has an account.
        return Reply::json(QJsonObject{
            {QStringLiteral("message"), QStringLiteral("If an account uses that email, a link to reset the password is on its way.")}});
    });

    b.route("POST", QStringLiteral("/api/auth/refresh"), [&b](Request &req) {
        QString successor;
        // The rotation comes first, as the token is the only proof of who is asking; the account
        // is then read anew, so a user deleted since the token was issued gets 401. The successor
        // goes to sessionOf, so the reply carries the rotated token.
        const auto userId = b.tokens().rotateRefreshToken(req.json().value(QStringLiteral("refreshToken")).toString(), &successor);
        if (!userId)
            return Reply::error(401, QStringLiteral("Invalid refresh token."));
        const auto account = b.accounts().byId(*userId);
        if (!account)
            return Reply::error(401, QStringLiteral("User not found."));
        return Reply::json(sessionOf(b, *account, successor));
    });

    // ---- Profile and settings
    b.route("GET", QStringLiteral("/api/user-profile"), b.signedIn([&b](Request &req) {
        const auto account = b.accounts().byId(req.userId);
        if (!account)
            return Reply::error(404, QStringLiteral("Account not found."));
        return Reply::json(QJsonObject{
            {QStringLiteral("profile"), profileOf(*account)},
            {QStringLiteral("ageConfirmationRequired"), account->value(QStringLiteral("age_confirmation_required")).toBool()},
            {QStringLiteral("seenTips"), account->value(QStringLiteral("seen_tips")).toArray()},
        });
    }));

    b.route("PATCH", QStringLiteral("/api/user-profile"), b.signedIn([&b](Request &req) {
        const QString name = req.json().value(QStringLiteral("displayName")).toString().trimmed();
        auto account = b.accounts().byId(req.userId);
        if (!account)
            return Reply::error(404, QStringLiteral("Account not found."));
        QJsonObject metadata = account->value(QStringLiteral("user_metadata")).toObject();
        // nameOf looks at the metadata before the name column, so all three keys have to change
        // with it. With full_name left at "Ann", a new name "Bea" in the column alone would never
        // show.
        for (const char *key : {"name", "full_name", "display_name"})
            metadata.insert(QLatin1String(key), name);
        patchAccount(b, req.userId, {{QStringLiteral("name"), name}, {QStringLiteral("user_metadata"), metadata}});
        // Read again after the patch, since account still holds the old values. The dereference
        // relies on the check above that the account exists.
        return Reply::json(QJsonObject{{QStringLiteral("profile"), profileOf(*b.accounts().byId(req.userId))}});
    }));

    b.route("GET", QStringLiteral("/api/user-settings"), b.signedIn([&b](Request &req) {
        return Reply::json(settingsReply(b.state().table(settingsTable).findOne({Condition::eq(QStringLiteral("user_id"), req.userId)})));
    }));

    b.route("PATCH", QStringLiteral("/api/user-settings"), b.signedIn([&b](Request &req) {
        const QJsonValue preferences = req.json().value(QStringLiteral("preferences"));
        if (!preferences.isObject())
            return Reply::error(400, QStringLiteral("preferences must be an object."));
        Table &table = b.state().table(settingsTable);
        // Starting from the stored row keeps the workspace and session ids and the other keys of
        // data, while preferences is replaced as a whole: stored {"a": 1} with sent {"b": 2}
        // leaves {"b": 2}. The first save starts from a row with just user_id, which the upsert
        // needs as its key.
        auto row = table.findOne({Condition::eq(QStringLiteral("user_id"), req.userId)}).value_or(QJsonObject{
            {QStringLiteral("user_id"), req.userId}});
        QJsonObject data = row.value(QStringLiteral("data")).toObject();
        data.insert(QStringLiteral("preferences"), preferences);
        row.insert(QStringLiteral("data"), data);
        row.insert(QStringLiteral("updated_at"), b.nowText());
        table.upsert(row, {QStringLiteral("user_id")});
        return Reply::json(settingsReply(row));
    }));

    // ---- Age, terms, tips
    b.route("POST", QStringLiteral("/api/account/age"), b.signedIn([&b](Request &req) {
        const int age = ageOn(req.json().value(QStringLiteral("birthDate")).toString(), b.now().date());
        // -1 has to be caught before the age limit, which it would also fail: a typing error gets
        // 400 and can be corrected, an age of 0 to 12 gets 403, and 13 or more clears the flag
        // that the profile reports.
        if (age < 0)
            return Reply::error(400, QStringLiteral("Enter a valid date of birth."));
        if (age < 13)
            return Reply::error(403, QStringLiteral("We can't continue with this registration."));
        patchAccount(b, req.userId, {{QStringLiteral("age_confirmation_required"), false},
                                     {QStringLiteral("age_confirmed_at"), b.nowText()}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.route("GET", QStringLiteral("/api/account/terms"), b.signedIn([&b](Request &req) {
        const auto account = b.accounts().byId(req.userId);
        // An account that has accepted nothing gives an empty string, which differs from the
        // current version and so needs acceptance. Publishing another version has the same effect
        // on accounts that accepted an earlier one.
        const QString accepted = account ? account->value(QStringLiteral("terms_version")).toString() : QString();
        const QString current = termsVersion(b);
        return Reply::json(QJsonObject{{QStringLiteral("termsVersion"), current},
                                       {QStringLiteral("needsAcceptance"), accepted != current},
                                       {QStringLiteral("title"), QStringLiteral("We updated our Terms")},
                                       {QStringLiteral("note"), QString()}});
    }));

    b.route("POST", QStringLiteral("/api/account/terms"), b.signedIn([&b](Request &req) {
        // The version recorded is the one current at this moment and not one named by the client,
        // so the reply returns it.
        const QString current = termsVersion(b);
        patchAccount(b, req.userId, {{QStringLiteral("terms_version"), current},
                                     {QStringLiteral("terms_accepted_at"), b.nowText()}});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("termsVersion"), current}});
    }));

    b.route("POST", QStringLiteral("/api/account/tip-seen"), b.signedIn([&b](Request &req) {
        const QString tip = req.json().value(QStringLiteral("tip")).toString().trimmed();
        if (tip.isEmpty())
            return Reply::error(400, QStringLiteral("tip is required."));
        const auto account = b.accounts().byId(req.userId);
        QJsonArray tips = account ? account->value(QStringLiteral("seen_tips")).toArray() : QJsonArray();
        if (!tips.contains(tip))
            tips.append(tip);
        patchAccount(b, req.userId, {{QStringLiteral("seen_tips"), tips}});
        // A tip closed here stays hidden for good.
        return Reply::json(QJsonObject{{QStringLiteral("tip"), tip}, {QStringLiteral("hiddenUntil"), QJsonValue::Null}});
    }));

    // ---- Deletion and tutor memory
    b.route("DELETE", QStringLiteral("/api/account"), b.signedIn([&b](Request &req) {
        // Refresh tokens go first, so the session cannot be renewed while the rest is cleared, and
        // the account row goes last. A table with rows by user_id is cleared by this loop only if
        // it is in the list.
        b.tokens().revokeRefreshTokens(req.userId);
        for (const QString table : {settingsTable, QStringLiteral("tovrin_tutor_profiles"), providerTokens,
                                    QStringLiteral("tovrin_calendar_connections")})
            b.state().table(table).remove({Condition::eq(QStringLiteral("user_id"), req.userId)});
        b.accounts().remove(req.userId);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    b.route("GET", QStringLiteral("/api/tutor/profile"), b.signedIn([&b](Request &req) {
        const auto row = b.state().table(QStringLiteral("tovrin_tutor_profiles"))
                             .findOne({Condition::eq(QStringLiteral("user_id"), req.userId)});
        // The client gets an empty object when no memory is stored, the same value the DELETE
        // below answers with, so it needs no separate case for an account without a row.
        return Reply::json(QJsonObject{{QStringLiteral("profile"), row ? row->value(QStringLiteral("profile")) : QJsonValue(QJsonObject())}});
    }));

    b.route("DELETE", QStringLiteral("/api/tutor/profile"), b.signedIn([&b](Request &req) {
        b.state().table(QStringLiteral("tovrin_tutor_profiles")).remove({Condition::eq(QStringLiteral("user_id"), req.userId)});
        return Reply::json(QJsonObject{{QStringLiteral("profile"), QJsonObject()}});
    }));

    // ---- Calendar provider tokens and imports
    b.route("POST", QStringLiteral("/api/calendar/provider-token"), b.signedIn([&b](Request &req) {
        const QJsonObject body = req.json();
        const QString provider = body.value(QStringLiteral("provider")).toString();
        if (provider != QLatin1String("google") && provider != QLatin1String("outlook"))
            return Reply::error(400, QStringLiteral("Unknown calendar provider."));
        if (body.value(QStringLiteral("providerToken")).toString().isEmpty())
            return Reply::error(400, QStringLiteral("providerToken is required."));
        const QString sourceEmail = body.value(QStringLiteral("sourceEmail")).toString().trimmed().toLower();
        // The id joins account and provider, as "u1:google", so connecting again writes to the
        // same row and each account holds one token per provider.
        b.state().table(providerTokens).upsert(
            QJsonObject{{QStringLiteral("id"), req.userId + QLatin1Char(':') + provider},
                        {QStringLiteral("user_id"), req.userId},
                        {QStringLiteral("provider"), provider},
                        {QStringLiteral("token"), body.value(QStringLiteral("providerToken"))},
                        {QStringLiteral("refresh_token"), body.value(QStringLiteral("providerRefreshToken"))},
                        {QStringLiteral("scopes"), body.value(QStringLiteral("scopes"))},
                        {QStringLiteral("source_email"), sourceEmail},
                        {QStringLiteral("updated_at"), b.nowText()}},
            {QStringLiteral("id")});
        // The connection row shares the id but leaves the tokens out: /api/calendar/sync lists
        // connections from this table, while the tokens stay in their own.
        b.state().table(QStringLiteral("tovrin_calendar_connections")).upsert(
            QJsonObject{{QStringLiteral("id"), req.userId + QLatin1Char(':') + provider},
                        {QStringLiteral("user_id"), req.userId},
                        {QStringLiteral("provider"), provider}},
            {QStringLiteral("id")});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("sourceEmail"), sourceEmail}});
    }));

    b.route("DELETE", QStringLiteral("/api/calendar/provider-token"), b.signedIn([&b](Request &req) {
        const QString provider = req.queryValue(QStringLiteral("provider"));
        // Must be built like the id in the POST above. A missing or unknown provider gives an id
        // with no row, and the answer is still ok, so a repeated disconnect is not an error.
        const QString id = req.userId + QLatin1Char(':') + provider;
        b.state().table(providerTokens).remove({Condition::eq(QStringLiteral("id"), id)});
        b.state().table(QStringLiteral("tovrin_calendar_connections")).remove({Condition::eq(QStringLiteral("id"), id)});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    for (const QString provider : {QStringLiteral("google"), QStringLiteral("outlook")}) {
        // provider is captured by value because the loop variable is gone by the time a request
        // comes, while b refers to the backend itself. The path becomes /api/calendar/google/sync
        // or /api/calendar/outlook/sync.
        b.route("POST", QStringLiteral("/api/calendar/%1/sync").arg(provider), b.signedIn([&b, provider](Request &req) {
            const auto token = b.state().table(providerTokens).find(req.userId + QLatin1Char(':') + provider);
            // The stored token row shows that the calendar is connected and supplies sourceEmail;
            // the meetings are those already in the table for this provider.
            if (!token)
                return Reply::error(409, QStringLiteral("Connect the calendar first."));
            QJsonArray meetings;
            for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_meetings"))
                                              .select({{Condition::eq(QStringLiteral("user_id"), req.userId),
                                                        Condition::eq(QStringLiteral("provider"), provider)}}))
                meetings.append(row);
            return Reply::json(QJsonObject{{QStringLiteral("meetings"), meetings},
                                           {QStringLiteral("sourceEmail"), token->value(QStringLiteral("source_email"))},
                                           {QStringLiteral("syncedAt"), b.nowText()}});
        }));
    }
});
