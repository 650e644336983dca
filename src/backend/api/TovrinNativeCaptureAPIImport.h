#pragma once

#include "backend/api/TovrinNativeCaptureAPICapture.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>

class AccountSession;
class NativeSessionStore;

namespace TovrinNativeCaptureAPI {

using BeginCapture = std::function<QCoro::Task<NativeCaptureResult>(
    AccountSession *account, bool requireSignedIn, QString filePath, QString fileName, QString mimeType,
    qint64 durationMs, QString title, NativeCapturePurpose purpose, NativeAudioOrigin origin)>;
using MediaDuration = std::function<QCoro::Task<double>(QString filePath)>;

// Audio and video files, as a file dialog's name filters.
QStringList importNameFilters();

// The status line while a picked file is sent: queued with a stored token, awaited without.
QString importStartText(AccountSession *account);

// An audio or video file the user picked, as a session: its length read (0 when unreadable),
// then handed to the capture road, which shows a placeholder at once when a token is stored
// and otherwise waits for the whole capture. Unset steps are the backend client's own.
QCoro::Task<NativeCaptureResult> importPickedAudio(AccountSession *account, QString filePath,
                                                   NativeCapturePurpose purpose, BeginCapture begin = {},
                                                   MediaDuration measure = {});

// A capture's session into the list: one still being created as a placeholder, any other
// merged as a finished capture.
void storeCompletedCapture(NativeSessionStore *store, const NativeCaptureResult &result);

} // namespace TovrinNativeCaptureAPI
