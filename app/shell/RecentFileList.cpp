/*
 * The list is edited in memory, and changes by add() or remove() reach AppSettings only through
 * save().
 */
#include "shell/RecentFileList.h"

#include "settings/AppSettings.h"

namespace glimra::app {

void RecentFileList::load()
{
    m_paths = AppSettings::readRecentFiles(kSize);
}

void RecentFileList::save() const
{
    AppSettings::writeRecentFiles(m_paths, kSize);
}

void RecentFileList::add(const QString& path)
{
    if (path.isEmpty())
        return;
    // With A, B, C, D held, adding C gives C, A, B, D.
    m_paths.removeAll(path);
    m_paths.prepend(path);
    while (m_paths.size() > kSize)
        m_paths.removeLast();
}

void RecentFileList::remove(int index)
{
    if (index >= 0 && index < m_paths.size())
        m_paths.removeAt(index);
}

} // namespace glimra::app
