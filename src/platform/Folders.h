#pragma once

#include <QString>

// The application's folders, one level under each XDG root, named by the application id.
// Every root can be replaced, so tests never touch the home folder.
//   applicationSupport: $XDG_DATA_HOME/<id>
//   caches:             $XDG_CACHE_HOME/<id> (the list cache, the reply cache, temporary files)
//   temporary:          a private (0700) folder under the caches folder, created on first use
//   config:             $XDG_CONFIG_HOME/<id>, where the user-defaults file lives
struct Folders
{
    QString applicationSupport;
    QString caches;
    QString temporary;
    QString config;

    static Folders standard();
    // Where earlier versions kept the same things: <root>/Tovrin/Tovrin, the list cache in the
    // data folder.
    static Folders earlier();
    // Moves what the earlier places hold to the current ones, once: a folder that exists only in
    // the earlier place is renamed, one that exists in both takes the entries it lacks; emptied
    // earlier folders (and their "Tovrin" parent, when empty) are removed. The list cache moves
    // from <applicationSupport>/ListCache to <caches>/ListCache. Returns false when something
    // could not be moved (it is left where it was).
    static bool moveFromEarlierPlaces(const Folders &earlier, const Folders &now);
    // Every folder under one root (tests).
    static Folders under(const QString &root);

    static const Folders &current();
    static void setCurrent(const Folders &folders);

    // Creates the folder (and its parents) private to the user: 0700. Returns false on failure.
    static bool makePrivateDir(const QString &path);
    // The temporary folder, created private to the user when missing.
    QString ensureTemporary() const;
};
