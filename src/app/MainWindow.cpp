/*
 * Brings the registered main window forward, or asks the application's open hook for a new one,
 * and restores and records the window's size. MainWindow tracks the current window through a
 * guarded pointer. FirstOpenWindowSize takes a window, sizes and centres it one event-loop turn
 * later, then watches its width and height and stores them once they settle. The stored pair is
 * what initialSize() reads for the next window.
 */
#include "app/MainWindow.h"

#include "services/MacSettings.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJSValue>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>

MainWindow &MainWindow::shared()
{
    static auto *window = [] {
        auto *made = new MainWindow;
        // Made inside the static initializer, so the connection exists exactly once.
        QObject::connect(&MacSettings::shared(), &MacSettings::windowRequested, made, [] { show(); });
        return made;
    }();
    return *window;
}

MainWindow *MainWindow::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void MainWindow::setWindow(QQuickWindow *window)
{
    m_window = window;
}

void MainWindow::show()
{
    // The QPointer turns null when the window is destroyed, which leads to open().
    QQuickWindow *window = shared().m_window;
    if (!window) {
        if (open)
            open();
        return;
    }
    // Only a minimized window gets showNormal(), since that call would also take a maximized
    // window out of its state.
    if (window->visibility() == QWindow::Minimized)
        window->showNormal();
    else
        window->show();
    window->raise();
    window->requestActivate();
}

FirstOpenWindowSize::FirstOpenWindowSize(QObject *parent) : QObject(parent)
{
    m_resizeEnd = new QTimer(this);
    m_resizeEnd->setSingleShot(true);
    // A window system reports no end of a live resize: the size that stays for half a second is
    // the one the user chose.
    m_resizeEnd->setInterval(500);
    connect(m_resizeEnd, &QTimer::timeout, this, &FirstOpenWindowSize::remember);
}

QSizeF FirstOpenWindowSize::initialSize(const QVariant &stored, const QSizeF &available, const QSizeF &fallback)
{
    QList<double> numbers;
    const QVariantList list = stored.toList();
    bool allNumbers = stored.canConvert<QVariantList>() && stored.typeId() != QMetaType::QString;
    for (const QVariant &value : list) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        const bool numeric = ok && value.typeId() != QMetaType::Bool;
        allNumbers = allNumbers && numeric;
        numbers.append(number);
    }
    // One bad element discards the whole list, so a stored size is used completely or not at all.
    if (!allNumbers)
        numbers.clear();
    // A stored 1600 x 900 on an available 1440 x 860 gives 1440 x 860.
    if (numbers.size() == 2)
        return {qMin(available.width(), numbers[0]), qMin(available.height(), numbers[1])};
    // With the fallback 1320 x 880, an area of 1280 x 800 gives 1152 x 720, and one of 1920 x 1080
    // gives the full fallback.
    return {qMin(0.9 * available.width(), fallback.width()), qMin(0.9 * available.height(), fallback.height())};
}

void FirstOpenWindowSize::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // Otherwise resizing the former window would still start the timer and store the new window's
    // size.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    m_applied = false;
    emit windowChanged();
    if (!m_window)
        return;
    // Once the window is in place.
    QTimer::singleShot(0, this, &FirstOpenWindowSize::apply);
}

void FirstOpenWindowSize::apply()
{
    if (!m_window || m_applied)
        return;
    // Two setWindow() calls in one turn queue two calls of apply(); the second must do nothing.
    m_applied = true;
    Defaults &defaults = m_defaults ? *m_defaults : Defaults::shared();
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    const QSizeF fallback(m_width, m_height);
    const QSizeF available = screen ? QSizeF(screen->availableGeometry().size()) : fallback;
    const QSize size = initialSize(defaults.value(QString::fromLatin1(key)), available, fallback).toSize();
    // The window's minimum size wins, even over a smaller screen.
    m_window->resize(size.expandedTo(m_window->minimumSize()));
    if (screen) {
        const QRect area = screen->availableGeometry();
        m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
    // Each change restarts the timer, so a drag writes once, 500 ms after its last step.
    auto resized = [this] { m_resizeEnd->start(); };
    connect(m_window, &QWindow::widthChanged, this, resized);
    connect(m_window, &QWindow::heightChanged, this, resized);
}

void FirstOpenWindowSize::remember()
{
    // The window may be gone by the time the timer fires; that last size is then not stored.
    if (!m_window)
        return;
    Defaults &defaults = m_defaults ? *m_defaults : Defaults::shared();
    defaults.setValue(QString::fromLatin1(key), QVariantList{double(m_window->width()), double(m_window->height())});
}
