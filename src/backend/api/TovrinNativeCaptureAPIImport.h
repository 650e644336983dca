#pragma once

#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/capture/CaptureClient.h"

#include <QCoroTask>
#include <QStringList>
#include <QUrl>
#include <exception>
#include <functional>
#include <variant>

class AccountSession;
class NativeSessionStore;
class QObject;

namespace TovrinNativeCaptureAPI {

using BeginCapture = CaptureClient::Start;
using MediaDuration = std::function<QCoro::Task<double>(QString filePath)>;

// A file picked for import: its local path, or why it cannot be used.
using ImportResult = std::variant<QString, std::exception_ptr>;

// The address a file dialog accepted: a file on this computer, or the refusal of any other.
ImportResult importResultFor(const QUrl &file);

// Whether a screen's audio file dialog is shown. It opens on the next turn of the event loop, once
// a sheet before it has gone, and only once; `changed` runs on each change.
class FileImporterFlag
{
public:
    bool isShown() const { return m_shown; }
    void present(QObject *context, std::function<void()> changed);
    // True when it was shown.
    bool close();

private:
    bool m_shown = false;
};

// Audio and video files, as a file dialog's name filters.
QStringList importNameFilters();

// The status line while a picked file is sent: queued with a stored token, awaited without.
QString importStartText(AccountSession *account);

// An audio or video file the user picked, as a session: its length read (0 when unreadable),
// then handed to the capture road (`begin`: a capture client's background start), which shows a
// placeholder at once when a token is stored and otherwise waits for the whole capture. Without
// `begin` the capture stays queued; without `measure` the file's length is read here.
QCoro::Task<NativeCaptureResult> importPickedAudio(AccountSession *account, QString filePath,
                                                   NativeCapturePurpose purpose, BeginCapture begin = {},
                                                   MediaDuration measure = {});

// A capture's session into the list: one still being created as a placeholder, any other
// merged as a finished capture.
void storeCompletedCapture(NativeSessionStore *store, const NativeCaptureResult &result);

} // namespace TovrinNativeCaptureAPI
