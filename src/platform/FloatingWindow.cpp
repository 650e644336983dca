/*
 * Asks the window manager for a sticky, topmost window by sending two client messages to the X11
 * root window, over the connection Qt already holds.
 */
#include "FloatingWindow.h"

#include <QGuiApplication>
#include <QWindow>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Waits for the server's answer. The 0 lets the server create an unknown name; a failed request
// gives XCB_ATOM_NONE. The reply belongs to the caller, and free() accepts null.
xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void sendToRoot(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<uint32_t> data)
{
    // Zeroed first, so values not given stay 0. The message holds five 32-bit values, so data may
    // have no more.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    for (uint32_t value : data)
        event.data.data32[i++] = value;
    // The window manager selects these masks on the root window, which is how it receives the
    // message.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

void keepAboveOnAllDesktops(QWindow *window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    constexpr uint32_t add = 1, sourceApplication = 1, allDesktops = 0xFFFFFFFF;
    // One state message can name two properties, so sticky and above travel together.
    sendToRoot(connection, root, id, internAtom(connection, "_NET_WM_STATE"),
               {add, internAtom(connection, "_NET_WM_STATE_STICKY"), internAtom(connection, "_NET_WM_STATE_ABOVE"),
                sourceApplication, 0});
    sendToRoot(connection, root, id, internAtom(connection, "_NET_WM_DESKTOP"), {allDesktops, sourceApplication, 0, 0, 0});
    // xcb buffers requests; without this they might sit unsent.
    xcb_flush(connection);
}
