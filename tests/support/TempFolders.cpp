/*
 * Both resets of the shared defaults run while the temporary folders are current: after the swap
 * in construction, before the restore in destruction.
 */
#include "TempFolders.h"

#include "platform/Defaults.h"

TempFolders::TempFolders()
    : m_previous(Folders::current()), m_folders(Folders::under(m_dir.path()))
{
    Folders::setCurrent(m_folders);
    Defaults::resetShared();
}

TempFolders::~TempFolders()
{
    Defaults::resetShared();
    Folders::setCurrent(m_previous);
}

QString TempFolders::path(const QString &relative) const
{
    return m_dir.filePath(relative);
}
