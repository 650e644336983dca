#pragma once

#include <QUrl>

// The app's own version endpoints on the product backend. Neither carries a token.
namespace UpdateCalls {

// The minimum build this app may run as.
QUrl minimumVersionURL(const QUrl &base);
// The page a newer build is downloaded from.
QUrl downloadURL(const QUrl &base);

} // namespace UpdateCalls
