#pragma once

#include <QString>
#include <QStringList>

namespace glimra::app {

//! The recent-file list: up to four full paths, the most recent first. Loaded at start-up and
//! saved at exit through AppSettings. User interface thread.
class RecentFileList
{
public:
    static constexpr int kSize = 4;
    //! Command numbers of the File menu's entries, kFirstCommand for the most recent.
    static constexpr int kFirstCommand = 57616;

    void load();
    void save() const;

    //! Puts path at the top; an entry already naming it moves there instead of repeating, and
    //! the oldest entry drops out of a full list.
    void add(const QString& path);
    //! Removes entry index (0 for the most recent); nothing when there is no such entry.
    void remove(int index);

    const QStringList& paths() const { return m_paths; }

private:
    QStringList m_paths;
};

} // namespace glimra::app
