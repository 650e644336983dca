#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "backend/projects/ProjectRecords.h"
#include "backend/projects/ProjectsClient.h"
#include "chat/ChatAttachment.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QObject;

// The timeline writes and the file steps a project's Sessions and Files tabs use, each through
// the flow's client; unset ones go to the client's endpoints. Each throws its typed error on
// failure.
struct ProjectFilesServices
{
    std::function<QCoro::Task<>(const ProjectsClient &client, ProjectRowData project,
                                QList<NativeSessionRecord> sessions, int insertIndex)>
        insertMeetings;
    std::function<QCoro::Task<>(const ProjectsClient &client, ProjectRowData project,
                                QList<ChatAttachment> files, int insertIndex)>
        insertFiles;
    // A note or decision ("note" / "decision") at a position.
    std::function<QCoro::Task<>(const ProjectsClient &client, ProjectRowData project, QString kind, int insertIndex,
                                QString text)>
        insertText;
    std::function<QCoro::Task<>(const ProjectsClient &client, ProjectRowData project, QString sessionId)>
        removeMeeting;
    std::function<QCoro::Task<>(const ProjectsClient &client, ProjectRowData project, QString fileId,
                                QString fileName)>
        removeFile;
    std::function<QCoro::Task<>(const ProjectsClient &client, ProjectRowData project, QString itemId)>
        removeTextItem;
    // One picked file read into one attachment (throws the reader's refusal).
    std::function<QCoro::Task<ChatAttachment>(const ProjectsClient &client, QUrl file, double imageMaxSide)>
        readFile;
    // A picked picture's bytes; none when it cannot be had.
    std::function<QCoro::Task<std::optional<QByteArray>>(QUrl photo)> photoData;
    // Picture bytes to an inline JPEG attachment; none when they are no picture.
    std::function<QCoro::Task<std::optional<ChatAttachment>>(QByteArray data, QString name, double maxSide)>
        imageAttachment;
    std::function<QCoro::Task<ChatAttachment>(const ProjectsClient &client, ChatAttachment file,
                                                     ProjectRowData project)>
        saveProjectImage;
    // Opens a file dialog (filters, confirm title, folder) and hands over the chosen files.
    std::function<void(QStringList filters, QString prompt, QString folder, std::function<void(QList<QUrl>)>)>
        chooseFiles;
    // Runs the action after the given milliseconds.
    std::function<void(int ms, std::function<void()> action)> later;
    // The short date of a picker row ("Now", "5m", "Yesterday", ...), from a backend time;
    // the sidebar's rule when unset.
    std::function<QString(const QString &isoText, const QDateTime &now)> shortDate;

    // Sets every unset service to its default; `later` runs its actions in `context`.
    void fillDefaults(QObject *context);
};
