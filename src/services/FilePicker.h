#pragma once

#include "platform/FileChooser.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

// The application's one file picker: the desktop portal's chooser where a portal runs, else the
// toolkit's widget dialog. Every screen asks through it (areas below this one through
// FileChooser::choose, which reaches the same chooser once install() ran).
namespace FilePicker {
// `chosen` runs once, later, with the picked files; an empty list when cancelled.
void choose(FileChooserRequest request, FileChooser::Chosen chosen);
// One audio or video file to import (the home screen's and the sessions page's "Upload audio"):
// `chosen` runs once with it, or with nothing when cancelled, and never after `context` is gone.
void chooseImport(QObject *context, std::function<void(std::optional<QUrl>)> chosen);
// Makes this picker the process's chooser (the composition root does it at start).
void install();
// Where a request opens: its own folder, else the folder the user last picked from for its kind
// (kept in the user defaults) while it exists, else the XDG folder for the kind, else home.
QString startFolder(const FileChooserRequest &request);

// Tests: every request goes to `fake` instead (recorded in calls()); the files it returns are
// the user's choice, handed back from the event loop. A null fake brings the desktop back.
using Fake = std::function<QList<QUrl>(const FileChooserRequest &)>;
void setFake(Fake fake);
QList<FileChooserRequest> calls();
void clearCalls();
} // namespace FilePicker
