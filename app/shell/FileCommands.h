#pragma once

#include <QString>
#include <memory>

namespace glimra::model {
class CDisplay;
}

namespace glimra::app {

class CController;
class CGlimraView;
class Dialogs;
class MessageBoxes;

//! The view's program files: which file the current program belongs to, whether it has
//! changes that no file holds, and the operations that replace it from a file or write it to
//! one. The main window owns it for its whole life. User interface thread.
class FileCommands
{
public:
    //! Every argument is borrowed and must outlive this object.
    FileCommands(CGlimraView& view, CController& controller, MessageBoxes& boxes, Dialogs& dialogs);

    //! A file name as text that keeps every byte of it (see model/FileNames.h), made
    //! absolute against the current folder and cleaned of "." and "..". Qt's own absolute
    //! paths would lose the bytes of a name that is not UTF-8.
    static QString absoluteFileName(const QString& path);

    //! The current program has changes that no file holds.
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    //! The current file path names a file that holds the current program; when not, Save
    //! behaves as Save As.
    bool isFileBacked() const { return m_fileBacked; }
    void setFileBacked(bool fileBacked) { m_fileBacked = fileBacked; }
    //! The full path of the program's file, or the default file name that Save As proposes.
    const QString& currentPath() const { return m_path; }
    void setCurrentPath(const QString& path) { m_path = path; }

    //! "NAME.glm" of the current program's name, with no folder: the name Save As proposes
    //! for a program that came from a preset or the New flow.
    QString defaultFileName() const;
    //! Sets the main window's caption to "Glimra - NAME" of the current program.
    void updateTitle();

    //! Opens the program file at path in place of the current program: stops playback, asks
    //! to save a modified program, reads the file and, when it could be read, makes it current
    //! and adds it to the recent-file list. A file that cannot be read is reported and changes
    //! nothing. True when the program was read.
    bool OpenByPath(const QString& path);
    //! The same through the open dialog; the caller has stopped playback and asked to save.
    //! False when cancelled or when the file could not be read.
    bool OpenByDialog();
    //! Writes the current program to its file, or to the file the save dialog gives when
    //! askForName is true or the program has no file. The new file takes the old one's place
    //! only once it is whole, so a failed save leaves the old file as it was. True unless
    //! writing failed; a cancelled dialog counts as true.
    bool SaveProgram(bool askForName);
    //! The refresh after a program has been made current by a load: not modified, repainted,
    //! its stored volumes applied, titled, the frame fitted to it and its sound prepared.
    void AfterLoad();

    //! The save question asked before the current program is replaced; nothing when it is not
    //! modified. withName: "Program NAME has changed. ..." (opening a file, Load Display);
    //! else "Program has changed. ..." (New, exit). Yes runs Save As; the caller goes on
    //! whatever the answer or the save's outcome.
    void askToSave(bool withName);

    //! The open-pending-file notification: opens the application's pending file as an open by
    //! path.
    void openPendingFile();

    //! Prints the display: the print dialog, then the display drawn on the page.
    void print();

private:
    //! Reads path into a new program; reports a failure (openFailure for a file that cannot
    //! be opened at all) and returns null.
    std::unique_ptr<model::CDisplay> read(const QString& path, const QString& openFailure);
    void install(std::unique_ptr<model::CDisplay> display, const QString& path);

    CGlimraView& m_view;
    CController& m_controller;
    MessageBoxes& m_boxes;
    Dialogs& m_dialogs;
    bool m_modified = false;
    bool m_fileBacked = false;
    QString m_path;
};

} // namespace glimra::app
