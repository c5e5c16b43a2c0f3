#pragma once

#include <QMainWindow>

class QAction;

namespace glimra::app {

class CGlimraView;
class MessageBoxes;

//! The main window: the menu bar over the view, which is its only child. The user cannot
//! resize it by dragging; it keeps the size the view fits it to, except while maximized.
//! User interface thread.
class CMainFrame final : public QMainWindow
{
    Q_OBJECT

public:
    //! Command numbers of the menu items, kept as each action's data.
    static constexpr int kIdAppExit = 57665;
    static constexpr int kIdControlPlay = 32773;
    static constexpr int kIdControlPause = 32774;
    static constexpr int kIdControlStop = 32775;

    //! Creates the view (not yet set up) and the menus, and places the frame at its default
    //! size centred on the primary screen. boxes is borrowed and must outlive the frame.
    explicit CMainFrame(MessageBoxes& boxes, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CGlimraView& view() const { return *m_view; }
    //! The menu item with command number id, null if there is none.
    QAction* action(int id) const;

    //! Fixes the frame at the size that holds the menu bar and the view at the view's fixed
    //! size, keeping its position. Called by the view's FitFrameToDisplay.
    void fitAroundView();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildMenus();
    QAction* addCommand(class QMenu* menu, const char* text, int id);

    CGlimraView* m_view; // owned by the frame as its central widget
};

} // namespace glimra::app
