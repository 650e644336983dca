/*
 * Fetches an attachment's picture asynchronously and paints it with rounded corners, either
 * cropped to fill the item or fitted whole. Completion of the component or a later change of id
 * starts load(), which runs fetchPicture() and stores the result for paint(). A request counter
 * shared by load() and its callback decides whether a result is still wanted.
 */
#include "chat/ChatAttachmentImage.h"

#include "backend/chat/ChatClient.h"
#include "chat/NativeChatAttachmentStore.h"
#include "platform/Tasks.h"

#include <QPainter>
#include <QPainterPath>

ChatAttachmentImage::ChatAttachmentImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ChatAttachmentImage::setAttachment(const QVariantMap &attachment)
{
    if (attachment == m_attachment)
        return;
    // Compared before m_attachment is overwritten. A change in another key is stored and announced
    // but fetches nothing.
    const bool newId = attachment.value(QStringLiteral("id")) != m_attachment.value(QStringLiteral("id"));
    m_attachment = attachment;
    emit attachmentChanged();
    // Until the component is complete the properties may still be arriving one by one, so the
    // first fetch is left to componentComplete().
    if (newId && isComponentComplete())
        load();
}

void ChatAttachmentImage::setAccount(AccountSession *account)
{
    if (account == m_account)
        return;
    // Setting the account starts no fetch; the next load() uses it.
    m_account = account;
    emit accountChanged();
}

void ChatAttachmentImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void ChatAttachmentImage::setFit(bool fit)
{
    if (fit == m_fit)
        return;
    m_fit = fit;
    emit fitChanged();
    update();
}

void ChatAttachmentImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

namespace {
QCoro::Task<std::optional<QImage>> fetchPicture(ChatAttachment attachment, QPointer<AccountSession> account)
{
    // Renewed first when due; the token held now when the renewal fails.
    const ChatClient chat(account.data());
    QCoro::Task<AccountGrant> pending = chat.grant(ChatClient::Grant::CurrentOrStored);
    AccountGrant grant = co_await std::move(pending);
    co_return co_await NativeChatAttachmentStore::image(std::move(attachment), std::move(grant));
}
} // namespace

void ChatAttachmentImage::load()
{
    // The picture shown stays until the new one comes; only the newest request may land.
    const quint64 generation = ++m_generation;
    // The map is converted now, so the running fetch keeps its own copy when m_attachment changes.
    Tasks::launch<std::optional<QImage>>(
        fetchPicture(ChatAttachment::fromVariantMap(m_attachment), m_account), this,
        [this, generation](std::optional<QImage> image) {
            // If request 1 answers after request 2 has started, 1 differs from 2 and its result is
            // dropped, whichever arrives first.
            if (m_generation != generation)
                return;
            // No result and a null image both end as a null m_image, which clears the previous
            // picture and sets failed.
            m_image = image.value_or(QImage());
            m_failed = m_image.isNull();
            emit stateChanged();
            update();
        });
}

void ChatAttachmentImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF target(0, 0, width(), height());
    // An item without area would give a scale of zero below and a division by it.
    if (target.isEmpty())
        return;
    QPainterPath clip;
    clip.addRoundedRect(target, m_radius, m_radius);
    painter->setClipPath(clip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_fit) {
        // A 400 x 200 picture in a 100 x 100 item becomes 100 x 50, placed at (0, 25). The clip is
        // then replaced by one around that rectangle, so the picture's own corners are rounded and
        // not the item's.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        const QRectF placed(QPointF((target.width() - fitted.width()) / 2, (target.height() - fitted.height()) / 2), fitted);
        QPainterPath rounded;
        rounded.addRoundedRect(placed, m_radius, m_radius);
        painter->setClipPath(rounded);
        painter->drawImage(placed, m_image);
        return;
    }
    // Fill the square: scale the picture by its shorter side and crop the rest, centred.
    const QSizeF imageSize = m_image.size();
    // The larger ratio makes both sides cover the item. For 400 x 200 in 100 x 100 the ratios are
    // 0.25 and 0.5; with 0.5 the source is 200 x 200, starting at (100, 0).
    const qreal scale = std::max(target.width() / imageSize.width(), target.height() / imageSize.height());
    const QSizeF source(target.width() / scale, target.height() / scale);
    const QRectF sourceRect((imageSize.width() - source.width()) / 2, (imageSize.height() - source.height()) / 2,
                            source.width(), source.height());
    painter->drawImage(target, m_image, sourceRect);
}
