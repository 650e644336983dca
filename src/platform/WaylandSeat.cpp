/*
 * Decides, before Qt starts, whether to switch its input method through the environment.
 * InputMethodChoice first checks the variable and the likely platform, and only then opens a short
 * connection of its own to ask the compositor for a seat. restore() undoes the switch from the
 * state kept in m_chosen and m_before.
 */
#include "platform/WaylandSeat.h"

#include <QtGlobal>

#include <cstring>
#include <dlfcn.h>
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>

namespace WaylandSeat {

namespace {

// The client library is opened here, not linked: an X11 start never loads it, and on Wayland
// Qt's plugin loads the same library right after.
struct Client
{
    void *library = nullptr;
    decltype(&wl_display_connect) connect = nullptr;
    decltype(&wl_display_disconnect) disconnect = nullptr;
    decltype(&wl_display_roundtrip) roundtrip = nullptr;
    decltype(&wl_proxy_marshal_flags) marshalFlags = nullptr;
    decltype(&wl_proxy_get_version) version = nullptr;
    decltype(&wl_proxy_add_listener) addListener = nullptr;
    decltype(&wl_proxy_destroy) destroy = nullptr;
    const wl_interface *registryInterface = nullptr;

    Client()
    {
        library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        find(connect, "wl_display_connect");
        find(disconnect, "wl_display_disconnect");
        find(roundtrip, "wl_display_roundtrip");
        find(marshalFlags, "wl_proxy_marshal_flags");
        find(version, "wl_proxy_get_version");
        find(addListener, "wl_proxy_add_listener");
        find(destroy, "wl_proxy_destroy");
        registryInterface = static_cast<const wl_interface *>(dlsym(library, "wl_registry_interface"));
    }
    ~Client()
    {
        if (library)
            dlclose(library);
    }
    template<typename F>
    void find(F &function, const char *name)
    {
        function = reinterpret_cast<F>(dlsym(library, name));
    }
    bool complete() const
    {
        // One missing symbol, such as wl_proxy_marshal_flags in an older library, makes the whole
        // table unusable, so no pointer is called unchecked.
        return connect && disconnect && roundtrip && marshalFlags && version && addListener && destroy && registryInterface;
    }
};

// Runs inside the roundtrip, once for each global the compositor announces; data points to the
// caller's seat flag.
void announced(void *data, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "wl_seat") == 0)
        *static_cast<bool *>(data) = true;
}

void withdrawn(void *, wl_registry *, uint32_t) {}

const wl_registry_listener registryListener = {announced, withdrawn};

// A substring test, so "wayland-egl" and a list such as "xcb;wayland" both count.
bool namesWayland(const QByteArray &platform)
{
    return platform.contains("wayland");
}

} // namespace

std::optional<bool> compositorHasSeat()
{
    // Declared first so that the library is closed last, after the display is disconnected.
    const Client client;
    if (!client.complete())
        return std::nullopt;
    wl_display *display = client.connect(nullptr);
    if (!display)
        return std::nullopt;
    // wl_display_get_registry, spelled out: the header's inline form would link the library.
    auto *registry = client.marshalFlags(reinterpret_cast<wl_proxy *>(display), WL_DISPLAY_GET_REGISTRY,
                                         client.registryInterface,
                                         client.version(reinterpret_cast<wl_proxy *>(display)), 0, nullptr);
    bool seat = false;
    std::optional<bool> answer;
    // The compositor announces its globals before it answers the roundtrip, so one is enough for a
    // final yes or no. If any step fails, the answer stays empty instead of becoming false.
    if (registry
        && client.addListener(registry, reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener *>(&registryListener)), &seat) == 0
        && client.roundtrip(display) >= 0)
        answer = seat;
    // The registry proxy belongs to the display, so it goes before the connection does.
    if (registry)
        client.destroy(registry);
    client.disconnect(display);
    return answer;
}

bool mayOpenOnWayland(int argc, char **argv)
{
    // The bound leaves room for a value: a trailing "-platform" is ignored. The first match
    // decides, even over the environment.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return namesWayland(argv[i + 1]);
    }
    const QByteArray asked = qgetenv("QT_QPA_PLATFORM");
    if (!asked.isEmpty())
        return namesWayland(asked);
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

InputMethodChoice::InputMethodChoice(int argc, char **argv)
{
    // Another input method asked for by name replaces the Wayland one already.
    const QByteArray asked = qgetenv("QT_IM_MODULE");
    if (!asked.isEmpty() && asked != "wayland")
        return;
    // An unknown answer counts as having a seat, so only a definite no changes the environment.
    // The compositor is not contacted when Wayland is ruled out.
    if (!mayOpenOnWayland(argc, argv) || compositorHasSeat().value_or(true))
        return;
    // Tells a variable that was set but empty from one that was unset, so restore() can bring back
    // either.
    if (qEnvironmentVariableIsSet("QT_IM_MODULE"))
        m_before = asked;
    qputenv("QT_IM_MODULE", "compose");
    m_chosen = true;
}

void InputMethodChoice::restore()
{
    if (!m_chosen)
        return;
    // Cleared first, so a later call, such as the destructor's, leaves the environment alone.
    m_chosen = false;
    if (m_before)
        qputenv("QT_IM_MODULE", *m_before);
    else
        qunsetenv("QT_IM_MODULE");
}

} // namespace WaylandSeat
