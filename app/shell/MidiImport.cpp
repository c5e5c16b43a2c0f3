#include "shell/MidiImport.h"

#include "controllerwindow/CController.h"
#include "dialogs/Dialogs.h"
#include "midiimport/MidiConversion.h"
#include "midiimport/MidiReadRecord.h"
#include "model/FileNames.h"
#include "shell/FileCommands.h"
#include "shell/MidiImportUi.h"
#include "view/CGlimraView.h"

#include <QFile>
#include <QFileDialog>
#include <filesystem>

namespace glimra::app {

QString MidiImport::chooseMidiFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Open"));
    Dialogs::startInLastFolder(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("MIDI files (*.mid)"));
    dialog.setDefaultSuffix(QStringLiteral("mid"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return Dialogs::chosenFile(dialog);
}

MidiImport::MidiImport(CGlimraView& view, FileCommands& files, CController& controller, MessageBoxes& boxes,
                       FileChooser chooser)
    : m_view(view), m_files(files), m_controller(controller), m_boxes(boxes), m_chooser(std::move(chooser))
{}

bool MidiImport::run()
{
    const QString chosen = m_chooser(&m_view);
    if (chosen.isEmpty())
        return false;

    midiimport::MidiReadRecord record;
    std::unique_ptr<model::CDisplay> display;
    {
        MidiImportUi ui(&m_view, m_boxes);
        display = midiimport::convertMidiFile(
            std::filesystem::path(model::fileNameFromText(chosen.toStdU16String())), record, ui);
    }
    if (!display)
        return false;

    m_view.replaceDisplay(std::move(display));
    // No file holds the new program yet: Save asks for a name, proposing the program's.
    FileCommands& files = m_files;
    files.setModified(true);
    files.setFileBacked(false);
    files.setCurrentPath(files.defaultFileName());
    // It plays its MIDI file at the volumes it stores: the wave line muted, the MIDI line at
    // full range.
    m_view.sound().applyProgramVolumes(*m_view.display());
    // An open controller shows the new program and its volumes.
    m_controller.ProgramLoaded();
    files.updateTitle();
    m_view.FitFrameToDisplay();
    m_view.sound().PrepareSound();
    return true;
}

} // namespace glimra::app
