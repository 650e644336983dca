/*
 * Loads, saves and clears chat histories with REST requests that go through supabaseObject, which
 * builds the request, parses the reply and turns a bad status into an exception. Loads use rows()
 * and then decode message records. A session's chat is one JSON array inside the session's row, so
 * saving it is a read, a merge and a conditional write, repeated on conflict. Project and private
 * chats hold one row per message, so their saves are upserts that need no read first. Those
 * upserts never remove a row; clearing and deleting are separate requests.
 */
#include "backend/chat/NativeChatPersistenceAPI.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/api/TovrinNativeCaptureAPISupabase.h"
#include "platform/Clock.h"

#include <QJsonDocument>
#include <algorithm>
#include <limits>

using namespace Qt::Literals::StringLiterals;
using namespace TovrinNativeCaptureAPI;

namespace NativeChatPersistenceAPI {

namespace {

const QString chatFallback = u"Chat could not load. Try again."_s;

// Takes the first non-empty text in the order message, msg, hint, error. For example {"message":
// "", "hint": "Check the id"} gives "Check the id", and {"error": {"message": "Expired"}} gives
// "Expired". A reply that is not an object, or holds no such text, gives the fallback.
QString failureMessage(const QJsonValue &reply)
{
    if (!reply.isObject())
        return chatFallback;
    const QJsonObject object = reply.toObject();
    for (const char *key : {"message", "msg", "hint", "error"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        QString text;
        // An "error" object carries its own "message"; null, flags and lists say nothing.
        if (value.isObject())
            text = nativeString(value.toObject().value(QLatin1String("message")));
        else if (value.isString() || value.isDouble())
            text = nativeString(value);
        if (!text.isEmpty())
            return text;
    }
    return chatFallback;
}

// A reply that is not an array counts as no rows, and a single element that is not an object
// empties the whole result, so callers can use toObject() on what they get without checking.
QCoro::Task<QJsonArray> rows(QString path, QString accessToken)
{
    const QJsonValue reply = co_await supabaseObject(path, u"GET"_s, std::nullopt, accessToken, std::nullopt);
    QJsonArray result;
    if (!reply.isArray())
        co_return result;
    for (const QJsonValue &row : reply.toArray()) {
        if (!row.isObject())
            co_return QJsonArray();
        result.append(row);
    }
    co_return result;
}

// Text that does not parse counts as earlier than any real time. A message without a readable date
// then loses against a clear mark, while an unreadable mark lets dated messages through.
qint64 timeOrEarliest(const QString &text)
{
    const QDateTime parsed = nativeParseInternetDate(text);
    return parsed.isValid() ? parsed.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

// Gives UTC with three fraction digits. The milliseconds matter for the clear mark, which is
// compared with message times, and for updated_at, which has to tell two quick saves apart.
QString nowWithMilliseconds()
{
    return Clock::shared().now().toUTC().toString(Qt::ISODateWithMs);
}

// Rows that do not decode are dropped one by one, so a damaged message does not hide the rest of
// the chat.
QList<NativeChatMessageRecord> messagesFromRows(const QJsonArray &rows)
{
    QList<NativeChatMessageRecord> messages;
    for (const QJsonValue &row : rows) {
        if (auto message = NativeChatMessageRecord::fromProjectRow(row.toObject()))
            messages.append(*message);
    }
    return messages;
}

// Whitespace alone counts as empty. The callers are coroutines, so the exception reaches whoever
// awaits the task, and no request has gone out by then.
void requireNonEmpty(std::initializer_list<QString> values, const QString &sentence)
{
    for (const QString &value : values) {
        if (value.trimmed().isEmpty())
            throw NativeCaptureError::server(sentence);
    }
}

} // namespace

QCoro::Task<QJsonValue> supabaseObject(QString path, QString method, std::optional<QJsonValue> body,
                                       QString accessToken, std::optional<QString> prefer)
{
    if (!supabaseBaseURL())
        throw NativeAccountError::invalidBackendURL();
    const QUrl url = supabaseURL(path);
    if (url.isEmpty())
        throw NativeAccountError::invalidBackendURL();
    // A missing key is reported with the same error as a missing address, so callers cannot tell
    // the two apart.
    const QString key = supabaseAnonKey();
    if (key.isEmpty())
        throw NativeAccountError::invalidBackendURL();
    const bool isGet = method.toUpper() == u"GET"_s;
    URLRequest request;
    request.url = url;
    request.method = method.toLatin1();
    request.timeoutMs = 22'000;
    request.setHeader("Accept", "application/json");
    request.setHeader("apikey", key.toUtf8());
    request.setHeader("Authorization", "Bearer " + accessToken.toUtf8());
    // Asks for rows 0 to 199, which is at most 200 in this request. Writes carry no range.
    if (isGet)
        request.setHeader("Range", "0-199");
    if (prefer)
        request.setHeader("Prefer", prefer->toUtf8());
    if (body) {
        request.setHeader("Content-Type", "application/json; charset=utf-8");
        // Anything but an array is sent as an object, so a plain string or number would go out as
        // {}.
        request.body = body->isArray() ? QJsonDocument(body->toArray()).toJson(QJsonDocument::Compact)
                                       : QJsonDocument(body->toObject()).toJson(QJsonDocument::Compact);
    }
    const URLResponse response = co_await NativeSupabasePagination::data(std::move(request));
    QByteArray bytes = response.body;
    // An empty body is not valid JSON, and a write sent with return=minimal is answered without
    // one. It is read as {} for a write and as an empty list for a GET.
    if (bytes.isEmpty())
        bytes = isGet ? QByteArrayLiteral("[]") : QByteArrayLiteral("{}");
    const QJsonValue parsed = parseJSON(bytes);
    // The status is looked at after parsing because the failure text comes from the body.
    if (response.status >= 200 && response.status <= 299)
        co_return parsed;
    throw NativeAccountError::server(failureMessage(parsed));
}

// Starts from the stored list and lays the given messages over it by id: unknown ids are added,
// known ones replaced unless the given copy is older. Stored messages missing from the given list
// stay. With a stored "m1" updated at 10:00, and a given "m1" updated at 10:05 plus a new "m2",
// the result holds the 10:05 copy and "m2".
QList<NativeChatMessageRecord> mergedSessionChat(const QList<NativeChatMessageRecord> &stored,
                                                 const QList<NativeChatMessageRecord> &given, const QString &clearedAt)
{
    const qint64 mark = timeOrEarliest(clearedAt);
    QList<NativeChatMessageRecord> merged = stored;
    for (const NativeChatMessageRecord &message : given) {
        // After a clear only messages written after it may come back.
        if (!clearedAt.isEmpty() && !(timeOrEarliest(message.createdAt) > mark))
            continue;
        auto found = std::find_if(merged.begin(), merged.end(),
                                  [&message](const NativeChatMessageRecord &m) { return m.id == message.id; });
        // On equal updatedAt the given copy wins. The times are compared as text, so both sides
        // need the same format and zone.
        if (found == merged.end())
            merged.append(message);
        else if (!(message.updatedAt < found->updatedAt))
            *found = message;
    }
    // Stable, so messages with the same createdAt keep their order: stored ones first, then the
    // added ones as given.
    std::stable_sort(merged.begin(), merged.end(), [](const NativeChatMessageRecord &a, const NativeChatMessageRecord &b) {
        return a.createdAt < b.createdAt;
    });
    return merged;
}

// Blank input is answered with an empty list and no request, where the project and private loads
// throw. Without an owner the row is looked up by id alone.
QCoro::Task<QList<NativeChatMessageRecord>> loadSessionMessages(QString sessionId, QString accessToken,
                                                                QString ownerUserId)
{
    if (sessionId.trimmed().isEmpty() || accessToken.trimmed().isEmpty())
        co_return QList<NativeChatMessageRecord>();
    QString path = u"/rest/v1/tovrin_sessions?id=eq."_s + urlComponent(sessionId);
    if (!ownerUserId.isEmpty())
        path += u"&user_id=eq."_s + urlComponent(ownerUserId);
    // The part chat:data->chat makes the server send just the chat out of the data column, under
    // the name "chat", so the rest of the session is not transferred.
    path += u"&select=id,user_id,chat:data->chat&limit=1"_s;
    const QJsonArray found = co_await rows(path, accessToken);
    if (found.isEmpty())
        co_return QList<NativeChatMessageRecord>();
    co_return nativeChatMessages(found.first().toObject().value(QLatin1String("chat")));
}

// Reads the row, changes its data and patches it only if updated_at is still the value that was
// read. No lock is held between the two requests; the condition in the PATCH path is what keeps
// two writers from overwriting each other.
QCoro::Task<> saveSessionMessages(QList<NativeChatMessageRecord> messages, QString sessionId, QString accessToken,
                                  QString userId)
{
    const QString session = sessionId.trimmed();
    const QString user = userId.trimmed();
    if (session.isEmpty() || accessToken.trimmed().isEmpty())
        throw NativeCaptureError::server(u"Sign in before saving chat."_s);
    // One try and up to three more: retries runs from 0 to 3, and a conflict at 3 throws.
    for (int retries = 0;; ++retries) {
        const QJsonArray found = co_await rows(u"/rest/v1/tovrin_sessions?id=eq."_s + urlComponent(session)
                                                   + u"&user_id=eq."_s + urlComponent(user)
                                                   + u"&select=id,user_id,data,updated_at&limit=1"_s,
                                               accessToken);
        if (found.isEmpty())
            throw NativeCaptureError::server(u"This session is no longer available."_s);
        const QJsonObject row = found.first().toObject();
        if (user.isEmpty() || nativeString(row.value(QLatin1String("user_id"))) != user)
            throw NativeCaptureError::server(u"Only the owner can save chat to this session."_s);
        // The PATCH replaces the whole data column, so the object is taken as read and sent back
        // complete. Keys other than chat, chatClearedAt and updatedAt keep their values.
        const QJsonValue dataValue = row.value(QLatin1String("data"));
        QJsonObject data = dataValue.isObject() ? dataValue.toObject() : QJsonObject();
        const QString now = nowWithMilliseconds();
        if (messages.isEmpty()) {
            // The mark stays in the row after the chat is emptied, so that a later save from a
            // device still holding the old messages cannot bring them back.
            data.insert(u"chat"_s, QJsonArray());
            data.insert(u"chatClearedAt"_s, now);
        } else {
            // The merge uses the row read in this round, so a retry includes what the other writer
            // has stored.
            const QList<NativeChatMessageRecord> merged =
                mergedSessionChat(nativeChatMessages(data.value(QLatin1String("chat"))), messages,
                                  nativeString(data.value(QLatin1String("chatClearedAt"))));
            QJsonArray chat;
            for (const NativeChatMessageRecord &message : merged)
                chat.append(message.dictionary());
            data.insert(u"chat"_s, chat);
        }
        data.insert(u"updatedAt"_s, now);
        QJsonObject body;
        body.insert(u"data"_s, data);
        body.insert(u"updated_at"_s, now);
        // The old updated_at goes into the filter and the new one into the body. If another save
        // came in between, the filter matches no row and nothing is written.
        const QString path = u"/rest/v1/tovrin_sessions?id=eq."_s + urlComponent(session) + u"&user_id=eq."_s
            + urlComponent(nativeString(row.value(QLatin1String("user_id")))) + u"&updated_at=eq."_s
            + urlComponent(nativeString(row.value(QLatin1String("updated_at"))));
        const QJsonValue reply =
            co_await supabaseObject(path, u"PATCH"_s, QJsonValue(body), accessToken, u"return=representation"_s);
        // With return=representation the reply lists the changed rows: a non-empty array proves
        // the write, an empty one means the filter matched nothing. Under return=minimal a
        // conflict would look like success.
        if (reply.isArray() && !reply.toArray().isEmpty())
            co_return;
        // Another writer changed the row since it was read: read it again and merge afresh.
        if (retries >= 3)
            throw NativeCaptureError::server(u"The session changed while saving chat. Retry syncing."_s);
    }
}

QCoro::Task<QList<NativeChatMessageRecord>> loadProjectMessages(QString projectId, QString accessToken, QString userId)
{
    requireNonEmpty({projectId, userId, accessToken}, u"Sign in to load class chat."_s);
    const QJsonArray found = co_await rows(u"/rest/v1/tovrin_project_chat_messages?user_id=eq."_s
                                               + urlComponent(userId.trimmed()) + u"&project_id=eq."_s
                                               + urlComponent(projectId.trimmed())
                                               + u"&select=*&order=created_at.asc"_s,
                                           accessToken);
    co_return messagesFromRows(found);
}

QCoro::Task<> saveProjectMessages(QList<NativeChatMessageRecord> messages, NativeChatProject project,
                                  QString accessToken, QString userId)
{
    requireNonEmpty({userId, project.id, accessToken}, u"Sign in to save or clear class chat."_s);
    const QString user = userId.trimmed();
    const QString projectId = project.id.trimmed();
    const QString workspace = project.workspaceId.value_or(u"workspace-personal"_s);
    QJsonArray rowsToSave;
    for (const NativeChatMessageRecord &message : messages) {
        // Skipped messages are neither stored nor reported. A role only has to be non-empty here,
        // while savePrivateMessages takes just "user" and "assistant".
        if (message.role.isEmpty() || message.content.trimmed().isEmpty())
            continue;
        // The ids go into data as well as into the columns, replacing what the message itself
        // carried under these keys, so the two agree.
        QJsonObject data = message.dictionary();
        data.insert(u"userId"_s, user);
        data.insert(u"projectId"_s, projectId);
        data.insert(u"workspaceId"_s, workspace);
        QJsonObject row;
        row.insert(u"user_id"_s, user);
        row.insert(u"id"_s, message.id);
        row.insert(u"project_id"_s, projectId);
        row.insert(u"workspace_id"_s, workspace);
        row.insert(u"role"_s, message.role);
        row.insert(u"content"_s, message.content);
        row.insert(u"data"_s, data);
        row.insert(u"created_at"_s, message.createdAt);
        row.insert(u"updated_at"_s, message.updatedAt);
        rowsToSave.append(row);
    }
    if (rowsToSave.isEmpty())
        co_return;
    // Upsert on (user_id, id); %2C is the encoded comma. A message saved twice updates its row, so
    // a failed save can be repeated. The key holds no project, so a message id must be unique
    // across all of a user's projects.
    co_await supabaseObject(u"/rest/v1/tovrin_project_chat_messages?on_conflict=user_id%2Cid"_s, u"POST"_s,
                            QJsonValue(rowsToSave), accessToken, u"resolution=merge-duplicates,return=minimal"_s);
}

QCoro::Task<> clearProjectMessages(QString projectId, QString accessToken, QString userId)
{
    requireNonEmpty({projectId, userId, accessToken}, u"Sign in to save or clear class chat."_s);
    // Both filters are needed: without project_id the request would delete the user's messages in
    // every project.
    co_await supabaseObject(u"/rest/v1/tovrin_project_chat_messages?user_id=eq."_s + urlComponent(userId.trimmed())
                                + u"&project_id=eq."_s + urlComponent(projectId.trimmed()),
                            u"DELETE"_s, std::nullopt, accessToken, u"return=minimal"_s);
}

QCoro::Task<> deleteProjectMessages(QStringList ids, QString projectId, QString accessToken, QString userId)
{
    requireNonEmpty({projectId, userId, accessToken}, u"Sign in to save or clear class chat."_s);
    QStringList quoted;
    for (const QString &id : std::as_const(ids))
        if (!id.trimmed().isEmpty())
            quoted.append(u"\""_s + id.trimmed() + u"\""_s);
    // The ids a and b become in.("a","b"); the quotes keep a comma inside an id from splitting the
    // list. With no usable id left there is nothing to delete, and no request is sent.
    if (quoted.isEmpty())
        co_return;
    co_await supabaseObject(u"/rest/v1/tovrin_project_chat_messages?user_id=eq."_s + urlComponent(userId.trimmed())
                                + u"&project_id=eq."_s + urlComponent(projectId.trimmed()) + u"&id=in.("_s
                                + urlComponent(quoted.join(u',')) + u")"_s,
                            u"DELETE"_s, std::nullopt, accessToken, u"return=minimal"_s);
}

// The scope id is used as given, neither checked nor trimmed, so load, save and clear must get the
// identical string to reach the same rows. Sorting by id after created_at gives messages of the
// same time a fixed order.
QCoro::Task<QList<NativeChatMessageRecord>> loadPrivateMessages(QString scopeId, QString accessToken, QString userId)
{
    requireNonEmpty({userId, accessToken}, u"Sign in to load your chat."_s);
    const QJsonArray found = co_await rows(u"/rest/v1/tovrin_private_chat_messages?user_id=eq."_s
                                               + urlComponent(userId.trimmed()) + u"&scope_id=eq."_s
                                               + urlComponent(scopeId) + u"&select=*&order=created_at.asc,id.asc"_s,
                                           accessToken);
    co_return messagesFromRows(found);
}

QCoro::Task<> savePrivateMessages(QList<NativeChatMessageRecord> messages, QString scopeId, QString accessToken,
                                  QString userId)
{
    requireNonEmpty({userId, accessToken}, u"Sign in to save your chat."_s);
    const QString user = userId.trimmed();
    QJsonArray rowsToSave;
    for (const NativeChatMessageRecord &message : messages) {
        if ((message.role != u"user"_s && message.role != u"assistant"_s) || message.content.trimmed().isEmpty())
            continue;
        QJsonObject row;
        row.insert(u"user_id"_s, user);
        row.insert(u"id"_s, message.id);
        row.insert(u"scope_id"_s, scopeId);
        row.insert(u"role"_s, message.role);
        row.insert(u"content"_s, message.content);
        row.insert(u"data"_s, message.dictionary());
        row.insert(u"created_at"_s, message.createdAt);
        row.insert(u"updated_at"_s, message.updatedAt);
        rowsToSave.append(row);
    }
    // An empty or fully skipped list sends nothing, so it does not clear the chat;
    // clearPrivateMessages does that.
    if (rowsToSave.isEmpty())
        co_return;
    co_await supabaseObject(u"/rest/v1/tovrin_private_chat_messages?on_conflict=user_id%2Cid"_s, u"POST"_s,
                            QJsonValue(rowsToSave), accessToken, u"resolution=merge-duplicates,return=minimal"_s);
}

// Unlike clearing a session, this leaves no mark: old messages passed to a later save are stored
// again.
QCoro::Task<> clearPrivateMessages(QString scopeId, QString accessToken, QString userId)
{
    requireNonEmpty({userId, accessToken}, u"Sign in to clear your chat."_s);
    co_await supabaseObject(u"/rest/v1/tovrin_private_chat_messages?user_id=eq."_s + urlComponent(userId.trimmed())
                                + u"&scope_id=eq."_s + urlComponent(scopeId),
                            u"DELETE"_s, std::nullopt, accessToken, u"return=minimal"_s);
}

} // namespace NativeChatPersistenceAPI
