#pragma once

#include "backend/classes/NativeClassSeries.h"
#include "backend/models/NativeCaptureUploadJob.h"
#include "backend/projects/ProjectRecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AccountSession;
class ClassesClient;
class NativeSessionStore;
class ProjectMembersViewModel;

// The class page's commands and the services behind them: the class road (reads, actions,
// joining and taking out lectures), uploads, recording, the file chooser and the store reloads.
// Each call only talks to its service; what the page shows meanwhile is the page's.
class ClassSeriesWorkspaceCommands
{
public:
    struct Services
    {
        // A class read (no action) or a class action; throws on failure. The three calls to the
        // class road are the client's when empty.
        std::function<QCoro::Task<NativeClassSeriesResponse>(QString projectId, QString ownerUserId, qint64 revision,
                                                              std::optional<QJsonObject> action)>
            load;
        // The class's saved copy.
        std::function<std::optional<NativeClassSeriesResponse>(QString projectId, QString ownerUserId)> cached;
        // Joins sessions to the class; throws unless the backend confirms every id.
        std::function<QCoro::Task<>(QStringList sessionIds, QString projectId, QString ownerUserId)> attach;
        // Takes a lecture out of the class; the reply says whether it was. Throws on failure.
        std::function<QCoro::Task<QJsonObject>(QString projectId, QString ownerUserId, QString sessionId)>
            removeLecture;
        // Reloads the signed-in account's project list with force.
        std::function<QCoro::Task<>()> reloadProjects;
        // Starts a lecture recording that joins this class when saved. onStarted(started,
        // hasStartProblem); onSaved(sessionId) once the saved lecture joined the class.
        std::function<void(QString projectId, QString ownerUserId, std::function<void(QString)> onSaved,
                           std::function<void(bool started, bool startProblem)> onStarted)>
            startRecording;
        // Opens the file chooser over audio and video files; `chosen` runs with the picked path.
        std::function<void(std::function<void(QString path)> chosen)> chooseFile;
        // The file's length in milliseconds, 0 when unknown.
        std::function<QCoro::Task<double>(QString path)> mediaDurationMs;
        // Uploads the file as a new lecture session of the account.
        std::function<QCoro::Task<NativeCaptureResult>(QString path, QString fileName, QString mimeType,
                                                        qint64 durationMs)>
            completeUpload;
        std::function<QString(QString path)> mimeType;
        // The members content of the class.
        std::function<ProjectMembersViewModel *(ProjectRowData project, QObject *owner)> members;
        // The library rows' dates, as the sidebar writes them: a backend time read (none when it
        // does not parse), its compact text seen at a moment, and its full hover text.
        std::function<std::optional<QDateTime>(QString text)> rowDate;
        std::function<QString(QDateTime date, QDateTime now)> rowShortDate;
        std::function<QString(QDateTime date)> rowFullDate;
    };

    // The class menu's commands (and the sidebar's add requests).
    enum class MenuAction { members, refresh, addLecture, recordLecture, uploadAudio };
    static std::optional<MenuAction> menuAction(const QString &name);

    // The class actions a read carries.
    static QJsonObject generateAction(const QString &sessionId);
    static QJsonObject completeAction(const QString &sessionId, const QString &actionId, bool done);

    // The class road's calls go through `client` where the services leave them empty.
    ClassSeriesWorkspaceCommands(Services services, ClassesClient *client, AccountSession *account,
                                 NativeSessionStore *sessions);

    const Services &services() const { return m_services; }
    std::optional<NativeClassSeriesResponse> cached(const QString &projectId, const QString &ownerUserId) const;
    QCoro::Task<NativeClassSeriesResponse> read(QString projectId, QString ownerUserId, qint64 revision,
                                                std::optional<QJsonObject> action) const;
    QCoro::Task<> attach(QStringList sessionIds, QString projectId, QString ownerUserId) const;
    // Throws unless the backend says the lecture was taken out.
    QCoro::Task<> remove(QString projectId, QString ownerUserId, QString sessionId) const;
    QCoro::Task<double> durationMs(QString path) const;
    QCoro::Task<NativeCaptureResult> upload(QString path, double durationMs) const;
    QCoro::Task<> reloadSessions() const;
    QCoro::Task<> reloadProjects() const;
    // False when there is no such service.
    bool startRecording(const QString &projectId, const QString &ownerUserId, std::function<void(QString)> onSaved,
                        std::function<void(bool started, bool startProblem)> onStarted) const;
    bool chooseFile(std::function<void(QString path)> chosen) const;
    ProjectMembersViewModel *members(const ProjectRowData &project, QObject *owner) const;

private:
    Services m_services;
    QPointer<AccountSession> m_account;
    QPointer<NativeSessionStore> m_sessions;
};
