#pragma once

#include "backend/models/NativeLectureNotesJob.h"
#include "backend/models/NativeNotification.h"
#include "backend/models/NativeSessionRecord.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"

#include <QMap>
#include <optional>

// The text fields of a dated task that the task calls send (the project task record's fields).
struct NativeTaskFields
{
    QString id, title, owner, dueLabel, dueAt, dueDate, duePrecision, projectId, ownerUserId, assignedEmail,
        assignedUserId, createdByUserId, createdByEmail, source, sourceSessionId, sourceSessionTitle,
        sourceSessionDate, dueText, createdAt;

    // From any task record with these members.
    template<typename Task>
    static NativeTaskFields of(const Task &t)
    {
        return {t.id,          t.title,          t.owner,           t.dueLabel,       t.dueAt,
                t.dueDate,     t.duePrecision,   t.projectId,       t.ownerUserId,    t.assignedEmail,
                t.assignedUserId, t.createdByUserId, t.createdByEmail, t.source,      t.sourceSessionId,
                t.sourceSessionTitle, t.sourceSessionDate, t.dueText, t.createdAt};
    }
};

// Per-account calls: dated tasks, seen sessions and pins, the notification inbox and push
// devices, and lecture notes.
namespace TovrinNativeCaptureAPI {

// ---- Attention and deadline tasks (the stored task row comes back for the project task mapper)
QJsonObject taskObject(const NativeTaskFields &task, const QString &status, const QString &sourceSessionId,
                       const QString &defaultSource);
QCoro::Task<std::optional<QJsonObject>> saveAttentionTask(NativeTaskFields task, QString status, QString accessToken);
QCoro::Task<> deleteAttentionTask(QString id, QString accessToken);
QCoro::Task<std::optional<QJsonObject>> saveSessionDeadlineTask(NativeTaskFields task, QString sessionId, QString status,
                                                                bool statusChange, QString accessToken);

// ---- Seen sessions and pins
QCoro::Task<QStringList> seenSessions(QString accessToken, std::optional<QStringList> ids = std::nullopt);
QCoro::Task<QMap<QString, QString>> sidebarPins(QString accessToken, std::optional<QString> id = std::nullopt,
                                                bool pinned = false);

// ---- Notification inbox and push devices
struct NotificationInbox
{
    QList<NativeNotification> items;
    qint64 unread = 0;
};
using NotificationPrefs = QMap<QString, QMap<QString, bool>>;

QCoro::Task<NotificationInbox> notifications(QString accessToken);
QCoro::Task<qint64> markNotificationsRead(QStringList ids, bool all, QString accessToken);
QCoro::Task<qint64> removeNotifications(QStringList ids, QString accessToken);
// Reads the settings (no map) or changes them (a map of what changes); the server's settings.
QCoro::Task<NotificationPrefs> notificationPrefs(std::optional<NotificationPrefs> prefs, QString accessToken);
QCoro::Task<> registerPushDevice(QString token, QString environment, QString accessToken);
QCoro::Task<> removePushDevice(QString token, QString accessToken);

// ---- Lecture notes
QCoro::Task<NativeLectureNotesJob> startLectureNotes(NativeSessionRecord record, QString accessToken);
QCoro::Task<NativeLectureNotesJob> lectureNotesStatus(QString sessionId, NativeLectureNotesJob job, QString accessToken);
QJsonObject lectureStudyBody(const QString &sessionId, bool regenerate);

} // namespace TovrinNativeCaptureAPI
