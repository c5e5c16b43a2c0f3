#pragma once

#include <QString>

namespace glimra::app {

//! The marker of a running copy of the program: a lock file named after the program's own
//! GUID in the user's runtime folder. The copy that creates it holds it until it ends; a copy
//! that finds it held by a live process is a second copy. A marker left by a copy that died
//! is taken over. User interface thread.
//!
//! The hold is the system's advisory lock on the open file, which the system lets go when its
//! holder ends however it ends: nothing is written into the file and nothing has to wait for
//! the disk, so the check costs the start-up next to nothing.
class SingleInstance
{
public:
    //! The program's own GUID; the same in every build that must exclude the others.
    static const char* const kGuid;

    //! The user's runtime folder, where the marker lies.
    static QString defaultFolder();

    //! Creates the marker in folder, or finds it held.
    explicit SingleInstance(const QString& folder);
    //! Releases the marker if this copy holds it.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    //! Another copy holds the marker. A marker that could not be made at all (no runtime
    //! folder) does not stop the program.
    bool alreadyExisted() const { return m_alreadyExisted; }

private:
    int m_fd = -1; // the open marker while this copy holds it
    bool m_alreadyExisted = false;
};

} // namespace glimra::app
