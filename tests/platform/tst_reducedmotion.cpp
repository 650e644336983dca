// The reduced-motion reader against a stand-in desktop portal on the test session bus: the
// value read at start (new and old portals), changes followed while running, and no portal.
#include "platform/ReducedMotion.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

// Plays both ends of the settings conversation in one process: an object registered on the session
// bus answers reads, and a ReducedMotion built with its service name asks them. A case fills in
// the portal's fields first, registers it, then builds the reader, because the read at start takes
// whatever is there. The reads counter tells the case that the question has arrived; later changes
// reach the reader as signals.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariant animations;     // invalid: the portal does not know the key
    bool onlyRead = false;   // a portal before ReadOne
    // Counts calls to both methods, refused ones included.
    int reads = 0;

    // Sends the signal alone: animations keeps its value, so a later read would still give the old
    // one. The QDBusVariant wrapper makes the third argument a D-Bus variant instead of a bare
    // boolean.
    void announce(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(ReducedMotion::portalPath, ReducedMotion::settingsInterface,
                                                         "SettingChanged");
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection::sessionBus().send(signal);
    }

public slots:
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key)
    {
        ++reads;
        if (onlyRead) {
            // The error goes out as the reply, so the value returned after it is not sent.
            sendErrorReply(QDBusError::UnknownMethod, "No such method");
            return {};
        }
        if (!known(nameSpace, key))
            return {};
        return QDBusVariant(animations);
    }
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        ++reads;
        if (!known(nameSpace, key)) {
            sendErrorReply("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return {};
        }
        // One variant inside another, where ReadOne gives a single one: the reader has to unwrap
        // this answer twice.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
    }

private:
    bool known(const QString &nameSpace, const QString &key) const
    {
        if (!animations.isValid() || nameSpace != ReducedMotion::settingNamespace || key != ReducedMotion::settingKey) {
            const_cast<FakePortal *>(this)->sendErrorReply("org.freedesktop.portal.Error.NotFound", "not found");
            return false;
        }
        return true;
    }
};

class TestReducedMotion : public QObject
{
    Q_OBJECT
    int serial = 0;

    // Returns the name to give the reader, or an empty string if registering failed. Process id
    // and serial keep names apart between runs and data rows, as in Portal4242.n1 and then
    // Portal4242.n2.
    QString servePortal(FakePortal &portal)
    {
        const QString name = QStringLiteral("org.tovrin.test.Portal%1.n%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The path holds one object per connection, so an earlier one has to make room.
        bus.unregisterObject(ReducedMotion::portalPath);
        if (!bus.registerObject(ReducedMotion::portalPath, &portal, QDBusConnection::ExportAllSlots)
            || !bus.registerService(name))
            return {};
        return name;
    }

private slots:
    void initTestCase()
    {
        // A skip here skips all the cases.
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs the test session bus (scripts/with-test-services)");
    }

    void readAtStart_data()
    {
        QTest::addColumn<QVariant>("animations");
        QTest::addColumn<bool>("onlyRead");
        QTest::addColumn<bool>("reduce");
        QTest::newRow("animations on") << QVariant(true) << false << false;
        QTest::newRow("animations off") << QVariant(false) << false << true;
        QTest::newRow("older portal, animations off") << QVariant(false) << true << true;
        QTest::newRow("setting unknown") << QVariant() << false << false;
        // As a QVariant this text converts to false, which would read as animations off; only a
        // real boolean may count.
        QTest::newRow("not a boolean") << QVariant(QStringLiteral("false")) << false << false;
    }
    void readAtStart()
    {
        QFETCH(QVariant, animations);
        QFETCH(bool, onlyRead);
        QFETCH(bool, reduce);
        FakePortal portal;
        portal.animations = animations;
        portal.onlyRead = onlyRead;
        const QString service = servePortal(portal);
        QVERIFY(!service.isEmpty());
        ReducedMotion motion(QDBusConnection::sessionBus(), service);
        // An older portal is asked twice: ReadOne is refused, then Read answers.
        QTRY_COMPARE(portal.reads, onlyRead ? 2 : 1);
        if (reduce)
            QTRY_VERIFY(motion.reduceMotion());
        // A "no" is an answer that changed nothing: wait for a further round trip to be sure.
        QDBusConnection::sessionBus().interface()->isServiceRegistered(service);
        QCoreApplication::processEvents();
        QCOMPARE(motion.reduceMotion(), reduce);
        QDBusConnection::sessionBus().unregisterService(service);
    }

    void followsChanges()
    {
        FakePortal portal;
        portal.animations = true;
        const QString service = servePortal(portal);
        QVERIFY(!service.isEmpty());
        ReducedMotion motion(QDBusConnection::sessionBus(), service);
        QSignalSpy changed(&motion, &ReducedMotion::reduceMotionChanged);
        QTRY_COMPARE(portal.reads, 1);

        // Sent ahead of the real key on purpose: once the second signal has taken effect the first
        // has been handled too, so a count of one shows it was ignored.
        portal.announce(ReducedMotion::settingNamespace, "cursor-size", 48);
        portal.announce(ReducedMotion::settingNamespace, ReducedMotion::settingKey, false);
        QTRY_VERIFY(motion.reduceMotion());
        QCOMPARE(changed.size(), 1); // the other key changed nothing
        portal.announce(ReducedMotion::settingNamespace, ReducedMotion::settingKey, true);
        QTRY_VERIFY(!motion.reduceMotion());
        QCOMPARE(changed.size(), 2);
        QDBusConnection::sessionBus().unregisterService(service);
    }

    void noPortalReducesNothing()
    {
        const QString missing = QStringLiteral("org.tovrin.test.NoPortal%1").arg(QCoreApplication::applicationPid());
        ReducedMotion motion(QDBusConnection::sessionBus(), missing);
        QVERIFY(!motion.reduceMotion());
        // A connection name nobody opened gives a disconnected bus, so here even the asking fails.
        ReducedMotion offline(QDBusConnection(QStringLiteral("never-connected")), missing);
        QVERIFY(!offline.reduceMotion());
    }
};

QTEST_GUILESS_MAIN(TestReducedMotion)
#include "tst_reducedmotion.moc"
