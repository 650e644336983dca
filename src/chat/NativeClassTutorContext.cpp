/*
 * Builds the request body for a question about a project, with the lecture in focus and the recent
 * chat nested under "session".
 */
#include "chat/NativeClassTutorContext.h"

#include <QJsonArray>

QJsonObject NativeClassTutorContext::payload(const QString &question,
                                             const QList<NativeChatMessageRecord> &history) const
{
    QList<NativeChatMessageRecord> kept;
    // Greetings are dropped before the cut below, so they take up none of the ten places.
    for (const NativeChatMessageRecord &message : history)
        if (!message.id.endsWith(QLatin1String("-chat-greeting")))
            kept.append(message);
    QJsonArray chat;
    // With 13 messages kept, this starts at 3 and sends the last ten, oldest first; with 4, the
    // floor of 0 sends them all.
    for (qsizetype i = qMax<qsizetype>(0, kept.size() - 10); i < kept.size(); ++i)
        chat.append(kept.at(i).dictionary());

    const QString owner = project.cloud ? project.cloud->ownerUserId : QString();
    return QJsonObject{
        {QStringLiteral("question"), question},
        {QStringLiteral("scope"), QStringLiteral("project")},
        {QStringLiteral("projectId"), project.id},
        {QStringLiteral("ownerUserId"), owner},
        {QStringLiteral("session"),
         QJsonObject{{QStringLiteral("id"), project.id},
                     {QStringLiteral("scope"), QStringLiteral("project")},
                     {QStringLiteral("projectType"), QStringLiteral("class_series")},
                     {QStringLiteral("title"), project.title},
                     {QStringLiteral("focusedLectureId"), lectureId},
                     {QStringLiteral("chat"), chat}}},
    };
}
