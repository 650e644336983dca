#pragma once

#include <QString>
#include <QUrl>

// What the chat renderer page may read: its own folder of the application's resources, served
// through its own URL scheme. Plain functions, shared by the page's address (here) and the web
// view module that serves the files.
namespace ChatRendererFiles {

inline constexpr const char *kScheme = "tovrin-chat";
inline constexpr const char *kHost = "renderer";
inline constexpr const char *kResourceFolder = ":/Tovrin/Design/ChatRenderer";

// Whether a request from the page may go out (only the page's own scheme may).
bool isRequestAllowed(const QUrl &url);
// The resource that serves a path of the page's folder, or empty for anything else.
QString resourceFor(const QUrl &url);

} // namespace ChatRendererFiles
