#pragma once

class AppComposition;
class MacClassLectures;

// Hands the sidebar's view model the application's stores and the shell's pieces.
namespace SidebarWiring {
void install(AppComposition &app, MacClassLectures &classes);
}
