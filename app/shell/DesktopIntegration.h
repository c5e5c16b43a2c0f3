#pragma once

#include <QString>

namespace glimra::app {

//! The registration of program files (".glm", "application/x-glimra", "Glimra Document") with
//! the desktop: a freedesktop.org desktop entry, a shared-mime-info package and the icon. An
//! installation puts them in the system's data folders; at start-up the program writes the
//! user's own copies of those that the desktop cannot find, so that a program run from where
//! it was built or unpacked opens its files too. User interface thread.
class DesktopIntegration
{
public:
    static const char* const kMimeType; // "application/x-glimra"
    static const char* const kDesktopFileName;
    static const char* const kMimeFileName;

    //! Writes the missing files under dataHome (the user's XDG data folder) for the program
    //! executable. The MIME package is left out when ".glm" already belongs to another type.
    //! Failures are ignored: the program starts all the same. Returns whether anything was
    //! written.
    static bool registerDocumentType(const QString& dataHome, const QString& executable);

    //! The desktop entry whose open command runs executable with the file as its one argument.
    static QByteArray desktopEntry(const QString& executable);
};

} // namespace glimra::app
