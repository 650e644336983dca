#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "backend/AccountSession.h"

// The picture of one chat attachment, filling its rounded square (cropped, aspect kept). It asks
// the attachment store for the picture when it is first shown and again whenever the
// attachment's id changes, with the account's current token (else the stored one).
class ChatAttachmentImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap attachment READ attachment WRITE setAttachment NOTIFY attachmentChanged)
    Q_PROPERTY(AccountSession *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    // Fit the whole picture, aspect kept, instead of filling the square (a preview).
    Q_PROPERTY(bool fit READ fit WRITE setFit NOTIFY fitChanged)
    // The picture's own size (0 x 0 without one), for a preview's height.
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY stateChanged)
    Q_MOC_INCLUDE("backend/AccountSession.h")

public:
    explicit ChatAttachmentImage(QQuickItem *parent = nullptr);

    QVariantMap attachment() const { return m_attachment; }
    void setAttachment(const QVariantMap &attachment);
    AccountSession *account() const { return m_account; }
    void setAccount(AccountSession *account);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool hasImage() const { return !m_image.isNull(); }
    bool failed() const { return m_failed; }
    bool fit() const { return m_fit; }
    void setFit(bool fit);
    QSize imageSize() const { return m_image.size(); }

    void paint(QPainter *painter) override;
    void componentComplete() override;

signals:
    void attachmentChanged();
    void accountChanged();
    void radiusChanged();
    void fitChanged();
    void stateChanged();

private:
    void load();

    QVariantMap m_attachment;
    QPointer<AccountSession> m_account;
    qreal m_radius = 8;
    QImage m_image;
    bool m_failed = false;
    bool m_fit = false;
    quint64 m_generation = 0;
};
