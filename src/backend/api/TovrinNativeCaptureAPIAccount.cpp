/*
 * Turns account actions on tasks, seen sessions, pins, notifications, push devices and lecture
 * notes into JSON bodies, passes them to requestJSON with the caller's token and a sentence for
 * the failure, and reads the reply into typed results. No state is kept between calls. Where one
 * function both reads and writes, an optional argument decides: absent sends a GET, present a
 * POST, and the reply is parsed the same way. Replies are not judged alike: the seen sessions and
 * pins throw when their container is missing, while the notification calls fall back to empty
 * values or zero.
 */
#include "backend/api/TovrinNativeCaptureAPIAccount.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

namespace {

// A count from a reply, or 0 when it is missing, not a number or has a fraction: 3 and 3.0 give 3,
// while 2.5 and the text "3" give 0. A caller cannot tell such a 0 from a real one.
qint64 wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number))
        return 0;
    return qint64(number);
}

// Nothing when the reply has no object under "task"; both save functions hand that on to their
// caller instead of throwing.
std::optional<QJsonObject> storedTask(const QJsonObject &reply)
{
    const QJsonValue task = reply.value(QLatin1String("task"));
    if (!task.isObject())
        return std::nullopt;
    return task.toObject();
}

// Keeps order and duplicates. An empty list becomes an empty array, so the key still goes out in
// the body.
QJsonArray textArray(const QStringList &list)
{
    QJsonArray array;
    for (const QString &text : list)
        array.append(text);
    return array;
}

} // namespace

// The task as both save functions send it. They pass the session id and the fallback source
// separately because these differ by endpoint, and the session id given here is used instead of
// the one in the task.
QJsonObject taskObject(const NativeTaskFields &task, const QString &status, const QString &sourceSessionId,
                       const QString &defaultSource)
{
    // " Done " is sent as "done", and a blank status as "open".
    QString normalized = status.trimmed().toLower();
    if (normalized.isEmpty())
        normalized = u"open"_s;
    QJsonObject object;
    object.insert(u"id"_s, task.id);
    object.insert(u"title"_s, task.title);
    object.insert(u"status"_s, normalized);
    object.insert(u"dueAt"_s, task.dueAt);
    object.insert(u"dueDate"_s, task.dueDate);
    object.insert(u"duePrecision"_s, task.duePrecision);
    object.insert(u"dueText"_s, task.dueText.isEmpty() ? task.dueLabel : task.dueText);
    object.insert(u"projectId"_s, task.projectId);
    object.insert(u"ownerUserId"_s, task.ownerUserId);
    // The task's owner goes out as the assigned member; "ownerUserId" above is a separate value.
    object.insert(u"assignedMember"_s, task.owner);
    object.insert(u"assignedEmail"_s, task.assignedEmail);
    object.insert(u"assignedUserId"_s, task.assignedUserId);
    // The task's own source wins; the fallback, "attention-manual" or "manual", fills in only when
    // it is empty.
    object.insert(u"source"_s, task.source.isEmpty() ? defaultSource : task.source);
    object.insert(u"sourceSessionId"_s, sourceSessionId);
    object.insert(u"sourceSessionTitle"_s, task.sourceSessionTitle);
    object.insert(u"sourceSessionDate"_s, task.sourceSessionDate);
    object.insert(u"createdByUserId"_s, task.createdByUserId);
    object.insert(u"createdByEmail"_s, task.createdByEmail);
    object.insert(u"createdAt"_s, task.createdAt);
    // Stamped anew whenever the object is built, while "createdAt" keeps the task's own value.
    object.insert(u"updatedAt"_s, nowText());
    return object;
}

// The parameters are taken by value, here and in the other coroutines, because the coroutine's
// frame must hold them across the wait; a reference could outlive the caller's object.
QCoro::Task<std::optional<QJsonObject>> saveAttentionTask(NativeTaskFields task, QString status, QString accessToken)
{
    QJsonObject body;
    body.insert(u"task"_s, taskObject(task, status, task.sourceSessionId, u"attention-manual"_s));
    const QJsonObject reply = co_await requestJSON(u"/api/attention-task"_s, u"POST"_s, body, accessToken, 30,
                                                   u"Needs attention task could not be saved."_s);
    co_return storedTask(reply);
}

QCoro::Task<> deleteAttentionTask(QString id, QString accessToken)
{
    // A blank id fails before any request is made, and the error reaches whoever awaits the task.
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        throw NativeCaptureError::server(u"Task id is missing."_s);
    QJsonObject body;
    body.insert(u"taskId"_s, trimmed);
    co_await requestJSON(u"/api/attention-task"_s, u"DELETE"_s, body, accessToken, 20,
                         u"The deadline could not be deleted."_s);
}

QCoro::Task<std::optional<QJsonObject>> saveSessionDeadlineTask(NativeTaskFields task, QString sessionId, QString status,
                                                                bool statusChange, QString accessToken)
{
    // The trimmed id goes both beside the task and inside it as "sourceSessionId", so the two
    // cannot differ, whatever session the task itself names.
    const QString session = sessionId.trimmed();
    if (session.isEmpty())
        throw NativeCaptureError::server(u"Session id is missing."_s);
    QJsonObject body;
    body.insert(u"sessionId"_s, session);
    body.insert(u"task"_s, taskObject(task, status, session, u"manual"_s));
    // Sent only when true; for an ordinary save the key is absent, not false.
    if (statusChange)
        body.insert(u"statusChange"_s, true);
    const QJsonObject reply = co_await requestJSON(u"/api/session-deadline-task"_s, u"POST"_s, body, accessToken, 30,
                                                   u"Deadline could not be saved."_s);
    co_return storedTask(reply);
}

// Without ids this fetches the list; with ids, even an empty list, it posts them. Either way the
// result is the list in the server's reply, not the one passed in.
QCoro::Task<QStringList> seenSessions(QString accessToken, std::optional<QStringList> ids)
{
    QJsonObject body;
    if (ids)
        body.insert(u"ids"_s, textArray(*ids));
    const QJsonObject reply = co_await requestJSON(u"/api/account/session-seen"_s, ids ? u"POST"_s : u"GET"_s, body,
                                                   accessToken, 20, u"Seen sessions could not sync."_s);
    const QJsonValue list = reply.value(QLatin1String("ids"));
    if (!list.isArray())
        throw NativeCaptureError::invalidResponse();
    QStringList result;
    for (const QJsonValue &item : list.toArray()) {
        // One entry that is not text fails the whole reply, so a caller never gets a partial list.
        if (!item.isString())
            throw NativeCaptureError::invalidResponse();
        result.append(item.toString());
    }
    co_return result;
}

// Without an id this only reads the pins, and the value of pinned is ignored. With one, that
// single pin is set or cleared, and the result is again the map from the reply.
QCoro::Task<QMap<QString, QString>> sidebarPins(QString accessToken, std::optional<QString> id, bool pinned)
{
    QJsonObject body;
    if (id) {
        body.insert(u"id"_s, *id);
        body.insert(u"pinned"_s, pinned);
    }
    const QJsonObject reply = co_await requestJSON(u"/api/account/pins"_s, id ? u"POST"_s : u"GET"_s, body, accessToken,
                                                   20, u"Pins could not sync."_s);
    const QJsonValue pins = reply.value(QLatin1String("pins"));
    if (!pins.isObject())
        throw NativeCaptureError::invalidResponse();
    QMap<QString, QString> result;
    const QJsonObject object = pins.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // Entries whose value is not text are skipped, unlike in seenSessions, where one such
        // entry fails the call.
        if (it.value().isString())
            result.insert(it.key(), it.value().toString());
    }
    co_return result;
}

QCoro::Task<NotificationInbox> notifications(QString accessToken)
{
    const QJsonObject reply = co_await requestJSON(u"/api/notifications?limit=50"_s, u"GET"_s, QJsonObject(), accessToken,
                                                   20, u"Notifications could not load."_s);
    NotificationInbox inbox;
    const QJsonValue items = reply.value(QLatin1String("notifications"));
    // A missing or malformed list gives an empty inbox, and an entry that is no object or that
    // fromJson rejects is left out without failing the rest.
    for (const QJsonValue &item : items.isArray() ? items.toArray() : QJsonArray()) {
        if (!item.isObject())
            continue;
        if (auto notification = NativeNotification::fromJson(item.toObject()))
            inbox.items.append(*notification);
    }
    // The server's own number, not a count of the items, so entries dropped above do not lower it.
    inbox.unread = wholeNumber(reply.value(QLatin1String("unread")));
    co_return inbox;
}

QCoro::Task<qint64> markNotificationsRead(QStringList ids, bool all, QString accessToken)
{
    QJsonObject body;
    // With all set, the ids are ignored and not sent.
    if (all)
        body.insert(u"all"_s, true);
    else
        body.insert(u"ids"_s, textArray(ids));
    const QJsonObject reply = co_await requestJSON(u"/api/notifications/read"_s, u"POST"_s, body, accessToken, 20,
                                                   u"Notifications could not be marked read."_s);
    co_return wholeNumber(reply.value(QLatin1String("unread")));
}

// Returns the unread count from the reply, as markNotificationsRead does, so a caller can update
// its number without loading the inbox again; a reply without a usable count gives 0.
QCoro::Task<qint64> removeNotifications(QStringList ids, QString accessToken)
{
    QJsonObject body;
    body.insert(u"ids"_s, textArray(ids));
    const QJsonObject reply = co_await requestJSON(u"/api/notifications/remove"_s, u"POST"_s, body, accessToken, 20,
                                                   u"Notifications could not be removed."_s);
    co_return wholeNumber(reply.value(QLatin1String("unread")));
}

// Reads the settings, or stores the given ones first; the result comes from the reply in both
// cases. The maps nest as kind, then channel, then a flag.
QCoro::Task<NotificationPrefs> notificationPrefs(std::optional<NotificationPrefs> prefs, QString accessToken)
{
    QJsonObject body;
    if (prefs) {
        QJsonObject map;
        for (auto kind = prefs->cbegin(); kind != prefs->cend(); ++kind) {
            QJsonObject channels;
            for (auto channel = kind->cbegin(); channel != kind->cend(); ++channel)
                channels.insert(channel.key(), channel.value());
            map.insert(kind.key(), channels);
        }
        body.insert(u"prefs"_s, map);
    }
    const QJsonObject reply = co_await requestJSON(u"/api/notifications/settings"_s, prefs ? u"POST"_s : u"GET"_s, body,
                                                   accessToken, 20, u"Notification settings could not load."_s);
    NotificationPrefs result;
    const QJsonValue stored = reply.value(QLatin1String("prefs"));
    const QJsonObject kinds = stored.isObject() ? stored.toObject() : QJsonObject();
    for (auto kind = kinds.constBegin(); kind != kinds.constEnd(); ++kind) {
        QMap<QString, bool> channels;
        if (kind.value().isObject()) {
            const QJsonObject object = kind.value().toObject();
            // A kind's flags are taken together or not at all: {"push": true, "email": "yes"}
            // leaves the kind with no channels, even though "push" was already read. The kind
            // itself stays in the result, as it does when its value is not an object.
            bool allFlags = true;
            for (auto channel = object.constBegin(); channel != object.constEnd(); ++channel) {
                if (!channel.value().isBool()) {
                    allFlags = false;
                    break;
                }
                channels.insert(channel.key(), channel.value().toBool());
            }
            if (!allFlags)
                channels.clear();
        }
        result.insert(kind.key(), channels);
    }
    co_return result;
}

// The device's token travels in the body and accessToken goes to requestJSON. Both are plain
// strings, so the compiler does not catch them being swapped.
QCoro::Task<> registerPushDevice(QString token, QString environment, QString accessToken)
{
    QJsonObject body;
    body.insert(u"token"_s, token);
    body.insert(u"platform"_s, u"macos"_s);
    body.insert(u"bundleId"_s, QGuiApplication::desktopFileName());
    body.insert(u"environment"_s, environment);
    co_await requestJSON(u"/api/notifications/devices"_s, u"POST"_s, body, accessToken, 20,
                         u"This computer could not be set up for notifications."_s);
}

QCoro::Task<> removePushDevice(QString token, QString accessToken)
{
    QJsonObject body;
    body.insert(u"token"_s, token);
    co_await requestJSON(u"/api/notifications/devices"_s, u"DELETE"_s, body, accessToken, 10,
                         u"Notifications could not be turned off on this computer."_s);
}

QCoro::Task<NativeLectureNotesJob> startLectureNotes(NativeSessionRecord record, QString accessToken)
{
    // Only these four fields of the record are sent, not the whole session.
    QJsonObject session;
    session.insert(u"id"_s, record.id);
    session.insert(u"transcript"_s, record.transcript.toString());
    session.insert(u"ownerUserId"_s, record.ownerUserId);
    session.insert(u"updatedAt"_s, record.updatedAt);
    QJsonObject body;
    body.insert(u"session"_s, session);
    body.insert(u"background"_s, true);
    const QJsonObject reply = co_await requestJSON(u"/api/lecture-material"_s, u"POST"_s, body, accessToken, 60,
                                                   u"Study material could not be started."_s);
    // There is no earlier job at this point, hence the empty fingerprint.
    co_return NativeLectureNotesJob(reply, QString());
}

QCoro::Task<NativeLectureNotesJob> lectureNotesStatus(QString sessionId, NativeLectureNotesJob job, QString accessToken)
{
    QJsonObject body;
    body.insert(u"sessionId"_s, sessionId);
    // What the job does not know yet is left out of the body instead of being sent as an empty
    // string.
    if (!job.jobId.isEmpty())
        body.insert(u"jobId"_s, job.jobId);
    if (!job.sourceFingerprint.isEmpty())
        body.insert(u"sourceFingerprint"_s, job.sourceFingerprint);
    const QJsonObject reply = co_await requestJSON(u"/api/lecture-material-status"_s, u"POST"_s, body, accessToken, 30,
                                                   u"Could not check the study notes."_s);
    // The fingerprint of the job passed in is handed on with the reply, so the new job's
    // constructor has it at hand.
    co_return NativeLectureNotesJob(reply, job.sourceFingerprint);
}

// Builds the body only and sends nothing. "regenerate" is present even when false, and the session
// id goes in as given, untrimmed.
QJsonObject lectureStudyBody(const QString &sessionId, bool regenerate)
{
    QJsonObject body;
    body.insert(u"sessionId"_s, sessionId);
    body.insert(u"regenerate"_s, regenerate);
    return body;
}

} // namespace TovrinNativeCaptureAPI
