/*
 * Switches the application's start at login on and off by writing, reading and deleting one
 * desktop file in the user's autostart folder. No state is cached: status() reads the file each
 * time, so edits made by the desktop or the user show up at once. What ties the methods together
 * is the owner mark that entryText() writes and isOurs() looks for; status(), unregisterItem() and
 * adoptEarlierEntry() treat a file without it as foreign. Callers go through mainApp(), which
 * returns the test replacement while one is set.
 */
#include "platform/LoginItem.h"

#include "platform/Launch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

namespace {

LoginItem *&replacement()
{
    static LoginItem *item = nullptr;
    return item;
}

// The value of `key` in the [Desktop Entry] group; empty when absent.
QString entryValue(const QByteArray &text, const QString &key)
{
    bool inMainGroup = false;
    QString value;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            // Another group's header ends the main one, so a same-named key under a desktop action
            // is not picked up.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Splits at the first equals sign: "Exec=app --a=b" yields "app --a=b". A line starting
        // with "=" has no key and is skipped; of duplicate keys the last wins.
        if (equals > 0 && line.left(equals).trimmed() == key)
            value = line.mid(equals + 1).trimmed();
    }
    return value;
}

} // namespace

LoginItem &LoginItem::mainApp()
{
    if (LoginItem *item = replacement())
        return *item;
    // Built on the first call that finds no replacement, and never deleted. The id is fixed then,
    // so the application's desktop file name has to be set before that call.
    static XdgAutostartLoginItem *const item = [] {
        QString id = QGuiApplication::desktopFileName();
        if (id.isEmpty())
            id = QCoreApplication::applicationName().toLower();
        auto *made = new XdgAutostartLoginItem(XdgAutostartLoginItem::userConfigHome(), id,
                                               Launch::programPath());
        // Done before the item is handed out, so the first status() already sees an entry carried
        // over from the earlier id.
        made->adoptEarlierEntry(QStringLiteral("tovrin"));
        return made;
    }();
    return *item;
}

void LoginItem::setMainApp(LoginItem *item)
{
    replacement() = item;
}

XdgAutostartLoginItem::XdgAutostartLoginItem(QString configHome, QString applicationId, QString executable)
    : m_configHome(std::move(configHome)), m_applicationId(std::move(applicationId)),
      m_executable(std::move(executable))
{
}

QString XdgAutostartLoginItem::userConfigHome()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment))
        return fromEnvironment;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString XdgAutostartLoginItem::filePath() const
{
    return m_configHome + QStringLiteral("/autostart/") + m_applicationId + QStringLiteral(".desktop");
}

QString XdgAutostartLoginItem::execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString out;
    if (!needsQuotes) {
        out = argument;
    } else {
        // Inside quotes `"`, "`", "$" and "\" take a backslash.
        out = QStringLiteral("\"");
        for (QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                out += u'\\';
            out += c;
        }
        out += u'"';
    }
    // A literal "%" is written "%%"; then the value itself escapes its backslashes.
    out.replace(u'%', QStringLiteral("%%"));
    // Comes last so that it also doubles the backslashes added by quoting: a$b becomes "a\$b"
    // above and "a\\$b" here, and a single backslash in the argument ends as four.
    out.replace(u'\\', QStringLiteral("\\\\"));
    return out;
}

QByteArray XdgAutostartLoginItem::entryText() const
{
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Tovrin\n"
                                  "Comment=Record meetings and lectures\n");
    text += QStringLiteral("Exec=") + execArgument(m_executable) + u'\n';
    text += QStringLiteral("Icon=") + m_applicationId + u'\n';
    text += QStringLiteral("Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n");
    text += QLatin1String(OwnerKey) + QStringLiteral("=true\n");
    return text.toUtf8();
}

bool XdgAutostartLoginItem::isOurs(const QByteArray &text) const
{
    return entryValue(text, QLatin1String(OwnerKey)) == QLatin1String("true");
}

LoginItem::Status XdgAutostartLoginItem::status() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return Status::notRegistered;
    const QByteArray text = file.read(64 * 1024);
    if (!isOurs(text))
        return Status::notRegistered;
    // An absent key reads as empty, which matches neither this test nor the next, so an entry
    // lacking both keys is enabled.
    if (entryValue(text, QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return Status::notRegistered;
    if (entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")).compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return Status::notRegistered;
    return Status::enabled;
}

void XdgAutostartLoginItem::registerItem()
{
    const QString folder = QFileInfo(filePath()).absolutePath();
    if (!QDir().mkpath(folder))
        throw LoginItemError(QStringLiteral("The folder %1 could not be created.").arg(folder));
    // The old entry stays in place until commit() swaps in the complete new one; commit() also
    // fails when an earlier write did, so the write needs no check of its own.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        throw LoginItemError(file.errorString());
    file.write(entryText());
    if (!file.commit())
        throw LoginItemError(file.errorString());
}

void XdgAutostartLoginItem::adoptEarlierEntry(const QString &earlierId)
{
    if (earlierId == m_applicationId || QFileInfo::exists(filePath()))
        return;
    const QString earlierPath = m_configHome + QStringLiteral("/autostart/") + earlierId + QStringLiteral(".desktop");
    QFile earlier(earlierPath);
    if (!earlier.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = earlier.read(64 * 1024);
    earlier.close();
    if (!isOurs(text))
        return;
    QByteArray adopted;
    for (const QByteArray &line : text.split('\n')) {
        if (!adopted.isEmpty())
            adopted += '\n';
        // Lines other than Icon, including Exec and the keys that switch the entry off, are
        // carried over as they stand.
        adopted += line.trimmed().startsWith("Icon=") ? "Icon=" + m_applicationId.toUtf8() : line;
    }
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(adopted);
    // The earlier file goes only once the new one is in place; a failed write therefore leaves the
    // user's setting under the old name.
    if (file.commit())
        QFile::remove(earlierPath);
}

void XdgAutostartLoginItem::unregisterItem()
{
    QFile file(filePath());
    if (!file.exists())
        return;
    // Someone else's entry (or one we cannot read) is theirs to keep.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const bool ours = isOurs(file.read(64 * 1024));
    file.close();
    if (!ours)
        return;
    if (!file.remove())
        throw LoginItemError(file.errorString());
}
