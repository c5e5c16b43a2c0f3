/*
 * Runs each modal dialog as a local object and turns its outcome into a plain return value.
 * Opening and saving share runFileDialog, which starts in the remembered folder and passes the
 * accepted path to chosenFile. That stores the folder for the next file dialog and turns the shown
 * path into the program's form of the name. The remembered folder is one static string shared by
 * all callers.
 */
#include "dialogs/Dialogs.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/EditProgramDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/WelcomeDialog.h"
#include "model/FileNames.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <filesystem>
#include <string>
#include <system_error>

namespace glimra::app {

namespace {

const char* const kFilter = "Glimra files (*.glm)";
const char* const kDefaultSuffix = "glm";

// The folder of the last file the user chose in any file dialog, for this run.
QString& lastFolder()
{
    static QString folder;
    return folder;
}

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& proposed)
{
    QFileDialog dialog(parent);
    // The folder is set before selectFile below, so a proposed name without a folder lands in it.
    Dialogs::startInLastFolder(dialog);
    dialog.setAcceptMode(mode);
    // Neither dialog requires the file to exist; an open of a missing file is reported by the
    // open itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromLatin1(kFilter));
    // A name typed without a suffix gets this one: "show" becomes "show.glm".
    dialog.setDefaultSuffix(QString::fromLatin1(kDefaultSuffix));
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return Dialogs::chosenFile(dialog);
}

} // namespace

QString Dialogs::lastFolder()
{
    QString& folder = glimra::app::lastFolder();
    // Tested at every call, since the folder may have been removed since it was stored. The
    // fallback is written through the reference and so becomes the remembered folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // Before the first choice: the user's documents, not wherever the program was started.
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    return folder;
}

void Dialogs::rememberFolder(const QString& chosenFile)
{
    // An empty name leaves the remembered folder as it was.
    if (!chosenFile.isEmpty())
        glimra::app::lastFolder() = QFileInfo(chosenFile).absolutePath();
}

void Dialogs::startInLastFolder(QFileDialog& dialog)
{
    dialog.setDirectory(lastFolder());
}

QString Dialogs::chosenFile(const QFileDialog& dialog)
{
    // constFirst() needs a non-empty list; runFileDialog checks that before it calls this.
    const QString shown = dialog.selectedFiles().constFirst();
    // The next dialog is opened on the folder as this one showed it.
    rememberFolder(shown);
    return fileSystemName(shown);
}

// Rebuilds the path part by part in bytes. Each folder is searched under the bytes already found
// for it, so a damaged file name inside a damaged folder name can still be resolved.
QString Dialogs::fileSystemName(const QString& shown)
{
    const QChar replacement(0xFFFD);
    if (!shown.contains(replacement) || !shown.startsWith(QLatin1Char('/')))
        return shown;
    std::string path;
    for (const QString& part : shown.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        std::string bytes = model::fileNameFromText(part.toStdU16String());
        if (part.contains(replacement)) {
            std::error_code error;
            // An empty path means that the first part is being matched, so the root is searched.
            // The error code keeps an unreadable folder from throwing; it ends the loop and the
            // shown path is returned.
            std::filesystem::directory_iterator entry(path.empty() ? std::string("/") : path, error);
            int matches = 0;
            for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
                const std::string name = entry->path().filename().native();
                // Names are compared in decoded form, as the dialog showed them. If a folder holds
                // "caf" plus byte E9 and "caf" plus byte E8, both decode to "caf" plus U+FFFD, the
                // count reaches 2 and the shown path is returned.
                if (QFile::decodeName(QByteArray::fromStdString(name)) == part && ++matches == 1)
                    bytes = name;
            }
            // None, or several names the dialog shows alike: nothing tells which one was meant.
            if (error || matches != 1)
                return shown;
        }
        path += '/';
        path += bytes;
    }
    return QString::fromStdU16String(model::fileNameToText(path));
}

WelcomeAnswer Dialogs::welcome()
{
    // The result of exec() is not needed, because the dialog itself keeps the answer.
    WelcomeDialog dialog;
    dialog.exec();
    return dialog.answer();
}

QString Dialogs::openFileName(QWidget* parent)
{
    return runFileDialog(parent, QFileDialog::AcceptOpen, {});
}

QString Dialogs::saveFileName(QWidget* parent, const QString& proposed)
{
    return runFileDialog(parent, QFileDialog::AcceptSave, proposed);
}

// An empty optional means cancelled, so every number remains usable as a real answer.
std::optional<int> Dialogs::options(QWidget* parent, int macroMin)
{
    OptionsDialog dialog(macroMin, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.macroMin();
}

void Dialogs::about(QWidget* parent)
{
    AboutDialog dialog(parent);
    dialog.exec();
}

bool Dialogs::print(QWidget* parent, QPrinter& printer)
{
    // The dialog writes the user's settings into printer, so the caller prints with that same
    // object.
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool Dialogs::editProgram(QWidget* parent, editor::EditProgramState& state, editor::EditorPrompts& prompts,
                          playback::TimerService& timers)
{
    EditProgramDialog dialog(state, prompts, timers, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace glimra::app
