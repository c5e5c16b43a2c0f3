#include "dialogs/Dialogs.h"

#include "dialogs/AboutDialog.h"
#include "dialogs/EditProgramDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/WelcomeDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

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
    Dialogs::startInLastFolder(dialog);
    dialog.setAcceptMode(mode);
    // Neither dialog requires the file to exist; an open of a missing file is reported by the
    // open itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QString::fromLatin1(kFilter));
    dialog.setDefaultSuffix(QString::fromLatin1(kDefaultSuffix));
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    Dialogs::rememberFolder(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString Dialogs::lastFolder()
{
    QString& folder = glimra::app::lastFolder();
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
    if (!chosenFile.isEmpty())
        glimra::app::lastFolder() = QFileInfo(chosenFile).absolutePath();
}

void Dialogs::startInLastFolder(QFileDialog& dialog)
{
    dialog.setDirectory(lastFolder());
}

WelcomeAnswer Dialogs::welcome()
{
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
