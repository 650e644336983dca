#pragma once

// The application's reverse-DNS id: the desktop entry's name (<id>.desktop), the icons, the
// AppStream metainfo, the autostart entry, the notifications' desktop-entry hint and the folder
// under each XDG root. CMake reads the same line (cmake/Install.cmake).
#define TOVRIN_APP_ID "app.tovrin.Tovrin"
