#pragma once

class QWindow;

// Asks the X11 window manager to keep a shown window above the others and on every desktop
// (workspace). Does nothing elsewhere: on Wayland the compositor decides.
void keepAboveOnAllDesktops(QWindow *window);
