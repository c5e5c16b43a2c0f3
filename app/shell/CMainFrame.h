#pragma once

#include <QList>
#include <QMainWindow>

class QAction;
class QMenu;

namespace glimra::app {

class CGlimraView;
class MessageBoxes;

//! The main window: the menu bar over the view, which is its only child. It takes the size the
//! view fits it to and can be maximized, or shown full screen (View > Full Screen, F11; Esc or
//! F11 leaves), where the menu bar hides and the display is drawn as when maximized. It
//! places itself from the settings "frame.x", "frame.y", "frame.cx" and "frame.cy" and stores
//! its restored rectangle there when it closes. Files dropped on it go to the application
//! object. User interface thread.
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

    //! Creates the view (not yet set up) and the menus, and places the frame from the
    //! settings, by default at 168 by 236 pixels centred on the primary screen. boxes is
    //! borrowed and must outlive the frame.
    explicit CMainFrame(MessageBoxes& boxes, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CGlimraView& view() const { return *m_view; }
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

    CGlimraView* m_view; // owned by the frame as its central widget
    QMenu* m_fileMenu = nullptr;
    QAction* m_controllerItem = nullptr;
    QAction* m_fullScreenItem = nullptr;
    QAction* m_leaveFullScreen = nullptr;
    bool m_maximizedBeforeFullScreen = false;
    QList<QAction*> m_recentItems;
    QList<QAction*> m_accelerators;
};

} // namespace glimra::app
