#include "ScreenHarness.h"

#include "TestWaits.h"
#include "app/QmlImportPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QHash>
#include <QMutex>
#include <QtMath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Noise that says nothing about our screens: what the offscreen platform cannot do, the font
// database reporting installed fonts without shaping tables for a script it looks through, and
// Qt's web engine module complaining about its own value types when it is first imported.
bool isNoise(const QString &message)
{
    return message.contains(QLatin1String("This plugin does not support"))
        || message.trimmed().startsWith(QLatin1String("OpenType support missing for"))
        || (message.startsWith(QLatin1String("QWebEngine"))
            && message.contains(QLatin1String("You should not use it as a QML type")));
}

// Every harness that is showing a screen hears every message; one handler serves them all.
QMutex messagesMutex;
QList<ScreenHarness *> listeners;
QtMessageHandler chained = nullptr;

// A popup (Popup, Dialog, Menu) is no item: its name stands on the popup object, a QObject
// child of the item that declares it, and what shows is the item its content sits in. Without
// this a wait for a named dialog never ends.
QQuickItem *popupItem(QObject *popup)
{
    for (const char *part : {"contentItem", "background"}) {
        if (auto *item = popup->property(part).value<QQuickItem *>(); item && item->parentItem())
            return item->parentItem();
    }
    return nullptr;
}

void collectTree(QQuickItem *item, const QString &name, QList<QQuickItem *> &found, bool firstOnly)
{
    if (!item || (firstOnly && !found.isEmpty()))
        return;
    if (item->objectName() == name)
        found.append(item);
    for (QObject *child : item->children()) {
        if (child->objectName() != name || qobject_cast<QQuickItem *>(child))
            continue;
        if (QQuickItem *shown = popupItem(child); shown && !found.contains(shown))
            found.append(shown);
    }
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTree(child, name, found, firstOnly);
}

// The relative luminance and contrast ratio of the web's accessibility guidelines.
double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A colour drawn at an opacity over an opaque one, as the scene graph blends it.
QRgb over(const QColor &colour, double opacity, QRgb below)
{
    const double a = colour.alphaF() * opacity;
    const auto mix = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
    return qRgb(mix(colour.red(), qRed(below)), mix(colour.green(), qGreen(below)), mix(colour.blue(), qBlue(below)));
}

// Where an item shows in the scene: its rectangle cut by every clipping item above it and by
// the window; empty when a hidden, transparent or disabled item (or one of its parents) hides it.
QRectF shownRect(QQuickItem *item, const QSizeF &window, double *opacity)
{
    QRectF rect = item->mapRectToScene(QRectF(QPointF(), item->size()));
    *opacity = 1;
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (!at->isVisible() || !at->isEnabled())
            return {};
        *opacity *= at->opacity();
        if (at != item && at->clip())
            rect &= at->mapRectToScene(QRectF(QPointF(), at->size()));
    }
    return rect & QRectF(QPointF(), window);
}

// Every shown item in the order the scene draws it: children below zero first, then the item,
// then the rest, each group by z.
void paintOrder(QQuickItem *item, QList<QQuickItem *> &order)
{
    if (!item || !item->isVisible())
        return;
    QList<QQuickItem *> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    qsizetype i = 0;
    for (; i < children.size() && children.at(i)->z() < 0; ++i)
        paintOrder(children.at(i), order);
    order.append(item);
    for (; i < children.size(); ++i)
        paintOrder(children.at(i), order);
}

// Whether a filled rectangle drawn after the text lies over it (a dimming, a sheet, a popup):
// what it covers is not meant to be read.
bool covered(QQuickItem *text, const QList<QQuickItem *> &order, qsizetype at, const QSizeF &window)
{
    const QPointF centre = text->mapToScene(QPointF(text->width() / 2, text->height() / 2));
    for (qsizetype i = at + 1; i < order.size(); ++i) {
        QQuickItem *over = order.at(i);
        if (!over->inherits("QQuickRectangle") || text->isAncestorOf(over))
            continue;
        const QColor fill = over->property("color").value<QColor>();
        double opacity = 1;
        const QRectF shown = shownRect(over, window, &opacity);
        if (fill.alphaF() * opacity > 0.05 && shown.contains(centre))
            return true;
    }
    return false;
}

} // namespace

double ScreenHarness::contrastOver(const QColor &colour, const QColor &below)
{
    return contrast(over(colour, 1, below.rgb()), below.rgb());
}

QStringList ScreenHarness::lowContrastTexts(const QImage &picture) const
{
    QStringList faults;
    if (!m_window || picture.isNull())
        return faults;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const double scale = image.devicePixelRatio();
    QList<QQuickItem *> order;
    paintOrder(m_window->contentItem(), order);
    for (qsizetype at = 0; at < order.size(); ++at) {
        QQuickItem *text = order.at(at);
        if (!text->inherits("QQuickText") || text->property("text").toString().trimmed().isEmpty()
            || covered(text, order, at, m_window->size()))
            continue;
        double opacity = 1;
        const QRectF shown = shownRect(text, m_window->size(), &opacity);
        const QRect pixels = QRectF(shown.topLeft() * scale, shown.size() * scale).toAlignedRect() & image.rect();
        // Too faint to be meant for reading, or too little of it shows to judge.
        if (opacity < 0.2 || pixels.width() < 4 || pixels.height() < 6)
            continue;
        // What lies behind the text is the colour most of its rectangle has: glyphs cover little
        // of it, and their smoothed edges spread over many shades.
        QHash<QRgb, int> counts;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ++counts[line[x] | 0xff000000u];
        }
        QRgb behind = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.value() > most) {
                most = it.value();
                behind = it.key();
            }
        }
        // Two readings, and a fault only when both say so: the text's own colour over what lies
        // behind it (blind to what covers the text, such as a dimming), and the strongest ink
        // the picture shows there, counted over enough pixels that a stray line or icon edge in
        // the rectangle does not pass for text (blind to glyphs too thin to reach their colour).
        const QColor declared = text->property("color").value<QColor>();
        const double byColour = contrast(over(declared, opacity, behind), behind);
        QList<double> inks;
        inks.reserve(pixels.width() * pixels.height());
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const double c = contrast(it.key(), behind);
            for (int n = 0; n < it.value(); ++n)
                inks.append(c);
        }
        const qsizetype enough = std::min<qsizetype>(inks.size() - 1, std::max<qsizetype>(3, inks.size() / 100));
        std::nth_element(inks.begin(), inks.begin() + enough, inks.end(), std::greater<double>());
        const double byPixels = inks.isEmpty() ? 1.0 : inks.at(enough);
        const QFont font = text->property("font").value<QFont>();
        const double pixelSize = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
        const double needed = pixelSize >= 18 ? 3.0 : 4.5;
        if (byColour < needed && byPixels < needed) {
            faults.append(QStringLiteral("\"%1\" (%2) at %3,%4: contrast %5:1, needs %6:1")
                              .arg(text->property("text").toString().left(48), text->objectName())
                              .arg(shown.x()).arg(shown.y())
                              .arg(std::max(byColour, byPixels), 0, 'f', 2)
                              .arg(needed));
        }
    }
    return faults;
}

void settleSceneGraphBackend()
{
    static const bool settled = [] {
        // A window's render loop is made, with the backend, when the window is.
        QQuickWindow window;
        return true;
    }();
    Q_UNUSED(settled);
}

ScreenHarness::ScreenHarness(QString area)
    : m_area(std::move(area))
{
    settleSceneGraphBackend();
}

ScreenHarness::~ScreenHarness()
{
    reset();
}

void ScreenHarness::handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        if (!isNoise(message)) {
            QMutexLocker lock(&messagesMutex);
            for (ScreenHarness *h : std::as_const(listeners))
                h->m_messages.append(message);
        }
    }
    if (chained)
        chained(type, context, message);
}

void ScreenHarness::listen()
{
    QMutexLocker lock(&messagesMutex);
    m_messages.clear();
    if (listeners.contains(this))
        return;
    // Installed while a screen shows, not for the whole run: QtTest puts its own handler in
    // place when the run starts, and ours passes everything on to it.
    if (listeners.isEmpty())
        chained = qInstallMessageHandler(handleMessage);
    listeners.append(this);
}

void ScreenHarness::stopListening()
{
    QMutexLocker lock(&messagesMutex);
    if (!listeners.removeOne(this))
        return;
    if (listeners.isEmpty()) {
        qInstallMessageHandler(chained);
        chained = nullptr;
    }
}

bool ScreenHarness::load(const QString &module, const QString &type, const QVariantMap &properties, QSize size)
{
    const QByteArray qml = QStringLiteral("import %1\n%2 {}\n").arg(module, type).toUtf8();
    // Named after the type, so a warning says which screen it came from.
    const QUrl url(QStringLiteral("qrc:/screen-harness/%1.qml").arg(type));
    return create([&](QQmlComponent &c) { c.setData(qml, url); }, properties, size);
}

bool ScreenHarness::loadUrl(const QUrl &url, const QVariantMap &properties, QSize size)
{
    return create([&](QQmlComponent &c) { c.loadUrl(url); }, properties, size);
}

bool ScreenHarness::loadQml(const QByteArray &qml, const QVariantMap &properties, QSize size)
{
    return create([&](QQmlComponent &c) { c.setData(qml, QUrl(QStringLiteral("qrc:/screen-harness/scene.qml"))); },
                  properties, size);
}

bool ScreenHarness::create(const std::function<void(QQmlComponent &)> &setUp, const QVariantMap &properties,
                           QSize size)
{
    // A screen shown before that warned fails this load too, so no warning goes unnoticed.
    if (!reset())
        return false;
    listen();
    m_engine = std::make_unique<QQmlEngine>();
    // Modules the application loads on demand (the web views) come from their own folder.
    QmlImportPaths::set(*m_engine, QStringLiteral(TOVRIN_ONDEMAND_QML_DIR));
    if (m_prepare)
        m_prepare(*m_engine);

    QQmlComponent component(m_engine.get());
    setUp(component);
    if (component.isLoading())
        QTest::qWaitFor([&] { return !component.isLoading(); }, hangGuardMs);
    if (!component.isReady()) {
        qWarning("screen did not compile: %s", qPrintable(component.errorString()));
        return false;
    }
    m_owned.reset(component.createWithInitialProperties(properties));
    if (!m_owned) {
        qWarning("screen was not created: %s", qPrintable(component.errorString()));
        return false;
    }
    m_root = m_owned.get();

    m_window = qobject_cast<QQuickWindow *>(m_owned.get());
    if (!m_window) {
        auto *item = qobject_cast<QQuickItem *>(m_owned.get());
        if (!item) {
            qWarning("the screen is neither a window nor an item");
            return false;
        }
        m_host = std::make_unique<QQuickWindow>();
        m_host->setColor(Qt::white);
        item->setParentItem(m_host->contentItem());
        m_window = m_host.get();
        if (size.isValid()) {
            item->setSize(size);
            m_host->resize(size);
        } else {
            // The window follows the item, which keeps its own or its implicit size.
            QQuickWindow *host = m_host.get();
            const auto fit = [host, item] {
                host->resize(QSize(qMax(1, qCeil(item->width())), qMax(1, qCeil(item->height()))));
            };
            QObject::connect(item, &QQuickItem::widthChanged, host, fit);
            QObject::connect(item, &QQuickItem::heightChanged, host, fit);
            fit();
        }
    }
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window, hangGuardMs)) {
        qWarning("the screen's window was not shown");
        return false;
    }
    return warnings().isEmpty();
}

QQuickItem *ScreenHarness::find(const QString &name, QQuickItem *under) const
{
    const QList<QQuickItem *> found = [&] {
        QList<QQuickItem *> list;
        collectTree(under ? under : (m_window ? m_window->contentItem() : nullptr), name, list, true);
        return list;
    }();
    if (!found.isEmpty())
        return found.first();
    // Items not (yet) in the visual tree: a screen's own children by object.
    QObject *owner = under ? static_cast<QObject *>(under) : m_root.data();
    return owner ? owner->findChild<QQuickItem *>(name) : nullptr;
}

QList<QQuickItem *> ScreenHarness::findAll(const QString &name, QQuickItem *under) const
{
    QList<QQuickItem *> found;
    collectTree(under ? under : (m_window ? m_window->contentItem() : nullptr), name, found, false);
    return found;
}

bool ScreenHarness::isShown(const QString &name) const
{
    QQuickItem *item = find(name);
    return item && item->isVisible();
}

void ScreenHarness::scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        const QRectF shown(QPointF(), view->size());
        const QRectF area = item->mapRectToItem(view, QRectF(QPointF(), item->size()));
        const auto axis = [view](const char *property, qreal start, qreal end, qreal length) {
            if (start >= 0 && end <= length)
                return;
            const qreal at = view->property(property).toReal();
            view->setProperty(property, start < 0 || end - start > length ? at + start : at + end - length);
        };
        axis("contentY", area.top(), area.bottom(), shown.height());
        axis("contentX", area.left(), area.right(), shown.width());
    }
}

bool ScreenHarness::click(QQuickItem *item)
{
    if (!item || !m_window)
        return false;
    // A column places rows it has just been given when the window polishes, as a grab does.
    m_window->grabWindow();
    // Layouts settle on the next frame: wait until the item lies inside the window, scrolling
    // the views it sits in as a user would.
    const auto centre = [item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
    const bool placed = QTest::qWaitFor([&] {
        if (item->width() <= 0)
            return false;
        scrollIntoView(item);
        return QRectF(QPointF(), m_window->size()).contains(centre());
    }, hangGuardMs);
    if (!placed) {
        qWarning("%s never lay inside the window", qPrintable(item->objectName()));
        return false;
    }
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre().toPoint());
    return true;
}

QImage ScreenHarness::grab() const
{
    if (!m_window)
        return QImage();
    // Layouts settle when the window polishes: a first grab polishes, and a window that follows
    // its item takes the item's settled size before the picture is taken.
    m_window->grabWindow();
    QCoreApplication::processEvents();
    return m_window->grabWindow();
}

bool ScreenHarness::screenshot(const QString &state)
{
    const QString folder = QStringLiteral(TOVRIN_BINARY_DIR "/screenshots");
    const QString name = folder + QLatin1Char('/') + m_area + QLatin1Char('-') + state;
    const auto save = [this, &folder](const QString &file) {
        const QImage image = grab();
        m_lastGrab = image;
        if (image.isNull() || !QDir().mkpath(folder) || !image.save(file)) {
            qWarning("could not save %s", qPrintable(file));
            return false;
        }
        return true;
    };
    if (!save(name + QStringLiteral(".png")))
        return false;
    // Every screen is also shown in the dark appearance, then light again for the test's next
    // step. A screen the test already shows dark has no second picture.
    const int paletteType = qmlTypeId("Tovrin.Design", 1, 0, "TovrinColor");
    QObject *palette = m_engine && paletteType >= 0 ? m_engine->singletonInstance<QObject *>(paletteType) : nullptr;
    if (palette && palette->property("dark").toBool()) {
        const QStringList faults = lowContrastTexts(m_lastGrab);
        for (const QString &fault : faults)
            qWarning("%s.png: text too faint: %s", qPrintable(m_area + QLatin1Char('-') + state), qPrintable(fault));
        if (!faults.isEmpty())
            return false;
    }
    if (palette && !palette->property("dark").toBool()) {
        palette->setProperty("dark", true);
        // An item shown on its own lies on the page colour, as inside the window.
        const QColor hostColor = m_host ? m_host->color() : QColor();
        if (m_host)
            m_host->setColor(palette->property("background").value<QColor>());
        const bool saved = save(name + QStringLiteral("-dark.png"));
        // What the dark picture shows must be readable: every text against what lies behind it.
        const QStringList faults = saved ? lowContrastTexts(m_lastGrab) : QStringList();
        for (const QString &fault : faults)
            qWarning("%s-dark.png: text too faint: %s", qPrintable(m_area + QLatin1Char('-') + state), qPrintable(fault));
        if (m_host)
            m_host->setColor(hostColor);
        palette->setProperty("dark", false);
        if (!saved || !faults.isEmpty())
            return false;
    }
    return noWarnings();
}

QStringList ScreenHarness::warnings() const
{
    QMutexLocker lock(&messagesMutex);
    return m_messages;
}

bool ScreenHarness::noWarnings() const
{
    const QStringList list = warnings();
    for (const QString &m : list)
        qInfo("unexpected message from the screen: %s", qPrintable(m));
    return list.isEmpty();
}

bool ScreenHarness::reset()
{
    const bool clean = noWarnings();
    m_messages.clear();
    m_owned.reset();
    m_root = nullptr;
    m_window = nullptr;
    m_host.reset();
    m_engine.reset();
    stopListening();
    return clean;
}
