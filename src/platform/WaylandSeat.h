#pragma once

#include <QByteArray>

#include <optional>

// Qt 6.4's Wayland input method reads the text input of the compositor's seat without asking
// whether there is one: on a compositor with no seat (a headless one, a kiosk, some remote
// sessions) the first text laid out or focused ends the process. Where the window may open on
// Wayland and the compositor has no seat, Qt is asked for its own compose input method instead,
// for the application object's start only; a compositor's input method has no keyboard to
// serve there anyway.
namespace WaylandSeat {

// Whether the compositor Qt's Wayland plugin would connect to has a seat; nothing when no
// compositor answers (or the Wayland client library is missing).
std::optional<bool> compositorHasSeat();

// Whether the window may open on Wayland: the platform asked for ("-platform", then
// QT_QPA_PLATFORM) names it, or none is asked for and a Wayland display is set.
bool mayOpenOnWayland(int argc, char **argv);

// Chooses the input method before the application object exists; the environment is put back
// as it was when this goes, once the application object has read it.
class InputMethodChoice
{
public:
    InputMethodChoice(int argc, char **argv);
    ~InputMethodChoice() { restore(); }
    InputMethodChoice(const InputMethodChoice &) = delete;
    InputMethodChoice &operator=(const InputMethodChoice &) = delete;

    // Whether Qt's compose input method was asked for.
    bool composeChosen() const { return m_chosen; }
    void restore();

private:
    bool m_chosen = false;
    std::optional<QByteArray> m_before;
};

} // namespace WaylandSeat
