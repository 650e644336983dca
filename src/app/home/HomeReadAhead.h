#pragma once

#include <QString>

class Defaults;
class NativeSessionStore;

// The saved session list the home screen's sidebar shows first, read and decoded on a worker
// thread from the top of a signed-in start, beside the application object, the composition and
// the window's compilation, so its rows are there when the home screen is first drawn. The
// file is the one of the user whose profile is kept; the session store's first restore takes
// the read when it is for the account's file (and reads the file itself otherwise).
namespace HomeReadAhead {

// Starts the read when a profile is kept and its saved list exists in the list-cache folder;
// one at a time. It needs no application object: call it before that object is made.
void start(Defaults &defaults, const QString &listCacheFolder);

// Once the application object has set the process's locale, and when a read was started: asks
// on a worker thread for the locale's patterns of the sidebar's dates, so the rows' first
// labelling does not build ICU's pattern generator.
void prepareLabels();

// Hands the read to the store that restores the list (nothing when none was started).
void handTo(NativeSessionStore &store);

} // namespace HomeReadAhead
