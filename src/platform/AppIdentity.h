#pragma once

// The names the application goes by on the desktop. A person reads the name, "Tovrin": the
// accessibility bus's application, the tray item's title, the notices' sender. The desktop
// matches the windows, the notices and the entry by the reverse-DNS id (the desktop file name,
// TOVRIN_APP_ID). The folders are named by the id too (Folders), whatever the application's name.
namespace AppIdentity {
inline constexpr char name[] = "Tovrin";
// Sets the application's name, display name and desktop file name; before the application
// object, so the window system plugin reads them from the start.
void apply();
} // namespace AppIdentity
