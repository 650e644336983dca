/*
 * Takes a picked audio or video file from the dialog to a capture and then into the session list.
 * The address is first turned into a local path or a refusal, the file's length is measured, and
 * the path, name, type and length go to the begin function. The finished result is stored by a
 * separate call, which the import does not make itself. FileImporterFlag holds the one piece of
 * state here, whether the dialog is shown.
 */
#include "backend/api/TovrinNativeCaptureAPIImport.h"
#include "platform/FileChooser.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace TovrinNativeCaptureAPI {

ImportResult importResultFor(const QUrl &file)
{
    if (file.isLocalFile())
        return file.toLocalFile();
    return std::make_exception_ptr(NativeCaptureError::server(u"Only files on this computer can be imported."_s));
}

void FileImporterFlag::present(QObject *context, std::function<void()> changed)
{
    // A zero timer runs the lambda on a later event loop turn and drops it if context is destroyed
    // first. The flag is captured as a bare pointer, so it must live at least as long as context.
    QTimer::singleShot(0, context, [this, changed = std::move(changed)] {
        // Tested when the timer fires, not when it is queued: of two calls in one turn, the first
        // shows the dialog and the second returns without running its changed.
        if (m_shown)
            return;
        m_shown = true;
        changed();
    });
}

bool FileImporterFlag::close()
{
    if (!m_shown)
        return false;
    m_shown = false;
    return true;
}

QStringList importNameFilters()
{
    static const QStringList suffixes{u"aac"_s, u"aif"_s, u"aiff"_s, u"amr"_s, u"caf"_s, u"flac"_s, u"m4a"_s,
                                      u"mp3"_s, u"oga"_s, u"ogg"_s, u"opus"_s, u"wav"_s, u"weba"_s, u"wma"_s,
                                      u"3gp"_s, u"avi"_s, u"m4v"_s, u"mkv"_s, u"mov"_s, u"mp4"_s, u"mpeg"_s,
                                      u"mpg"_s, u"ogv"_s, u"webm"_s, u"wmv"_s};
    // Either case: a camera's "MOV01.MOV" must show too.
    return {FileChooser::nameFilter(u"Audio and video files"_s, suffixes)};
}

QString importStartText(AccountSession *account)
{
    return account && !account->storedAccessToken().isEmpty() ? u"Uploading audio and saving session."_s
                                                                : u"Sending audio to Tovrin."_s;
}

QCoro::Task<NativeCaptureResult> importPickedAudio(AccountSession *account, QString filePath,
                                                   NativeCapturePurpose purpose, BeginCapture begin,
                                                   MediaDuration measure)
{
    if (!begin)
        begin = CaptureClient::starter(nullptr);
    if (!measure)
        measure = &mediaDurationMs;
    const double measured = co_await measure(filePath);
    // Nearest whole millisecond, halves away from zero; a length past 64 bits counts as unknown.
    const bool fits = std::isfinite(measured) && measured >= 0
        && measured < double(std::numeric_limits<qint64>::max());
    // 1234.5 gives 1235, while NaN, infinity or a negative length gives 0. The limit above rounds
    // up to 2^63 as a double, so the strict comparison keeps the rounded value within qint64.
    const qint64 durationMs = fits ? qint64(std::llround(measured)) : 0;
    const bool signedIn = account && account->isSignedIn();
    co_return co_await begin(signedIn, filePath, QFileInfo(filePath).fileName(),
                             mimeType(filePath, u"application/octet-stream"_s), durationMs, QString(), purpose,
                             NativeAudioOrigin::upload);
}

void storeCompletedCapture(NativeSessionStore *store, const NativeCaptureResult &result)
{
    if (!store)
        return;
    const NativeSessionRecord &session = result.session;
    // A pending id together with a failure is not a placeholder: it is merged with its status
    // text.
    if (session.pendingCaptureId && !session.captureFailure)
        store->upsertPlaceholder(session);
    else
        store->upsertCapture(session, result.statusText());
}

} // namespace TovrinNativeCaptureAPI
