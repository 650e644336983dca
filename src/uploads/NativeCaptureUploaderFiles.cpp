// The queue's files: job files, staged audio, their sweep, and the results kept for later.
#include "NativeCaptureUploader.h"

#include "NativeCaptureUploadJobCodec.h"
#include "backend/NativeCaptureError.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString filesFolder = QStringLiteral("files");
const QString jobsFolder = QStringLiteral("jobs");

QString chunkName(const QString &captureId)
{
    return QStringLiteral("tus-") + captureId + QStringLiteral(".chunk");
}

} // namespace

// Job files hold upload credentials: folders and files are the user's alone.
bool NativeCaptureUploader::ensurePrivateDirectory(const QString &path)
{
    if (QFileInfo::exists(path))
        return QFileInfo(path).isDir();
    return Folders::makePrivateDir(path);
}

// ---- Files ------------------------------------------------------------------------------------

QString NativeCaptureUploader::jobsDirectory() const { return m_directory + QLatin1Char('/') + jobsFolder; }
QString NativeCaptureUploader::filesDirectory() const { return m_directory + QLatin1Char('/') + filesFolder; }

QString NativeCaptureUploader::jobPath(const QString &captureId) const
{
    return jobsDirectory() + QLatin1Char('/') + captureId + QStringLiteral(".json");
}

std::optional<QString> NativeCaptureUploader::fileURL(const NativeCaptureUploadJob &job) const
{
    if (job.location == NativeCaptureUploadJob::Location::recordingInbox) {
        const QString inbox = m_services.inboxDirectory ? m_services.inboxDirectory() : QString();
        return inbox + QLatin1Char('/') + job.uploadFileName;
    }
    if (!ensurePrivateDirectory(filesDirectory()))
        return std::nullopt;
    return filesDirectory() + QLatin1Char('/') + job.uploadFileName;
}

void NativeCaptureUploader::saveJob(const NativeCaptureUploadJob &job) const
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

std::optional<NativeCaptureUploadJob> NativeCaptureUploader::readJob(const QString &captureId) const
{
    QFile file(jobPath(captureId));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return NativeCaptureUploadJobCodec::decode(file.readAll());
}

QList<NativeCaptureUploadJob> NativeCaptureUploader::savedJobs() const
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

void NativeCaptureUploader::deleteJob(const QString &captureId) const
{
    if (ensurePrivateDirectory(filesDirectory()))
        QFile::remove(filesDirectory() + QLatin1Char('/') + chunkName(captureId));
    QFile::remove(jobPath(captureId));
}

void NativeCaptureUploader::removeOrphanedCopies()
{
    if (m_orphanedCopiesChecked)
        return;
    m_orphanedCopiesChecked = true;

    const QString pending = m_services.pendingCaptureDirectory ? m_services.pendingCaptureDirectory() : QString();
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

bool NativeCaptureUploader::belongsToCurrentAccount(const NativeCaptureUploadJob &job) const
{
    if (!job.ownerUserId || job.ownerUserId->isEmpty())
        return true;
    const QString current = m_account ? m_account->userId() : QString();
    return *job.ownerUserId == current;
}

QString NativeCaptureUploader::finishedKey(const QString &owner, const QString &fileName) const
{
    return owner + QLatin1Char('\n') + fileName;
}

std::optional<NativeCaptureResult> NativeCaptureUploader::finishedResult(const QString &fileName) const
{
    const QString owner = m_account ? m_account->userId() : QString();
    // Results of the signed-in account, or of a capture made while nobody was signed in.
    for (const QString &key : {finishedKey(owner, fileName), finishedKey(QString(), fileName)}) {
        const auto it = m_finishedResults.constFind(key);
        if (it != m_finishedResults.cend())
            return *it;
    }
    return std::nullopt;
}

void NativeCaptureUploader::forgetFinishedResults()
{
    m_finishedResults.clear();
}

bool NativeCaptureUploader::isActive(const QString &captureId) const
{
    return m_activeJobs.contains(captureId) || readJob(captureId).has_value();
}

