#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opening a file that came from someone else (a teammate's reply file): the desktop opens it in
// the application registered for its type, unless it could run as a program (a launcher, a
// script, an executable, or anything with an execute bit); such a file is shown in its folder
// instead, so one click never runs what another person sent.
namespace ReceivedFileOpener {

// True when opening the file could run it: its type (by name and content) is a program, script
// or launcher, or it carries an execute permission.
bool couldRun(const QString &path);

// What opening the file does: the file itself, or its folder.
QUrl target(const QString &path);

// Hands target(path) to the desktop; false when the file does not exist.
bool open(const QString &path);

// Tests replace the desktop with a recorder; an empty handler restores the desktop.
using Handler = std::function<void(const QUrl &)>;
void setHandler(Handler handler);

} // namespace ReceivedFileOpener
