/*
 * Opens one lecture material at a time as a PDF, drives page turns in its view and saves the
 * uploaded file to disk. open() clears the old material and launches load(), which fetches the
 * bytes, parses them, hands the document to the controller and then serves a waiting page request.
 * save() reuses the bytes load() kept or fetches them itself, then asks for a path and writes.
 * These coroutines copy m_generation at the start and compare it after waiting, so a result for an
 * earlier material is dropped.
 */
#include "classes/MacMaterialReaderModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/api/TovrinNativeCaptureAPICore.h"
#include "backend/classes/ClassesClient.h"
#include "classes/LectureResourcesModel.h"
#include "platform/PdfDocument.h"
#include "platform/Tasks.h"
#include "services/MacSavePanel.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<QString> askWhereToSave(QString baseName, QString format)
{
    // A format other than these two, such as "docx", passes an empty filter list.
    QStringList filters;
    if (format == QLatin1String("pdf"))
        filters << u"PDF documents (*.pdf)"_s;
    else if (format == QLatin1String("pptx"))
        filters << u"PowerPoint presentations (*.pptx)"_s;
    co_return co_await MacSavePanel::chooseDestination(baseName, filters);
}

} // namespace

MacMaterialReaderModel::MacMaterialReaderModel(QObject *parent)
    : MacMaterialReaderModel(Deps{{}, askWhereToSave, {}}, parent)
{
}

MacMaterialReaderModel::MacMaterialReaderModel(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    // counterText notifies through this model's own pageChanged, so a page reported by the view
    // must be forwarded to refresh it.
    connect(&m_controller, &MacPDFController::pageChanged, this, &MacMaterialReaderModel::pageChanged);
}

MacMaterialReaderModel::~MacMaterialReaderModel() = default;

void MacMaterialReaderModel::setResources(LectureResourcesModel *resources)
{
    if (m_resources == resources)
        return;
    m_resources = resources;
    // A fetch passed in through Deps is kept. The one installed here reads m_resources on each
    // call, so later resources need no new function.
    if (!m_deps.fetch)
        m_deps.fetch = [this](QString documentId, bool preview) { return fetchFromBackend(documentId, preview); };
    emit dependenciesChanged();
}

void MacMaterialReaderModel::setAccount(AccountSession *account)
{
    if (m_account == account)
        return;
    m_account = account;
    emit dependenciesChanged();
}

QCoro::Task<QByteArray> MacMaterialReaderModel::fetchFromBackend(QString documentId, bool preview)
{
    // Pointers and ids are copied before the request suspends, because the members can change or
    // their objects be destroyed while it runs.
    QPointer<LectureResourcesModel> resources = m_resources;
    QPointer<AccountSession> account = m_account;
    if (!resources)
        throw TovrinError(preview ? u"The slide preview is not available."_s : u"The file could not be opened."_s);
    const QString sessionId = resources->sessionId();
    const QString ownerUserId = resources->ownerUserId();
    const QString userId = account ? account->userId() : QString();
    const QPointer<ClassesClient> client = resources->client();
    if (!client)
        throw TovrinError(preview ? u"The slide preview is not available."_s : u"The file could not be opened."_s);
    QByteArray bytes = co_await client->lectureResourceFile(preview, sessionId, ownerUserId, documentId);
    // A file asked for under another account is not shown.
    if (!account || account->userId() != userId)
        throw TovrinError(preview ? u"The slide preview is not available."_s : u"The file could not be opened."_s);
    co_return bytes;
}

QObject *MacMaterialReaderModel::pdfObject() const
{
    return m_pdf.get();
}

int MacMaterialReaderModel::pdfPageCount() const
{
    return m_pdf ? m_pdf->pageCount() : 0;
}

qreal MacMaterialReaderModel::widestPage() const
{
    // Without a document the loop does not run and the width is 0. For pages 612 and 960 points
    // wide the result is 960.
    qreal widest = 0;
    for (int i = 0; m_pdf && i < m_pdf->pageCount(); ++i)
        widest = std::max(widest, m_pdf->pagePointSize(i).width());
    return widest;
}

void MacMaterialReaderModel::open(const QString &documentId, const QString &name, const QString &format, int pageCount)
{
    const bool another = documentId != m_documentId;
    if (another) {
        startOver();
        m_documentId = documentId;
    }
    m_name = name;
    m_format = format;
    m_storedPageCount = std::max(0, pageCount);
    emit documentChanged();
    emit pageChanged();
    // load() picks preview or uploaded file from m_format as soon as it runs, so it must be
    // launched after the fields above are set. An empty id only clears the reader.
    if (another && !documentId.isEmpty())
        Tasks::launch(load(), this);
}

// Nothing loaded for one material may be shown or saved under the name of another.
void MacMaterialReaderModel::startOver()
{
    // m_request is deliberately untouched: a request can arrive before its material is opened, and
    // load() then turns to its page.
    ++m_generation;
    m_controller.reset();
    m_pdf.reset();
    m_original.reset();
    m_error.clear();
    // A save() that finds its generation outdated returns without clearing the flag, so it has to
    // be cleared here.
    setSaving(false);
    emit contentChanged();
}

void MacMaterialReaderModel::request(const QString &requestId, const QString &documentId, int page)
{
    // The last request stays stored after it is served, so turning to the same page again takes a
    // new id.
    if (m_request && m_request->id == requestId)
        return;
    m_request = Request{requestId, documentId, page};
    // If the material is not loaded yet this ends at once, and load() calls turnToRequest() again
    // when the document is ready.
    Tasks::launch(turnToRequest(), this);
}

void MacMaterialReaderModel::retry()
{
    Tasks::launch(load(), this);
}

void MacMaterialReaderModel::download()
{
    if (m_saving)
        return;
    Tasks::launch(save(), this);
}

QCoro::Task<> MacMaterialReaderModel::load()
{
    Tasks::Guard guard(this);
    const quint64 generation = m_generation;
    const QString documentId = m_documentId;
    // open() with the same id can change m_format during the fetch without a new generation. The
    // copy still tells which kind of bytes was asked for.
    const bool preview = isSlides();
    setError({});
    if (!m_deps.fetch) {
        setError(u"The file could not be opened."_s);
        co_return;
    }
    auto fetched = co_await guard(Tasks::attempt(m_deps.fetch(documentId, preview)));
    // Tested before the error, so a failure for an earlier material is not shown under the new one
    // either.
    if (generation != m_generation)
        co_return;
    if (!fetched) {
        setError(TovrinNativeCaptureAPI::sentenceFor(fetched.error));
        co_return;
    }
    std::unique_ptr<PdfDocument> document = PdfDocument::fromBytes(*fetched.value);
    // A document that parses but has no pages counts as undisplayable too.
    if (!document || document->pageCount() < 1) {
        setError(u"This material could not be displayed. Download it to open it in another app."_s);
        co_return;
    }
    // A PDF's shown bytes are its uploaded file; a PPTX's preview is not.
    if (!preview)
        m_original = *fetched.value;
    m_pdf = std::move(document);
    // The controller refuses a view while it has no document, so it must get one before
    // contentChanged() lets the view appear and attach.
    m_controller.setDocument(m_pdf.get());
    emit contentChanged();
    co_await turnToRequest();
}

QCoro::Task<> MacMaterialReaderModel::turnToRequest()
{
    Tasks::Guard guard(this);
    const quint64 generation = m_generation;
    // Twenty checks with 100 ms between them give the view about 1.9 seconds to attach; no wait
    // follows the last check.
    for (int check = 1; check <= viewChecks; ++check) {
        // Tested again on each pass, since the material or the request can change during a wait. A
        // newer request for the same material simply supplies its own page.
        if (generation != m_generation || !m_request || m_request->documentId != m_documentId || !m_pdf)
            co_return;
        if (m_controller.viewAttached()) {
            m_controller.go(m_request->page);
            co_return;
        }
        if (check < viewChecks)
            co_await guard(wait(viewCheckMs));
    }
}

QCoro::Task<> MacMaterialReaderModel::save()
{
    Tasks::Guard guard(this);
    const quint64 generation = m_generation;
    setSaving(true);
    // A sentence left by an earlier download goes when the user tries again.
    if (m_pdf)
        setError({});
    // A loaded PDF already has its bytes here. Slides need a second fetch with preview false, and
    // the result is kept for later downloads.
    if (!m_original) {
        if (!m_deps.fetch) {
            setError(u"The file could not be opened."_s);
            setSaving(false);
            co_return;
        }
        auto fetched = co_await guard(Tasks::attempt(m_deps.fetch(m_documentId, false)));
        // m_saving is left alone: startOver() has already cleared it, and by now it may belong to
        // a newer save.
        if (generation != m_generation)
            co_return;
        if (!fetched) {
            setError(TovrinNativeCaptureAPI::sentenceFor(fetched.error));
            setSaving(false);
            co_return;
        }
        m_original = *fetched.value;
    }
    // The path stays empty when the user cancels or no chooser is set, and the save then ends
    // without an error.
    QString path;
    if (m_deps.chooseDestination)
        path = co_await guard(m_deps.chooseDestination(saveBaseName(m_name, m_format), m_format));
    if (generation != m_generation)
        co_return;
    if (!path.isEmpty()) {
        // QSaveFile replaces the target only in commit(), so a failed or short write leaves an
        // existing file as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*m_original) != m_original->size() || !file.commit())
            setError(file.errorString().isEmpty() ? u"The file could not be saved."_s : file.errorString());
    }
    setSaving(false);
}

MacMaterialReaderModel::State MacMaterialReaderModel::state() const
{
    // A document outranks an error: after a failed download the state stays Shown and barError
    // carries the sentence.
    if (m_pdf)
        return Shown;
    return m_error.isEmpty() ? Loading : Failed;
}

QString MacMaterialReaderModel::progressText() const
{
    return isSlides() ? u"Preparing the slide preview… This can take a moment the first time."_s
                      : u"Opening your material…"_s;
}

QString MacMaterialReaderModel::downloadTitle() const
{
    return m_saving ? u"Saving…"_s : u"Download"_s;
}

QString MacMaterialReaderModel::counterText() const
{
    // Until the view reports, the controller's count is 0 and the stored one stands in: with 24
    // stored, the text is "Page 1 of 24".
    return (isSlides() ? u"Slide "_s : u"Page "_s) + QString::number(m_controller.page()) + u" of "_s
           + QString::number(std::max(m_controller.pageCount(), m_storedPageCount));
}

QString MacMaterialReaderModel::previousLabel() const
{
    return isSlides() ? u"Previous slide"_s : u"Previous page"_s;
}

QString MacMaterialReaderModel::nextLabel() const
{
    return isSlides() ? u"Next slide"_s : u"Next page"_s;
}

QString MacMaterialReaderModel::saveBaseName(const QString &name, const QString &format)
{
    QString base = name;
    // Backslashes are turned first so that Windows paths are cut as well: "week1\intro.pdf" gives
    // "intro.pdf". A name ending in a slash leaves nothing and becomes "material.pdf" for the
    // format "pdf".
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1).trimmed();
    base.remove(QChar(0));
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = u"material"_s + (format.isEmpty() ? QString() : u"."_s + format);
    return base;
}

void MacMaterialReaderModel::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit contentChanged();
}

void MacMaterialReaderModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

QCoro::Task<> MacMaterialReaderModel::wait(qint64 ms)
{
    if (m_deps.wait) {
        co_await m_deps.wait(ms);
        co_return;
    }
    // The timer lives in the coroutine's frame, so it outlasts the suspension and goes away when
    // the wait ends.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(int(ms));
    co_await timer;
}
