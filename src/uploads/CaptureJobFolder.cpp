#include "uploads/CaptureJobFolder.h"

#include "NativeCaptureUploadJobCodec.h"
#include "backend/NativeCaptureError.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

const QString filesFolder = QStringLiteral("files");
const QString jobsFolder = QStringLiteral("jobs");

QString chunkName(const QString &captureId)
{
    return QStringLiteral("tus-") + captureId + QStringLiteral(".chunk");
}

} // namespace

CaptureJobFolder::CaptureJobFolder(QString directory, std::function<QString()> inboxDirectory,
                                   std::function<QString()> pendingCaptureDirectory)
    : m_directory(std::move(directory))
    , m_inboxDirectory(std::move(inboxDirectory))
    , m_pendingCaptureDirectory(std::move(pendingCaptureDirectory))
{
}

// Job files hold upload credentials: folders and files are the user's alone.
bool CaptureJobFolder::ensurePrivateDirectory(const QString &path)
{
    if (QFileInfo::exists(path))
        return QFileInfo(path).isDir();
    return Folders::makePrivateDir(path);
}

QString CaptureJobFolder::jobsDirectory() const { return m_directory + QLatin1Char('/') + jobsFolder; }
QString CaptureJobFolder::filesDirectory() const { return m_directory + QLatin1Char('/') + filesFolder; }

QString CaptureJobFolder::jobPath(const QString &captureId) const
{
    return jobsDirectory() + QLatin1Char('/') + captureId + QStringLiteral(".json");
}

std::optional<QString> CaptureJobFolder::fileURL(const NativeCaptureUploadJob &job) const
{
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        const QString inbox = m_inboxDirectory ? m_inboxDirectory() : QString();
        return inbox + QLatin1Char('/') + job.uploadFileName;
    }
    if (!ensurePrivateDirectory(filesDirectory()))
        return std::nullopt;
    return filesDirectory() + QLatin1Char('/') + job.uploadFileName;
}

void CaptureJobFolder::saveJob(const NativeCaptureUploadJob &job) const
{
    if (!ensurePrivateDirectory(m_directory) || !ensurePrivateDirectory(jobsDirectory()))
        throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
    QSaveFile file(jobPath(job.captureId));
    if (!file.open(QIODevice::WriteOnly))
        throw NativeCaptureError::server(QStringLiteral("The upload could not be saved on this computer."));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(NativeCaptureUploadJobCodec::encode(job));
    if (!file.commit())
        throw NativeCaptureError::server(QStringLiteral("The upload could not be saved on this computer."));
    QFile::setPermissions(jobPath(job.captureId), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool CaptureJobFolder::trySaveJob(const NativeCaptureUploadJob &job) const
{
    try {
        saveJob(job);
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<NativeCaptureUploadJob> CaptureJobFolder::readJob(const QString &captureId) const
{
    QFile file(jobPath(captureId));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return NativeCaptureUploadJobCodec::decode(file.readAll());
}

QList<NativeCaptureUploadJob> CaptureJobFolder::savedJobs() const
{
    QList<NativeCaptureUploadJob> jobs;
    const QDir folder(jobsDirectory());
    if (!folder.exists())
        return jobs;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!name.endsWith(QLatin1String(".json")))
            continue;
        if (auto job = readJob(name.chopped(5)))
            jobs.append(*job);
    }
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto &a, const auto &b) { return a.createdAt < b.createdAt; });
    return jobs;
}

void CaptureJobFolder::deleteJob(const QString &captureId) const
{
    if (ensurePrivateDirectory(filesDirectory()))
        QFile::remove(filesDirectory() + QLatin1Char('/') + chunkName(captureId));
    QFile::remove(jobPath(captureId));
}

void CaptureJobFolder::removeOrphanedCopies()
{
    if (m_orphanedCopiesChecked)
        return;
    m_orphanedCopiesChecked = true;

    const QString pending = m_pendingCaptureDirectory ? m_pendingCaptureDirectory() : QString();
    if (!pending.isEmpty()) {
        const QDir folder(pending);
        for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (entry.isFile() && !entry.isSymLink())
                QFile::remove(entry.filePath());
        }
    }

    QStringList ids;
    const QDir jobs(jobsDirectory());
    if (jobs.exists()) {
        for (const QString &name : jobs.entryList(QDir::Files | QDir::Hidden)) {
            if (name.endsWith(QLatin1String(".json")))
                ids.append(name.chopped(5));
        }
    }
    QSet<QString> kept;
    for (const QString &id : std::as_const(ids)) {
        const auto job = readJob(id);
        if (!job)
            return; // an unreadable job might own anything in "files"
        kept.insert(job->uploadFileName);
        if (job->tusChunkPath)
            kept.insert(QFileInfo(*job->tusChunkPath).fileName());
    }
    const QDir files(filesDirectory());
    for (const QFileInfo &entry : files.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString name = entry.fileName();
        if (kept.contains(name))
            continue;
        const bool claimed = std::any_of(ids.cbegin(), ids.cend(), [&name](const QString &id) {
            return name.startsWith(id + QLatin1Char('-')) || name == chunkName(id)
                   || name.startsWith(QLatin1Char('.') + id + QLatin1Char('-')); // a copy being staged
        });
        if (claimed)
            continue;
        if (entry.isFile() && !entry.isSymLink())
            QFile::remove(entry.filePath());
    }
}

// A partial copy never carries the name the queue uploads from.
QString CaptureJobFolder::stage(const QString &sourcePath, const QString &uploadFileName) const
{
    if (!ensurePrivateDirectory(m_directory) || !ensurePrivateDirectory(filesDirectory()))
        throw NativeCaptureError::server(QStringLiteral("The upload queue folder could not be made."));
    const QString target = filesDirectory() + QLatin1Char('/') + uploadFileName;
    if (QFileInfo::exists(target))
        return target;
    const QString partial = filesDirectory() + QLatin1Char('/') + QLatin1Char('.') + uploadFileName + QStringLiteral(".partial");
    QFile::remove(partial);
    if (!QFile::copy(sourcePath, partial)) {
        QFile::remove(partial);
        throw NativeCaptureError::server(QStringLiteral("The audio file could not be copied for upload."));
    }
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw NativeCaptureError::server(QStringLiteral("The audio file could not be copied for upload."));
    }
    return target;
}
