#pragma once

#include "midiimport/MidiConversionUi.h"

#include <memory>

class QWidget;

namespace glimra::app {

class CMidiProgressDlg;
class MessageBoxes;

//! The windows of a MIDI file's conversion: the "Please wait..." progress window, the wait
//! cursor, information boxes and the modal "MIDI mapping" dialog, all over the view. User
//! interface thread.
class MidiImportUi final : public midiimport::MidiConversionUi
{
public:
    //! parent (the view) and boxes are borrowed and must outlive this object; parent may be
    //! null.
    MidiImportUi(QWidget* parent, MessageBoxes& boxes);
    //! Closes a progress window still open and takes away a wait cursor still shown.
    ~MidiImportUi() override;
    MidiImportUi(const MidiImportUi&) = delete;
    MidiImportUi& operator=(const MidiImportUi&) = delete;

    void openProgress() override;
    void setProgress(int position) override;
    void closeProgress() override;
    void setBusy(bool busy) override;
    void showMessage(const report::Report& report) override;
    midiimport::MidiMapping chooseMapping(midiimport::MidiMapping preset) override;

private:
    QWidget* m_parent;
    MessageBoxes& m_boxes;
    std::unique_ptr<CMidiProgressDlg> m_progress;
    int m_busy = 0; // wait cursors this object has put up and not yet taken away
};

} // namespace glimra::app
