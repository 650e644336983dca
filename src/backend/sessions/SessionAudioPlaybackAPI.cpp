/*
 * Clears leftover playback copies out of one folder by matching entry names, looking only at its
 * top level and deciding per entry between unlinking and recursive removal.
 */
#include "backend/sessions/SessionAudioPlaybackAPI.h"

#include <QDir>
#include <QFileInfo>

namespace SessionAudioPlaybackAPI {

void clearPlaybackCopies(const QString &temporaryFolder)
{
    // QDir takes an empty path as the current working directory, so without this return matching
    // entries there would be deleted.
    if (temporaryFolder.isEmpty())
        return;
    const QDir folder(temporaryFolder);
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!name.startsWith(QLatin1String("tovrin-")) || !name.contains(QLatin1String("-recording.")))
            continue;
        const QString path = folder.filePath(name);
        const QFileInfo info(path);
        if (info.isSymLink() || !info.isDir()) {
            QFile::remove(path);
            continue;
        }
        // A real folder: removeRecursively does not follow links inside it.
        QDir(path).removeRecursively();
    }
}

} // namespace SessionAudioPlaybackAPI
