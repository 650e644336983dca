#pragma once

#include "recorder/RecordingManifest.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

// The folder-per-recording store: root/<id>/ holds "manifest.json", the track files
// ("mic.pcm", "system.pcm"), "audio.m4a" and, while streaming, "capture-stream".
//
// Every operation is synchronous and may run on any thread. Errors are thrown as
// RecordingFileError or RecordingMixdownError (finalize).
class RecordingLibrary
{
public:
    // How long a saved recording's folder stays after savedAt.
    static constexpr qint64 savedRetention = 604800;
    // Shorter recordings count as no recording.
    static constexpr qint64 minimumDurationMs = 1000;

    // Creates the root folder (private to the user) when missing; a failure is ignored.
    explicit RecordingLibrary(const QString &root);
    RecordingLibrary(const RecordingLibrary &) = delete;
    RecordingLibrary &operator=(const RecordingLibrary &) = delete;

    // <application support>/Recordings.
    static QString defaultRoot();
    QString root() const { return m_root; }

    QString directory(const QString &id) const;
    QString audioURL(const QString &id) const;
    static QString trackURL(const QString &directory, CaptureTrack track);

    // Creates root/<id> and writes the manifest. Throws on failure.
    void create(const RecordingManifest &manifest);
    // Writes root/<id>/manifest.json as a whole. Throws on failure.
    void save(const RecordingManifest &manifest);
    // The manifest, or absent when missing or unreadable.
    std::optional<RecordingManifest> manifest(const QString &id) const;
    // Reads, changes and saves; absent when there is no readable manifest. A failed save is
    // ignored and the changed value returned all the same.
    std::optional<RecordingManifest> update(const QString &id, const std::function<void(RecordingManifest &)> &change);
    // Every readable manifest, newest createdAt first.
    QList<RecordingManifest> all() const;
    // Removes root/<id> with everything in it; failures are ignored.
    void deleteRecording(const QString &id);

    // Mixes the tracks down to audio.m4a and makes the recording ready. Throws
    // RecordingFileError (noSuchFile without a manifest), RecordingMixdownError (noAudio also for
    // recordings under minimumDurationMs, whose track files are then removed).
    RecordingManifest finalize(const QString &id);
    // Finalizes every recording still in state recording, except those in activeIDs (recordings
    // that run right now). Returns the completed manifests (wasInterrupted true, waiting for the
    // user); deletes those without audio; leaves others for the next start.
    QList<RecordingManifest> recoverInterrupted(const QSet<QString> &activeIDs);
    // The same, asking about each recording as it comes to it, so a recording that starts while
    // the pass runs is judged by the rule rather than by a list made before it existed.
    QList<RecordingManifest> recoverInterruptedUnless(const std::function<bool(const RecordingManifest &)> &isActive);

    // For a saved recording: removes everything in its folder but the manifest.
    void dropAudio(const QString &id);
    void dropSavedAudio();
    // Drops saved audio, removes too-short ready recordings and saved ones past retention.
    void purgeExpired(const QDateTime &now);

    // True when id is one plain folder name (not empty, ".", ".." and without "/").
    static bool isValidId(const QString &id);

private:
    std::optional<RecordingManifest> readLocked(const QString &id) const;

    QString m_root;
    mutable std::mutex m_lock;
};
