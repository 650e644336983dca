// A stand-in for the desktop portal's Settings interface, in a process of its own as a user's
// session runs it: it takes the portal's well-known name on the session bus, answers ReadOne,
// Read and ReadAll from its values, and changes a value (sending SettingChanged) for each line
// read from its standard input:
//   <namespace> <key> u <number>   an unsigned 32-bit value (color-scheme)
//   <namespace> <key> b true|false  a truth value (enable-animations)
// It prints "ready" once it owns the name and "sent" after each change.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QHash>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

using Values = QHash<QString, QHash<QString, QVariant>>;

class Portal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
    Q_PROPERTY(uint version READ version)

public:
    Values values;

    uint version() const { return 2; }

    void change(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        values[nameSpace][key] = value;
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        QDBusConnection::sessionBus().send(signal);
    }

public slots:
    QDBusVariant ReadOne(const QString &nameSpace, const QString &key)
    {
        if (!known(nameSpace, key))
            return {};
        return QDBusVariant(values[nameSpace][key]);
    }
    // The older call wraps the value once more.
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        if (!known(nameSpace, key))
            return {};
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values[nameSpace][key])));
    }

private:
    bool known(const QString &nameSpace, const QString &key)
    {
        if (values.value(nameSpace).contains(key))
            return true;
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return false;
    }
};

// "u 1" or "b false" as the value the portal sends.
QVariant parseValue(const QString &type, const QString &text)
{
    if (type == QLatin1String("u"))
        return QVariant::fromValue(text.toUInt());
    if (type == QLatin1String("b"))
        return QVariant(text == QLatin1String("true"));
    return QVariant(text);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fputs("no session bus\n", stderr);
        return 1;
    }
    Portal portal;
    // Initial values as arguments, three at a time: <namespace> <key> <type>=<value>.
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i + 2 < arguments.size(); i += 3) {
        const QString typed = arguments[i + 2];
        portal.values[arguments[i]][arguments[i + 1]] = parseValue(typed.section(u'=', 0, 0), typed.section(u'=', 1));
    }
    if (!bus.registerObject(path, &portal, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "could not take the portal's name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[512];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) { // the test closed our input: done
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(chunk, got);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QStringList words = QString::fromUtf8(pending.left(end)).split(u' ', Qt::SkipEmptyParts);
            pending.remove(0, end + 1);
            if (words.size() != 4)
                continue;
            portal.change(words[0], words[1], parseValue(words[2], words[3]));
            // A round trip to the bus: the signal has left before the test hears "sent".
            bus.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
            std::puts("sent");
            std::fflush(stdout);
        }
    });
    return app.exec();
}

#include "FakeSettingsPortal.moc"
