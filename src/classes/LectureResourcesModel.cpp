/*
 * Holds the documents of one lecture and runs the work on them: reading the list, uploading,
 * removing, weaving slides into the notes, and fetching page images. Operations are coroutines
 * that note the current epoch when they start and pass their awaits through within(), which ends
 * them once the model or its account is gone. m_busy lets one changing operation run at a time,
 * and a file upload waits on it through idle(). Records reach the views through setResources(),
 * which keeps m_resources and the rows of m_documents in step. The registry keeps one model per
 * session and empties them all when the user changes.
 */
#include "classes/LectureResourcesModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/classes/ClassesClient.h"
#include "backend/api/TovrinNativeCaptureAPILectureResources.h"
#include "platform/Tasks.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPromise>
#include <QQmlEngine>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>

using namespace Qt::Literals::StringLiterals;

// Marks the work of an account that has ended; the launch helpers end it quietly like a task
// whose object went away.
struct LectureResourcesModel::Epoch
{
    // Never goes back to false. forgetAccount() sets it on the old epoch and puts a new one in its
    // place, so tasks holding the old one stop while new work goes on.
    bool ended = false;
};

// One running request for a page image, shared by the callers that ask for the same key meanwhile.
struct LectureResourcesModel::ImageFlight
{
    QFuture<std::optional<QImage>> future; // none for a failed fetch
};

namespace {

// Derived from ObjectGone so that one catch clause covers both endings: the model gone and the
// account gone.
class AccountEnded : public Tasks::ObjectGone
{
public:
    const char *what() const noexcept override { return "The account of the task has ended."; }
};

using EpochRef = LectureResourcesModel::EpochRef;

} // namespace

// Runs a step of a model's work, then stops the work when the model went away (the guard) or
// its account ended meanwhile, so a late reply is never stored.
template<typename T>
static QCoro::Task<T> within(QPointer<QObject> owner, std::shared_ptr<LectureResourcesModel::Epoch> epoch,
                             QCoro::Task<T> task)
{
    const Tasks::Guard guard(owner.data());
    // A failure is held back and not thrown on at once, because the epoch has to be looked at
    // first: an error from an ended account must not be shown under the next one.
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await guard(std::move(task));
        } catch (const Tasks::ObjectGone &) {
            // Already the sign to stop, perhaps from a nested within(); it passes unchanged.
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        // The task finished, but for an account that has ended: its result, good or bad, is
        // discarded here.
        if (epoch->ended)
            throw AccountEnded();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        // An optional lets the value be filled inside the try block without T needing a default
        // constructor.
        std::optional<T> value;
        try {
            value.emplace(co_await guard(std::move(task)));
        } catch (const Tasks::ObjectGone &) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        if (epoch->ended)
            throw AccountEnded();
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*value);
    }
}

// A public operation ends quietly when its model or account went away.
static QCoro::Task<> quietly(QCoro::Task<> task)
{
    // Only the two endings are swallowed; other exceptions still reach the caller. Flags of the
    // interrupted work are not reset here, as the model may no longer exist; for an ended account
    // forgetAccount() has done it.
    try {
        co_await std::move(task);
    } catch (const Tasks::ObjectGone &) {
    }
}

// The sentence shown to the user for an error. restarted() also searches this text, so its wording
// matters there.
static QString describe(std::exception_ptr error)
{
    return TovrinNativeCaptureAPI::sentenceFor(error);
}

// Fills each call the caller did not supply with one that goes to the client. The wait and
// thumbnail services have no default here; wait() and thumbnailOf() test for them at each call.
LectureResourcesModel::LectureResourcesModel(QString sessionId, QString ownerUserId, AccountSession *account,
                                             Services services, QObject *parent)
    : QObject(parent),
      m_sessionId(std::move(sessionId)),
      m_ownerUserId(std::move(ownerUserId)),
      m_account(account),
      m_services(std::move(services)),
      m_epoch(std::make_shared<Epoch>()),
      m_documents([](const NativeLectureDocument &d) { return d.id; },
                  {
                      {"id", [](const NativeLectureDocument &d) { return QVariant(d.id); }},
                      {"name", [](const NativeLectureDocument &d) { return QVariant(d.name); }},
                      {"format", [](const NativeLectureDocument &d) { return QVariant(d.format); }},
                      {"pageCount", [](const NativeLectureDocument &d) { return QVariant(d.pageCount); }},
                      {"readablePages", [](const NativeLectureDocument &d) { return QVariant(d.readablePages); }},
                      {"sizeText", [](const NativeLectureDocument &d) { return QVariant(d.sizeText()); }},
                      {"bytes", [](const NativeLectureDocument &d) { return QVariant(d.bytes); }},
                      {"stale", [](const NativeLectureDocument &d) { return QVariant(d.stale); }},
                      {"visionRead", [](const NativeLectureDocument &d) { return QVariant(d.visionRead); }},
                      {"visionCurrent", [](const NativeLectureDocument &d) { return QVariant(d.visionCurrent); }},
                      {"visionFailed", [](const NativeLectureDocument &d) { return QVariant(d.visionFailed); }},
                      {"linked", [](const NativeLectureDocument &d) { return QVariant(d.linked); }},
                      {"linkedTopics", [](const NativeLectureDocument &d) { return QVariant(d.linkedTopics); }},
                      {"matchCount", [](const NativeLectureDocument &d) { return QVariant(d.matchCount); }},
                      {"slides", [](const NativeLectureDocument &d) { return QVariant(d.format == "pptx"_L1); }},
                  })
{
    // The client's calls; without one, a call throws as a signed-out one would.
    const QPointer<ClassesClient> client = m_services.client;
    m_client = client;
    // Built anew for each call that finds no client, so a missing client shows up as an ordinary
    // failed request.
    const auto noClient = [] { return NativeCaptureError::server(u"Sign in to use your class."_s); };
    if (!m_services.list)
        m_services.list = [client, noClient](QString sessionId, QString ownerUserId) -> QCoro::Task<NativeLectureResources> {
            if (!client)
                throw noClient();
            // The captures belong to the function stored in m_services, not to the coroutine's
            // frame. They are read before the first suspension and must not be used after it,
            // since the model may go away while the request runs.
            co_return co_await client->lectureResources(std::move(sessionId), std::move(ownerUserId));
        };
    if (!m_services.upload)
        m_services.upload = [client, noClient](QString sessionId, QString ownerUserId, QString fileName, QByteArray data,
                                               QString contentType) -> QCoro::Task<QPair<NativeLectureResources, QString>> {
            if (!client)
                throw noClient();
            co_return co_await client->uploadLectureResource(std::move(sessionId), std::move(ownerUserId),
                                                             std::move(fileName), std::move(data),
                                                             std::move(contentType));
        };
    if (!m_services.prepare)
        m_services.prepare = [client, noClient](QString step, QString sessionId, QString ownerUserId,
                                                std::optional<QString> documentId,
                                                bool force) -> QCoro::Task<NativeLectureResources> {
            if (!client)
                throw noClient();
            co_return co_await client->prepareLectureResource(std::move(step), std::move(sessionId),
                                                              std::move(ownerUserId), std::move(documentId), force);
        };
    if (!m_services.remove)
        m_services.remove = [client, noClient](QString sessionId, QString ownerUserId,
                                               QString documentId) -> QCoro::Task<NativeLectureResources> {
            if (!client)
                throw noClient();
            co_return co_await client->removeLectureResource(std::move(sessionId), std::move(ownerUserId),
                                                             std::move(documentId));
        };
    if (!m_services.progress)
        m_services.progress = [client, noClient](QString sessionId, QString ownerUserId,
                                                 qint64 revision) -> QCoro::Task<NativeLectureResourceUpdate> {
            if (!client)
                throw noClient();
            co_return co_await client->lectureResourceProgress(std::move(sessionId), std::move(ownerUserId), revision);
        };
    if (!m_services.pageImage)
        m_services.pageImage = [client, noClient](QString sessionId, QString ownerUserId, QString documentId, qint64 page,
                                                  std::optional<QString> box) -> QCoro::Task<QImage> {
            if (!client)
                throw noClient();
            co_return co_await client->lecturePageImage(std::move(sessionId), std::move(ownerUserId),
                                                        std::move(documentId), page, std::move(box));
        };
    // Costs are counted in bytes. A limit below 1 is raised to 1, which in practice keeps no
    // picture.
    m_images.setMaxCost(qMax<qint64>(1, m_services.imageCacheBytes));
}

// Tasks still running hold the epoch themselves, so they can see the end after the model is gone.
// The idle waiters are released so that none is left waiting on a model that no longer exists.
LectureResourcesModel::~LectureResourcesModel()
{
    m_epoch->ended = true;
    releaseIdleWaiters();
}

// Changes when the lecture's study material changes. Session "s1" with fingerprint "ab" and
// generation mark "t2" gives "s1|abt2"; without readable material the key is just "s1|".
QString LectureResourcesModel::loadKey(const NativeSessionRecord &record)
{
    QJsonObject material;
    if (record.studyMaterialData) {
        const QJsonDocument doc = QJsonDocument::fromJson(*record.studyMaterialData);
        if (doc.isObject())
            material = doc.object();
    }
    // A missing key or a value that is not text counts as empty.
    const auto textOf = [&material](QLatin1StringView key) {
        const QJsonValue value = material.value(key);
        return value.isString() ? value.toString().trimmed() : QString();
    };
    return record.id + u'|' + textOf("sourceFingerprint"_L1) + textOf("generatedAt"_L1);
}

// Page 3 of document "d1" has the key "d1:3", and a region of it "d1:3:0,0,0.5,0.5". image() adds
// ":thumb" for the small version, so the sizes never share an entry.
QString LectureResourcesModel::imageKey(const QString &document, qint64 page, const std::optional<QString> &box)
{
    QString key = document + u':' + QString::number(page);
    if (box)
        key += u':' + *box;
    return key;
}

QImage LectureResourcesModel::makeThumbnail(const QImage &page)
{
    // Narrow pages stay as they are; a thumbnail is never an enlargement.
    if (page.width() <= thumbnailWidth)
        return page;
    // The height shrinks by the same factor as the width: a page twice as wide as thumbnailWidth
    // gets half its height. At least one row is kept for a very flat picture. The ratio is settled
    // here, hence IgnoreAspectRatio below.
    const int height = qMax(1, int(qRound64(double(page.height()) * thumbnailWidth / page.width())));
    QImage thumb = page.scaled(thumbnailWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    thumb.setDevicePixelRatio(1);
    return thumb;
}


// Changes one of the model's flags and signals only a real change. The flag must be passed as the
// member itself, since m_busy is recognised by its address.
void LectureResourcesModel::setFlag(bool &flag, bool value)
{
    if (flag == value)
        return;
    flag = value;
    // Work waiting in idle() may go on as soon as m_busy falls. Code that writes m_busy directly
    // has to release the waiters itself, as forgetAccount() does.
    if (&flag == &m_busy && !value)
        releaseIdleWaiters();
    emit stateChanged();
}

void LectureResourcesModel::releaseIdleWaiters()
{
    // The list is emptied before any promise finishes, so a waiter that registers again meanwhile
    // lands in the new list and not in the one being walked.
    const auto waiters = std::exchange(m_idleWaiters, {});
    for (const auto &promise : waiters)
        promise->finish();
}

// Waits for the next release and does not look at m_busy itself. The caller tests the flag before
// and again after, because another operation may have started by the time it resumes.
QCoro::Task<> LectureResourcesModel::idle()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_idleWaiters.append(promise);
    co_await promise->future();
}

void LectureResourcesModel::setText(QString &text, const QString &value)
{
    if (text == value)
        return;
    text = value;
    emit stateChanged();
}

// Takes the record whatever its revision. An equal record changes nothing and sends no signal, so
// repeated polls do not disturb the views.
void LectureResourcesModel::setResources(const NativeLectureResources &resources)
{
    if (m_resources == resources)
        return;
    m_resources = resources;
    m_documents.setRecords(resources.documents);
    emit resourcesChanged();
}

// For replies that can overtake one another, such as a poll and the step it watches. With revision
// 7 held, a late reply with 6 is dropped, while another 7 or an 8 is taken.
void LectureResourcesModel::guardedSet(const NativeLectureResources &resources)
{
    // An older record never replaces a newer one; an equal revision does.
    if (resources.revision >= m_resources.revision)
        setResources(resources);
}

QCoro::Task<> LectureResourcesModel::wait(qint64 ms)
{
    if (m_services.wait)
        return m_services.wait(ms);
    return QCoro::sleepFor(std::chrono::milliseconds(ms));
}

QCoro::Task<QImage> LectureResourcesModel::thumbnailOf(QImage page)
{
    if (m_services.thumbnail)
        return m_services.thumbnail(std::move(page));
    // The scaling runs on a pool thread, so a large page does not hold up the interface. The image
    // is a parameter and so lives in the coroutine's own frame until the scaling is done.
    return [](QImage image) -> QCoro::Task<QImage> {
        co_return co_await QtConcurrent::run(&LectureResourcesModel::makeThumbnail, image);
    }(std::move(page));
}

// Loading and preparation

QCoro::Task<> LectureResourcesModel::loadIfNeeded(bool canManage)
{
    // Turned away only while an operation or another load runs; a model already loaded is read
    // again.
    if (m_busy || m_loading)
        co_return;
    co_await load(canManage);
}

QCoro::Task<> LectureResourcesModel::load(bool canManage)
{
    const EpochRef epoch = m_epoch;
    const QPointer<QObject> self(this);
    // The body takes what it needs as parameters. It may use the plain model pointer after an
    // await only because within() throws first when the model is gone.
    co_await quietly([](LectureResourcesModel *model, EpochRef epoch, QPointer<QObject> self, bool canManage) -> QCoro::Task<> {
        model->setFlag(model->m_loading, true);
        // The account's start-up: renews the session when due; a failure still lets the read go.
        if (model->m_account && model->m_client)
            co_await within(self, epoch, Tasks::attempt(model->m_client->renewIfDue()));
        const auto read = co_await within(
            self, epoch,
            Tasks::attempt(model->m_services.list(model->m_sessionId, model->m_ownerUserId)));
        if (!read) {
            // m_loaded keeps its value, so documents from an earlier read stay on the screen
            // beside the error.
            model->setText(model->m_error, describe(read.error));
            model->setFlag(model->m_loading, false);
            co_return;
        }
        model->guardedSet(*read.value);
        model->setFlag(model->m_loaded, true);
        model->setText(model->m_error, QString());
        // m_loading stays set during the preparation, so loadIfNeeded() starts no second read
        // meanwhile.
        if (canManage)
            co_await within(self, epoch, model->autoPrepare(false));
        model->setFlag(model->m_loading, false);
    }(this, epoch, self, canManage));
}

// Starts the weaving of slides into notes when it is due. force lifts the two checks for finished
// work and for a revision already tried, but not this first one: without a loaded record or
// documents, or during other work, nothing starts.
QCoro::Task<> LectureResourcesModel::autoPrepare(bool force)
{
    if (!m_loaded || m_busy || m_resources.documents.isEmpty())
        co_return;
    // Finished means that the slide notes are current and so is the reading of each document; one
    // outdated document is enough to start again.
    const bool woven = m_resources.slideNotes && m_resources.slideNotes->current
                       && std::all_of(m_resources.documents.begin(), m_resources.documents.end(),
                                      [](const NativeLectureDocument &d) { return d.visionCurrent; });
    if (woven && !force)
        co_return;
    // One automatic try per revision: if it fails at revision 12, later loads that still find 12
    // leave it alone, and revision 13 allows a new one. Without this, each load would repeat a
    // failing preparation.
    const QString key = QString::number(m_resources.revision);
    if (!force && key == m_autoKey)
        co_return;
    m_autoKey = key;
    setFlag(m_busy, true);
    setText(m_error, QString());
    const EpochRef epoch = m_epoch;
    const QPointer<QObject> self(this);
    co_await quietly([](LectureResourcesModel *model, EpochRef epoch, QPointer<QObject> self) -> QCoro::Task<> {
        const auto merged = co_await within(self, epoch, Tasks::attempt(model->merge(false)));
        // The failure ends here as text, so load() carries on and clears its own flag.
        if (!merged)
            model->setText(model->m_error, describe(merged.error));
        model->setFlag(model->m_busy, false);
    }(this, epoch, self));
}

// Tells whether a failed preparation deserves a second try: a network error, or a message with one
// of these phrases. The message is lower-cased first, so capitals make no difference.
bool LectureResourcesModel::restarted(std::exception_ptr error)
{
    if (Tasks::errorAs<NativeURLError>(error))
        return true;
    const QString text = describe(error).toLower();
    return text.contains("lease lost"_L1) || text.contains("temporarily"_L1) || text.contains("could not be prepared"_L1);
}

// Runs the merge step, and once more after a pause if the first failure looks temporary. The
// caller holds m_busy and shows the error that comes out.
QCoro::Task<> LectureResourcesModel::merge(bool force)
{
    const EpochRef epoch = m_epoch;
    const QPointer<QObject> self(this);
    setText(m_status, u"Adding your slides to the notes."_s);
    // attempt() turns an exception into a value, so the code can still wait and try again after a
    // failure.
    auto first = co_await within(self, epoch, Tasks::attempt(run(mergeStep, std::nullopt, force)));
    std::exception_ptr failure = first.error;
    if (failure && restarted(failure)) {
        co_await within(self, epoch, wait(restartDelayMs));
        auto second = co_await within(self, epoch, Tasks::attempt(run(mergeStep, std::nullopt, force)));
        failure = second.error;
    }
    // Cleared before the error is thrown on, so no progress text stays behind after a failure.
    setText(m_status, QString());
    if (failure)
        std::rethrow_exception(failure);
}

// Carries out one preparation step while watch() polls its progress alongside. The two are tied by
// a token: the watcher goes on only as long as m_activeStep holds the number it was given.
QCoro::Task<> LectureResourcesModel::run(QString step, std::optional<QString> documentId, bool force)
{
    const EpochRef epoch = m_epoch;
    const QPointer<QObject> self(this);
    // A new number for each run, so the watcher of a first try cannot take the second try for its
    // own.
    const quint64 stepToken = ++m_nextStep;
    m_activeStep = stepToken;
    Tasks::launch(watch(epoch, stepToken, step, documentId), this);
    const auto done = co_await within(
        self, epoch,
        Tasks::attempt(m_services.prepare(step, m_sessionId, m_ownerUserId, documentId, force)));
    // Done before a failure is thrown on, so the watcher stops in both outcomes. A token set by a
    // later run is left alone.
    if (m_activeStep == stepToken)
        m_activeStep.reset();
    if (!done)
        std::rethrow_exception(done.error);
    guardedSet(*done.value);
}

// Picks the first progress entry that belongs to the step. The two lecture-wide steps look at the
// stage only; the others also need the document to match: when transcribing "d1", a "reading"
// entry of "d2" is passed over. No match gives none, and the status text stays as it was.
static std::optional<NativeLectureResourceProgress> statusEntry(const QList<NativeLectureResourceProgress> &entries,
                                                                const QString &step,
                                                                const std::optional<QString> &documentId)
{
    for (const NativeLectureResourceProgress &entry : entries) {
        bool match = false;
        if (step == "slide-notes"_L1)
            match = entry.stage == "placing"_L1 || entry.stage == "reading"_L1;
        else if (step == "class-view"_L1)
            match = entry.stage == "merging"_L1;
        else if (step == "transcribe"_L1)
            match = entry.documentId == documentId && entry.stage == "reading"_L1;
        else
            match = entry.documentId == documentId && (entry.stage == "linking"_L1 || entry.stage == "reviewing"_L1);
        if (match)
            return entry;
    }
    return std::nullopt;
}

// Polls until its step is over. It has no end condition of its own: it leaves when the token
// changes, or when within() throws because the model or account is gone.
QCoro::Task<> LectureResourcesModel::watch(std::shared_ptr<Epoch> epoch, quint64 stepToken, QString step,
                                           std::optional<QString> documentId)
{
    const QPointer<QObject> self(this);
    while (true) {
        // The pause comes first, so a step shorter than the interval is never polled.
        co_await within(self, epoch, wait(progressIntervalMs));
        if (m_activeStep != stepToken)
            co_return;
        const auto polled = co_await within(
            self, epoch,
            Tasks::attempt(m_services.progress(m_sessionId, m_ownerUserId, m_resources.revision)));
        if (!polled)
            continue; // a failed poll is silent
        // Tested again because the step can finish during the poll; its late text would otherwise
        // overwrite a status that has been cleared.
        if (m_activeStep != stepToken)
            co_return;
        if (const auto entry = statusEntry(polled.value->progress, step, documentId))
            setText(m_status, entry->message());
        // Documents can thus update while the step still runs; a poll may also come without a
        // record.
        if (polled.value->resources)
            guardedSet(*polled.value->resources);
    }
}

// Files

QCoro::Task<> LectureResourcesModel::upload(QList<QUrl> files)
{
    // A running preparation or removal does not turn the files away: each waits for it below.
    if (m_uploadingFiles || files.isEmpty())
        co_return;
    // Separate from m_busy, which each single upload takes and gives back by itself.
    setFlag(m_uploadingFiles, true);
    const EpochRef epoch = m_epoch;
    const QPointer<QObject> self(this);
    co_await quietly([](LectureResourcesModel *model, EpochRef epoch, QPointer<QObject> self,
                        QList<QUrl> files) -> QCoro::Task<> {
        // Collected here because each single upload clears m_error at its start; an earlier file's
        // message would be lost there.
        QStringList messages;
        for (const QUrl &url : files) {
            // An address that is not a local file leaves the path empty and is reported below as
            // unreadable.
            const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
            const QString name = QFileInfo(url.path()).fileName();
            // Only the part after the last dot counts, in any case: "Week1.final.PDF" passes as
            // "pdf".
            const QString extension = QFileInfo(name).suffix().toLower();
            if (extension != "pdf"_L1 && extension != "pptx"_L1) {
                messages.append(name + u": choose a PDF or PPTX."_s);
                continue;
            }
            // The size is known before the file is read: a file too large is never loaded.
            const QFileInfo info(path);
            if (!path.isEmpty() && info.exists() && info.size() > maxFileBytes) {
                messages.append(name + u": choose a file smaller than 30 MB."_s);
                continue;
            }
            QFile file(path);
            if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
                messages.append(name + u": the file could not be read."_s);
                continue;
            }
            // Reads at most one byte over the limit. A file that has grown since its size was
            // checked shows itself by that extra byte, without being loaded whole.
            const QByteArray data = file.read(maxFileBytes + 1);
            // Taken before close(), which can reset the file's error.
            const bool readFailed = file.error() != QFileDevice::NoError;
            file.close();
            if (readFailed) {
                messages.append(name + u": the file could not be read."_s);
                continue;
            }
            if (data.size() > maxFileBytes) {
                messages.append(name + u": choose a file smaller than 30 MB."_s);
                continue;
            }
            // Checked anew for each file, because the uploads before it have added to the list.
            // The remaining files would meet the same limit, so the loop ends instead of repeating
            // the message.
            if (model->m_resources.documents.size() > maxDocuments - 1) {
                messages.append(u"A lecture can have up to 8 files."_s);
                break;
            }
            // Another operation (a preparation, a removal) finishes first: the file is not lost.
            while (model->m_busy)
                co_await within(self, epoch, model->idle());
            const QString type = extension == "pdf"_L1
                                     ? u"application/pdf"_s
                                     : u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_s;
            // Nothing suspends between the wait above and this call, so m_busy is still false when
            // the upload tests it; otherwise it would return at once without sending the file.
            co_await within(self, epoch, model->upload(name, data, type));
            // The upload emptied m_error at its start, so a text found now belongs to this file.
            if (!model->m_error.isEmpty())
                messages.append(name + u": "_s + model->m_error);
        }
        // With no messages the join is empty, which clears the error.
        model->setText(model->m_error, messages.join(u' '));
        model->setFlag(model->m_uploadingFiles, false);
    }(this, epoch, self, std::move(files)));
}

// Sends one file and weaves it into the notes. Returns without a word when another operation runs,
// so the caller has to wait for that first.
QCoro::Task<> LectureResourcesModel::upload(QString fileName, QByteArray data, QString contentType)
{
    if (m_busy)
        co_return;
    setFlag(m_busy, true);
    setText(m_error, QString());
    setText(m_status, u"Saving "_s + fileName + u"\u2026"_s);
    const EpochRef epoch = m_epoch;
    const QPointer<QObject> self(this);
    co_await quietly([](LectureResourcesModel *model, EpochRef epoch, QPointer<QObject> self, QString fileName,
                        QByteArray data, QString contentType) -> QCoro::Task<> {
        // The outcome of the renewal is ignored: if the session is no longer valid, the upload
        // itself fails and reports it.
        if (model->m_account && model->m_client)
            co_await within(self, epoch, Tasks::attempt(model->m_client->renewIfDue()));
        const auto sent = co_await within(
            self, epoch,
            Tasks::attempt(model->m_services.upload(model->m_sessionId, model->m_ownerUserId, fileName, data,
                                                    contentType)));
        if (sent) {
            model->setResources(sent.value->first);
            model->setFlag(model->m_loaded, true);
            // The merge follows only when the reply's second value is not empty. The file is saved
            // by then, so a failed merge sets the error but leaves the new record in place.
            if (!sent.value->second.isEmpty()) {
                const auto merged = co_await within(self, epoch, Tasks::attempt(model->merge(false)));
                if (!merged)
                    model->setText(model->m_error, describe(merged.error));
            }
        } else {
            model->setText(model->m_error, describe(sent.error));
        }
        model->setText(model->m_status, QString());
        // Has to fall before autoPrepare(), which does nothing while m_busy is set.
        model->setFlag(model->m_busy, false);
        // Skipped after an error, because a starting preparation would clear the message before
        // the user has read it.
        if (model->m_error.isEmpty())
            co_await within(self, epoch, model->autoPrepare(false));
    }(this, epoch, self, std::move(fileName), std::move(data), std::move(contentType)));
}

QCoro::Task<> LectureResourcesModel::remove(QString documentId)
{
    if (m_busy)
        co_return;
    setFlag(m_busy, true);
    setText(m_error, QString());
    const EpochRef epoch = m_epoch;
    const QPointer<QObject> self(this);
    co_await quietly([](LectureResourcesModel *model, EpochRef epoch, QPointer<QObject> self,
                        QString documentId) -> QCoro::Task<> {
        const auto removed = co_await within(
            self, epoch,
            Tasks::attempt(model->m_services.remove(model->m_sessionId, model->m_ownerUserId, documentId)));
        if (removed)
            model->setResources(*removed.value); // the removal's record holds, whatever its revision
        else
            model->setText(model->m_error, describe(removed.error));
        // Also wakes a file upload that has been waiting for the removal to end.
        model->setFlag(model->m_busy, false);
    }(this, epoch, self, std::move(documentId)));
}

// Page images

QCoro::Task<QImage> LectureResourcesModel::fetchImage(QString key, QString document, qint64 page,
                                                      std::optional<QString> box)
{
    const EpochRef epoch = m_epoch;
    const QPointer<QObject> self(this);
    // A request already running for this key is joined, so several views of one page cause one
    // download.
    auto flight = m_imageTasks.value(key);
    if (!flight) {
        flight = std::make_shared<ImageFlight>();
        auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
        flight->future = promise->future();
        promise->start();
        // Entered before the task starts, because the task may finish at once and remove the
        // entry; inserted afterwards, a finished request would stay in the table.
        m_imageTasks.insert(key, flight);
        Tasks::launch(
            [](LectureResourcesModel *model, EpochRef epoch, QPointer<QObject> self, QString key,
               std::shared_ptr<ImageFlight> flight, std::shared_ptr<QPromise<std::optional<QImage>>> promise,
               QCoro::Task<QImage> request) -> QCoro::Task<> {
                // Not wrapped in within(), which would throw past the promise: callers wait on it,
                // so it has to be finished whatever happens to the model or the account.
                auto fetched = co_await Tasks::attempt(std::move(request));
                if (self && !epoch->ended) {
                    // Removes only its own entry, never one that another request has put under the
                    // same key.
                    if (model->m_imageTasks.value(key) == flight)
                        model->m_imageTasks.remove(key);
                    // The cache takes over the new image and may delete it at once if it exceeds
                    // the limit, so the pointer is not used again; the result below comes from the
                    // fetched value. The cost is the size in bytes, at least 1 for an empty
                    // picture.
                    if (fetched)
                        model->m_images.insert(key, new QImage(*fetched.value), qMax<qsizetype>(1, fetched.value->sizeInBytes()));
                }
                // Callers receive none both for a failed fetch and for an ended account.
                if (fetched && !epoch->ended)
                    promise->addResult(std::optional<QImage>(*fetched.value));
                else
                    promise->addResult(std::optional<QImage>());
                promise->finish();
            }(this, epoch, self, key, flight, promise,
              m_services.pageImage(m_sessionId, m_ownerUserId, document, page, box)));
    }
    // The future is a shared handle, so several callers can wait for the same result, each with
    // its own check of model and account.
    const std::optional<QImage> result = co_await within(
        self, epoch,
        [](QFuture<std::optional<QImage>> f) -> QCoro::Task<std::optional<QImage>> { co_return co_await f; }(
            flight->future));
    if (!result)
        throw NativeCaptureError::server(u"The slide image is not available."_s);
    co_return *result;
}

// Tries the cached thumbnail, then the cached full image, then the server. Failure has no message
// here: a failed fetch, a vanished model and an ended account all give none.
QCoro::Task<std::optional<QImage>> LectureResourcesModel::image(QString document, qint64 page, bool thumbnail,
                                                               std::optional<QString> box)
{
    const QString key = imageKey(document, page, box);
    const QString thumbKey = key + u":thumb"_s;
    if (thumbnail) {
        if (const QImage *cached = m_images.object(thumbKey))
            co_return *cached;
    }
    const EpochRef epoch = m_epoch;
    const QPointer<QObject> self(this);
    std::optional<QImage> full;
    // Copied out of the cache, since a later insert may evict the entry. The copy shares its
    // pixels and costs little.
    if (const QImage *cached = m_images.object(key))
        full = *cached;
    try {
        if (!full) {
            auto fetched = co_await Tasks::attempt(fetchImage(key, document, page, box));
            if (!fetched)
                co_return std::nullopt;
            full = *fetched.value;
        }
        if (!thumbnail)
            co_return full;
        // The full image stays cached beside the thumbnail, so opening the page in full size later
        // may need no new request.
        const QImage thumb = co_await within(self, epoch, thumbnailOf(*full));
        m_images.insert(thumbKey, new QImage(thumb), qMax<qsizetype>(1, thumb.sizeInBytes()));
        co_return thumb;
    } catch (const Tasks::ObjectGone &) {
        co_return std::nullopt;
    }
}

// Views

void LectureResourcesModel::startLoadIfNeeded(bool canManage)
{
    // No owner object is passed: the operation watches model and account itself and ends quietly
    // when either goes.
    Tasks::launch(loadIfNeeded(canManage));
}

void LectureResourcesModel::startLoad(bool canManage)
{
    Tasks::launch(load(canManage));
}

void LectureResourcesModel::retryPreparation()
{
    // Forced, because the failed try has marked this revision as done and an unforced call would
    // return at once.
    Tasks::launch(autoPrepare(true));
}

void LectureResourcesModel::uploadFiles(const QList<QUrl> &files)
{
    Tasks::launch(upload(files));
}

void LectureResourcesModel::removeDocument(const QString &documentId)
{
    Tasks::launch(remove(documentId));
}

// One document as a map with the same names as the list's roles, so a view can read a single
// document like a row. An unknown id gives an empty map.
QVariantMap LectureResourcesModel::document(const QString &documentId) const
{
    const auto found = m_resources.document(documentId);
    if (!found)
        return {};
    QVariantMap row;
    const QHash<int, QByteArray> names = m_documents.roleNames();
    // The position is found in the record and used in the row model, so both have to keep the same
    // order; setResources() fills them together.
    const int index = int(m_resources.documents.indexOf(*found));
    for (auto it = names.begin(); it != names.end(); ++it)
        row.insert(QString::fromLatin1(it.value()), m_documents.data(m_documents.index(index), it.key()));
    return row;
}

// Returns the model to its empty state while views may still hold it. The old epoch is ended
// before a new one takes its place: running tasks keep the old one and stop at their next check.
void LectureResourcesModel::forgetAccount()
{
    m_epoch->ended = true;
    m_epoch = std::make_shared<Epoch>();
    m_autoKey.clear();
    m_activeStep.reset();
    m_images.clear();
    // Only the table is emptied; the requests themselves run on, and finish their promises with
    // none.
    m_imageTasks.clear();
    // The woken uploads find their epoch ended and stop, instead of sending a file for the next
    // user.
    releaseIdleWaiters();
    // Set without a revision check, as guardedSet() could refuse the empty record in favour of the
    // old one.
    setResources(NativeLectureResources::empty());
    // Written directly and not through setFlag(), so that views get one signal at the end, when
    // all fields agree.
    m_loaded = m_loading = m_busy = m_uploadingFiles = false;
    m_status.clear();
    m_error.clear();
    emit stateChanged();
}

// Registry

LectureResourcesRegistry::LectureResourcesRegistry(ClassesClient *client, Factory services, QObject *parent)
    : QObject(parent), m_client(client), m_account(client ? client->account() : nullptr),
      m_services(std::move(services))
{
    // The materials of another user, or of nobody, must not be handed out.
    AccountSession::forgetOnUserChange(nullptr, m_account, this, [this] { forgetAccount(); });
}

// Hands out the one model of a session and makes it on first use. Views of the same lecture thus
// share its documents, image cache and running requests.
LectureResourcesModel *LectureResourcesRegistry::model(const QString &sessionId, const QString &ownerUserId)
{
    if (LectureResourcesModel *known = m_models.value(sessionId))
        return known;
    LectureResourcesModel::Services services = m_services ? m_services() : LectureResourcesModel::Services{};
    if (!services.client)
        services.client = m_client;
    auto *made = new LectureResourcesModel(sessionId, ownerUserId, m_account, std::move(services), this);
    // The registry is the parent and deletes the model; the QML engine must not, since m_models
    // would keep a dangling pointer.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    m_models.insert(sessionId, made);
    return made;
}

void LectureResourcesRegistry::forgetAccount()
{
    // The models are emptied, not deleted, so pointers held by views stay valid and a new load can
    // fill them again.
    for (LectureResourcesModel *model : std::as_const(m_models))
        model->forgetAccount();
}
