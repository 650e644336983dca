#include "ScreenHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QtMath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QTest>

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

} // namespace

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
    m_engine->addImportPath(QStringLiteral(TOVRIN_ONDEMAND_QML_DIR));
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    if (m_prepare)
        m_prepare(*m_engine);

    QQmlComponent component(m_engine.get());
    setUp(component);
    if (component.isLoading())
        QTest::qWaitFor([&] { return !component.isLoading(); });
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
    if (!QTest::qWaitForWindowExposed(m_window)) {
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
    });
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
    if (palette && !palette->property("dark").toBool()) {
        palette->setProperty("dark", true);
        // An item shown on its own lies on the page colour, as inside the window.
        const QColor hostColor = m_host ? m_host->color() : QColor();
        if (m_host)
            m_host->setColor(palette->property("background").value<QColor>());
        const bool saved = save(name + QStringLiteral("-dark.png"));
        if (m_host)
            m_host->setColor(hostColor);
        palette->setProperty("dark", false);
        if (!saved)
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
