// The running application follows the desktop's appearance: the composition root, as the
// application builds it, against a stand-in desktop portal in a process of its own on the test
// session bus, as a user's session runs it. A change of the colour scheme or of the animations
// setting reaches the window's palette and motion while it runs, both ways, without a restart.
#include "support/TempFolders.h"

#include "app/AppComposition.h"
#include "app/AppServices.h"
#include "design/TovrinColor.h"
#include "design/TovrinMotion.h"

#include <QDBusConnection>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance color-scheme");
const QString interface = QStringLiteral("org.gnome.desktop.interface enable-animations");

// The stand-in portal: started with its values, changed a line at a time.
class PortalProcess
{
public:
    bool start(const QStringList &values)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TOVRIN_FAKE_SETTINGS_PORTAL), values);
        return m_process.waitForStarted(hangGuardMs) && expect("ready");
    }
    // Changes one setting and waits until the portal has sent the signal.
    bool change(const QString &setting, const QString &typedValue)
    {
        m_process.write((setting + u' ' + typedValue + u'\n').toUtf8());
        return expect("sent");
    }
    ~PortalProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(hangGuardMs))
            m_process.kill();
    }

private:
    bool expect(const QByteArray &word)
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(hangGuardMs))
                return false;
        return m_process.readLine().trimmed() == word;
    }
    QProcess m_process;
};

} // namespace

class TestLiveAppearance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs the test session bus (scripts/with-test-services)");
    }

    void followsTheDesktopWhileRunning()
    {
        TempFolders folders;
        PortalProcess portal;
        QVERIFY(portal.start({QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), QStringLiteral("u=1"),
                              QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                              QStringLiteral("b=false")}));

        AppComposition root;
        // What the window's screens bind to.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Tovrin.Design\nQtObject {\n"
                          "  property color page: TovrinColor.background\n"
                          "  property bool still: TovrinMotion.reduceMotion\n}",
                          QUrl());
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        const auto page = [&window] { return window->property("page").value<QColor>(); };
        const auto still = [&window] { return window->property("still").toBool(); };
        const QColor dark = TovrinColor::resolve(TovrinColor::Background, true);
        const QColor light = TovrinColor::resolve(TovrinColor::Background, false);

        // As the desktop was at start.
        QTRY_COMPARE(page(), dark);
        QTRY_VERIFY(still());
        QVERIFY(AppServices::shared().reduceMotion());

        // Light, then dark again; animations on, then off again.
        QVERIFY(portal.change(appearance, QStringLiteral("u 0")));
        QTRY_COMPARE(page(), light);
        QVERIFY(portal.change(appearance, QStringLiteral("u 1")));
        QTRY_COMPARE(page(), dark);
        QVERIFY(portal.change(interface, QStringLiteral("b true")));
        QTRY_VERIFY(!still());
        QVERIFY(!AppServices::shared().reduceMotion());
        QVERIFY(portal.change(interface, QStringLiteral("b false")));
        QTRY_VERIFY(still());
        QVERIFY(TovrinColor::shared().dark());
    }
};

QTEST_MAIN(TestLiveAppearance)
#include "tst_liveappearance.moc"
