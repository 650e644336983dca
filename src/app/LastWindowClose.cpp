/*
 * Decides whether the process goes on when the last window closes: a running recording keeps it,
 * else a shown tray does, else it quits. After a close that a recording outlasted,
 * recordingEnded() takes the decision again, and a window shown by then also keeps the process.
 */
#include "app/LastWindowClose.h"

#include "platform/Tasks.h"
#include "services/MacNotifications.h"

const QString LastWindowClose::noticeIdentifier = QStringLiteral("vantoq.native.recording-window-closed");

LastWindowClose::LastWindowClose(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
}

LastWindowClose::Outcome LastWindowClose::windowClosed()
{
    if (m_deps.recording && m_deps.recording()) {
        // Without this mark recordingEnded() does nothing, so a recording that ends in the
        // ordinary way never quits the application.
        m_keptByRecording = true;
        if (MacNotifications *notices = m_deps.notices) {
            Tasks::launch<bool>(notices->post(MacNotifications::Category::Recording, QStringLiteral("Tovrin is still recording"),
                                        QStringLiteral("The recording goes on with the window closed."), noticeIdentifier,
                                        {QStringLiteral("OPEN"), QStringLiteral("Open"), QStringLiteral("STOP"),
                                         QStringLiteral("Stop")}),
                          notices, [](bool) {});
        }
        return Outcome::KeptByRecording;
    }
    // An unset callback counts as "no", here as in the other checks.
    if (m_deps.trayShown && m_deps.trayShown())
        return Outcome::KeptByTray;
    if (m_deps.quit)
        m_deps.quit();
    return Outcome::Quit;
}

void LastWindowClose::recordingEnded()
{
    if (!m_keptByRecording)
        return;
    m_keptByRecording = false;
    if (m_deps.notices)
        m_deps.notices->withdraw(noticeIdentifier);
    if (m_deps.windowShown && m_deps.windowShown())
        return;
    if (m_deps.trayShown && m_deps.trayShown())
        return;
    if (m_deps.quit)
        m_deps.quit();
}
