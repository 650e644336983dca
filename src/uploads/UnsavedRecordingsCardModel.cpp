/*
 * Keeps the rows, texts and actions of a QML card that lists recordings still waiting on this
 * computer. The inbox's list, the uploader's statuses and the set of names being saved here are
 * merged into fresh rows whenever one of them changes, and contentChanged then has QML read the
 * title and subtitle again. A save claims the file, finalizes it, sends it and then removes it or
 * gives it back. A delete first parks the file name until it is confirmed.
 */
#include "uploads/UnsavedRecordingsCardModel.h"
#include "platform/LocalizedDateFormat.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Tasks.h"
#include "recorder/AudioLevelMonitor.h"
#include "uploads/NativeCaptureUploader.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

QString purposeWord(NativeCapturePurpose purpose)
{
    return purpose == NativeCapturePurpose::Lecture ? u"Lecture"_s : u"Meeting"_s;
}

QString dateText(const QDateTime &createdAt)
{
    // Medium date and short time, in the locale's order and words.
    return LocalizedDateFormat::format(createdAt, u"yMMMdjmm"_s);
}

} // namespace

// The quoted names are the roles a QML delegate reads, so renaming one here breaks its bindings
// without a compile error.
UnsavedRecordingsCardModel::UnsavedRecordingsCardModel(Dependencies dependencies, QObject *parent)
    : QObject(parent),
      m_deps(std::move(dependencies)),
      m_rows(new KeyedListModel<UnsavedRecordingRow>(
          [](const UnsavedRecordingRow &row) { return row.fileName; },
          {{"fileName", [](const UnsavedRecordingRow &r) { return QVariant(r.fileName); }},
           {"line", [](const UnsavedRecordingRow &r) { return QVariant(r.line); }},
           {"dateText", [](const UnsavedRecordingRow &r) { return QVariant(r.dateText); }},
           {"statusKind", [](const UnsavedRecordingRow &r) { return QVariant(r.statusKind); }},
           {"statusTitle", [](const UnsavedRecordingRow &r) { return QVariant(r.statusTitle); }},
           {"statusSymbol", [](const UnsavedRecordingRow &r) { return QVariant(r.statusSymbol); }},
           {"statusWarns", [](const UnsavedRecordingRow &r) { return QVariant(r.statusWarns); }},
           {"statusSpoken", [](const UnsavedRecordingRow &r) { return QVariant(r.statusSpoken); }},
           {"showsSpinner", [](const UnsavedRecordingRow &r) { return QVariant(r.showsSpinner); }},
           {"showsSave", [](const UnsavedRecordingRow &r) { return QVariant(r.showsSave); }},
           {"showsMenu", [](const UnsavedRecordingRow &r) { return QVariant(r.showsMenu); }}},
          this))
{
    if (!m_deps.complete)
        m_deps.complete = CaptureClient::completer(m_deps.capture);
    if (m_deps.inbox)
        connect(m_deps.inbox, &NativeRecordingInbox::unsavedChanged, this, &UnsavedRecordingsCardModel::refresh);
    if (m_deps.uploader) {
        connect(m_deps.uploader, &NativeCaptureUploader::statusesChanged, this, &UnsavedRecordingsCardModel::refresh);
        connect(m_deps.uploader, &NativeCaptureUploader::onlineChanged, this, &UnsavedRecordingsCardModel::refresh);
    }
    // The signals report later changes only, so the first fill has to be done here.
    refresh();
}

UnsavedRecordingsCardModel::~UnsavedRecordingsCardModel() = default;

// Works from its arguments alone and keeps the order of recordings. An upload status outranks
// saving: once a file has one, the saving set is not consulted for it.
QList<UnsavedRecordingRow> UnsavedRecordingsCardModel::rowsFor(const QList<NativeStoredRecording> &recordings,
                                                             const QMap<QString, NativeCaptureUploadStatus> &statuses,
                                                             const QSet<QString> &saving)
{
    QList<UnsavedRecordingRow> rows;
    for (const NativeStoredRecording &r : recordings) {
        UnsavedRecordingRow row;
        row.fileName = r.fileName;
        // Both conditions are needed: an interrupted recording of 12 seconds still shows its
        // length, and one with no interrupted value counts as not interrupted.
        const bool unplayable = r.interrupted.value_or(false) && r.durationSeconds <= 0;
        row.line = purposeWord(r.purpose)
            + (unplayable ? u" \u00b7 Interrupted, may not play"_s
                          : u" \u00b7 "_s + AudioLevelMonitor::formattedTime(r.durationSeconds));
        const auto status = statuses.constFind(r.fileName);
        // Without a status the file is only local, so the row shows its date. It offers either the
        // spinner or Save with the menu, which keeps a second save or a delete from being started
        // here during a save.
        if (status == statuses.cend()) {
            row.dateText = dateText(r.createdAt);
            const bool busy = saving.contains(r.fileName);
            row.showsSpinner = busy;
            row.showsSave = !busy;
            row.showsMenu = !busy;
        } else {
            using Kind = NativeCaptureUploadStatus::Kind;
            // Reaches the row only through statusSpoken; the visible text is the title.
            QString detail;
            // There is no default branch: a kind without a case would leave statusKind empty, the
            // value that stands for a row without upload status.
            switch (status->kind) {
            case Kind::uploading:
                row.statusKind = u"uploading"_s;
                row.statusSymbol = u"arrow.up.circle"_s;
                detail = u"You can leave Tovrin; the upload continues."_s;
                row.showsSpinner = true;
                break;
            case Kind::waitingForNetwork:
                row.statusKind = u"waitingForNetwork"_s;
                row.statusSymbol = u"wifi.slash"_s;
                row.statusWarns = true;
                detail = u"Uploads automatically when you're online."_s;
                break;
            case Kind::processing:
                row.statusKind = u"processing"_s;
                row.statusSymbol = u"arrow.up.circle"_s;
                detail = u"Saving to Sessions."_s;
                row.showsSpinner = true;
                break;
            case Kind::retryingSoon:
                row.statusKind = u"retryingSoon"_s;
                row.statusSymbol = u"clock.arrow.circlepath"_s;
                row.statusWarns = true;
                detail = u"Tries again later."_s;
                break;
            }
            row.statusTitle = status->title();
            row.statusSpoken = row.statusTitle + u". "_s + detail;
            // The menu stays during an upload because deleteRecording() cancels the upload before
            // removing the file. Save stays off, since saveRecording() turns down a file the queue
            // holds.
            row.showsMenu = true;
        }
        rows.append(row);
    }
    return rows;
}

QString UnsavedRecordingsCardModel::titleFor(int count)
{
    return count == 1 ? u"Unsaved recording"_s : QString::number(count) + u" unsaved recordings"_s;
}

QString UnsavedRecordingsCardModel::subtitleFor(const QList<NativeStoredRecording> &recordings,
                                                const QMap<QString, NativeCaptureUploadStatus> &statuses, bool online)
{
    // One recording without a status decides the text: with two uploading and one not, the card
    // still says that it is only on this device. An empty list falls through to the online choice.
    for (const NativeStoredRecording &r : recordings)
        if (!statuses.contains(r.fileName))
            return u"Only on this device until you save."_s;
    return online ? u"Uploading. You can leave Tovrin."_s : u"Uploads automatically when you're online."_s;
}

QString UnsavedRecordingsCardModel::subtitle() const
{
    if (!m_deps.inbox)
        return {};
    // Without an uploader there are no statuses and the card counts as online, so a non-empty list
    // gives the device-only text.
    return subtitleFor(m_deps.inbox->unsaved(), m_deps.uploader ? m_deps.uploader->statuses() : QMap<QString, NativeCaptureUploadStatus>(),
                       !m_deps.uploader || m_deps.uploader->isOnline());
}

void UnsavedRecordingsCardModel::refresh()
{
    const QList<NativeStoredRecording> recordings = m_deps.inbox ? m_deps.inbox->unsaved() : QList<NativeStoredRecording>();
    m_rows->setRecords(rowsFor(recordings, m_deps.uploader ? m_deps.uploader->statuses() : QMap<QString, NativeCaptureUploadStatus>(),
                               m_saving));
    // Comes after setRecords() because title and shows are computed from the row count when QML
    // reads them.
    emit contentChanged();
}

void UnsavedRecordingsCardModel::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit contentChanged();
}

void UnsavedRecordingsCardModel::save(const QString &fileName)
{
    if (!m_deps.inbox)
        return;
    // QML passes only a name, so the record is looked up in the current list. A name no longer
    // there starts nothing, and workEnded is not emitted for it.
    for (const NativeStoredRecording &r : m_deps.inbox->unsaved()) {
        if (r.fileName == fileName) {
            Tasks::launch(saveRecording(r), this, [this] { emit workEnded(); });
            return;
        }
    }
}

// The checks come before the claim, so an early return has nothing to release. After the claim,
// both success and failure must settle it with the inbox and take the name out of m_saving, or the
// row would keep its spinner.
QCoro::Task<> UnsavedRecordingsCardModel::saveRecording(NativeStoredRecording r)
{
    if (m_saving.contains(r.fileName))
        co_return;
    if (m_deps.uploader && m_deps.uploader->statuses().contains(r.fileName))
        co_return; // the upload queue already owns the file
    if (!m_deps.account || !m_deps.account->isSignedIn()) {
        setMessage(u"Sign in to save this recording."_s);
        co_return;
    }
    // Held by a recorder, a recording screen or another card's save.
    if (!m_deps.inbox->claim(r))
        co_return;
    // Must precede refresh(), which builds the spinner from this set. The message is cleared
    // directly because refresh() emits contentChanged anyway.
    m_saving.insert(r.fileName);
    m_message.clear();
    refresh();

    NativeAudioRecording audio;
    audio.url = m_deps.inbox->directory() + QLatin1Char('/') + r.fileName;
    audio.fileName = r.fileName;
    // Case is ignored: "A.AAC" becomes audio/aac, and a name with another ending is sent as
    // audio/mp4.
    audio.mimeType = r.fileName.toLower().endsWith(u".aac"_s) ? u"audio/aac"_s : u"audio/mp4"_s;
    audio.duration = r.durationSeconds;

    Tasks::Guard guard(this);
    std::optional<NativeCaptureResult> result;
    std::exception_ptr failure;
    // Starts as a copy so that the failure path still has a file name to unclaim when finalize()
    // throws.
    NativeAudioRecording recording = audio;
    try {
        recording = co_await guard(m_deps.inbox->finalize(audio));
        // A capture deleted from the sessions list while in flight may show again.
        const QFileInfo file(recording.url);
        const qint64 size = file.exists() ? file.size() : 0;
        // The id depends on path, size and purpose, so it is computed only after finalize() has
        // returned the recording that will be sent. A missing file counts as 0 bytes.
        const QString captureId = NativeCaptureUploadJob::captureIdFor(recording.url, size, r.purpose);
        if (m_deps.sessions) {
            QSet<QString> deleted = m_deps.sessions->deletedCaptureIds();
            if (deleted.remove(captureId))
                m_deps.sessions->setDeletedCaptureIds(deleted);
        }
        const double ms = recording.duration * 1000.0;
        // Converting a double outside the qint64 range is undefined, so NaN, infinite, negative or
        // huge values become 0. Otherwise the fraction is dropped: 12.3456 s gives 12345 ms.
        const qint64 durationMs = std::isfinite(ms) && ms >= 0 && ms < 9.0e18 ? qint64(ms) : 0;
        result = co_await guard(m_deps.complete(true, recording.url, recording.fileName,
                                                recording.mimeType, durationMs, QString(), r.purpose,
                                                NativeAudioOrigin::recording));
    } catch (const Tasks::ObjectGone &) {
        // The card may no longer exist here, so none of the code below, which uses its members,
        // may run.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }

    if (result) {
        // The local file goes only when both the session and its audio are stored. With either one
        // missing it is released and stays on the card.
        if (result->savedToCloud && result->audioSaved)
            m_deps.inbox->remove(recording.fileName, true);
        else
            m_deps.inbox->unclaim(recording.fileName);
        m_saving.remove(r.fileName);
        refresh();
        if (onSaved)
            onSaved(*result);
        emit saved(result->session.id);
        co_return;
    }
    m_deps.inbox->unclaim(recording.fileName);
    m_saving.remove(r.fileName);
    refresh();
    const auto captureError = Tasks::errorAs<NativeCaptureError>(failure);
    const bool queued = captureError && captureError->kind() == NativeCaptureError::Kind::queuedForUpload;
    const auto transfer = Tasks::errorAs<NativeURLError>(failure);
    const bool cancelled = transfer && transfer->code() == NativeURLError::cancelled;
    // A recording passed to the upload queue and a cancelled transfer show no message; the one
    // cleared at the start stays empty.
    if (!queued && !cancelled)
        setMessage(TovrinNativeCaptureAPI::sentenceFor(failure));
}

void UnsavedRecordingsCardModel::askDelete(const QString &fileName)
{
    // Only one name is pending at a time; asking for another file replaces it.
    m_pendingDelete = fileName;
    emit contentChanged();
}

void UnsavedRecordingsCardModel::dismissDelete()
{
    if (m_pendingDelete.isEmpty())
        return;
    m_pendingDelete.clear();
    emit contentChanged();
}

void UnsavedRecordingsCardModel::confirmDelete()
{
    // Copied first because dismissDelete() clears the member. A second confirmation finds it empty
    // and deletes nothing.
    const QString fileName = m_pendingDelete;
    dismissDelete();
    if (!fileName.isEmpty())
        Tasks::launch(deleteRecording(fileName), this, [this] { emit workEnded(); });
}

QCoro::Task<> UnsavedRecordingsCardModel::deleteRecording(QString fileName)
{
    Tasks::Guard guard(this);
    // The cancellation is awaited before the file is removed, so the queue is told to let go
    // first. If it throws, the file stays.
    if (m_deps.uploader)
        co_await guard(m_deps.uploader->cancelUploadForFileName(fileName));
    m_deps.inbox->remove(fileName, false);
}
