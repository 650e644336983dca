#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QQmlEngine;

// Makes the scene graph choose its backend (the software one under ctest) on this thread, before
// any QML loads an image: Qt 6.4 makes that choice once, unguarded, and the image reader thread
// that gets there first leaves a window made meanwhile on the OpenGL backend, which has no
// context offscreen. Cheap to call again.
void settleSceneGraphBackend();

// Shows one screen offscreen for a screens test: loads a type of one of our QML modules with
// initial properties, records every warning while it lives (a screen that warns fails its
// test), saves <build>/screenshots/<area>-<state>.png for a person to look at, and finds items
// by objectName.
//
//   ScreenHarness screens("app");
//   QVERIFY(screens.load("Tovrin.App", "MacRootView", {{"model", ...}}, {1320, 880}));
//   QVERIFY(screens.screenshot("root-home"));
//   ...
//   cleanup(): QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
//
// Each load starts a new engine. Whatever the screens read besides their properties (services,
// singletons) is put in place by the prepare hook, which runs on every new engine before the
// screen is created.
class ScreenHarness
{
public:
    explicit ScreenHarness(QString area);
    ~ScreenHarness();
    ScreenHarness(const ScreenHarness &) = delete;
    ScreenHarness &operator=(const ScreenHarness &) = delete;

    using Prepare = std::function<void(QQmlEngine &)>;
    void setPrepare(Prepare prepare) { m_prepare = std::move(prepare); }

    // `import <module>` and create <type>. A window type keeps its own size; an item is put in a
    // window: of `size` (the item filling it), else the window follows the item's own size.
    bool load(const QString &module, const QString &type, const QVariantMap &properties = {}, QSize size = {});
    // A QML document of the test's own (a fixture file, a small scene).
    bool loadUrl(const QUrl &url, const QVariantMap &properties = {}, QSize size = {});
    bool loadQml(const QByteArray &qml, const QVariantMap &properties = {}, QSize size = {});

    QQmlEngine *engine() const { return m_engine.get(); }
    QQuickWindow *window() const { return m_window; }
    QObject *rootObject() const { return m_root; }
    QQuickItem *root() const { return qobject_cast<QQuickItem *>(m_root); }

    // The first item of that name under `under` (default: the whole window, popups included),
    // in the visual tree (delegates included) or among QObject children. A named popup or
    // dialog is found as the item it shows in, visible while it is open.
    QQuickItem *find(const QString &name, QQuickItem *under = nullptr) const;
    QList<QQuickItem *> findAll(const QString &name, QQuickItem *under = nullptr) const;
    bool isShown(const QString &name) const;
    // Waits until the item is laid out inside the window (scrolled into view), then clicks its
    // centre.
    bool click(QQuickItem *item);
    // Scrolls every view the item sits in so that it shows, nearest edge first.
    static void scrollIntoView(QQuickItem *item);

    // Saves the window as <build>/screenshots/<area>-<state>.png, and as <area>-<state>-dark.png
    // in the palette's dark appearance (then light again). False, with the reason on the log,
    // when it could not be saved, when a text of the dark picture reads too faint against what
    // lies behind it, or when the screen has warned so far.
    bool screenshot(const QString &state);
    QImage grab() const;
    // The visible texts that read below the guidelines' contrast in a picture of the window
    // (4.5:1, 3:1 from 18 pixels), each as its text, place and ratio.
    QStringList lowContrastTexts(const QImage &picture) const;
    // The guidelines' contrast ratio of a colour laid over an opaque one.
    static double contrastOver(const QColor &colour, const QColor &below);

    // Warnings and errors logged since the last load (platform noise left out).
    QStringList warnings() const;
    // Prints the warnings and says whether there were none.
    bool noWarnings() const;
    // Closes the screen and stops listening; returns noWarnings() of what it showed.
    bool reset();

private:
    bool create(const std::function<void(class QQmlComponent &)> &setUp, const QVariantMap &properties, QSize size);
    void listen();
    void stopListening();
    static void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QString m_area;
    Prepare m_prepare;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_owned;
    std::unique_ptr<QQuickWindow> m_host;
    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_root;
    QStringList m_messages;
    QImage m_lastGrab;
};
