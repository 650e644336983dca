/*
 * Holds the state behind a lecture's materials tab and turns changes in the record, the materials
 * and the notices into property signals. Documents flow from the resources model through refresh
 * into the cards, while uploads, removals and retries go back to that model. The open material and
 * the one awaiting removal are kept as ids and looked up again on each read, so they follow the
 * current list. Slide requests are pulled from the shared store by takeSlideRequest, at load time
 * and on notice. Loading begins with start(); until then a new record loads nothing.
 */
#include "classes/MacLectureMaterialsPanelModel.h"

#include "backend/AccountSession.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterials.h"
#include "design/NotificationCenter.h"
#include "platform/Tasks.h"
#include "services/FilePicker.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

KeyedListModel<MacLectureMaterialsPanelModel::Card>::Role role(
    const char *name, std::function<QVariant(const MacLectureMaterialsPanelModel::Card &)> value)
{
    return {QByteArray(name), std::move(value)};
}

} // namespace

MacLectureMaterialsPanelModel::MacLectureMaterialsPanelModel(QObject *parent)
    : MacLectureMaterialsPanelModel(Deps{}, NativeSessionRecord{}, parent)
{
}

MacLectureMaterialsPanelModel::MacLectureMaterialsPanelModel(Deps deps, const NativeSessionRecord &record,
                                                             QObject *parent)
    : QObject(parent),
      m_deps(std::move(deps)),
      m_record(record),
      m_cards([](const Card &c) { return c.id; },
              {role("documentId", [](const Card &c) { return QVariant(c.id); }),
               role("name", [](const Card &c) { return QVariant(c.name); }),
               role("icon", [](const Card &c) { return QVariant(c.icon); }),
               role("meta", [](const Card &c) { return QVariant(c.meta); }),
               role("readTitle", [](const Card &c) { return QVariant(c.readTitle); }),
               role("readHelp", [](const Card &c) { return QVariant(c.readHelp); })},
              this)
{
    // The dependencies came through the constructor and not the setters, so their signals are
    // connected here.
    connectResources();
    connectNotices();
    refresh();
}

MacLectureMaterialsPanelModel::~MacLectureMaterialsPanelModel() = default;

void MacLectureMaterialsPanelModel::setRecord(const NativeSessionRecord &record)
{
    // Both comparisons need the old record, so they come before it is replaced. A newer record of
    // the same lecture keeps the reader, the confirmation and the request as they are.
    const bool another = record.id != m_record.id;
    const bool reload = LectureResourcesModel::loadKey(record) != LectureResourcesModel::loadKey(m_record);
    m_record = record;
    if (another) {
        // Another lecture: nothing of the last one's view state carries over.
        m_reading.clear();
        m_confirmRemove.clear();
        m_request.reset();
        emit readingChanged();
        emit confirmRemoveChanged();
        emit requestChanged();
    }
    emit recordChanged();
    refresh();
    // The lecture's study material changed: its materials are read again.
    if (reload && m_started)
        start();
}

void MacLectureMaterialsPanelModel::setAccount(AccountSession *account)
{
    if (m_deps.account == account)
        return;
    if (m_deps.account)
        disconnect(m_deps.account, nullptr, this, nullptr);
    m_deps.account = account;
    // canManage notifies through recordChanged, and its answer depends on the signed-in user, so
    // an account change is passed on as that signal.
    if (account)
        connect(account, &AccountSession::changed, this, &MacLectureMaterialsPanelModel::recordChanged);
    emit dependenciesChanged();
    emit recordChanged();
}

void MacLectureMaterialsPanelModel::setResources(LectureResourcesModel *resources)
{
    if (m_deps.resources == resources)
        return;
    // Without this the replaced model would go on triggering refresh for a list that is no longer
    // shown.
    if (m_deps.resources)
        disconnect(m_deps.resources, nullptr, this, nullptr);
    m_deps.resources = resources;
    connectResources();
    emit dependenciesChanged();
    // With null resources this empties the cards, and isReading turns false because the open id no
    // longer resolves.
    refresh();
}

void MacLectureMaterialsPanelModel::setSlides(MacLectureMaterials *slides)
{
    if (m_deps.slides == slides)
        return;
    // Nothing is connected or taken here: a waiting request is picked up by the next start() or
    // openLectureSlide notice.
    m_deps.slides = slides;
    emit dependenciesChanged();
}

void MacLectureMaterialsPanelModel::setNotices(NotificationCenter *notices)
{
    if (m_deps.notices == notices)
        return;
    if (m_deps.notices)
        disconnect(m_deps.notices, nullptr, this, nullptr);
    m_deps.notices = notices;
    connectNotices();
    emit dependenciesChanged();
}

void MacLectureMaterialsPanelModel::connectResources()
{
    if (!m_deps.resources)
        return;
    connect(m_deps.resources, &LectureResourcesModel::stateChanged, this, &MacLectureMaterialsPanelModel::refresh);
    connect(m_deps.resources, &LectureResourcesModel::resourcesChanged, this, &MacLectureMaterialsPanelModel::refresh);
}

void MacLectureMaterialsPanelModel::connectNotices()
{
    if (!m_deps.notices)
        return;
    connect(m_deps.notices, &NotificationCenter::openLectureSlide, this, [this](const QString &sessionId) {
        // The id is compared when the notice arrives, so setRecord needs no reconnect. The empty
        // check keeps a panel without a lecture from matching an empty id.
        if (!sessionId.isEmpty() && sessionId == m_record.id)
            takeSlideRequest();
    });
    connect(m_deps.notices, &NotificationCenter::showLectureMaterials, this,
            &MacLectureMaterialsPanelModel::showMaterials);
}

bool MacLectureMaterialsPanelModel::canManage() const
{
    return MacLectureMaterials::canManage(m_record, m_deps.account ? m_deps.account->userId() : QString());
}

void MacLectureMaterialsPanelModel::refresh()
{
    QList<Card> cards;
    if (m_deps.resources) {
        for (const NativeLectureDocument &document : m_deps.resources->resources().documents)
            cards.append(cardFor(document));
    }
    m_cards.setRecords(cards);
    emit stateChanged();
    // Sent although the open id is unchanged, because the name, format, page count and isReading
    // derive from the list just replaced. If the open document was removed, the reader learns of
    // it here.
    emit readingChanged();
}

MacLectureMaterialsPanelModel::StatusKind MacLectureMaterialsPanelModel::statusKind() const
{
    const LectureResourcesModel *r = m_deps.resources;
    if (!r)
        return StatusKind::NoStatus;
    // An error gives way to busy or uploading work, but not to plain loading. With an error set,
    // busy gives Progress, while loading alone still gives Failure.
    if (!r->error().isEmpty() && !r->busy() && !r->uploadingFiles())
        return StatusKind::Failure;
    if (r->busy() || r->uploadingFiles() || r->loading())
        return StatusKind::Progress;
    return StatusKind::NoStatus;
}

QString MacLectureMaterialsPanelModel::statusText() const
{
    const LectureResourcesModel *r = m_deps.resources;
    // Failure and Progress both imply that resources exist, so r is read after the kind is known.
    const StatusKind kind = statusKind();
    if (kind == StatusKind::Failure)
        return r->error();
    if (kind != StatusKind::Progress)
        return {};
    if (!r->status().isEmpty())
        return r->status();
    return r->loading() ? u"Loading materials…"_s : u"Working with your materials…"_s;
}

QString MacLectureMaterialsPanelModel::retryTitle() const
{
    if (statusKind() != StatusKind::Failure)
        return {};
    // Matches what retry() does: a first load that failed can be repeated by anyone, while a retry
    // after loading is offered to managers alone and leaves others with no button.
    if (!m_deps.resources->loaded())
        return u"Retry loading"_s;
    return canManage() ? u"Retry"_s : QString();
}

bool MacLectureMaterialsPanelModel::working() const
{
    // Leaves out loading, unlike the Progress status, so files can be added while the list is
    // still being read.
    return m_deps.resources && (m_deps.resources->busy() || m_deps.resources->uploadingFiles());
}

QString MacLectureMaterialsPanelModel::dropZoneTitle() const
{
    return working() ? u"Working with your materials…"_s : u"Add slides or a reading"_s;
}

bool MacLectureMaterialsPanelModel::hasDocuments() const
{
    return m_cards.count() > 0;
}

std::optional<NativeLectureDocument> MacLectureMaterialsPanelModel::document(const QString &id) const
{
    // An id whose document has left the list gives nothing, which the reading and removal
    // properties treat as nothing open.
    if (!m_deps.resources || id.isEmpty())
        return std::nullopt;
    return m_deps.resources->resources().document(id);
}

bool MacLectureMaterialsPanelModel::isReading() const
{
    return document(m_reading).has_value();
}

QString MacLectureMaterialsPanelModel::readingName() const
{
    const auto found = document(m_reading);
    return found ? found->name : QString();
}

QString MacLectureMaterialsPanelModel::readingFormat() const
{
    const auto found = document(m_reading);
    return found ? found->format : QString();
}

int MacLectureMaterialsPanelModel::readingPageCount() const
{
    const auto found = document(m_reading);
    return found ? int(found->pageCount) : 0;
}

QString MacLectureMaterialsPanelModel::removeTitle() const
{
    const auto found = document(m_confirmRemove);
    return u"Remove "_s + (found ? found->name : QString());
}

void MacLectureMaterialsPanelModel::start()
{
    // Remembered so that setRecord repeats the load when the load key changes.
    m_started = true;
    Tasks::launch(loadTask(), this);
}

QCoro::Task<> MacLectureMaterialsPanelModel::loadTask()
{
    Tasks::Guard guard(this);
    takeSlideRequest();
    if (!m_deps.resources)
        co_return;
    QPointer<LectureResourcesModel> resources = m_deps.resources;
    co_await guard(resources->loadIfNeeded(canManage()));
    // The record or the resources may have been replaced during the wait; this call uses the ones
    // held now. If the first call already opened the request, nothing is left to take.
    takeSlideRequest();
}

void MacLectureMaterialsPanelModel::takeSlideRequest()
{
    if (!m_deps.slides || m_record.id.isEmpty())
        return;
    // Taking removes the request from the store, so it is opened once even when a notice and a
    // load both ask for it.
    const MacSlideRequest taken = m_deps.slides->takeSlide(m_record.id);
    if (!taken.valid())
        return;
    // The material is not listed yet, so the request goes back to wait for a later call.
    // restoreSlide drops it if a newer one has arrived.
    if (!document(taken.documentId)) {
        m_deps.slides->restoreSlide(taken, m_record.id);
        return;
    }
    // The page is narrowed from 64 bits to int, so it is clamped first: 12 stays 12, -3 becomes 0
    // and 3000000000 becomes 2147483647.
    m_request = Request{taken.id, taken.documentId, int(std::clamp<qint64>(taken.page, 0, INT_MAX))};
    emit requestChanged();
    // Set after the request, so listeners of readingChanged already find the matching page
    // request.
    m_reading = taken.documentId;
    emit readingChanged();
}

void MacLectureMaterialsPanelModel::showMaterials(const QString &sessionId)
{
    if (sessionId.isEmpty() || sessionId != m_record.id || !canManage() || hasDocuments())
        return;
    // openSlide posts this notice while its request is pending. A waiting slide means the user
    // wants to read, so no picker is offered.
    if (m_deps.slides && m_deps.slides->hasSlide(m_record.id))
        return;
    back();
    Tasks::launch(offerPicker(), this);
}

QCoro::Task<> MacLectureMaterialsPanelModel::offerPicker()
{
    Tasks::Guard guard(this);
    if (m_deps.wait) {
        co_await guard(m_deps.wait(150));
    } else {
        // The timer lives in the coroutine's frame and so lasts through the wait.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(150);
        co_await timer;
        guard.check();
    }
    // chooseFiles tests the resources and working() itself, which matters because either can
    // change during the wait.
    chooseFiles();
}

void MacLectureMaterialsPanelModel::open(const QString &documentId)
{
    // An id that is set but no longer listed passes this test, so the change is announced again.
    // The id is not checked against the list; isReading stays false until it is found there.
    if (m_reading == documentId && isReading())
        return;
    m_reading = documentId;
    emit readingChanged();
}

void MacLectureMaterialsPanelModel::back()
{
    if (m_reading.isEmpty())
        return;
    // The last request is kept; closing the reader clears just the open id.
    m_reading.clear();
    emit readingChanged();
}

void MacLectureMaterialsPanelModel::retry()
{
    if (!m_deps.resources)
        return;
    // A list that has not loaded is loaded first, whoever asks. Once it is there, a retry repeats
    // the preparation, and does nothing for a user who cannot manage the materials.
    if (!m_deps.resources->loaded())
        m_deps.resources->startLoad(canManage());
    else if (canManage())
        m_deps.resources->retryPreparation();
}

void MacLectureMaterialsPanelModel::askRemove(const QString &documentId)
{
    if (!canManage() || working() || !document(documentId))
        return;
    m_confirmRemove = documentId;
    emit confirmRemoveChanged();
}

void MacLectureMaterialsPanelModel::confirmRemove()
{
    // Copied first because dismissRemove clears the member. The confirmation closes before the
    // removal starts, and a call with nothing waiting removes nothing.
    const QString id = m_confirmRemove;
    dismissRemove();
    if (!id.isEmpty() && m_deps.resources)
        m_deps.resources->removeDocument(id);
}

void MacLectureMaterialsPanelModel::dismissRemove()
{
    if (m_confirmRemove.isEmpty())
        return;
    m_confirmRemove.clear();
    emit confirmRemoveChanged();
}

QList<QUrl> MacLectureMaterialsPanelModel::acceptedFiles(const QList<QUrl> &urls)
{
    QList<QUrl> kept;
    for (const QUrl &url : urls) {
        // Only files on this computer: a dropped web address is not a file to read.
        if (!url.isLocalFile())
            continue;
        // The suffix is the part after the last dot, compared in lower case: "Notes.PDF" is kept,
        // "deck.pptx.zip" is not.
        const QString extension = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (extension == u"pdf"_s || extension == u"pptx"_s)
            kept.append(url);
    }
    return kept;
}

bool MacLectureMaterialsPanelModel::drop(const QList<QUrl> &urls)
{
    const QList<QUrl> kept = acceptedFiles(urls);
    // A mixed drop is accepted for the part that fits: a.pdf, b.docx and c.pptx upload the first
    // and the last and return true.
    if (!m_deps.resources || working() || kept.isEmpty())
        return false;
    m_deps.resources->uploadFiles(kept);
    return true;
}

FileChooserRequest MacLectureMaterialsPanelModel::pickerRequest()
{
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::OpenFiles;
    request.title = QStringLiteral("Choose slides or readings, PDF or PPTX");
    request.acceptLabel = QStringLiteral("Add");
    request.nameFilters = {FileChooser::nameFilter(QStringLiteral("PDF or PPTX"), {QStringLiteral("pdf"), QStringLiteral("pptx")})};
    return request;
}

void MacLectureMaterialsPanelModel::chooseFiles()
{
    if (!m_deps.resources || working())
        return;
    // The picker may answer after this model is gone, so the callback holds a pointer that turns
    // null by then.
    QPointer<MacLectureMaterialsPanelModel> self = this;
    FilePicker::choose(pickerRequest(), [self](QList<QUrl> urls) {
        if (self)
            self->filesChosen(urls);
    });
    emit pickFilesRequested();
}

void MacLectureMaterialsPanelModel::filesChosen(const QList<QUrl> &urls)
{
    // An empty choice ends here, without starting an upload.
    if (!m_deps.resources || urls.isEmpty())
        return;
    m_deps.resources->uploadFiles(urls);
}

qreal MacLectureMaterialsPanelModel::scaleFor(qreal width)
{
    // Full size from a width of 430, shrinking in proportion down to 0.88: 400 gives about 0.93,
    // while 300 would give 0.70 and is held at 0.88.
    return std::min(1.0, std::max(0.88, width / 430.0));
}

MacLectureMaterialsPanelModel::Card MacLectureMaterialsPanelModel::cardFor(const NativeLectureDocument &document)
{
    Card card;
    card.id = document.id;
    card.name = document.name;
    // The match is exact; a document in another format gets the page wording and the PDF button. A
    // pptx with 12 pages reads "12 slides · " followed by its size.
    card.isSlides = document.format == u"pptx"_s;
    card.icon = card.isSlides ? u"rectangle.on.rectangle"_s : u"doc.text"_s;
    // The plural s is always written, as the library has always read.
    card.meta = QString::number(document.pageCount) + (card.isSlides ? u" slides · "_s : u" pages · "_s)
                + document.sizeText();
    card.readTitle = (card.isSlides ? u"Read slides"_s : u"Read PDF"_s) + u" ↗"_s;
    card.readHelp = u"Read "_s + document.name;
    return card;
}
