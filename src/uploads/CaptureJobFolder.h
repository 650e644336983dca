#pragma once

#include "backend/models/NativeCaptureUploadJob.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The upload queue's folder: one job file per capture in "jobs" and the staged copies of
// imported audio in "files", both the user's alone (job files hold upload credentials). The
// audio of an in-window recording stays in the recorder's inbox. Reads and writes are safe from
// a worker thread except removeOrphanedCopies(), which runs once on the main thread.
class CaptureJobFolder
{
public:
    // inboxDirectory: the in-window recorder's inbox; pendingCaptureDirectory: where copies wait
    // for a queue that was never made. Either may be empty.
    CaptureJobFolder(QString directory, std::function<QString()> inboxDirectory,
                     std::function<QString()> pendingCaptureDirectory);

    QString directory() const { return m_directory; }
    QString jobsDirectory() const;
    QString filesDirectory() const;
    QString jobPath(const QString &captureId) const;
    // The job's audio; nothing for a staged job when the "files" folder cannot be made.
    std::optional<QString> fileURL(const NativeCaptureUploadJob &job) const;
    // Throws NativeCaptureError when the file cannot be written.
    void saveJob(const NativeCaptureUploadJob &job) const;
    // The same, for a step that goes on either way: false when the file could not be written.
    bool trySaveJob(const NativeCaptureUploadJob &job) const;
    std::optional<NativeCaptureUploadJob> readJob(const QString &captureId) const;
    // Every readable job, oldest first.
    QList<NativeCaptureUploadJob> savedJobs() const;
    // The job file and its resumable piece.
    void deleteJob(const QString &captureId) const;
    // Copies the source into "files" under the name the queue uploads from (a temporary name
    // first, so a partial copy never carries it); the staged path. Throws NativeCaptureError.
    QString stage(const QString &sourcePath, const QString &uploadFileName) const;
    // Removes the pending copies and staged files no job claims; once per folder object.
    void removeOrphanedCopies();

    // A private folder, made when missing; false when it cannot be.
    static bool ensurePrivateDirectory(const QString &path);

private:
    QString m_directory;
    std::function<QString()> m_inboxDirectory;
    std::function<QString()> m_pendingCaptureDirectory;
    bool m_orphanedCopiesChecked = false;
};
