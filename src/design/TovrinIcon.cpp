#include "TovrinIcon.h"

#include "TovrinColor.h"
#include "TovrinIconMasks.h"
#include "platform/SvgImage.h"

#include <QCache>
#include <QHash>
#include <QSet>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QResource>

TovrinIcon::TovrinIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    m_color = TovrinColor::shared().text();
    connect(&TovrinColor::shared(), &TovrinColor::darkChanged, this, [this] {
        if (m_colorSet)
            return;
        m_color = TovrinColor::shared().text();
        emit colorChanged();
        update();
    });
    setImplicitSize(16, 16);
    setAntialiasing(true);
}

QString TovrinIcon::pathFor(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    // The icons' folder is listed once: looking a path up in the resources searches every one of
    // the program's resource trees, some 45k instructions a name.
    // (A listing through QDir would look every entry up again.)
    static const QSet<QString> names = [] {
        struct Folder : QResource
        {
            using QResource::QResource;
            using QResource::children;
        };
        QSet<QString> out;
        for (const QString &file : Folder(QStringLiteral(":/Tovrin/Design/icons")).children()) {
            if (file.endsWith(QLatin1String(".svg")))
                out.insert(file.chopped(4));
        }
        return out;
    }();
    return names.contains(name) ? QStringLiteral(":/Tovrin/Design/icons/%1.svg").arg(name) : QString();
}

QImage TovrinIcon::render(const QString &name, const QSize &size, const QColor &color)
{
    // Screens show the same few icons many times over: each name, size and colour is drawn
    // once. Painting happens on the render thread, hence the lock.
    static QMutex lock;
    static QCache<QString, QImage> drawn(4 * 1024 * 1024);
    const QString key = QStringLiteral("%1|%2x%3|%4").arg(name).arg(size.width()).arg(size.height()).arg(color.rgba());
    {
        QMutexLocker locked(&lock);
        if (const QImage *image = drawn.object(key))
            return *image;
    }
    QImage image = draw(name, size, color);
    if (!image.isNull()) {
        QMutexLocker locked(&lock);
        drawn.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    }
    return image;
}

namespace {

// A masks file's bytes, each file looked up once: an icon drawn in another colour or at another
// size of the same scale reads the same file. The masks are stored uncompressed, so the bytes are
// the program's own pages, not a copy; empty when there is no such file.
QByteArray masksFile(const QString &resource)
{
    static QMutex lock;
    static QHash<QString, QByteArray> files;
    QMutexLocker locked(&lock);
    auto it = files.constFind(resource);
    if (it == files.cend()) {
        const QResource masks(resource);
        it = files.insert(resource, masks.isValid() ? masks.uncompressedData() : QByteArray());
    }
    return *it;
}

} // namespace

QImage TovrinIcon::draw(const QString &name, const QSize &size, const QColor &color)
{
    const QString path = pathFor(name);
    if (path.isEmpty() || size.isEmpty())
        return {};
    // The sizes the screens use were drawn at build time by the same code: take the mask.
    QList<QSize> sizes;
    const QString baked = TovrinIconMasks::resourceFor(name, size, &sizes);
    if (!baked.isEmpty()) {
        QImage mask = TovrinIconMasks::unpack(masksFile(baked), sizes, size);
        if (!mask.isNull())
            return TovrinIconMasks::tint(std::move(mask), color);
    }
    QImage coverage = SvgImage::draw(path, size);
    if (coverage.isNull())
        return {};
    return TovrinIconMasks::tint(std::move(coverage), color);
}

void TovrinIcon::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    update();
}

void TovrinIcon::setColor(const QColor &color)
{
    m_colorSet = true;
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void TovrinIcon::paint(QPainter *painter)
{
    const qreal dpr = window() ? window()->devicePixelRatio() : 1.0;
    const QSize pixels(qRound(width() * dpr), qRound(height() * dpr));
    QImage image = render(m_name, pixels, m_color);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF(0, 0), image);
}

TovrinMark::TovrinMark(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    m_color = TovrinColor::shared().text();
    connect(&TovrinColor::shared(), &TovrinColor::darkChanged, this, [this] {
        if (m_colorSet)
            return;
        m_color = TovrinColor::shared().text();
        emit colorChanged();
        update();
    });
    setAntialiasing(true);
    setImplicitSize(1.72 * m_size, m_size);
}

QPainterPath TovrinMark::markShape(const QRectF &rect)
{
    const qreal d = rect.height();
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QRectF(rect.left(), rect.top(), d, d));
    path.addEllipse(QRectF(rect.right() - d, rect.top(), d, d));
    // One blob: the overlap is not drawn twice even with a translucent colour.
    return path.simplified();
}

void TovrinMark::setSize(qreal size)
{
    if (qFuzzyCompare(m_size, size))
        return;
    m_size = size;
    setImplicitSize(1.72 * size, size);
    emit sizeChanged();
    update();
}

void TovrinMark::setColor(const QColor &color)
{
    m_colorSet = true;
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void TovrinMark::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(markShape(QRectF(0, 0, width(), height())), m_color);
}

void TovrinPicture::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
    update();
}

QImage TovrinPicture::render(const QString &source, const QSize &size)
{
    const QString path = source.startsWith(QLatin1String("qrc:")) ? source.mid(3) : source;
    if (path.isEmpty() || size.isEmpty())
        return {};
    // The size a screen shows it at was drawn at build time by the same code: take its pixels.
    const QResource baked(TovrinIconMasks::pictureResourceFor(path, size));
    if (baked.isValid()) {
        QImage image = TovrinIconMasks::pictureFrom(baked.uncompressedData(), size);
        if (!image.isNull())
            return image;
    }
    return SvgImage::draw(path, size);
}

void TovrinPicture::paint(QPainter *painter)
{
    const qreal dpr = window() ? window()->devicePixelRatio() : 1.0;
    QImage image = render(m_source, QSize(qRound(width() * dpr), qRound(height() * dpr)));
    if (image.isNull())
        return;
    image.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF(0, 0), image);
}
