/*
 * Reads and writes per-user integers and the recent-file list through short-lived QSettings
 * objects. open() picks the store, the calling method enters its section as a group, and the
 * object's destructor writes changes out.
 */
#include "settings/AppSettings.h"

#include <QSettings>
#include <cstdint>

namespace glimra::app {

// These strings are the names in the store; changing one makes values saved under the old name
// read as missing.
const char* const AppSettings::kOrganisation = "Kestrel";
const char* const AppSettings::kApplication = "Glimra";
const char* const AppSettings::kSection = "Settings";
const char* const AppSettings::kRecentSection = "Recent File List";
const char* const AppSettings::kSuppressWelcome = "SuppressWelcome";
const char* const AppSettings::kMacroMin = "MacroMin";
const char* const AppSettings::kControllerX = "ControllerX";
const char* const AppSettings::kControllerY = "ControllerY";
const char* const AppSettings::kFrameX = "frame.x";
const char* const AppSettings::kFrameY = "frame.y";
const char* const AppSettings::kFrameCx = "frame.cx";
const char* const AppSettings::kFrameCy = "frame.cy";

namespace {

// Opened for each access: another copy of the store's file may have changed it meanwhile.
QSettings open()
{
    // QSettings cannot be copied; returning the temporary directly builds it in the caller.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope,
                     QString::fromLatin1(AppSettings::kOrganisation),
                     QString::fromLatin1(AppSettings::kApplication));
}

QString fileKey(int entry)
{
    return QStringLiteral("File%1").arg(entry);
}

} // namespace

int AppSettings::readInt(const char* section, const char* key, int defaultValue)
{
    QSettings settings = open();
    settings.beginGroup(QString::fromLatin1(section));
    const QVariant value = settings.value(QString::fromLatin1(key));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    // Read as 64 bits so that signed and unsigned 32-bit forms both fit: 4294967295 passes the
    // check, 4294967296 gives the default.
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < INT32_MIN || number > UINT32_MAX)
        return defaultValue;
    // A 32-bit value read back as signed: 4294967295 is -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

void AppSettings::writeInt(const char* section, const char* key, int value)
{
    QSettings settings = open();
    settings.beginGroup(QString::fromLatin1(section));
    settings.setValue(QString::fromLatin1(key), value);
}

QStringList AppSettings::readRecentFiles(int count)
{
    QSettings settings = open();
    settings.beginGroup(QString::fromLatin1(kRecentSection));
    QStringList files;
    for (int entry = 1; entry <= count; ++entry) {
        // Gaps close up: with File1 and File3 stored, the result has two paths and File3 is at
        // index 1.
        const QString path = settings.value(fileKey(entry)).toString();
        if (!path.isEmpty())
            files << path;
    }
    return files;
}

void AppSettings::writeRecentFiles(const QStringList& files, int count)
{
    QSettings settings = open();
    settings.beginGroup(QString::fromLatin1(kRecentSection));
    // With two files and a count of 4, File1 and File2 are written and File3 and File4 removed, so
    // older entries do not return; files past count are not written.
    for (int entry = 1; entry <= count; ++entry) {
        if (entry <= files.size())
            settings.setValue(fileKey(entry), files.at(entry - 1));
        else
            settings.remove(fileKey(entry));
    }
}

} // namespace glimra::app
