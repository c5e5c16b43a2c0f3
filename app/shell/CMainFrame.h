#pragma once

#include <QList>
#include <QMainWindow>
#include <memory>

class QAction;
class QMenu;

namespace glimra::app {

class CController;
class CGlimraView;
class Dialogs;
class FileCommands;
class MessageBoxes;
class ProgramFlows;

//! The main window: the menu bar over the view, which is its only child. It takes the size the
//! view fits it to and can be maximized, or shown full screen (View > Full Screen, F11; Esc or
//! F11 leaves), where the menu bar hides and the display is drawn as when maximized. It
//! places itself from the settings "frame.x", "frame.y", "frame.cx" and "frame.cy" and stores
//! its restored rectangle there when it closes. Files dropped on it go to the application
//! object.
//!
//! Beside the view it owns what sits around it: the program's file commands, the New and
//! Load Display flows and the controller, and it runs the commands of its menus on them.
//! User interface thread.
class CMainFrame final : public QMainWindow
{
    Q_OBJECT

public:
    // Command numbers of menu 128 and accelerator table 128, kept as each action's data.
    static constexpr int kIdFileNew = 57600;
    static constexpr int kIdFileOpen = 57601;
    static constexpr int kIdFileEdit = 32772;
    static constexpr int kIdFileSave = 57603;
    static constexpr int kIdFileSaveAs = 57604;
    static constexpr int kIdFileOptions = 32777;
    static constexpr int kIdAppExit = 57665;
    static constexpr int kIdFileMruFirst = 57616;
    static constexpr int kIdControlPlay = 32773;
    static constexpr int kIdControlPause = 32774;
    static constexpr int kIdControlStop = 32775;
    static constexpr int kIdViewController = 32771;
    static constexpr int kIdViewFullScreen = 32790;
    static constexpr int kIdHelpFinder = 57667;
    static constexpr int kIdAppAbout = 57664;
    static constexpr int kIdFilePrint = 57607;
    static constexpr int kIdHelp = 57670;
    static constexpr int kIdContextHelp = 57669;
    static constexpr int kIdEditUndo = 57643;
    static constexpr int kIdEditCut = 57635;
    static constexpr int kIdEditCopy = 57634;
    static constexpr int kIdEditPaste = 57637;
    static constexpr int kIdNextPane = 57680;
    static constexpr int kIdPrevPane = 57681;

    //! When the first set-up brings up the sound and opens the controller.
    enum class SoundStart
    {
        WithSetUp,       // at once, as part of the set-up
        AfterFirstPaint, // once the view has first been painted: the window shows sooner
    };

    //! Creates the view (not yet set up) with the controller and the file commands, and the
    //! menus, and places the frame from the settings, by default at 168 by 236 pixels centred
    //! on the primary screen. boxes and dialogs are borrowed and must outlive the frame.
    CMainFrame(MessageBoxes& boxes, Dialogs& dialogs, QWidget* parent = nullptr);
    ~CMainFrame() override;

    //! The first set-up: the view's (presets.dat and its first preset; false when they cannot
    //! be read: the program cannot continue), the refresh interval of "MacroMin", the
    //! controller opened, the window titled and fitted to the program, the sound brought up
    //! (the controller and the sound once the view is first painted, when soundStart asks) and
    //! finally the application's pending file opened, if any.
    bool setUp(SoundStart soundStart = SoundStart::WithSetUp);
    //! The exit, before the frame is destroyed: the view stops playback and the sound, a
    //! modified program is offered for saving, the controller closes without storing its
    //! place and "MacroMin" is written. Once only; closing the frame does it.
    void tearDown();

    CGlimraView& view() const { return *m_view; }
    //! The current program's file and the file commands.
    FileCommands& files() const { return *m_files; }
    //! The controller: its state lives with the frame, its window comes and goes.
    CController& controller() const { return *m_controller; }
    //! The New and Load Display flows.
    ProgramFlows& flows() const { return *m_flows; }
    //! The menu item with command number id, null if there is none.
    QAction* action(int id) const;
    //! The accelerator of command id with key sequence keys, null if there is none.
    QAction* accelerator(int id, const QKeySequence& keys) const;

    //! Shows the recent-file list at the File menu's last place: one item per entry, or the
    //! empty, disabled placeholder when the list is empty (or there is no application object).
    void updateRecentFileMenu();

    //! Sizes the frame to hold the menu bar and the view at the view's fixed size, keeping its
    //! position; that is also its least size. Called by the view's FitFrameToDisplay.
    void fitAroundView();
    //! Enters or leaves full screen; leaving returns to the state it was entered from.
    void setFullScreen(bool on);

protected:
    void changeEvent(QEvent* event) override;
    //! Watches the view for its first paint.
    bool eventFilter(QObject* watched, QEvent* event) override;
    //! Stores the placement and tears the view down; closing cannot be cancelled.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    void buildAccelerators();
    QAction* addCommand(QMenu* menu, const char* text, int id, const char* whatsThis);
    void savePlacement() const;
    void keepNormalSize(QSize size);
    //! View > Controller and a click in the view: shows or hides the controller.
    void toggleController();
    //! File > Edit: the controller, if open, pauses as its Pause button does; then the editor.
    void editProgram();
    //! The view's sound comes up, and the controller that start-up opens.
    void startSound();
    void openControllerAtStartUp();

    Dialogs& m_dialogs;
    CGlimraView* m_view; // owned by the frame as its central widget
    // Made after the view and destroyed before it; the controller's window may still ask the
    // view for things.
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<CController> m_controller;
    std::unique_ptr<ProgramFlows> m_flows;
    bool m_painted = false;         // the view has been painted once
    bool m_startAfterPaint = false; // the first paint brings up the controller and the sound
    bool m_tornDown = false;
    QMenu* m_fileMenu = nullptr;
    QAction* m_controllerItem = nullptr;
    QAction* m_fullScreenItem = nullptr;
    QAction* m_leaveFullScreen = nullptr;
    bool m_maximizedBeforeFullScreen = false;
    QList<QAction*> m_recentItems;
    QList<QAction*> m_accelerators;
};

} // namespace glimra::app
