#pragma once

#include <functional>

class QDialog;

namespace glimra::app {

class CController;
class CGlimraView;
class FileCommands;
class MessageBoxes;

//! The two ways to a new current program that read no program file of the user's: the Load
//! Display flow (File > Open, the controller's Open) with its ready-made displays and
//! "&Browse...", and the New flow (File > New, the controller's New) from a MIDI file or from
//! the template. The main window owns it. User interface thread.
class ProgramFlows
{
public:
    //! Shows a modal dialog and returns how it ended (QDialog::Accepted or Rejected).
    using DialogRunner = std::function<int(QDialog&)>;

    //! Every argument is borrowed and must outlive the flows.
    ProgramFlows(CGlimraView& view, FileCommands& files, CController& controller, MessageBoxes& boxes);

    //! Replaces the running of the flows' dialogs (tests answer them for the user).
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    //! Replaces the MIDI import that "Create display from MIDI file" runs (tests).
    void setMidiImport(std::function<void()> import) { m_importMidi = std::move(import); }

    //! The Load Display flow. Cancel changes nothing and playback goes on. OK or
    //! "&Browse..." stop playback and ask to save a modified program; OK then makes the
    //! chosen preset the current program, "&Browse..." opens a program file through the open
    //! dialog. True when a new current program is in place.
    bool LoadDisplayFlow();
    //! The New flow: stops playback, asks to save a modified program, then makes a program
    //! from a MIDI file, or from the template with the name, duration and geometry the user
    //! gives it.
    void NewProgramFlow();

private:
    void newFromTemplate();

    CGlimraView& m_view;
    FileCommands& m_files;
    CController& m_controller;
    MessageBoxes& m_boxes;
    DialogRunner m_runDialog;
    std::function<void()> m_importMidi;
};

} // namespace glimra::app
