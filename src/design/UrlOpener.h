#pragma once

#include <QUrl>
#include <functional>

// Opening links outside the application. Only web and mail links and the application's own
// schemes leave it; everything else (file:, javascript:, custom handlers) is refused.
namespace UrlOpener {

using Handler = std::function<void(const QUrl &)>;

bool isAllowedOutside(const QUrl &url);

// Opens the URL with the desktop's default application when allowed; returns whether it did.
bool open(const QUrl &url);

// Tests replace the desktop with a recorder; an empty handler restores the desktop.
void setHandler(Handler handler);

} // namespace UrlOpener
