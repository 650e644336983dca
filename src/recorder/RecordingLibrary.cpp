/*
 * Keeps each recording as one folder under the root, named by its id, with a JSON manifest beside
 * the tracks and the mixed audio. The manifest's state drives the rest: finalize() turns tracks
 * into one audio file and marks the recording ready, recovery does this for recordings still
 * marked as recording, and cleanup drops the audio of saved ones and later the whole folder. A
 * lock covers each single manifest read or write, not a sequence of them. Ids become path
 * components, so they are checked before a folder is written or deleted.
 */
#include "RecordingLibrary.h"

#include "platform/Folders.h"
#include "recorder/RecordingFileError.h"
#include "recorder/RecordingMixdown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {
const QString manifestName = QStringLiteral("manifest.json");
const QString audioName = QStringLiteral("audio.m4a");
const QString streamFolderName = QStringLiteral("capture-stream");

// Removes a file, a symbolic link or a folder with its content, never following links.
void removeEntry(const QString &path)
{
    const QFileInfo info(path);
    // isDir() is also true for a link to a folder, so the link test is what sends such a link to
    // QFile::remove, which deletes the link and leaves its target alone.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}
} // namespace

RecordingLibrary::RecordingLibrary(const QString &root)
    : m_root(QDir::cleanPath(root))
{
    Folders::makePrivateDir(m_root);
}

QString RecordingLibrary::defaultRoot()
{
    return Folders::current().applicationSupport + QStringLiteral("/Recordings");
}

bool RecordingLibrary::isValidId(const QString &id)
{
    // An id must name one direct child of the root. With "." directory() would mean the root
    // itself, and deleteRecording() would then remove every recording; ".." would mean the root's
    // parent.
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..") && !id.contains(QLatin1Char('/'))
        && !id.contains(QChar(0));
}

QString RecordingLibrary::directory(const QString &id) const
{
    return m_root + QLatin1Char('/') + id;
}

QString RecordingLibrary::audioURL(const QString &id) const
{
    return directory(id) + QLatin1Char('/') + audioName;
}

QString RecordingLibrary::trackURL(const QString &directory, CaptureTrack track)
{
    return directory + QLatin1Char('/') + trackFileName(track);
}

void RecordingLibrary::create(const RecordingManifest &manifest)
{
    if (!isValidId(manifest.id))
        throw RecordingFileError(RecordingFileError::Code::invalidName, manifest.id);
    const QString dir = directory(manifest.id);
    // A folder that already exists is accepted, and its manifest is then replaced by save().
    if (!QFileInfo(dir).isDir() && !Folders::makePrivateDir(dir))
        throw RecordingFileError(RecordingFileError::Code::writeUnknown, dir);
    save(manifest);
}

void RecordingLibrary::save(const RecordingManifest &manifest)
{
    if (!isValidId(manifest.id))
        throw RecordingFileError(RecordingFileError::Code::invalidName, manifest.id);
    const QByteArray bytes = manifest.toJson();
    const QString path = directory(manifest.id) + QLatin1Char('/') + manifestName;

    std::lock_guard guard(m_lock);
    // QSaveFile writes to a temporary file and renames it on commit, so the manifest is either the
    // old or the new one, never half of each. After a short write commit() is not reached and the
    // old file stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw RecordingFileError(RecordingFileError::Code::writeFailed, path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw RecordingFileError(RecordingFileError::Code::writeFailed, path, file.errorString());
}

std::optional<RecordingManifest> RecordingLibrary::readLocked(const QString &id) const
{
    // An id that is not valid is treated like a missing manifest, so readers need no separate
    // check.
    if (!isValidId(id))
        return std::nullopt;
    std::lock_guard guard(m_lock);
    QFile file(directory(id) + QLatin1Char('/') + manifestName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return RecordingManifest::fromJson(file.readAll());
}

std::optional<RecordingManifest> RecordingLibrary::manifest(const QString &id) const
{
    return readLocked(id);
}

std::optional<RecordingManifest> RecordingLibrary::update(const QString &id,
                                                          const std::function<void(RecordingManifest &)> &change)
{
    auto current = readLocked(id);
    if (!current)
        return std::nullopt;
    // The lock is free while the change runs, because readLocked() and save() each take and
    // release it themselves.
    change(*current);
    try {
        save(*current);
    } catch (const std::exception &) {
        // The caller gets the changed value; the file keeps the old content.
    }
    return current;
}

QList<RecordingManifest> RecordingLibrary::all() const
{
    // Hidden and system entries are listed too. Stray files and folders without a readable
    // manifest drop out when readLocked() returns nothing.
    const QStringList names = QDir(m_root).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QList<RecordingManifest> manifests;
    for (const QString &name : names) {
        if (auto m = readLocked(name))
            manifests.append(std::move(*m));
    }
    // Newest first; the stable sort keeps recordings with equal creation times in the name order
    // of the listing.
    std::stable_sort(manifests.begin(), manifests.end(),
                     [](const RecordingManifest &a, const RecordingManifest &b) { return a.createdAt > b.createdAt; });
    return manifests;
}

void RecordingLibrary::deleteRecording(const QString &id)
{
    if (!isValidId(id))
        return;
    removeEntry(directory(id));
}

RecordingManifest RecordingLibrary::finalize(const QString &id)
{
    auto m = readLocked(id);
    if (!m)
        throw RecordingFileError(RecordingFileError::Code::noSuchFile,
                                 directory(id) + QLatin1Char('/') + manifestName);
    const QString dir = directory(id);
    QStringList tracks;
    for (CaptureTrack track : allCaptureTracks())
        tracks.append(trackURL(dir, track));

    // Mixes all tracks into the audio file and gives the length in milliseconds that the manifest
    // and the minimum check use.
    const qint64 durationMs = RecordingMixdown::render(tracks, audioURL(id));
    m->durationMs = durationMs;
    // Too short to keep: the tracks go, but the manifest on disk is not rewritten. The caller
    // decides about the folder; recovery deletes it on this error.
    if (durationMs < minimumDurationMs) {
        for (const QString &track : tracks)
            QFile::remove(track);
        throw RecordingMixdownError(RecordingMixdownError::Kind::noAudio);
    }
    m->state = RecordingState::ready;
    // Saved before the tracks are removed: if this throws, the tracks are still there and the
    // mixdown can be repeated.
    save(*m);

    const QFileInfo stream(dir + QLatin1Char('/') + streamFolderName);
    // The tracks stay while an entry of this name exists. exists() follows links and is false for
    // a dangling one, hence the second test.
    if (!stream.exists() && !stream.isSymLink()) {
        for (const QString &track : tracks)
            QFile::remove(track);
    }
    return *m;
}

QList<RecordingManifest> RecordingLibrary::recoverInterrupted(const QSet<QString> &activeIDs)
{
    return recoverInterruptedUnless([&activeIDs](const RecordingManifest &m) { return activeIDs.contains(m.id); });
}

QList<RecordingManifest> RecordingLibrary::recoverInterruptedUnless(const std::function<bool(const RecordingManifest &)> &isActive)
{
    QList<RecordingManifest> completed;
    // all() returns a separate list, so deleting folders inside the loop does not disturb it.
    for (const RecordingManifest &m : all()) {
        if (m.state != RecordingState::recording || isActive(m))
            continue;
        try {
            finalize(m.id);
        } catch (const RecordingMixdownError &error) {
            // Only a recording without enough audio is deleted; after another mixdown error the
            // folder stays for a later attempt.
            if (error.kind() == RecordingMixdownError::Kind::noAudio)
                deleteRecording(m.id);
            continue;
        } catch (const std::exception &) {
            // Left as it is; tried again at the next start.
            continue;
        }
        // Read again because finalize() has written the new state and duration, which the copy
        // from the loop lacks.
        auto recovered = readLocked(m.id);
        if (!recovered)
            continue;
        recovered->wasInterrupted = true;
        recovered->awaitingAutoSave = false;
        recovered->lastError.clear();
        // A failed save loses only these three changes on disk; the recording is already ready, so
        // it is still reported.
        try {
            save(*recovered);
        } catch (const std::exception &) {
        }
        completed.append(*recovered);
    }
    return completed;
}

void RecordingLibrary::dropAudio(const QString &id)
{
    const auto m = readLocked(id);
    // Audio of a recording that is not saved may be the only copy, so the state is read afresh
    // from the file here.
    if (!m || m->state != RecordingState::saved)
        return;
    const QString dir = directory(id);
    // Listing a linked folder would delete files at the link's target.
    if (QFileInfo(dir).isSymLink())
        return;
    const QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        // The manifest stays, so the recording still appears in all() until purgeExpired() removes
        // it.
        if (name != manifestName)
            removeEntry(dir + QLatin1Char('/') + name);
    }
}

void RecordingLibrary::dropSavedAudio()
{
    for (const RecordingManifest &m : all()) {
        if (m.state == RecordingState::saved)
            dropAudio(m.id);
    }
}

void RecordingLibrary::purgeExpired(const QDateTime &now)
{
    dropSavedAudio();
    // Ready recordings below the minimum length go regardless of age. The list is read again for
    // the next loop, so it no longer holds them.
    for (const RecordingManifest &m : all()) {
        if (m.state == RecordingState::ready && m.durationMs < minimumDurationMs)
            deleteRecording(m.id);
    }
    for (const RecordingManifest &m : all()) {
        // savedRetention is in seconds and msecsTo() in milliseconds, hence the factor 1000. A
        // recording exactly at the limit stays, as does one without a save time.
        if (m.state == RecordingState::saved && m.savedAt && m.savedAt->msecsTo(now) > savedRetention * 1000)
            deleteRecording(m.id);
    }
}
