#pragma once

#include <QString>
#include <QStringList>

namespace glimra::app {

//! The per-user settings store: organisation "Kestrel", application "Glimra", sections
//! "Settings" and "Recent File List". Every read and every write opens the store afresh, so
//! nothing is held between them; a missing or unreadable value reads as its default and a
//! write that fails is ignored. User interface thread.
class AppSettings
{
public:
    static const char* const kOrganisation;
    static const char* const kApplication;
    static const char* const kSection;       // "Settings"
    static const char* const kRecentSection; // "Recent File List"

    // The keys of section "Settings".
    static const char* const kSuppressWelcome;
    static const char* const kMacroMin;
    static const char* const kControllerX;
    static const char* const kControllerY;
    static const char* const kFrameX;
    static const char* const kFrameY;
    static const char* const kFrameCx;
    static const char* const kFrameCy;

    //! The integer stored under section and key, read as a signed 32-bit value, or
    //! defaultValue when it is missing or not a number.
    static int readInt(const char* section, const char* key, int defaultValue);
    static void writeInt(const char* section, const char* key, int value);

    //! The recent-file entries "File1" to "File<count>", most recent first; missing entries
    //! are left out.
    static QStringList readRecentFiles(int count);
    //! Writes files as "File1" onwards and removes the entries beyond them, up to count.
    static void writeRecentFiles(const QStringList& files, int count);
};

} // namespace glimra::app
