/*
 * Hands a request for files to whichever chooser is installed, and provides one such chooser that
 * talks to the desktop portal over the session bus. choose() widens the name filters and wraps the
 * caller's callback before passing both on. On the portal side, open() builds the call from
 * method() and options(), and a PortalRequest waits for the Response signal, whose arguments
 * results() turns into URLs. The portal answers in two steps: the call's reply brings only a
 * request handle, and the picked files come later in the signal. The installed chooser is the one
 * piece of state kept between requests.
 */
#include "platform/FileChooser.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

// ---- Name filters ---------------------------------------------------------------------------

std::pair<QString, QStringList> FileChooser::splitNameFilter(const QString &filter)
{
    // The pattern group may hold no parentheses and must end the text, so only the last pair
    // counts: "Images (raw) (*.dng)" gives the label "Images (raw)" and the pattern "*.dng".
    static const QRegularExpression form(u"^(.*?)\\s*\\(([^()]*)\\)\\s*$"_s);
    const QRegularExpressionMatch match = form.match(filter);
    if (!match.hasMatch())
        return {QString(), filter.split(u' ', Qt::SkipEmptyParts)};
    return {match.captured(1), match.captured(2).split(u' ', Qt::SkipEmptyParts)};
}

QStringList FileChooser::withBothCases(const QStringList &filters)
{
    QStringList out;
    for (const QString &filter : filters) {
        const auto [label, patterns] = splitNameFilter(filter);
        QStringList both;
        for (const QString &pattern : patterns) {
            // The pattern as written stays first, then come its lower and upper forms: "*.Jpg"
            // gives "*.Jpg *.jpg *.JPG".
            QStringList forms{pattern};
            if (pattern.startsWith("*."_L1))
                forms << u"*."_s + pattern.mid(2).toLower() << u"*."_s + pattern.mid(2).toUpper();
            // Dropping repeats keeps "*.pdf" at two forms, and makes a second pass over widened
            // filters change nothing. filters() relies on that, since choose() may have widened
            // them already.
            for (const QString &form : forms)
                if (!both.contains(form))
                    both << form;
        }
        out << (label.isEmpty() ? both.join(u' ') : label + u" ("_s + both.join(u' ') + u')');
    }
    return out;
}

QString FileChooser::nameFilter(const QString &label, const QStringList &suffixes)
{
    QStringList patterns;
    for (QString suffix : suffixes) {
        // "pdf", ".pdf" and "*.pdf" all end up as "pdf". A suffix of only stars and dots becomes
        // empty and is dropped.
        while (suffix.startsWith(u'*') || suffix.startsWith(u'.'))
            suffix.remove(0, 1);
        if (!suffix.isEmpty())
            patterns << u"*."_s + suffix;
    }
    return withBothCases({label + u" ("_s + patterns.join(u' ') + u')'}).value(0);
}

// ---- The installed chooser --------------------------------------------------------------------

namespace {
FileChooser::Chooser &installed()
{
    // Built on first use, so setChooser() does not depend on the order in which static objects are
    // set up.
    static FileChooser::Chooser chooser;
    return chooser;
}
} // namespace

void FileChooser::setChooser(Chooser chooser)
{
    installed() = std::move(chooser);
}

bool FileChooser::hasChooser()
{
    return bool(installed());
}

void FileChooser::choose(FileChooserRequest request, Chosen chosen)
{
    request.nameFilters = withBothCases(request.nameFilters);
    // Whatever the chooser does, the caller hears once and from the event loop, never inside
    // its own call.
    auto once = std::make_shared<Chosen>(std::move(chosen));
    // A std::function may be copied, so all copies of the answer share one callback through the
    // pointer. Emptying it before the run means a second answer, or one given from inside the
    // callback, finds nothing to call.
    Chosen answer = [once](QList<QUrl> urls) {
        QTimer::singleShot(0, qApp, [once, urls = std::move(urls)] {
            if (Chosen run = std::exchange(*once, nullptr))
                run(urls);
        });
    };
    if (!installed()) {
        qWarning("No file chooser is installed; the request is cancelled");
        answer({});
        return;
    }
    installed()(request, answer);
}

// ---- The desktop portal -----------------------------------------------------------------------

namespace {
const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString chooserInterface = u"org.freedesktop.portal.FileChooser"_s;
const QString requestInterface = u"org.freedesktop.portal.Request"_s;

void registerTypes()
{
    // D-Bus can only marshal custom types that are registered, the inner pair and lists included.
    // The static makes this happen once, however many requests are built.
    static const bool done = [] {
        qDBusRegisterMetaType<std::pair<uint, QString>>();
        qDBusRegisterMetaType<QList<std::pair<uint, QString>>>();
        qDBusRegisterMetaType<FileChooserPortal::Filter>();
        qDBusRegisterMetaType<QList<FileChooserPortal::Filter>>();
        return true;
    }();
    Q_UNUSED(done);
}

// A folder or file path as the portal takes it: bytes ending in a NUL.
QByteArray pathBytes(const QString &path)
{
    QByteArray bytes = path.toUtf8();
    bytes.append('\0');
    return bytes;
}

// The portal's identifier of the window the chooser belongs to ("x11:<id>"), or none.
QString parentWindow()
{
    // The "x11:" form means something only for an X11 window; elsewhere the empty string tells the
    // portal there is no parent.
    if (QGuiApplication::platformName() != "xcb"_L1)
        return {};
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        return {};
    // The window id is written in hexadecimal without a prefix: 0x3a00007 becomes "x11:3a00007".
    return u"x11:"_s + QString::number(window->winId(), 16);
}

// Waits for the Response signal on one request handle.
class PortalRequest : public QObject
{
    Q_OBJECT
public:
    // Owned by the application object as a fallback; normally the request deletes itself through
    // finish().
    PortalRequest(FileChooser::Chosen chosen, std::function<void()> failed)
        : QObject(qApp), m_chosen(std::move(chosen)), m_failed(std::move(failed))
    {
    }

    // Called first with the expected handle and again with the one the portal returned. The same
    // path keeps the existing subscription, as a second one would deliver the signal twice;
    // another path replaces it.
    bool listen(const QString &path)
    {
        if (path == m_path)
            return true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!m_path.isEmpty())
            bus.disconnect(QString(), m_path, requestInterface, u"Response"_s, this,
                           SLOT(response(uint, QVariantMap)));
        m_path = path;
        return bus.connect(QString(), m_path, requestInterface, u"Response"_s, this,
                           SLOT(response(uint, QVariantMap)));
    }

    void fail()
    {
        // finish() only schedules the deletion, so m_failed is still there to be called
        // afterwards.
        finish();
        if (m_failed)
            m_failed();
    }

public Q_SLOTS:
    void response(uint code, const QVariantMap &results)
    {
        // An empty list is a cancel and still goes to m_chosen; only nullopt takes the failure
        // path. So one of the two callbacks runs for a response, not both.
        const std::optional<QList<QUrl>> urls = FileChooserPortal::results(code, results);
        if (!urls)
            return fail();
        finish();
        if (m_chosen)
            m_chosen(*urls);
    }

private:
    // Unsubscribes first so that no further signal arrives. The deletion is deferred because this
    // runs inside the object's own slot or a callback that still uses it.
    void finish()
    {
        if (!m_path.isEmpty())
            QDBusConnection::sessionBus().disconnect(QString(), m_path, requestInterface, u"Response"_s, this,
                                                     SLOT(response(uint, QVariantMap)));
        m_path.clear();
        deleteLater();
    }

    FileChooser::Chosen m_chosen;
    std::function<void()> m_failed;
    QString m_path;
};
} // namespace

QDBusArgument &operator<<(QDBusArgument &out, const FileChooserPortal::Filter &filter)
{
    // Label, then rules, inside one structure gives the portal's (sa(us)); operator>> must read
    // them in the same order.
    out.beginStructure();
    out << filter.label << filter.rules;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, FileChooserPortal::Filter &filter)
{
    in.beginStructure();
    in >> filter.label >> filter.rules;
    in.endStructure();
    return in;
}

bool FileChooserPortal::available()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(portalService))
        return true;
    // A portal that is not running still counts when the bus can start it, which the first call to
    // it then does.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(portalService);
}

QString FileChooserPortal::method(const FileChooserRequest &request)
{
    // OpenFile and OpenFiles share one portal method; the "multiple" option set in options() tells
    // them apart.
    return request.mode == FileChooserRequest::Mode::SaveFile ? u"SaveFile"_s : u"OpenFile"_s;
}

QList<FileChooserPortal::Filter> FileChooserPortal::filters(const FileChooserRequest &request)
{
    QList<Filter> out;
    for (const QString &filter : FileChooser::withBothCases(request.nameFilters)) {
        const auto [label, patterns] = FileChooser::splitNameFilter(filter);
        // A filter without a label shows its own text, so "*.txt" appears in the chooser as "*.txt
        // *.TXT".
        Filter entry{label.isEmpty() ? filter : label, {}};
        for (const QString &pattern : patterns)
            entry.rules.append({0u, pattern});
        // A filter with a label but no patterns, such as "Documents ()", would match nothing and
        // is left out.
        if (!entry.rules.isEmpty())
            out.append(entry);
    }
    return out;
}

QVariantMap FileChooserPortal::options(const FileChooserRequest &request, const QString &handleToken)
{
    // Must come before the message is sent, since the filter values below need their D-Bus
    // marshalling registered.
    registerTypes();
    QVariantMap options{{u"handle_token"_s, handleToken}, {u"modal"_s, true}};
    if (!request.acceptLabel.isEmpty())
        options.insert(u"accept_label"_s, request.acceptLabel);
    if (request.mode == FileChooserRequest::Mode::OpenFiles)
        options.insert(u"multiple"_s, true);
    const QList<Filter> list = filters(request);
    // The preselected filter has to be one of those listed, so both options are set together or
    // not at all.
    if (!list.isEmpty()) {
        options.insert(u"filters"_s, QVariant::fromValue(list));
        options.insert(u"current_filter"_s, QVariant::fromValue(list.first()));
    }
    // Only an explicit folder is passed on. request.kind is not read here, so without a folder the
    // portal decides where to open.
    if (!request.folder.isEmpty())
        options.insert(u"current_folder"_s, pathBytes(request.folder));
    if (request.mode == FileChooserRequest::Mode::SaveFile && !request.suggestedName.isEmpty())
        options.insert(u"current_name"_s, request.suggestedName);
    return options;
}

std::optional<QList<QUrl>> FileChooserPortal::results(uint response, const QVariantMap &results)
{
    // 0 is success, 1 a cancel by the user, and any other code a failure.
    if (response == 1)
        return QList<QUrl>{};
    if (response != 0)
        return std::nullopt;
    QList<QUrl> urls;
    // A missing "uris" entry gives an empty list, which the caller sees just like a cancel.
    for (const QString &uri : results.value(u"uris"_s).toStringList()) {
        const QUrl url(uri);
        // Only local files: the rest of the application reads and writes paths.
        if (url.isValid() && url.isLocalFile())
            urls.append(url);
    }
    return urls;
}

void FileChooserPortal::open(const FileChooserRequest &request, FileChooser::Chosen chosen,
                             std::function<void()> failed)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Nothing here deletes the request: it lives until a response or a failed call makes it finish
    // itself.
    auto *pending = new PortalRequest(std::move(chosen), std::move(failed));
    // The token becomes the last element of an object path, where hyphens and braces are not
    // allowed; Id128 writes the UUID as 32 plain hex digits. A new one for each call keeps
    // requests apart.
    const QString token = u"tovrin"_s + QUuid::createUuid().toString(QUuid::Id128);
    // Listen on the handle the portal will use before asking, so a fast answer is not missed.
    QString sender = bus.baseService();
    // The portal builds the handle from the caller's unique bus name without its colon and with
    // dots as underscores: ":1.42" becomes "1_42".
    sender.remove(0, sender.startsWith(u':') ? 1 : 0).replace(u'.', u'_');
    pending->listen(u"/org/freedesktop/portal/desktop/request/"_s + sender + u'/' + token);

    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface, method(request));
    call << parentWindow() << request.title << options(request, token);
    // As a child of the request, the watcher goes with it if the Response signal arrives and
    // finishes the request before the reply is handled.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), pending);
    QPointer<PortalRequest> guard = pending;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, pending, [guard](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (!guard)
            return;
        // When the call itself fails, no Response signal will follow, so the request has to be
        // ended here.
        if (reply.isError()) {
            qInfo("The desktop portal's file chooser did not answer: %s", qPrintable(reply.error().message()));
            guard->fail();
            return;
        }
        // An older portal may pick another handle.
        guard->listen(reply.value().path());
    });
}

#include "FileChooser.moc"
