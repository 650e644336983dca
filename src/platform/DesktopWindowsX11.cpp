// Top-level windows of an X11 display, read over xcb.

#include "DesktopProbes.h"

#include <QHash>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

class X11DesktopWindows final : public DesktopWindows
{
public:
    explicit X11DesktopWindows(const QString &display)
    {
        const QByteArray name = display.toLocal8Bit();
        int screenNumber = 0;
        m_connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        if (!it.rem)
            return;
        m_root = it.data->root;
        m_clientList = atom("_NET_CLIENT_LIST");
        m_netName = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        m_pid = atom("_NET_WM_PID");
    }

    ~X11DesktopWindows() override
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    bool titlesReadable() override { return list().has_value(); }

    QList<DesktopWindowInfo> windows() override
    {
        QList<DesktopWindowInfo> result;
        const std::optional<QList<xcb_window_t>> ids = list();
        if (!ids)
            return result;
        QHash<qint64, ProcessIdentity> owners; // each owner is looked up once per call
        for (xcb_window_t window : *ids) {
            DesktopWindowInfo info;
            info.title = QString::fromUtf8(property(window, m_netName, m_utf8));
            if (info.title.isEmpty())
                info.title = QString::fromLatin1(property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
            if (info.title.isEmpty())
                continue;
            const QByteArray pid = property(window, m_pid, XCB_ATOM_CARDINAL);
            if (pid.size() >= 4)
                info.pid = *reinterpret_cast<const quint32 *>(pid.constData());
            const QByteArray wmClass = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
            const QList<QByteArray> parts = wmClass.split('\0');
            info.windowInstance = QString::fromLatin1(parts.value(0));
            info.windowClass = QString::fromLatin1(parts.value(1));
            if (info.pid > 0) {
                auto found = owners.find(info.pid);
                if (found == owners.end())
                    found = owners.insert(info.pid, processIdentity(info.pid));
                info.binary = found->binary;
                info.flatpakId = found->flatpakId;
            }
            result.append(info);
        }
        return result;
    }

private:
    bool usable() const { return m_connection && !xcb_connection_has_error(m_connection) && m_root; }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, qstrlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        if (name == XCB_ATOM_NONE)
            return {};
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 4096), nullptr);
        QByteArray value;
        if (reply && reply->type == type) {
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        }
        std::free(reply);
        return value;
    }

    // The window manager's list of managed windows, else the root's children (no manager).
    std::optional<QList<xcb_window_t>> list()
    {
        if (!usable())
            return std::nullopt;
        QList<xcb_window_t> ids;
        const QByteArray managed = property(m_root, m_clientList, XCB_ATOM_WINDOW);
        if (!managed.isEmpty()) {
            const auto *data = reinterpret_cast<const xcb_window_t *>(managed.constData());
            for (qsizetype i = 0; i < managed.size() / qsizetype(sizeof(xcb_window_t)); ++i)
                ids.append(data[i]);
            return ids;
        }
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            ids.append(children[i]);
        std::free(tree);
        return ids;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_clientList = XCB_ATOM_NONE;
    xcb_atom_t m_netName = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_pid = XCB_ATOM_NONE;
};

// On Wayland other programs' windows are not ours to read.
class UnreadableWindows final : public DesktopWindows
{
public:
    bool titlesReadable() override { return false; }
    QList<DesktopWindowInfo> windows() override { return {}; }
};

} // namespace

std::unique_ptr<DesktopWindows> DesktopWindows::x11(const QString &display)
{
    return std::make_unique<X11DesktopWindows>(display);
}

std::unique_ptr<DesktopWindows> DesktopWindows::forSession()
{
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    if (session == "wayland" || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::make_unique<UnreadableWindows>();
    return std::make_unique<X11DesktopWindows>(qEnvironmentVariable("DISPLAY"));
}
