#pragma once

#include <QString>
#include <optional>

class QFileDialog;
class QPrinter;
class QWidget;

namespace glimra::editor {
class EditProgramState;
class EditorPrompts;
} // namespace glimra::editor

namespace glimra::playback {
class TimerService;
}

namespace glimra::app {

//! What the user did in the Welcome dialog.
struct WelcomeAnswer
{
    enum class Choice
    {
        DontContinue, // "Don't continue": the program ends
        Continue,     // "Continue"
        Closed,       // Esc or the close box: the start goes on, nothing is stored
    };
    Choice choice = Choice::Closed;
    bool dontShowAgain = false; // "Don't show me this warning again" was ticked
};

//! The modal dialogs of the shell. This base class shows the real ones; tests replace it to
//! answer for the user. Every function waits until its dialog is closed. parent is borrowed
//! and may be null. User interface thread.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    //! The Welcome dialog, shown before any other window exists.
    virtual WelcomeAnswer welcome();
    //! The open dialog for program files; the chosen full path, empty when cancelled.
    virtual QString openFileName(QWidget* parent);
    //! The save dialog for program files proposing proposed (a file name or a full path); it
    //! asks before overwriting. The chosen full path, empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& proposed);
    //! The Options dialog opened on macroMin (ms); the new "MacroMin" on OK, nothing on Cancel.
    virtual std::optional<int> options(QWidget* parent, int macroMin);
    //! The About box.
    virtual void about(QWidget* parent);
    //! The print dialog on printer; true when the user chose to print.
    virtual bool print(QWidget* parent, QPrinter& printer);
    //! The "Edit Program" dialog on state, its refusals and questions through prompts, its
    //! flicker test window on timers (all borrowed); true when it closed with OK.
    virtual bool editProgram(QWidget* parent, editor::EditProgramState& state, editor::EditorPrompts& prompts,
                             playback::TimerService& timers);

    //! Where the next file dialog starts: the folder of the file last chosen in one during this
    //! run, else the user's documents folder (else the home folder).
    static QString lastFolder();
    //! Remembers chosenFile's folder as the one the next file dialog starts in.
    static void rememberFolder(const QString& chosenFile);
    //! Opens dialog in lastFolder(); a file name proposed afterwards without a folder is taken
    //! in it.
    static void startInLastFolder(QFileDialog& dialog);
    //! The file chosen in dialog, which must have one, as the program carries file names (see
    //! model/FileNames.h), and remembers its folder for the next dialog.
    static QString chosenFile(const QFileDialog& dialog);
    //! The name of the file the user chose, given a full path as a Qt file dialog shows it.
    //! Such a dialog reads every name as UTF-8 and turns the bytes of a name in another
    //! encoding into U+FFFD, which names no file: each part of the path that holds one is
    //! matched again against the names in its folder, and a part that matches exactly one
    //! name takes that name's bytes. A path that cannot be matched so comes back unchanged.
    static QString fileSystemName(const QString& shown);
};

} // namespace glimra::app
