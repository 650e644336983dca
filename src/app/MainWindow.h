#pragma once

#include <QObject>
#include <QJSValue>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <QQmlEngine>
#include <QSizeF>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <functional>

class QScreen;
class Defaults;

// Brings the main window forward, or opens it again when it was closed.
class MainWindow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static MainWindow &shared();
    static MainWindow *create(QQmlEngine *, QJSEngine *);

    // Opens a new main window when none exists; set by the application at start.
    static inline std::function<void()> open;

    static void show();
    Q_INVOKABLE void showWindow() { show(); }

    // The window shown as the main window (the root view registers it).
    Q_INVOKABLE void setWindow(QQuickWindow *window);
    QQuickWindow *window() const { return m_window; }

private:
    // Only shared(): QML would build a second instance of a default-constructible singleton.
    MainWindow() = default;

    QPointer<QQuickWindow> m_window;
};

// Sizes the main window when it is created (a size that fits the screen the first time, the
// user's own size afterwards) and remembers the size the user gives it.
class FirstOpenWindowSize : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    Q_PROPERTY(qreal width MEMBER m_width NOTIFY sizeChanged)
    Q_PROPERTY(qreal height MEMBER m_height NOTIFY sizeChanged)
public:
    static constexpr auto key = "mainWindowContentSize.v2";

    explicit FirstOpenWindowSize(QObject *parent = nullptr);

    // The content size for a window whose screen has the given visible area.
    static QSizeF initialSize(const QVariant &stored, const QSizeF &available, const QSizeF &fallback);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    void setDefaults(Defaults *defaults) { m_defaults = defaults; }

signals:
    void windowChanged();
    void sizeChanged();

private:
    void apply();
    void remember();

    QPointer<QQuickWindow> m_window;
    qreal m_width = 1320;
    qreal m_height = 880;
    Defaults *m_defaults = nullptr;
    QTimer *m_resizeEnd = nullptr;
    bool m_applied = false;
};
