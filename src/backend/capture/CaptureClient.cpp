/*
 * Takes an audio file on disk through the upload queue and reflects the outcome in the session
 * rows. The foreground road looks for an already finished result, gets a token, builds a job and
 * awaits the queue, with a second attempt under a renewed token if the first is refused as
 * unauthorized. The background road shows a placeholder, returns a provisional result and runs the
 * foreground road in a launched task that later replaces the row or marks it failed. Both roads
 * derive the capture id from path, size and purpose, so the file must stay unchanged between them
 * for the row and the job to match.
 */
#include "backend/capture/CaptureClient.h"

#include "backend/api/TovrinNativeCaptureAPICapture.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Tasks.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;
using namespace TovrinNativeCaptureAPI;

namespace {

const QString noAudio = u"No audio was recorded."_s;

// Gives -1 for a missing path or a folder and 0 for an empty file, so callers testing for size <=
// 0 refuse all of them alike.
qint64 fileSizeOf(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() ? info.size() : -1;
}

// Uses no state of the client, so the background road can build a job for its placeholder and the
// attempt can build the one that is queued, both with the same capture id inputs.
NativeCaptureUploadJob buildJob(const QString &filePath, qint64 size, const QString &fileName, const QString &mime,
                                qint64 durationMs, const QString &title, NativeCapturePurpose purpose,
                                NativeAudioOrigin origin, bool authenticated, const QString &owner)
{
    NativeCaptureUploadJob job;
    job.captureId = NativeCaptureUploadJob::captureIdFor(filePath, size, purpose);
    // The last part of the path, not the caller's display name: "/a/b/rec1.m4a" gives "rec1.m4a".
    // finishedResult() asks the queue by this same part.
    job.uploadFileName = QFileInfo(filePath).fileName();
    job.location = NativeCaptureUploadJob::Location::staged;
    job.fileName = fileName.isEmpty() ? u"mobile-audio.m4a"_s : fileName;
    job.mimeType = mime.isEmpty() ? u"application/octet-stream"_s : mime;
    job.title = title;
    job.durationMs = durationMs;
    job.purpose = purpose;
    job.authenticated = authenticated;
    job.createdAt = QDateTime::currentDateTimeUtc();
    job.authRetries = 0;
    // With an empty owner the field is left untouched instead of being set to an empty id.
    if (!owner.isEmpty())
        job.ownerUserId = owner;
    job.origin = origin;
    return job;
}

// A given length of at least 1 ms is used without opening the file. Otherwise the file is measured
// and a negative answer becomes 0: given 0 and measured 4200 yields 4200, given 0 and measured -1
// yields 0.
QCoro::Task<qint64> lengthOf(QString filePath, qint64 given)
{
    if (given >= 1)
        co_return given;
    const qint64 measured = co_await audioDurationMs(filePath);
    co_return qMax<qint64>(0, measured);
}

// The session store as the rows captures show in.
class StoreRows : public CaptureClient::Rows
{
public:
    explicit StoreRows(NativeSessionStore *store) : m_list(store) {}

    void upsertPlaceholder(const NativeSessionRecord &record) override
    {
        if (m_list)
            m_list->upsertPlaceholder(record);
    }
    void removeCaptureRows(const QString &captureId, const QString &keepId) override
    {
        if (!m_list)
            return;
        // Looks first, so the store is asked to remove something only when a row of this capture
        // other than the kept one exists. The return right after the call keeps the loop from
        // stepping on through a list that may just have changed.
        for (const NativeSessionRecord &row : m_list->sessions()) {
            if (row.pendingCaptureId == captureId && row.id != keepId) {
                m_list->removePlaceholder(captureId, keepId);
                return;
            }
        }
    }
    void upsertCapture(const NativeCaptureResult &result) override
    {
        if (m_list)
            m_list->upsertCapture(result.session, result.statusText());
    }
    void markCaptureFailed(const QString &captureId, const QString &message) override
    {
        if (m_list)
            m_list->markCaptureFailed(captureId, message);
    }

private:
    // Becomes null when the store is destroyed, which turns each method above into a no-op.
    QPointer<NativeSessionStore> m_list;
};

QCoro::Task<NativeCaptureResult> staysQueued()
{
    // Without a queue the capture cannot be sent now; it stays where it is.
    throw NativeCaptureError::queuedForUpload();
    // Never reached, but it makes the function a coroutine: the throw is kept in the task and
    // reaches whoever awaits it, instead of leaving the plain call.
    co_return NativeCaptureResult();
}

} // namespace

// The inputs of one try, held by value so that complete() can pass the same set to a second try.
struct CaptureClient::Attempt
{
    QString filePath;
    QString fileName;
    QString mimeType;
    qint64 durationMs = 0;
    QString title;
    NativeCapturePurpose purpose = NativeCapturePurpose::Meeting;
    NativeAudioOrigin origin = NativeAudioOrigin::recording;
};

CaptureClient::CaptureClient(Parts parts, QObject *parent)
    : QObject(parent), m_calls(parts.account), m_queue(parts.queue), m_queueObject(dynamic_cast<QObject *>(parts.queue)),
      m_inbox(parts.inbox), m_inboxObject(dynamic_cast<QObject *>(parts.inbox))
{
    // The adapter over the store is made only when no rows were given, and this client owns it.
    // Given rows are held as a plain pointer and must outlive their use here; with neither, m_rows
    // is null and callers check for that.
    if (!parts.rows && parts.sessions)
        m_storeRows = std::make_unique<StoreRows>(parts.sessions);
    m_rows = parts.rows ? parts.rows : m_storeRows.get();
}

CaptureClient::~CaptureClient() = default;

CaptureClient::Queue *CaptureClient::queue() const
{
    return m_queueObject || !dynamic_cast<QObject *>(m_queue) ? m_queue : nullptr;
}

CaptureClient::Inbox *CaptureClient::inbox() const
{
    return m_inboxObject || !dynamic_cast<QObject *>(m_inbox) ? m_inbox : nullptr;
}

// Only the file name counts, the folder is dropped. No queue reads the same as no finished result.
std::optional<NativeCaptureResult> CaptureClient::finishedResult(const QString &filePath) const
{
    Queue *q = queue();
    return q ? q->finishedResult(QFileInfo(filePath).fileName()) : std::nullopt;
}

QCoro::Task<NativeCaptureResult> CaptureClient::runAttempt(Attempt attempt, QString token, QString owner)
{
    // A token of blanks counts as none, here and for the job's authenticated flag. The lecture
    // check comes before the file is looked at.
    if (attempt.purpose == NativeCapturePurpose::Lecture && token.trimmed().isEmpty())
        throw NativeCaptureError::server(u"Sign in before saving a lecture."_s);
    const qint64 size = fileSizeOf(attempt.filePath);
    if (size <= 0)
        throw NativeCaptureError::server(noAudio);
    // Measuring may suspend, and the client may be destroyed meanwhile. The guard stops the
    // attempt in that case, before queue() reads members.
    const Tasks::Guard guard(this);
    const qint64 length = co_await guard(lengthOf(attempt.filePath, attempt.durationMs));
    NativeCaptureUploadJob job = buildJob(attempt.filePath, size, attempt.fileName, attempt.mimeType, length,
                                          attempt.title, attempt.purpose, attempt.origin,
                                          !token.trimmed().isEmpty(), owner);
    Queue *q = queue();
    if (!q)
        co_return co_await staysQueued();
    co_return co_await q->upload(std::move(job), attempt.filePath, AccountCalls::grantOf(token));
}

QCoro::Task<NativeCaptureResult> CaptureClient::complete(bool requireSignedIn, QString filePath, QString fileName,
                                                         QString mimeType, qint64 durationMs, QString title,
                                                         NativeCapturePurpose purpose, NativeAudioOrigin origin)
{
    // Comes before the token and the file check, so a capture that already ended needs neither a
    // connection nor its audio file.
    if (auto finished = finishedResult(filePath))
        co_return *finished;

    const Tasks::Guard guard(this);
    // Copied into the frame: the client may go while a call runs.
    const AccountCalls calls = m_calls;
    QString token;
    // co_await is not allowed inside a catch handler, so the handler only sets this flag and the
    // stored token is fetched after it.
    bool offline = false;
    try {
        token = co_await calls.token(AccountCalls::Token::Current);
    } catch (...) {
        if (!isConnectivityError(std::current_exception()))
            throw;
        offline = true;
    }
    // Offline: the stored token lets the queue keep the capture for later.
    if (offline)
        token = co_await calls.token(AccountCalls::Token::Stored);
    // The token calls ran on the copy and without the guard, so the client is checked here before
    // its members are used again.
    guard.check();
    // When sign-in is not required, an empty token goes on and yields a job that is not
    // authenticated and has no owner.
    if (requireSignedIn && token.isEmpty())
        throw NativeCaptureError::unauthorized(u"Your session ended. Sign in again to save this recording. Your audio "
                                               u"is kept on this screen."_s);

    Attempt attempt{filePath, fileName, mimeType, durationMs, title, purpose, origin};
    const QString owner = token.isEmpty() ? QString() : calls.userId();
    std::optional<NativeCaptureError> refused;
    std::optional<NativeCaptureResult> result;
    // The refusal is kept in a variable because the renewal has to be awaited outside the handler.
    try {
        result = co_await guard(runAttempt(attempt, token, owner));
    } catch (const NativeCaptureError &error) {
        // Other errors go straight to the caller, and so does a refusal without a token, since
        // there was nothing to renew.
        if (error.kind() != NativeCaptureError::Kind::unauthorized || token.isEmpty())
            throw;
        refused = error;
    }
    if (result)
        co_return *result;
    // One renewal, forced: the token that was just refused may still look valid locally.
    const QString renewed = co_await guard(calls.renewedToken());
    // An empty or unchanged token would only repeat the refusal, so the first error is thrown
    // instead.
    if (renewed.isEmpty() || renewed == token)
        throw *refused;
    // Read again after the renewal, so that the owner belongs to the account as it is now.
    const QString renewedOwner = calls.userId();
    // Outside the try block, so a second refusal reaches the caller and there are at most two
    // attempts.
    co_return co_await runAttempt(attempt, renewed, renewedOwner);
}

QCoro::Task<NativeCaptureResult> CaptureClient::beginInBackground(bool requireSignedIn, QString filePath,
                                                                  QString fileName, QString mimeType, qint64 durationMs,
                                                                  QString title, NativeCapturePurpose purpose,
                                                                  NativeAudioOrigin origin)
{
    const AccountCalls calls = m_calls;
    const QString stored = co_await calls.token(AccountCalls::Token::Stored);
    // Without a signed-in account the caller waits in the foreground, where a sign-in error
    // reaches it directly and not through a row.
    if (!calls.isSignedIn() || stored.isEmpty()) {
        co_return co_await complete(requireSignedIn, filePath, fileName, mimeType, durationMs, title, purpose,
                                    origin);
    }
    if (auto finished = finishedResult(filePath))
        co_return *finished;

    Inbox *in = inbox();
    const QString inboxFolder = in ? in->directory() : QString();
    // Canonical paths make two spellings of one folder equal, for example through a symbolic link.
    // Only the direct parent is compared, so a file in a subfolder of the inbox does not count as
    // an inbox file.
    const bool isInboxFile = !inboxFolder.isEmpty()
        && QFileInfo(QFileInfo(filePath).absolutePath()).canonicalFilePath()
            == QFileInfo(inboxFolder).canonicalFilePath();
    // An inbox file is used in place and never deleted here. Any other file is worked on through a
    // pending copy, which the background task deletes at its end.
    const QString source = isInboxFile ? filePath : pendingCaptureCopy(filePath);
    const qint64 size = fileSizeOf(source);
    if (size <= 0) {
        if (!isInboxFile)
            QFile::remove(source);
        throw NativeCaptureError::server(noAudio);
    }
    const Tasks::Guard guard(this);
    const qint64 length = co_await guard(lengthOf(source, durationMs));
    // This job does not go to the queue. It feeds the placeholder and hands its id, names and
    // measured length to the background task, where complete() leads to a fresh job with the real
    // owner.
    const NativeCaptureUploadJob job =
        buildJob(source, size, fileName, mimeType, length, title, purpose, origin, true, QString());
    const NativeSessionRecord placeholder = NativeSessionRecord::placeholder(job, calls.userId());
    if (m_rows)
        m_rows->upsertPlaceholder(placeholder);

    // Launched after the row is shown, because the task may run at once and must find a row to
    // replace or mark as failed.
    Tasks::launch(finishInBackground(requireSignedIn, source, job, title, purpose, origin, !isInboxFile), this);

    // Stands for the placeholder row, so its id is the row's id and not that of a stored session,
    // and audioSaved stays false.
    NativeCaptureResult provisional;
    provisional.id = placeholder.id;
    provisional.title = placeholder.title;
    provisional.savedToCloud = true;
    provisional.session = placeholder;
    provisional.audioSaved = false;
    co_return provisional;
}

QCoro::Task<> CaptureClient::finishInBackground(bool requireSignedIn, QString source, NativeCaptureUploadJob job,
                                                QString title, NativeCapturePurpose purpose, NativeAudioOrigin origin,
                                                bool isPendingCopy)
{
    // complete() can end after the client is destroyed, so members are read below only while this
    // pointer is set.
    const QPointer<CaptureClient> self(this);
    // A failed capture of an inbox recording is offered again at once: its owner is gone, so
    // nothing else would end the file's in-use hold before the next start.
    const auto listAgain = [&] {
        Inbox *in = self ? inbox() : nullptr;
        if (!in)
            return;
        // A pending copy has no hold in the inbox, so for it the list is only refreshed.
        if (!isPendingCopy)
            in->release(QFileInfo(source).fileName());
        in->refresh();
    };
    const auto failed = [&](const QString &message) {
        if (self && m_rows)
            m_rows->markCaptureFailed(job.captureId, message);
        listAgain();
    };
    try {
        const NativeCaptureResult result = co_await complete(requireSignedIn, source, job.fileName, job.mimeType,
                                                             job.durationMs, title, purpose, origin);
        if (self && m_rows) {
            // Placeholder rows go first, then the real session comes in. The kept id spares a row
            // that already carries the saved session.
            m_rows->removeCaptureRows(job.captureId, result.session.id);
            m_rows->upsertCapture(result);
        }
    } catch (const Tasks::ObjectGone &) {
    } catch (const NativeCaptureError &error) {
        // Being queued is no failure: the job goes on without this task, so the placeholder stays
        // as it is.
        if (error.kind() != NativeCaptureError::Kind::queuedForUpload)
            failed(error.userMessage());
    } catch (...) {
        failed(sentenceFor(std::current_exception()));
    }
    // Reached on every outcome, since the handlers above catch everything that complete() throws.
    if (isPendingCopy)
        QFile::remove(source);
}

// The client is looked up at each call, not when the callable is made, so the callable can outlive
// it.
CaptureClient::Start CaptureClient::completer(CaptureClient *client)
{
    const QPointer<CaptureClient> weak(client);
    return [weak](bool requireSignedIn, QString filePath, QString fileName, QString mimeType, qint64 durationMs,
                  QString title, NativeCapturePurpose purpose,
                  NativeAudioOrigin origin) -> QCoro::Task<NativeCaptureResult> {
        if (!weak)
            return staysQueued();
        return weak->complete(requireSignedIn, std::move(filePath), std::move(fileName), std::move(mimeType),
                              durationMs, std::move(title), purpose, origin);
    };
}

// Works like completer(), but a signed-in caller gets the provisional result without waiting for
// the upload.
CaptureClient::Start CaptureClient::starter(CaptureClient *client)
{
    const QPointer<CaptureClient> weak(client);
    return [weak](bool requireSignedIn, QString filePath, QString fileName, QString mimeType, qint64 durationMs,
                  QString title, NativeCapturePurpose purpose,
                  NativeAudioOrigin origin) -> QCoro::Task<NativeCaptureResult> {
        if (!weak)
            return staysQueued();
        return weak->beginInBackground(requireSignedIn, std::move(filePath), std::move(fileName),
                                       std::move(mimeType), durationMs, std::move(title), purpose, origin);
    };
}
