#pragma once

#include "platform/Folders.h"

#include <QTemporaryDir>

// Points Folders::current() at a fresh temporary root and starts Defaults::shared() over there;
// the previous folders come back (and the shared defaults start over) when it goes.
class TempFolders
{
public:
    TempFolders();
    ~TempFolders();
    TempFolders(const TempFolders &) = delete;
    TempFolders &operator=(const TempFolders &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    const Folders &folders() const { return m_folders; }
    // A path under the root ("a/b.txt" -> <root>/a/b.txt).
    QString path(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    Folders m_previous;
    Folders m_folders;
};
