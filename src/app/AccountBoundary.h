#pragma once

#include <QString>
#include <QStringList>

class Defaults;

// What happens on this computer when an account ends, so that nothing of one account is shown
// to or kept for the next person who signs in.
namespace AccountBoundary {

// Empties every per-account store and removes their saved entries. Main thread.
void endAccount();

// Removes the user-defaults keys and the list-cache files whose names begin with one of the
// prefixes (exact, case-sensitive). defaults/listCacheFolder: empty for the shared ones.
void removeSaved(const QStringList &prefixes, Defaults *defaults = nullptr, QString listCacheFolder = {});

// Keeps no server reply on disk: removes what an earlier run's reply cache left behind.
void stopKeepingServerReplies(QString cacheFolder = {});

} // namespace AccountBoundary
