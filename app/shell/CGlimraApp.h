#pragma once

#include "shell/RecentFileList.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace glimra::app {

class CMainFrame;
class Dialogs;
class MessageBoxes;

//! The application object: starts and ends the program, holds the recent-file list and the
//! pending file, and is the one door through which a file from outside the program (command
//! line, recent-file menu, a drop, the desktop) reaches the view. One exists while the program
//! runs. User interface thread.
class CGlimraApp final : public QObject
{
    Q_OBJECT

public:
    //! boxes and dialogs are borrowed and must outlive the application object.
    CGlimraApp(MessageBoxes& boxes, Dialogs& dialogs);
    ~CGlimraApp() override;
    CGlimraApp(const CGlimraApp&) = delete;
    CGlimraApp& operator=(const CGlimraApp&) = delete;

    //! The application object, null when none exists.
    static CGlimraApp* instance();

    //! The start-up: ends at once when another copy runs (alreadyRunning), loads the recent
    //! files, shows the Welcome dialog unless the user has switched it off, registers the
    //! document type, takes a file from arguments (without the program's own name), creates
    //! and sets up the frame and view, opens the file and shows the main window. True to run
    //! the event loop; false to end the program with exitCode().
    bool InitInstance(bool alreadyRunning, const QStringList& arguments);
    //! The program's exit status when InitInstance returned false.
    int exitCode() const { return m_exitCode; }

    //! Hands path to the view: stores it as the pending file and, once the main window exists,
    //! asks the view to open it after the current event has been handled. Reports that no
    //! document was opened, because the view does the opening.
    bool OpenDocumentFile(const QString& path);
    //! The file named by arguments (without the program's own name): the first that is not an
    //! option; empty when none is.
    static QString fileArgument(const QStringList& arguments);
    //! A file that a later copy of the program was asked to open: the main window comes to the
    //! front and the file goes to OpenDocumentFile, the same door as a dropped file (the view
    //! asks to save a modified program first). While a modal dialog is open it waits for that
    //! dialog to close; a newer file replaces one still waiting.
    void receiveHandedOverFile(const QString& path);

    //! The last path handed to OpenDocumentFile; empty at start-up.
    const QString& pendingFile() const { return m_pendingFile; }

    //! After the main window has closed: destroys frame and view, writes the recent-file list
    //! and returns the program's exit status.
    int ExitInstance();

    //! The view's side of the open-pending-file notification: the path to open, and the
    //! notification counts as handled, so that the next OpenDocumentFile posts another.
    const QString& takePendingOpen();

    //! Help > About Glimra.
    void onAppAbout();
    //! Gives every window, and the dialogs that show it, the program's icon, unless they have
    //! it already. The start-up does so before the Welcome dialog, or else after the main
    //! window's first frame.
    void setProgramIcon();

    CMainFrame* mainFrame() const { return m_frame.get(); }
    RecentFileList& recentFiles() { return m_recentFiles; }

    //! How this copy starts taking files from later copies of the program. InitInstance calls
    //! it once: before the Welcome dialog, or else after the main window's first frame; a
    //! later copy that comes sooner waits for it.
    void setListenForLaterCopies(std::function<void()> listen) { m_listenForLaterCopies = std::move(listen); }

    //! Where the user's copies of the desktop files go; the user's XDG data folder unless set.
    void setDataHome(const QString& folder) { m_dataHome = folder; }

private:
    static constexpr int kHandOverRetryMs = 200;

    void deliverHandedOverFile();
    //! The program's icon, and the door for files from later copies: neither is part of the
    //! main window's first frame. Once each, however often it is called.
    void meetTheDesktop();

    MessageBoxes& m_boxes;
    Dialogs& m_dialogs;
    RecentFileList m_recentFiles;
    QString m_pendingFile;
    bool m_openPosted = false;
    QString m_dataHome;
    std::unique_ptr<QObject> m_helpKeys;
    std::unique_ptr<CMainFrame> m_frame;
    int m_exitCode = 0;
    QString m_handedOver; // a file from a later copy, waiting for a modal dialog to close
    QTimer m_handOverRetry;
    std::function<void()> m_listenForLaterCopies;
};

} // namespace glimra::app
