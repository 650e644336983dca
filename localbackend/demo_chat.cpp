// Demo data for the Ask chat: "Customer interview: Northwind" carries a stored conversation, and
// the teammate's "Pricing workshop", shared with the demo account, has the demo account's
// private chat. Registered under a name that sorts after the seeders that make those sessions.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace {

// Adds two stored conversations to the demo data, each a question from the user and an answer from
// the assistant. They are kept in two places: the first goes into the "chat" array inside the
// session's own data, the second into separate rows of the private chat table, tied to the session
// by a scope string. seed finds both sessions by title with sessionTitled and builds all turns
// with message, so the two chats share one message shape. A session that isn't found means its
// chat is left out, without an error.
QString messageId()
{
    return QStringLiteral("session-chat-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

// Both time fields get the same value, so a message starts out as never edited. Without sources
// the key is still there, with an empty array.
QJsonObject message(const QString &role, const QString &content, const QString &at, const QJsonArray &sources = {})
{
    return QJsonObject{{QStringLiteral("id"), messageId()},
                       {QStringLiteral("role"), role},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("createdAt"), at},
                       {QStringLiteral("updatedAt"), at},
                       {QStringLiteral("files"), QJsonArray()},
                       {QStringLiteral("sources"), sources}};
}

// Scans the rows in table order and returns the first match. An empty owner switches the owner
// test off, so a session of any account can match; the title must match exactly, including case.
std::optional<QJsonObject> sessionTitled(LocalBackend &b, const QString &title, const QString &owner = {})
{
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_sessions")).rows()) {
        if (!owner.isEmpty() && row.value(QStringLiteral("user_id")).toString() != owner)
            continue;
        if (row.value(QStringLiteral("data")).toObject().value(QStringLiteral("title")).toString() == title)
            return row;
    }
    return std::nullopt;
}

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    // The text form has whole seconds only, so the 40-second gap is what keeps question and answer
    // apart: with the clock at 12:00:00 they get 09:00:00 and 09:00:40.
    const QString earlier = b.now().addSecs(-3 * 3600).toString(Qt::ISODate);
    const QString later = b.now().addSecs(-3 * 3600 + 40).toString(Qt::ISODate);

    if (auto row = sessionTitled(b, QStringLiteral("Customer interview: Northwind"), me)) {
        // A copy: changes to it reach the table only through the update below. Starting from the
        // stored object keeps its other keys when the "data" column is written back.
        QJsonObject data = row->value(QStringLiteral("data")).toObject();
        data.insert(QStringLiteral("chat"),
                    QJsonArray{message(QStringLiteral("user"), QStringLiteral("What did they say about pricing?"), earlier),
                               message(QStringLiteral("assistant"),
                                       QStringLiteral("They find the current tiers **hard to compare** and would pay "
                                                      "more for a plan with audit logs."),
                                       later,
                                       QJsonArray{QJsonObject{{QStringLiteral("label"), QStringLiteral("Transcript excerpt 1")},
                                                              {QStringLiteral("text"),
                                                               QStringLiteral("The tiers are hard to compare.")}}})});
        b.state().table(QStringLiteral("tovrin_sessions"))
            .update({Condition::eq(QStringLiteral("id"), row->value(QStringLiteral("id")))},
                    QJsonObject{{QStringLiteral("data"), data}});
    }

    const auto shared = sessionTitled(b, QStringLiteral("Pricing workshop"));
    // The private chat is for a session someone else owns, so a match that belongs to the demo
    // account is left alone.
    if (!shared || shared->value(QStringLiteral("user_id")).toString() == me)
        return;
    // The owner's id comes first, then the session's: owner u1 and session s1 give
    // "shared-session:u1:s1".
    const QString scope = QStringLiteral("shared-session:") + shared->value(QStringLiteral("user_id")).toString()
        + QLatin1Char(':') + shared->value(QStringLiteral("id")).toString();
    for (const QJsonObject &m : {message(QStringLiteral("user"), QStringLiteral("Which tier did we settle on?"), earlier),
                                 message(QStringLiteral("assistant"),
                                         QStringLiteral("Three tiers, with the middle one as the default."), later)}) {
        // The row belongs to the reader (me), not to the session's owner, who appears only in the
        // scope. The columns are copied from the same message object that "data" holds, so id and
        // times agree in both.
        b.state().table(QStringLiteral("tovrin_private_chat_messages")).insert(QJsonObject{
            {QStringLiteral("user_id"), me},
            {QStringLiteral("id"), m.value(QStringLiteral("id"))},
            {QStringLiteral("scope_id"), scope},
            {QStringLiteral("role"), m.value(QStringLiteral("role"))},
            {QStringLiteral("content"), m.value(QStringLiteral("content"))},
            {QStringLiteral("data"), m},
            {QStringLiteral("created_at"), m.value(QStringLiteral("createdAt"))},
            {QStringLiteral("updated_at"), m.value(QStringLiteral("updatedAt"))},
        });
    }
}

} // namespace

static RouteRegistration reg("seed-chat", [](LocalBackend &b) { b.addSeeder(QStringLiteral("chat"), seed); });
