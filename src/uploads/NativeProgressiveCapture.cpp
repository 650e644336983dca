/*
 * Sends an .aac recording in parts while it is still being written, then seals the stream or falls
 * back to sending the whole file. start() launches runLoop(), which repeats rounds of sending and
 * staging until its Loop is cancelled, the account changes or an error is permanent. stopped()
 * waits for that loop and then calls finish(), which the upload calls again for the verdict. What
 * must survive a restart lives in the outbox folder's manifest, while m_loops holds just the loops
 * of this run, keyed by the .aac path.
 */
#include "uploads/NativeProgressiveCapture.h"

#include "backend/AccountSession.h"
#include "platform/Tasks.h"
#include "uploads/CaptureStreamOutbox.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString client = u"ios"_s;

// Swaps the part after the last dot only: "/in/recording-a.b.m4a" with "aac" gives
// "/in/recording-a.b.aac". This is how either twin of a recording leads to the same loop key and
// the same outbox folder.
QString withExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
}

QString manifestPath(const QString &folder)
{
    return folder + u"/manifest.json"_s;
}

// The outbox state of a folder; nothing when the manifest is missing or does not decode.
std::optional<CaptureStreamOutbox::State> readManifest(const QString &folder)
{
    QFile file(manifestPath(folder));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return CaptureStreamOutbox::State::decoded(file.readAll());
    } catch (...) {
        return std::nullopt;
    }
}

QString purposeText(NativeCapturePurpose purpose)
{
    return purpose == NativeCapturePurpose::Lecture ? u"lecture"_s : u"meeting"_s;
}

// Coroutines take their state as parameters: a capturing lambda's captures would not outlive
// its first suspension.
QCoro::Task<> stoppedVia(QPointer<NativeProgressiveCapture> self, QString path)
{
    if (self)
        co_await self->stopped(path);
}

} // namespace

// One recording's streaming loop: cancelled by stop, removal, fallback or shutdown; a cancel
// wakes it from its pause at once.
struct NativeProgressiveCapture::Loop
{
    bool cancelled = false;
    // Set just before loopEnded is emitted. stopped() tests this flag and not the signal alone,
    // because the signal may belong to another recording or to a loop that was replaced.
    bool ended = false;
    QTimer pause;

    Loop() { pause.setSingleShot(true); }
    void cancel()
    {
        cancelled = true;
        // Restarting with zero delay makes the timer fire on the next event loop pass. Stopping it
        // instead would emit no timeout, and the coroutine awaiting the pause would stay
        // suspended.
        if (pause.isActive())
            pause.start(0);
    }
};

NativeProgressiveCapture::NativeProgressiveCapture(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
}

NativeProgressiveCapture::~NativeProgressiveCapture()
{
    // A paused loop wakes after this object is gone, finds its QPointer null and returns. The
    // timer it awaits belongs to the Loop, which the coroutine's own shared pointer keeps alive.
    for (const auto &loop : std::as_const(m_loops))
        loop->cancel();
}

QString NativeProgressiveCapture::outboxFolder(const QString &recordingPath)
{
    return withExtension(recordingPath, u"capture-stream"_s);
}

// Empty when nobody is signed in, so a sign-out during a stream differs from the stored owner just
// as a switch of account does, and the loop ends in both cases.
QString NativeProgressiveCapture::profileId() const
{
    return m_deps.account && m_deps.account->isSignedIn() ? m_deps.account->userId() : QString();
}

bool NativeProgressiveCapture::isStreaming(const QString &path) const
{
    return m_loops.contains(path);
}

// Callers treat a throw from here as a failed opening. Those that await afterwards keep the result
// in a QPointer, since the outbox can go away while they are suspended.
CaptureStreamOutbox *NativeProgressiveCapture::openOutbox(const QString &folder, const QString &captureId,
                                                          const QString &owner, const QString &purpose) const
{
    return CaptureStreamOutbox::open(folder, m_deps.baseURL, captureId, owner, client, purpose, std::nullopt,
                                     m_deps.session);
}

// Cancels the loop and frees its slot at once, although its coroutine may still be busy with a
// round; isStreaming() is false from here on. The loop is returned so that stopped() can wait for
// its real end. Null when the path has no loop.
std::shared_ptr<NativeProgressiveCapture::Loop> NativeProgressiveCapture::takeLoop(const QString &path)
{
    std::shared_ptr<Loop> loop = m_loops.take(path);
    if (loop)
        loop->cancel();
    return loop;
}

void NativeProgressiveCapture::start(const QString &path, NativeCapturePurpose purpose)
{
    const QFileInfo file(path);
    if (file.suffix() != u"aac"_s)
        return;
    if (!file.fileName().startsWith(NativeRecordingInbox::prefix(NativeRecordingInbox::Kind::recording) + u"-"_s))
        return;
    if (!m_deps.account || !m_deps.account->isSignedIn())
        return;
    // A recording that was given up stays given up, also after a restart, because the decision is
    // read from the folder.
    if (isFallback(path))
        return;
    const QString owner = profileId();
    const auto manifest = readManifest(outboxFolder(path));
    // A readable manifest keeps its capture id, so a resumed recording continues the same capture;
    // a new id is made only without one.
    const QString captureId =
        manifest ? manifest->captureId : QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // At most one loop per path stays in the table. The replaced one may still be finishing its
    // current step, which is why finishLoop compares pointers before it removes an entry.
    takeLoop(path);
    auto loop = std::make_shared<Loop>();
    m_loops.insert(path, loop);
    Tasks::launch(runLoop(path, captureId, owner, purposeText(purpose), loop), this);
}

// Opens the outbox once, then works in rounds. The parameters are values because they must live in
// the coroutine frame across suspensions, and both this object and the outbox are checked again
// after an await, as either may be destroyed meanwhile.
QCoro::Task<> NativeProgressiveCapture::runLoop(QString path, QString captureId, QString owner, QString purpose,
                                                std::shared_ptr<Loop> loop)
{
    QPointer<NativeProgressiveCapture> self(this);
    const QString folder = outboxFolder(path);
    QPointer<CaptureStreamOutbox> outbox;
    const auto finishLoop = [&] {
        loop->ended = true;
        if (!self)
            return;
        // After a second start() the slot holds the newer loop, and removing it blindly would make
        // that one unreachable for stop and removal.
        if (m_loops.value(path) == loop)
            m_loops.remove(path);
        emit loopEnded(path);
    };

    if (readManifest(folder)) {
        // Resumed after a restart or a second start: the folder already names the capture.
        try {
            outbox = openOutbox(folder, captureId, owner, purpose);
        } catch (...) {
        }
    } else {
        // A new stream, when the backend takes streams at all; otherwise no folder is made and
        // the recording goes up whole.
        AccountGrant token;
        try {
            const AccountCalls calls(m_deps.account);
            token = co_await calls.grant();
        } catch (...) {
        }
        // Asked once, before the first round of a new stream. It stays false without a token or
        // after a cancel, and then the loop ends below without having opened an outbox.
        bool enabled = false;
        if (self && !token.isEmpty() && !loop->cancelled)
            enabled = co_await CaptureStreamOutbox::isEnabled(m_deps.baseURL, token, m_deps.session);
        if (self && enabled && !loop->cancelled) {
            try {
                outbox = openOutbox(folder, captureId, owner, purpose);
            } catch (...) {
            }
        }
    }
    if (!self || !outbox) {
        finishLoop();
        co_return;
    }

    while (!loop->cancelled) {
        if (profileId() != owner)
            break;
        std::exception_ptr failure;
        bool ownerChanged = false;
        try {
            const AccountCalls calls(m_deps.account);
            const AccountGrant token = co_await calls.grant();
            if (!self)
                co_return;
            // The account can change while the grant is awaited. Comparing again before the first
            // pump keeps one account's recording from being sent with another account's token.
            if (profileId() != owner) {
                ownerChanged = true;
            } else {
                if (token.isEmpty())
                    throw TovrinError(u"No access token."_s);
                if (!outbox)
                    throw TovrinError(u"The outbox is gone."_s);
                // Parts left over from an earlier round or run go first, then the newly written
                // frames are staged and sent in the same round. stageAAC() gets false here while
                // the recording still runs, and true from finish().
                co_await outbox->pump(token, owner, true);
                if (!outbox)
                    throw TovrinError(u"The outbox is gone."_s);
                co_await outbox->stageAAC(path, false);
                if (!outbox)
                    throw TovrinError(u"The outbox is gone."_s);
                co_await outbox->pump(token, owner, true);
            }
        } catch (const Tasks::ObjectGone &) {
            throw;
        } catch (...) {
            // Kept for later because co_await is not allowed inside a handler and the pause below
            // needs it. An error that is not permanent is dropped there, and the next round simply
            // tries again.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (ownerChanged)
            break;
        if (failure && CaptureStreamOutbox::isPermanent(failure)) {
            markFallback(path, Tasks::messageFor(failure));
            break;
        }
        // Tested right before the pause starts, since cancel() can wake only a pause that is
        // already active. Without this test a cancel that came during the round would cost a full
        // pause.
        if (loop->cancelled)
            break;
        loop->pause.start(int(m_deps.roundSeconds * 1000));
        co_await qCoro(&loop->pause, &QTimer::timeout);
        if (!self)
            co_return;
    }
    finishLoop();
}

QCoro::Task<> NativeProgressiveCapture::stopped(QString path)
{
    QPointer<NativeProgressiveCapture> self(this);
    // The loop must have left its last round before finish() opens the same folder, or two
    // coroutines would stage and send the same recording at once. With no loop running, the
    // sealing starts directly.
    if (std::shared_ptr<Loop> loop = takeLoop(path)) {
        while (!loop->ended) {
            co_await qCoro(this, &NativeProgressiveCapture::loopEnded);
            if (!self)
                co_return;
        }
    }
    const auto manifest = readManifest(outboxFolder(path));
    if (!manifest || manifest->ownerId != profileId())
        co_return;
    AccountGrant token;
    try {
        const AccountCalls calls(m_deps.account);
        token = co_await calls.grant();
    } catch (...) {
        co_return;
    }
    if (!self || token.isEmpty())
        co_return;
    // Sealed right after the stop; the upload asks again later and learns the outcome then.
    try {
        co_await finish(path, token);
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
    }
}

// Returns a verdict when the upload can go on and throws when it should ask again later. The
// checks run from the cheapest answer to the network: no folder, given up, unreadable, another
// account, cancelled, source gone, and only then the last parts and the seal.
QCoro::Task<NativeProgressiveCapture::Finish> NativeProgressiveCapture::finish(QString path, AccountGrant grant)
{
    QPointer<NativeProgressiveCapture> self(this);
    Finish result;
    const QString folder = outboxFolder(path);
    if (!QFileInfo(folder).isDir()) {
        result.kind = Finish::Kind::nothingStreamed;
        co_return result;
    }
    // The default from here on, so each return that has not sealed the stream tells the upload to
    // send the whole file.
    result.kind = Finish::Kind::gaveUp;
    if (isFallback(path)) {
        markFallback(path, CaptureStreamOutbox::givenUpReason());
        co_return result;
    }
    const auto manifest = readManifest(folder);
    if (!manifest)
        throw CaptureStreamOutbox::Failure::incomplete();
    if (manifest->ownerId != profileId())
        throw CaptureStreamOutbox::Failure::identity();
    if (manifest->isCancelled())
        throw CaptureStreamOutbox::Failure::incomplete();
    // The upload may pass the .m4a twin, but the stream was staged from the .aac file.
    const QString source = withExtension(path, u"aac"_s);
    // A missing source matters only while the manifest is not yet marked stopped; a stopped stream
    // goes on to the seal without this test.
    if (!manifest->stopped && !QFileInfo::exists(source)) {
        markFallback(path, u"The recording source is gone"_s);
        co_return result;
    }

    std::exception_ptr failure;
    std::optional<QString> stagingFailure;
    try {
        QPointer<CaptureStreamOutbox> outbox =
            openOutbox(folder, manifest->captureId, manifest->ownerId, manifest->purpose);
        co_await outbox->pump(grant, manifest->ownerId, false);
        if (!outbox)
            throw CaptureStreamOutbox::Failure::incomplete();
        // Staging errors are held apart from network errors. One that is not due to a cancelled
        // stream gives streaming up whatever its type, while the errors caught further out do so
        // only when isPermanent() agrees.
        std::exception_ptr staging;
        try {
            co_await outbox->stageAAC(source, true);
        } catch (...) {
            staging = std::current_exception();
        }
        if (!outbox)
            throw CaptureStreamOutbox::Failure::incomplete();
        if (staging) {
            // A cancelled stream is no reason to send the whole file, so its error goes to the
            // outer handler and is judged there like any other.
            if (outbox->snapshot().isCancelled())
                std::rethrow_exception(staging);
            stagingFailure = u"The recording could not be staged: "_s + Tasks::messageFor(staging);
        } else {
            result.summary = co_await outbox->finish(grant, manifest->ownerId);
            result.kind = Finish::Kind::sealed;
        }
    } catch (const Tasks::ObjectGone &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        throw Tasks::ObjectGone();
    if (stagingFailure) {
        markFallback(path, *stagingFailure);
        co_return result;
    }
    if (failure) {
        // A temporary error reaches the caller and leaves the folder as it is, so a later finish()
        // can continue with the same capture.
        if (!CaptureStreamOutbox::isPermanent(failure))
            std::rethrow_exception(failure);
        markFallback(path, Tasks::messageFor(failure));
        result.kind = Finish::Kind::gaveUp;
        result.summary.clear();
    }
    co_return result;
}

bool NativeProgressiveCapture::isFallback(const QString &path)
{
    const QString folder = outboxFolder(path);
    if (!QFileInfo(folder).isDir())
        return false;
    if (CaptureStreamOutbox::isInFallback(folder))
        return true;
    // Read here and not through readManifest(), which gives one answer for a missing, a locked and
    // a damaged file. Missing or damaged means given up. A file that exists but cannot be opened
    // does not, so finish() throws incomplete and can be called again.
    QFile file(manifestPath(folder));
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    try {
        CaptureStreamOutbox::State::decoded(file.readAll());
    } catch (...) {
        return true;
    }
    return false;
}

void NativeProgressiveCapture::markFallback(const QString &path, const QString &reason)
{
    takeLoop(withExtension(path, u"aac"_s));
    const QString folder = outboxFolder(path);
    // Without a folder there is nothing to mark, and finish() already answers nothingStreamed.
    if (!QFileInfo(folder).isDir())
        return;
    try {
        CaptureStreamOutbox::markFallback(folder, reason);
    } catch (...) {
    }
}

void NativeProgressiveCapture::remove(const QString &path, bool serverSaved)
{
    // Loops are keyed by the .aac path, so a removal that names the .m4a twin needs the second
    // call to reach the loop.
    takeLoop(path);
    takeLoop(withExtension(path, u"aac"_s));
    const QString folder = outboxFolder(path);
    if (serverSaved) {
        QDir(folder).removeRecursively();
        return;
    }
    const auto manifest = readManifest(folder);
    if (!manifest)
        return;
    try {
        CaptureStreamOutbox *outbox = openOutbox(folder, manifest->captureId, manifest->ownerId, manifest->purpose);
        // Marked before the parts are deleted: cancelOnServer() and the next launch both recognise
        // a pending cancellation by this mark in the manifest.
        outbox->markCancelled();
    } catch (...) {
        return;
    }
    // The audio leaves the device now, whether or not the server hears of it yet: only the
    // cancelled manifest stays until the cancellation is sent (here, or at the next launch).
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != u"manifest.json"_s)
            QFile::remove(dir.filePath(name));
    }
    Tasks::launch(cancelOnServer(folder), this);
}

// Tries once and reports through cancelEnded either way. A cancellation that belongs to another
// account, lacks a token or fails to send leaves the folder in place for sendPendingCancels().
QCoro::Task<> NativeProgressiveCapture::cancelOnServer(QString folder)
{
    QPointer<NativeProgressiveCapture> self(this);
    bool sent = false;
    const auto manifest = readManifest(folder);
    if (manifest && manifest->isCancelled() && manifest->ownerId == profileId()) {
        AccountGrant token;
        try {
            const AccountCalls calls(m_deps.account);
            token = co_await calls.grant();
            if (self && !token.isEmpty()) {
                QPointer<CaptureStreamOutbox> outbox =
                    openOutbox(folder, manifest->captureId, manifest->ownerId, manifest->purpose);
                co_await outbox->pump(token, manifest->ownerId, true);
                // Reached only when pump() returned without throwing. The folder is the last
                // record of the cancellation, so it must not be deleted on any other path.
                sent = true;
            }
        } catch (const Tasks::ObjectGone &) {
            throw;
        } catch (...) {
        }
    }
    if (sent)
        QDir(folder).removeRecursively();
    if (self)
        emit cancelEnded(folder, sent);
}

QCoro::Task<> NativeProgressiveCapture::sendPendingCancels(QString inboxDirectory)
{
    QPointer<NativeProgressiveCapture> self(this);
    const QDir dir(inboxDirectory);
    const QStringList folders = dir.entryList({u"*.capture-stream"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : folders) {
        const QString folder = dir.filePath(name);
        const auto manifest = readManifest(folder);
        // Folders of streams that are not cancelled also match the name pattern; they belong to
        // recordings that may still resume and are passed over.
        if (!manifest || !manifest->isCancelled())
            continue;
        // One folder at a time. An ordinary failure is swallowed inside the call, so one
        // cancellation that cannot be sent does not hold up the rest.
        co_await cancelOnServer(folder);
        if (!self)
            co_return;
    }
}

NativeRecordingInbox::Streaming NativeProgressiveCapture::inboxHooks()
{
    NativeRecordingInbox::Streaming hooks;
    // The hooks may outlive this object. They hold a QPointer and do nothing once it is null.
    const QPointer<NativeProgressiveCapture> self(this);
    hooks.start = [self](const QString &path, NativeCapturePurpose purpose) {
        if (self)
            self->start(path, purpose);
    };
    hooks.stopped = [self](QString path) { return stoppedVia(self, std::move(path)); };
    hooks.remove = [self](const QString &path, bool serverSaved) {
        if (self)
            self->remove(path, serverSaved);
    };
    return hooks;
}

