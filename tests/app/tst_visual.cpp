// Renders each screen offscreen, fails on any QML warning or error, and saves a PNG of it under
// <build>/screenshots/ for a person to look at. A new screen is one more row in screens_data().
#include "TovrinQmlPlugins.h"

#include "app/MacRootViewModel.h"

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// Platform noise that says nothing about our screens.
const QStringList ignoredWarnings = {
    QStringLiteral("This plugin does not support propagateSizeHints()"),
    QStringLiteral("This plugin does not support raise()"),
};

QMutex messagesMutex;
QStringList collected;
QtMessageHandler previousHandler = nullptr;

void collectMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        bool ignored = false;
        for (const QString &noise : ignoredWarnings)
            ignored = ignored || message.contains(noise);
        if (!ignored) {
            QMutexLocker lock(&messagesMutex);
            collected.append(message);
        }
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

QString screenshotDir()
{
    return QStringLiteral(TOVRIN_BINARY_DIR "/screenshots");
}

} // namespace

class TestVisual : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // As the application does.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY(QDir().mkpath(screenshotDir()));
    }

    void init()
    {
        {
            QMutexLocker lock(&messagesMutex);
            collected.clear();
        }
        previousHandler = qInstallMessageHandler(collectMessages);
    }

    void cleanup()
    {
        qInstallMessageHandler(previousHandler);
        previousHandler = nullptr;
        window = nullptr;
        engine.reset();
        host.reset();
    }

    // name: file name of the PNG; url: the screen; properties: set before it is created;
    // size: for screens whose root is an item (a window keeps its own size).
    void screens_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QVariantMap>("properties");
        QTest::addColumn<QSize>("size");
        QTest::newRow("main-window") << QUrl("qrc:/Tovrin/App/Main.qml") << QVariantMap() << QSize();
        // The root view in each of its screens and sheets.
        const QUrl root("qrc:/Tovrin/App/MacRootView.qml");
        const auto rootIn = [this](MacRootViewModel::Inputs inputs) {
            auto *model = new MacRootViewModel(this);
            model->setInputs(inputs);
            return QVariantMap{{"model", QVariant::fromValue<QObject *>(model)}, {"bootstrap", false}};
        };
        QTest::newRow("root-signin") << root << rootIn({}) << QSize(1320, 880);
        QTest::newRow("root-permissions") << root << rootIn({.permissionsDone = false}) << QSize(1320, 880);
        QTest::newRow("root-update-required") << root << rootIn({.updateRequired = true}) << QSize(1320, 880);
        QTest::newRow("root-home") << root << rootIn({.signedIn = true}) << QSize(1320, 880);
        QTest::newRow("root-age-gate") << root << rootIn({.signedIn = true, .needsAgeConfirmation = true}) << QSize(1320, 880);
        QTest::newRow("root-terms") << root << rootIn({.signedIn = true, .hasTermsUpdate = true}) << QSize(1320, 880);
        QTest::newRow("root-consent-gate") << root << rootIn({.signedIn = true, .needsAIConsent = true}) << QSize(1320, 880);
        QTest::newRow("root-terms-over-update") << root << rootIn({.updateRequired = true, .signedIn = true, .hasTermsUpdate = true})
                                                << QSize(1320, 880);
    }
    void screens()
    {
        QFETCH(QUrl, url);
        QFETCH(QVariantMap, properties);
        QFETCH(QSize, size);
        QVERIFY(load(url, properties, size));

        const QImage image = window->grabWindow();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), window->size() * window->devicePixelRatio());
        const QString file = screenshotDir() + QLatin1Char('/') + QTest::currentDataTag() + ".png";
        QVERIFY2(image.save(file), qPrintable(file));
        QVERIFY2(noWarnings(), "warnings while showing the screen (listed above)");
    }

    void mainWindowShape()
    {
        QVERIFY(load(QUrl("qrc:/Tovrin/App/Main.qml"), {}, {}));
        QCOMPARE(window->title(), QStringLiteral("Tovrin"));
        QCOMPARE(window->minimumSize(), QSize(960, 640));
        QVERIFY(window->width() >= 960 && window->height() >= 640);
        QVERIFY2(noWarnings(), "warnings while showing the screen (listed above)");
    }

private:
    // Creates the screen, puts it in a window when its root is an item, shows it and waits
    // until it is on screen.
    bool load(const QUrl &url, const QVariantMap &properties, const QSize &size)
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->setInitialProperties(properties);
        engine->load(url);
        if (engine->rootObjects().size() != 1) {
            qWarning("%s did not load", qPrintable(url.toString()));
            return false;
        }
        QObject *root = engine->rootObjects().first();
        window = qobject_cast<QQuickWindow *>(root);
        if (!window) {
            auto *item = qobject_cast<QQuickItem *>(root);
            if (!item) {
                qWarning("%s is neither a window nor an item", qPrintable(url.toString()));
                return false;
            }
            host = std::make_unique<QQuickWindow>();
            const QSize s = size.isValid() ? size
                                           : QSize(qMax(1, int(item->implicitWidth())),
                                                   qMax(1, int(item->implicitHeight())));
            host->resize(s);
            item->setParentItem(host->contentItem());
            item->setSize(s);
            window = host.get();
        }
        window->show();
        return QTest::qWaitForWindowExposed(window);
    }

    bool noWarnings()
    {
        QMutexLocker lock(&messagesMutex);
        if (collected.isEmpty())
            return true;
        for (const QString &m : std::as_const(collected))
            qInfo("unexpected message: %s", qPrintable(m));
        return false;
    }

    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<QQuickWindow> host;
    QQuickWindow *window = nullptr;
};

QTEST_MAIN(TestVisual)
#include "tst_visual.moc"
