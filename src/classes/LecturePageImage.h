#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "classes/LectureResourcesModel.h"


// A page image of a lecture's material, or a region of it, loaded through the lecture's
// materials model (which caches and shares requests). It asks only for pages the server holds an
// image of. A change of document, page, region or size drops the picture shown before, so a
// reused view never shows another page; a reply for a page it no longer shows is ignored.
// Drawn scaled to fit, keeping its aspect.
class LecturePageImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LectureResourcesModel *model READ model WRITE setModel NOTIFY sourceChanged)
    Q_PROPERTY(QString document READ document WRITE setDocument NOTIFY sourceChanged)
    Q_PROPERTY(qint64 page READ page WRITE setPage NOTIFY sourceChanged)
    // The whole page as a thumbnail, else the full-size image.
    Q_PROPERTY(bool thumbnail READ thumbnail WRITE setThumbnail NOTIFY sourceChanged)
    // The region the server crops, "x,y,w,h" in page fractions; "" for the whole page.
    Q_PROPERTY(QString box READ box WRITE setBox NOTIFY sourceChanged)
    // The server holds an image of the page.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY imageChanged)
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageChanged)

public:
    explicit LecturePageImage(QQuickItem *parent = nullptr);
    ~LecturePageImage() override;

    LectureResourcesModel *model() const { return m_model; }
    void setModel(LectureResourcesModel *model);
    QString document() const { return m_document; }
    void setDocument(const QString &document);
    qint64 page() const { return m_page; }
    void setPage(qint64 page);
    bool thumbnail() const { return m_thumbnail; }
    void setThumbnail(bool thumbnail);
    QString box() const { return m_box; }
    void setBox(const QString &box);

    bool available() const { return m_available; }
    bool ready() const { return !m_image.isNull(); }
    QSize imageSize() const { return m_image.size(); }
    const QImage &image() const { return m_image; }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void availableChanged();
    void imageChanged();

private:
    void sourceEdited();
    void refresh(bool sourceChanged);
    void setImage(const QImage &image);

    QPointer<LectureResourcesModel> m_model;
    QMetaObject::Connection m_modelConnection;
    QString m_document;
    qint64 m_page = 0;
    bool m_thumbnail = true;
    QString m_box;
    bool m_available = false;
    QImage m_image;
    quint64 m_ticket = 0;
    // Built from QML: requests wait for the last property.
    bool m_complete = true;
    bool m_pending = false;

protected:
    void classBegin() override;
    void componentComplete() override;
};
