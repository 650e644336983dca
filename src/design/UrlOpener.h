#pragma once

#include <QUrl>
#include <functional>

// Opening links from received content outside the application. Only web links (http, https)
// leave it; everything else (mailto:, file:, javascript:, the application's own schemes) is refused.
namespace UrlOpener {

using Handler = std::function<void(const QUrl &)>;

bool isAllowedOutside(const QUrl &url);

// Opens the URL with the desktop's default application when allowed; returns whether it did.
bool open(const QUrl &url);

// Tests replace the desktop with a recorder; an empty handler restores the desktop.
void setHandler(Handler handler);

} // namespace UrlOpener
