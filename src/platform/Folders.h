#pragma once

#include <QString>

// The application's folders. Every root can be replaced, so tests never touch the home folder.
//   applicationSupport: QStandardPaths::AppDataLocation
//   caches:             QStandardPaths::CacheLocation
//   temporary:          a private (0700) folder under the caches folder, created on first use
//   config:             where the user-defaults file lives
struct Folders
{
    QString applicationSupport;
    QString caches;
    QString temporary;
    QString config;

    static Folders standard();
    // Every folder under one root (tests).
    static Folders under(const QString &root);

    static const Folders &current();
    static void setCurrent(const Folders &folders);

    // Creates the folder (and its parents) private to the user: 0700. Returns false on failure.
    static bool makePrivateDir(const QString &path);
    // The temporary folder, created private to the user when missing.
    QString ensureTemporary() const;
};
