#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opening a file that came from someone else (a teammate's reply file): the desktop opens it in
// the application registered for its type, or, when the caller found it could run as a program
// (a launcher, a script, an executable), shows its folder instead, so one click never runs what
// another person sent.
namespace ReceivedFileOpener {

// What opening does: the file itself, or its folder.
QUrl target(const QString &path, bool showFolderOnly);

// Hands target() to the desktop; false when the file does not exist.
bool open(const QString &path, bool showFolderOnly);

// Tests replace the desktop with a recorder; an empty handler restores the desktop.
using Handler = std::function<void(const QUrl &)>;
void setHandler(Handler handler);

} // namespace ReceivedFileOpener
