/*
 * Shows and hides the notice window, which is loaded from QML and bound to the monitor. The
 * monitor calls show() at each notice change, once a second during a countdown, so a visible
 * window is left as it is.
 */
#include "MeetingNoticePanel.h"

#include "meetings/detection/MeetingMonitor.h"
#include "platform/FloatingWindow.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QDebug>

MeetingNoticePanel::MeetingNoticePanel(QQmlEngine *engine, MeetingMonitor *monitor, QObject *parent)
    : QObject(parent), m_engine(engine), m_monitor(monitor)
{
}

MeetingNoticePanel::~MeetingNoticePanel()
{
    // The window is created without a parent, so it is deleted here; the QPointer is null if it
    // has already gone.
    delete m_window.data();
}

void MeetingNoticePanel::show(bool visible)
{
    if (!visible) {
        if (m_window)
            m_window->hide();
        return;
    }
    if (!m_window) {
        QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Tovrin/Meetings/NoticePanel.qml")));
        QObject *made = component.createWithInitialProperties({{QStringLiteral("monitor"), QVariant::fromValue(m_monitor)}});
        m_window = qobject_cast<QQuickWindow *>(made);
        // Covers a failed load and a root object that is not a window. m_window stays null, so the
        // next notice tries again.
        if (!m_window) {
            qWarning().noquote() << "The meeting notice could not be made:" << component.errorString();
            delete made;
            return;
        }
    }
    if (m_window->isVisible())
        return;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On a 1920-wide area at 0,0, a 360-wide window goes to x = 1920 - 360 - 16 = 1544, y =
        // 12.
        m_window->setPosition(area.x() + area.width() - m_window->width() - 16, area.y() + 12);
    }
    m_window->show();
    keepAboveOnAllDesktops(m_window);
}
