/*
 * Two dialog-driven flows replace the view's program, either by handing over to another command or
 * by building a display from one of the view's presets and installing it with replaceDisplay().
 * LoadDisplayFlow() shows its dialog before it touches anything, while NewProgramFlow() first
 * stops playback and asks to save, so cancelling it leaves playback stopped. A preset's display is
 * built completely before it is installed, so a failure to build it keeps the current program.
 */
#include "shell/ProgramFlows.h"

#include "controllerwindow/CController.h"
#include "dialogs/CreateNewDisplayDialog.h"
#include "dialogs/LoadDisplayDialog.h"
#include "dialogs/NewProgramDialog.h"
#include "dialogs/NewProgramValues.h"
#include "model/CPresets.h"
#include "shell/FileCommands.h"
#include "shell/MidiImport.h"
#include "view/CGlimraView.h"
#include "widgets/WaitCursor.h"

namespace glimra::app {

ProgramFlows::ProgramFlows(CGlimraView& view, FileCommands& files, CController& controller,
                           MessageBoxes& boxes)
    : m_view(view), m_files(files), m_controller(controller), m_boxes(boxes),
      m_runDialog([](QDialog& dialog) { return dialog.exec(); })
{}

bool ProgramFlows::LoadDisplayFlow()
{
    const model::CPresets& presets = m_view.presets();
    LoadDisplayDialog dialog(LoadDisplayDialog::presetNames(presets), &m_view);
    if (m_runDialog(dialog) != QDialog::Accepted)
        return false;

    // Whatever comes next, the current program may be replaced: it stops first.
    m_view.onControlStop();
    FileCommands& files = m_files;
    files.askToSave(true);

    if (!dialog.usePreset())
        return files.OpenByDialog();

    const int index = dialog.selectedIndex();
    // Without a valid index nothing is replaced, though playback has already stopped.
    if (index < 0)
        return false;
    {
        // The inner block destroys wait before AfterLoad() runs.
        const WaitCursor wait;
        auto display = model::DisplayFromPreset(presets, index);
        if (display == nullptr)
            return false;
        m_view.replaceDisplay(std::move(display), index);
        files.setFileBacked(false);
        files.setCurrentPath(files.defaultFileName());
    }
    files.AfterLoad();
    return true;
}

void ProgramFlows::NewProgramFlow()
{
    m_view.onControlStop();
    m_files.askToSave(false);

    CreateNewDisplayDialog choice(&m_view);
    if (m_runDialog(choice) != QDialog::Accepted)
        return;
    if (choice.choice() == CreateNewDisplayDialog::Choice::FromMidiFile) {
        // The import asks for the file and the mapping and puts the new program in place.
        if (m_importMidi) {
            m_importMidi();
        } else {
            m_view.onControlStop();
            MidiImport(m_view, m_files, m_controller, m_boxes).run();
        }
        return;
    }
    newFromTemplate();
}

void ProgramFlows::newFromTemplate()
{
    const model::CPresets& presets = m_view.presets();
    if (presets.displays.empty())
        return;
    // The last preset is the template: with five displays, index 4. The check for an empty list
    // above keeps this from becoming -1.
    const int last = static_cast<int>(presets.displays.size()) - 1;
    auto display = model::DisplayFromPreset(presets, last);
    if (display == nullptr)
        return;

    // The dialog starts from the template's own values, and the display is altered only after it
    // is accepted.
    NewProgramDialog dialog(NewProgramValues::of(*display), m_boxes, &m_view);
    // Cancel: the new program goes, and the current one stays, stopped.
    if (m_runDialog(dialog) != QDialog::Accepted)
        return;

    // Values are applied before the move below, which leaves display null; the result becomes the
    // modified flag.
    const bool changed = applyNewProgramValues(*display, dialog.values());
    m_view.replaceDisplay(std::move(display), last);
    FileCommands& files = m_files;
    files.setModified(changed);
    files.setFileBacked(false);
    m_view.requestRepaint(true);
    m_controller.SyncStopped();
    m_controller.ShowProgram();
    files.updateTitle();
    files.setCurrentPath(files.defaultFileName());
    m_view.FitFrameToDisplay();
}

} // namespace glimra::app
