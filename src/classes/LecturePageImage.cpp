/*
 * Fetches one page picture of a lecture document asynchronously and paints it centred in the item.
 * Each setter that changes a value goes through sourceEdited(), which drops the old picture and
 * calls refresh(); that launches fetchInto() once the item is complete and the page is available.
 * The reply returns through setImage(), which schedules the repaint. A ticket counter ties each
 * reply to the source it was requested for, so late replies for an earlier page are discarded.
 */
#include "classes/LecturePageImage.h"

#include "classes/LectureResourcesModel.h"
#include "platform/Tasks.h"

#include <QPainter>

namespace {
// Item and model may be destroyed while the fetch is suspended, hence the guarded pointers and the
// arguments taken by value. A fetch without a result delivers a null image, which leaves the item
// blank.
QCoro::Task<> fetchInto(QPointer<LecturePageImage> item, QPointer<LectureResourcesModel> model, quint64 ticket,
                        QString document, qint64 page, bool thumbnail, std::optional<QString> box,
                        std::function<void(LecturePageImage *, quint64, const QImage &)> deliver)
{
    if (!model)
        co_return;
    const std::optional<QImage> image = co_await model->image(document, page, thumbnail, box);
    if (item)
        deliver(item, ticket, image.value_or(QImage()));
}
} // namespace

LecturePageImage::LecturePageImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

LecturePageImage::~LecturePageImage() = default;

void LecturePageImage::classBegin()
{
    QQuickPaintedItem::classBegin();
    // Holds back requests while QML assigns the initial properties, so they lead to one fetch
    // instead of one per property.
    m_complete = false;
}

void LecturePageImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_complete = true;
    // Stays set until a request really goes out, so a page that is not available yet is fetched by
    // a later refresh.
    m_pending = true;
    refresh(false);
}

void LecturePageImage::setModel(LectureResourcesModel *model)
{
    if (m_model == model)
        return;
    if (m_modelConnection)
        disconnect(m_modelConnection);
    m_model = model;
    if (model)
        m_modelConnection = connect(model, &LectureResourcesModel::resourcesChanged, this,
                                    [this] { refresh(false); });
    sourceEdited();
}

void LecturePageImage::setDocument(const QString &document)
{
    if (m_document == document)
        return;
    m_document = document;
    sourceEdited();
}

void LecturePageImage::setPage(qint64 page)
{
    if (m_page == page)
        return;
    m_page = page;
    sourceEdited();
}

void LecturePageImage::setThumbnail(bool thumbnail)
{
    if (m_thumbnail == thumbnail)
        return;
    m_thumbnail = thumbnail;
    sourceEdited();
}

void LecturePageImage::setBox(const QString &box)
{
    if (m_box == box)
        return;
    m_box = box;
    sourceEdited();
}

void LecturePageImage::sourceEdited()
{
    // Another page: what was shown belongs to the old one, and so does any reply on its way.
    ++m_ticket;
    setImage(QImage());
    emit sourceChanged();
    refresh(true);
}

void LecturePageImage::refresh(bool sourceChanged)
{
    std::optional<NativeLectureDocument> doc;
    if (m_model)
        doc = m_model->resources().document(m_document);
    const bool available = doc && doc->imagePages.contains(m_page);
    // Must be computed before m_available is overwritten below, or the change to available would
    // be lost.
    const bool turnedOn = available && !m_available;
    if (available != m_available) {
        m_available = available;
        emit availableChanged();
    }
    // A request goes out for a new source, or when the server just made the page available;
    // otherwise the picture shown stays.
    if (!m_complete || !available || !(sourceChanged || turnedOn || m_pending))
        return;
    m_pending = false;
    // The value at launch is kept for comparison: if it is 4 and a setter raises m_ticket to 5
    // meanwhile, the reply is ignored.
    const quint64 ticket = m_ticket;
    std::optional<QString> box;
    if (!m_box.isEmpty())
        box = m_box;
    Tasks::launch(fetchInto(QPointer<LecturePageImage>(this), m_model, ticket, m_document, m_page, m_thumbnail,
                            box, [](LecturePageImage *item, quint64 ticket, const QImage &image) {
                                if (item->m_ticket == ticket)
                                    item->setImage(image);
                            }));
}

void LecturePageImage::setImage(const QImage &image)
{
    if (image.isNull() && m_image.isNull())
        return;
    m_image = image;
    emit imageChanged();
    update();
}

void LecturePageImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QSizeF area = size();
    // A 1600x900 picture in a 400x400 item is shown at 400x225, starting 87.5 from the top.
    QSizeF shown = QSizeF(m_image.size()).scaled(area, Qt::KeepAspectRatio);
    const QRectF target(QPointF((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2), shown);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}
