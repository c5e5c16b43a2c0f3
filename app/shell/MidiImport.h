#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace glimra::app {

class CController;
class CGlimraView;
class FileCommands;
class MessageBoxes;

//! The view's command that creates a program from a MIDI file: the open dialog, the
//! conversion with its progress window and mapping dialog, and the new program installed in
//! the view with its volumes and its sound prepared. The caller has stopped playback. User
//! interface thread.
class MidiImport
{
public:
    //! Asks for the MIDI file to read; the chosen full path, empty when cancelled.
    using FileChooser = std::function<QString(QWidget* parent)>;

    //! The open dialog for MIDI files: filter "MIDI files (*.mid)", default extension "mid".
    static QString chooseMidiFile(QWidget* parent);

    //! Every argument but chooser is borrowed and must outlive this object.
    MidiImport(CGlimraView& view, FileCommands& files, CController& controller, MessageBoxes& boxes,
               FileChooser chooser = chooseMidiFile);

    //! Runs the command. True when a new program is current; false when the user cancelled
    //! or the file could not be converted (the user has then been told why and the current
    //! program stays).
    bool run();

private:
    CGlimraView& m_view;
    FileCommands& m_files;
    CController& m_controller;
    MessageBoxes& m_boxes;
    FileChooser m_chooser;
};

} // namespace glimra::app
