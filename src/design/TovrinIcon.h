#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// One of our own SVG icons, looked up by symbol name ("xmark", "magnifyingglass") and drawn
// in one colour. An unknown name draws nothing.
class TovrinIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool available READ available NOTIFY nameChanged)

public:
    explicit TovrinIcon(QQuickItem *parent = nullptr);

    // The resource path of a symbol, or empty when we have no icon of that name.
    static QString pathFor(const QString &name);
    // The icon as an image of the given pixel size, tinted; null for an unknown name.
    static QImage render(const QString &name, const QSize &size, const QColor &color);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool available() const { return !pathFor(m_name).isEmpty(); }

    void paint(QPainter *painter) override;

signals:
    void nameChanged();
    void colorChanged();

private:
    static QImage draw(const QString &name, const QSize &size, const QColor &color);

    QString m_name;
    QColor m_color = Qt::black; // fixed colour: not drawn until set
    bool m_colorSet = false; // until set, the colour follows the palette's text colour
};

// The two-dot brand mark: two touching circles of the mark's height, filled as one shape.
class TovrinMark : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit TovrinMark(QQuickItem *parent = nullptr);

    static QPainterPath markShape(const QRectF &rect);

    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void sizeChanged();
    void colorChanged();

private:
    qreal m_size = 16;
    QColor m_color = Qt::black; // fixed colour: not drawn until set
    bool m_colorSet = false; // until set, the colour follows the palette's text colour
};

// A picture of our own resources drawn from its SVG in its own colours, its proportions kept,
// centred ("qrc:/..." or ":/..."), or taken from its pixels baked at build time at the size it is
// shown. Drawn with the SVG renderer, not through an `Image`: Qt Quick's image reader lists every
// image format on its first read, which loads all of Qt's image format plugins with their
// libraries.
class TovrinPicture : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit TovrinPicture(QQuickItem *parent = nullptr) : QQuickPaintedItem(parent) { setAntialiasing(true); }

    QString source() const { return m_source; }
    void setSource(const QString &source);

    // The picture as an image of the given pixel size; null when the source is no SVG.
    static QImage render(const QString &source, const QSize &size);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();

private:
    QString m_source;
};
