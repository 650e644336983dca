// The palette's appearance against a stand-in desktop portal on the test session bus: the
// colour scheme read at start (new and old portals), its changes followed while running, and
// the account's appearance mode overriding the desktop.
#include "design/TovrinColor.h"
#include "platform/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

namespace {

// The QDBusContext base lets a slot answer the call it is handling with an error. After
// sendErrorReply() Qt ignores the slot's return value, so the slots below return an empty value on
// those paths.
class FakeSettingsPortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariant scheme;       // invalid: the portal does not know the key
    bool onlyRead = false; // a portal before ReadOne
    // Counts calls to both slots, refused ones included, so a test can tell that the question
    // arrived even when the answer leaves the palette as it was.
    int reads = 0;

    // Broadcasts a change from the test's own bus connection. It does not touch `scheme`, so a
    // later read would still give the old value.
    static void announce(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(PortalSetting::portalPath, PortalSetting::settingsInterface,
                                                         QStringLiteral("SettingChanged"));
        // Wrapping the value in QDBusVariant sends it with the D-Bus type variant; a bare QVariant
        // would go out as a plain unsigned number and change the signal's signature.
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection::sessionBus().send(signal);
    }

public slots:
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key)
    {
        // Counted before the refusal: with onlyRead set, one lookup costs two reads, the refused
        // ReadOne and then Read.
        ++reads;
        if (onlyRead) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        if (!known(nameSpace, key))
            return {};
        return QDBusVariant(scheme);
    }
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        ++reads;
        if (!known(nameSpace, key))
            return {};
        // The older method answers with a variant inside a variant, so the reader has to unwrap
        // twice to reach the number.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }

private:
    // Sends the error reply itself when the setting is not known, so a caller that gets false must
    // return without answering again.
    bool known(const QString &nameSpace, const QString &key)
    {
        if (scheme.isValid() && nameSpace == DesktopColorScheme::settingNamespace && key == DesktopColorScheme::settingKey)
            return true;
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return false;
    }
};

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT
    int serial = 0;
    // Bus name of the portal served by the current row; empty when the row served none, which
    // cleanup() checks.
    QString service;

    bool servePortal(FakeSettingsPortal &portal)
    {
        // Process id and serial give each portal its own name, ending in n1, n2 and so on, so a
        // late answer or a parallel run cannot be mistaken for this one.
        service = QStringLiteral("org.tovrin.test.Theme%1.n%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The object path is the same for each portal, and registering on an occupied path fails,
        // so the path is freed first.
        bus.unregisterObject(PortalSetting::portalPath);
        // The object goes up before the name: whoever finds the name on the bus also finds the
        // object behind it.
        return bus.registerObject(PortalSetting::portalPath, &portal, QDBusConnection::ExportAllSlots)
            && bus.registerService(service);
    }

    // A further round trip to the bus: every answer sent before it has been handled after it.
    static void settle()
    {
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
        // Replies that came in during the blocking call are queued; this hands them to their
        // receivers.
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // A skip here, in initTestCase(), skips the whole test class.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs the test session bus (scripts/with-test-services)");
    }

    void cleanup()
    {
        // The shared palette outlives the rows, so it is put back to light and undirected after
        // each one, also after one that failed halfway.
        TovrinColor::shared().follow(nullptr);
        TovrinColor::shared().setAppearanceMode(QStringLiteral("system"));
        TovrinColor::shared().setDark(false);
        if (!service.isEmpty())
            QDBusConnection::sessionBus().unregisterService(service);
        service.clear();
    }

    void appearanceMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("dark");
        QTest::newRow("system, desktop light") << "system" << false << false;
        QTest::newRow("system, desktop dark") << "system" << true << true;
        QTest::newRow("light over a dark desktop") << "light" << true << false;
        QTest::newRow("dark over a light desktop") << "dark" << false << true;
        QTest::newRow("unknown mode follows the desktop") << "sepia" << true << true;
    }
    void appearanceMode()
    {
        QFETCH(QString, mode);
        QFETCH(bool, desktopDark);
        QFETCH(bool, dark);
        QCOMPARE(TovrinColor::darkFor(mode, desktopDark), dark);
    }

    void schemeAtStart_data()
    {
        QTest::addColumn<QVariant>("scheme");
        QTest::addColumn<bool>("onlyRead");
        QTest::addColumn<bool>("dark");
        // The scheme is an unsigned number on the bus, hence the `u`: 1 means dark, while 0 and 2
        // both end up light.
        QTest::newRow("prefer dark") << QVariant(1u) << false << true;
        QTest::newRow("no preference") << QVariant(0u) << false << false;
        QTest::newRow("prefer light") << QVariant(2u) << false << false;
        QTest::newRow("older portal, prefer dark") << QVariant(1u) << true << true;
        QTest::newRow("setting unknown") << QVariant() << false << false;
        // QVariant would convert the text "1" to the number 1, so this row shows that the type is
        // checked before the value.
        QTest::newRow("a text is not the setting") << QVariant(QStringLiteral("1")) << false << false;
    }
    void schemeAtStart()
    {
        QFETCH(QVariant, scheme);
        QFETCH(bool, onlyRead);
        QFETCH(bool, dark);
        FakeSettingsPortal portal;
        portal.scheme = scheme;
        portal.onlyRead = onlyRead;
        QVERIFY(servePortal(portal));
        DesktopColorScheme desktop(QDBusConnection::sessionBus(), service);
        TovrinColor::shared().follow(&desktop);
        QTRY_COMPARE(portal.reads, onlyRead ? 2 : 1);
        // Only a dark row has a change to wait for. In a light row the palette looks the same
        // before and after the answer, so settle() is what makes sure the answer was handled
        // before the checks.
        if (dark)
            QTRY_VERIFY(TovrinColor::shared().dark());
        settle();
        QCOMPARE(desktop.prefersDark(), dark);
        QCOMPARE(TovrinColor::shared().dark(), dark);
        QCOMPARE(TovrinColor::shared().background(), TovrinColor::resolve(TovrinColor::Background, dark));
    }

    // Dark at start, light again when the desktop says so, and the account's mode over both.
    void followsChangesUnlessTheAccountChose()
    {
        FakeSettingsPortal portal;
        portal.scheme = 1u;
        QVERIFY(servePortal(portal));
        DesktopColorScheme desktop(QDBusConnection::sessionBus(), service);
        TovrinColor &palette = TovrinColor::shared();
        palette.follow(&desktop);
        QTRY_VERIFY(palette.dark());
        // Created after the palette has turned dark, so the change at start is not counted.
        QSignalSpy changed(&palette, &TovrinColor::darkChanged);

        // The bus keeps one sender's signals in order, so the first two, with a foreign key and a
        // foreign namespace, are handled before the one that matches both.
        FakeSettingsPortal::announce(DesktopColorScheme::settingNamespace, QStringLiteral("accent-color"), 0u);
        FakeSettingsPortal::announce(QStringLiteral("org.gnome.desktop.interface"), DesktopColorScheme::settingKey, 0u);
        FakeSettingsPortal::announce(DesktopColorScheme::settingNamespace, DesktopColorScheme::settingKey, 0u);
        QTRY_VERIFY(!palette.dark());
        QCOMPARE(changed.size(), 1); // the other keys changed nothing

        palette.setAppearanceMode(QStringLiteral("dark"));
        QVERIFY(palette.dark());
        FakeSettingsPortal::announce(DesktopColorScheme::settingNamespace, DesktopColorScheme::settingKey, 1u);
        QTRY_VERIFY(desktop.prefersDark());
        palette.setAppearanceMode(QStringLiteral("light"));
        QVERIFY(!palette.dark());
        // The desktop is already dark here, so announcing dark alone would give nothing to wait
        // for. Going to light and back makes both announcements observable while the account's
        // mode is light.
        FakeSettingsPortal::announce(DesktopColorScheme::settingNamespace, DesktopColorScheme::settingKey, 2u);
        QTRY_VERIFY(!desktop.prefersDark());
        FakeSettingsPortal::announce(DesktopColorScheme::settingNamespace, DesktopColorScheme::settingKey, 1u);
        QTRY_VERIFY(desktop.prefersDark());
        QVERIFY(!palette.dark()); // the account's light holds

        palette.setAppearanceMode(QStringLiteral("system"));
        // No new announcement is needed: the desktop object kept up with the changes while the
        // account's mode hid them.
        QVERIFY(palette.dark());
        palette.follow(nullptr);
        QVERIFY(!palette.dark()); // no desktop to follow: light
    }

    void noPortalIsLight()
    {
        DesktopColorScheme desktop(QDBusConnection::sessionBus(),
                                   QStringLiteral("org.tovrin.test.NoPortal%1").arg(QCoreApplication::applicationPid()));
        // Starts from dark, so the light result must come from follow() and not from the palette's
        // default.
        TovrinColor::shared().setDark(true);
        TovrinColor::shared().follow(&desktop);
        QVERIFY(!TovrinColor::shared().dark());
        // Naming a connection that was never opened gives a disconnected one; the scheme must
        // still construct and report light.
        DesktopColorScheme offline(QDBusConnection(QStringLiteral("never-connected")), PortalSetting::portalService);
        QVERIFY(!offline.prefersDark());
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
