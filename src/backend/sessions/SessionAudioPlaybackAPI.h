#pragma once

#include <QString>

// Copies of session audio made for playback live in the private temporary folder.
namespace SessionAudioPlaybackAPI {

// Removes every entry directly inside the folder (file, folder or link) whose name begins with
// "tovrin-" and contains "-recording." (case-sensitive). A link is removed, never followed, so
// whatever it points at stays. Reports nothing; an entry that cannot go is skipped.
void clearPlaybackCopies(const QString &temporaryFolder);

} // namespace SessionAudioPlaybackAPI
