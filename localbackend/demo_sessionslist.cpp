// Demo data for the sessions page: a meeting from earlier today, a second lecture, and a
// session a second demo account shares with the demo account (it shows "Shared" and offers
// "Remove from my list").
#include "Accounts.h"
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace {

// Builds one transcript segment in the shape the session data uses. `words` is present but empty,
// so these segments carry a time range for the whole line and none for single words.
QJsonObject segment(const char *speaker, double start, double end, const char *text)
{
    return QJsonObject{{QStringLiteral("speaker"), QString::fromUtf8(speaker)},
                       {QStringLiteral("start"), start},
                       {QStringLiteral("end"), end},
                       {QStringLiteral("text"), QString::fromUtf8(text)},
                       {QStringLiteral("words"), QJsonArray{}}};
}

// Turns a braced list of literals into a JSON array, keeping the order; an empty list gives an
// empty array. The UTF-8 conversion matters: one lecture summary holds a minus sign and a lambda
// outside ASCII, and a Latin-1 conversion would break each into several wrong characters.
QJsonArray texts(std::initializer_list<const char *> items)
{
    QJsonArray out;
    for (const char *s : items)
        out.append(QString::fromUtf8(s));
    return out;
}

// One finished session of `owner`, `minutesAgo` before the backend's now; its id.
QString addSession(LocalBackend &b, const QString &owner, const QString &type, const QString &title, int minutesAgo,
                   qint64 durationMs, const QJsonArray &segments, const QJsonObject &insights)
{
    // The id is made before anything else because the session row, its `data` object and the
    // insights row all carry it. It is also the return value, which `seed` needs to share a
    // session.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // One timestamp serves as created, occurred and updated time. `60LL` makes the product 64 bits
    // wide. For the lecture, 60 * 24 * 2 + 30 is 2910 minutes, so it lies 174600 seconds back: two
    // days and half an hour.
    const QString at = b.now().addSecs(-60LL * minutesAgo).toString(Qt::ISODate);
    QStringList lines;
    // The plain transcript is derived from the segments, one "Speaker 1: ..." line for each, so
    // the two forms cannot disagree. A segment without one of the keys would yield empty text
    // there, not an error.
    for (const QJsonValue &s : segments)
        lines.append(s[QStringLiteral("speaker")].toString() + QStringLiteral(": ") + s[QStringLiteral("text")].toString());
    const QJsonObject session{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("type"), type},
        {QStringLiteral("capturePurpose"), type},
        {QStringLiteral("createdAt"), at},
        {QStringLiteral("occurredAt"), at},
        {QStringLiteral("updatedAt"), at},
        {QStringLiteral("durationMs"), durationMs},
        {QStringLiteral("transcript"), lines.join(QLatin1Char('\n'))},
        {QStringLiteral("transcriptSegments"), segments},
        {QStringLiteral("insights"), insights},
        {QStringLiteral("ownerUserId"), owner},
        {QStringLiteral("source"), QStringLiteral("demo")},
        {QStringLiteral("audioStored"), false},
    };
    // Id, owner, type, title and times stand both in the row's columns and inside `data`. Keep the
    // two in step: other seeders select sessions by the `user_id` column but read the title from
    // `data`.
    b.state().table(QStringLiteral("tovrin_sessions")).insert(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("session_type"), type},
        {QStringLiteral("title"), title},
        {QStringLiteral("created_at"), at},
        {QStringLiteral("updated_at"), at},
        {QStringLiteral("data"), session},
    });
    // Works on a copy, so `sessionId` goes into the insights row only and the insights embedded in
    // the session stay as passed in.
    QJsonObject insightData = insights;
    insightData.insert(QStringLiteral("sessionId"), id);
    b.state().table(QStringLiteral("tovrin_insights")).insert(QJsonObject{
        {QStringLiteral("session_id"), id},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("updated_at"), at},
        {QStringLiteral("data"), insightData},
    });
    return id;
}

// Only the summary and topics have content; the other four lists are present but empty, so each
// session made here has the same six keys. Inside `addSession` the parameter of the same name
// hides this function.
QJsonObject insights(std::initializer_list<const char *> summary, std::initializer_list<const char *> topics)
{
    return QJsonObject{{QStringLiteral("summary"), texts(summary)},
                       {QStringLiteral("actions"), QJsonArray{}},
                       {QStringLiteral("decisions"), QJsonArray{}},
                       {QStringLiteral("unresolvedQuestions"), QJsonArray{}},
                       {QStringLiteral("deadlines"), QJsonArray{}},
                       {QStringLiteral("topics"), texts(topics)}};
}

// Adds the account's own two sessions first, then the teammate's shared one, so an early return
// still leaves the first two in place. Sessions get new ids on every run; only the teammate's
// account is looked up before it is created.
void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    const QString myEmail = account.value(QStringLiteral("email")).toString();

    // Earlier today: 40 minutes ago stays on today's date for a run started after 00:40.
    addSession(b, me, QStringLiteral("meeting"), QStringLiteral("Standup: mobile team"), 40, 720000,
               QJsonArray{segment("Speaker 1", 0, 11, "Yesterday I finished the offline banner; today the sync retry."),
                          segment("Speaker 2", 11, 22, "I am blocked on the new icons until design sends them.")},
               insights({"The offline banner is done; the sync retry is next.", "New icons block one task."},
                        {"Standup", "Icons"}));

    // The duration is given by hand and not computed from the segments: 2700000 ms is 45 minutes,
    // while the last segment ends at 50.
    addSession(b, me, QStringLiteral("lecture"), QStringLiteral("Linear algebra: eigenvalues"), 60 * 24 * 2 + 30, 2700000,
               QJsonArray{segment("Speaker 1", 0, 25, "An eigenvector keeps its direction under the map; the eigenvalue is its stretch."),
                          segment("Speaker 1", 25, 50, "Find them from the characteristic polynomial, the determinant of A minus lambda I.")},
               insights({"Eigenvectors keep their direction; eigenvalues are the stretch factors.",
                         "They come from det(A − λI) = 0."},
                        {"Eigenvalues", "Determinants"}));

    // A teammate's session shared with the demo account.
    const QString teammateEmail = QStringLiteral("alex@example.com");
    auto teammate = b.accounts().byEmail(teammateEmail);
    // Creates the account only if the lookup found none, so an existing one is reused. The UUID
    // passed here is random and not kept.
    if (!teammate)
        teammate = b.accounts().create(teammateEmail, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Alex Moreau")}});
    // The shared session needs an owner and the share row needs an email to be addressed to.
    // Checking both before the insert avoids leaving a teammate's session that is shared with
    // nobody.
    if (!teammate || myEmail.isEmpty())
        return;
    const QString teammateId = teammate->value(QStringLiteral("id")).toString();
    // The teammate is the owner, so selecting sessions by the demo account's `user_id` does not
    // find this one; the share row below is the link. 60 * 26 minutes puts it 26 hours back.
    const QString shared = addSession(
        b, teammateId, QStringLiteral("meeting"), QStringLiteral("Partner call: Helio Logistics"), 60 * 26, 1500000,
        QJsonArray{segment("Speaker 1", 0, 15, "Helio wants the pilot in three depots from March."),
                   segment("Speaker 2", 15, 30, "We can do two in March and the third in April.")},
        insights({"Helio asks for a pilot in three depots.", "Two depots start in March, the third in April."},
                 {"Pilot", "Logistics"}));
    // The recipient is named by email, not by user id. The `Id128` form of a UUID is 32 hex digits
    // without dashes, so the 12 characters kept for the code are all hex digits.
    b.state().table(QStringLiteral("tovrin_session_shares")).insert(QJsonObject{
        {QStringLiteral("owner_user_id"), teammateId},
        {QStringLiteral("session_id"), shared},
        {QStringLiteral("invited_email"), myEmail},
        {QStringLiteral("invite_code"), QUuid::createUuid().toString(QUuid::Id128).left(12)},
        {QStringLiteral("created_at"), b.nowText()},
        {QStringLiteral("removed_by_recipient"), false},
    });
}

} // namespace

// Constructed during static initialisation, this hands over a lambda that adds `seed` to a backend
// under the name "sessionslist". `static` and the unnamed namespace keep `reg` and `seed` local,
// which lets the other demo sources reuse both names.
static RouteRegistration reg("demo-sessionslist",
                             [](LocalBackend &b) { b.addSeeder(QStringLiteral("sessionslist"), seed); });
