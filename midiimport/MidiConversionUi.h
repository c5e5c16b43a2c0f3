#pragma once

#include "MidiMapping.h"
#include "report/Report.h"

namespace glimra::midiimport {

//! What the conversion of a MIDI file asks of the user interface: the progress window, the
//! wait cursor, information messages and the mapping dialog. Every call comes on the thread
//! that runs the conversion (the user interface thread in the program). The defaults do
//! nothing and keep the preset mapping, which is what a run without a window needs.
class MidiConversionUi
{
public:
    virtual ~MidiConversionUi() = default;

    //! Creates and shows the progress window, range 0 to 100.
    virtual void openProgress() {}
    //! Moves the progress bar; position 0 to 100. Called only while the window is open.
    virtual void setProgress(int position) { (void)position; }
    //! Closes and destroys the progress window. Called at most once per open.
    virtual void closeProgress() {}
    //! Shows or takes away the wait cursor; calls come in pairs.
    virtual void setBusy(bool busy) { (void)busy; }
    //! An information message box with the report's message: a check that failed
    //! (MidiReadFailed, NoNotes) or channels combined (TooManyChannels).
    virtual void showMessage(const report::Report& report) { (void)report; }
    //! The modal MIDI mapping dialog, opened with preset; returns the choices it ends with.
    virtual MidiMapping chooseMapping(MidiMapping preset) { return preset; }
};

} // namespace glimra::midiimport
