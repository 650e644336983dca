#pragma once

#include "projects/ProjectFilesContentModel.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

// Files and photos added to a project's timeline: the picked files read (at most eight, the
// reader's refusals kept for the status line), photos named and made inline images, images
// saved to the project's storage, then one timeline write. Files read while another change
// saves wait for it and go next. Works on its tab's state; main thread only.
class ProjectTimelineFileImport
{
public:
    explicit ProjectTimelineFileImport(ProjectFilesContentModel &model) : m_model(model) {}

    // The file dialog's result: the chosen files, or none when the dialog failed.
    QCoro::Task<> handleTimelineFileImport(std::optional<QList<QUrl>> result);
    QCoro::Task<> handleTimelinePhotoImport(QList<QUrl> photos);
    // Read files with the reader's failures: inserted, or kept until a running change ends.
    QCoro::Task<> insertReadFiles(QList<ChatAttachment> files, QStringList failures);
    QCoro::Task<> insertTimelineFiles(QList<ChatAttachment> files);

    bool hasWaitingFiles() const;
    // Inserts the first batch that waited for a change to end.
    void sendNextWaitingFiles();

    // "Photo <stamp>.jpg", or "Photo <stamp> (<n>).jpg" when several were handed over.
    static QString photoName(const QString &stamp, int position, int handedOver);
    // The current time in the user's locale: year, abbreviated month, day, hour and minute.
    QString photoStamp() const;

private:
    struct ReadFiles
    {
        QList<ChatAttachment> files;
        QStringList failures;
    };

    ProjectFilesContentModel &m_model;
    QList<ReadFiles> m_waitingFiles;
};
