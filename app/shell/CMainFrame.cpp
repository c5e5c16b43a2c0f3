#include "shell/CMainFrame.h"

#include "controllerwindow/CController.h"
#include "dialogs/Dialogs.h"
#include "settings/AppSettings.h"
#include "shell/CGlimraApp.h"
#include "shell/FileCommands.h"
#include "shell/ProgramFlows.h"
#include "shell/StartupTrace.h"
#include "view/CGlimraView.h"
#include "widgets/HelpWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <algorithm>

namespace glimra::app {

namespace {

// The frame's size before the view first fits it to a program.
constexpr int kDefaultWidth = 168;
constexpr int kDefaultHeight = 236;

// Placement from the settings, with the defaults: 168 by 236 pixels centred on the primary
// screen, or the screen's size where it is smaller.
QRect storedPlacement()
{
    QSize screen(kDefaultWidth * 4, kDefaultHeight * 4);
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screen = primary->geometry().size();
    const int x = screen.width() <= kDefaultWidth ? 0 : (screen.width() - kDefaultWidth) / 2;
    const int y = screen.height() <= kDefaultHeight ? 0 : (screen.height() - kDefaultHeight) / 2;
    const int cx = screen.width() <= kDefaultWidth ? screen.width() : kDefaultWidth;
    const int cy = screen.height() <= kDefaultHeight ? screen.height() : kDefaultHeight;
    const char* section = AppSettings::kSection;
    QRect stored(AppSettings::readInt(section, AppSettings::kFrameX, x),
                 AppSettings::readInt(section, AppSettings::kFrameY, y),
                 std::clamp(AppSettings::readInt(section, AppSettings::kFrameCx, cx), 1, QWIDGETSIZE_MAX),
                 std::clamp(AppSettings::readInt(section, AppSettings::kFrameCy, cy), 1, QWIDGETSIZE_MAX));
    // A place stored on a screen that is gone would hide the window: it comes back centred.
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().intersects(stored))
            return stored;
    return {x, y, stored.width(), stored.height()};
}

QString recentItemText(int index, const QString& path)
{
    QString shown = path;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

} // namespace

CMainFrame::CMainFrame(MessageBoxes& boxes, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_view(new CGlimraView(boxes, dialogs, this))
{
    m_controller = std::make_unique<CController>(
        *m_view, CController::FileRequests{.open = [this] { m_flows->LoadDisplayFlow(); },
                                           .newProgram = [this] { m_flows->NewProgramFlow(); },
                                           .saveAs = [this] { m_files->SaveProgram(true); }});
    m_files = std::make_unique<FileCommands>(*m_view, *m_controller, boxes, dialogs);
    m_flows = std::make_unique<ProgramFlows>(*m_view, *m_files, *m_controller, boxes);
    connect(m_view, &CGlimraView::fittedToDisplay, this, &CMainFrame::fitAroundView);
    connect(m_view, &CGlimraView::clicked, this, &CMainFrame::toggleController);
    // The program's title is set after every edit; one built back has changes no file holds.
    connect(m_view, &CGlimraView::programEdited, this, [this](bool built) {
        if (built)
            m_files->setModified(true);
        m_files->updateTitle();
    });
    m_view->installEventFilter(this);

    setWindowTitle(QStringLiteral("Glimra"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setCentralWidget(m_view);
    m_view->setWhatsThis(QStringLiteral("The light display of the current program. Click it to show or hide "
                                        "the controller."));
    buildMenus();
    buildAccelerators();

    const QRect placement = storedPlacement();
    setGeometry(placement);
    keepNormalSize(placement.size());
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::setUp(SoundStart soundStart)
{
    if (!m_view->setUp())
        return false;
    m_view->transport().setRefreshInterval(AppSettings::readInt(
        AppSettings::kSection, AppSettings::kMacroMin, playback::Transport::kDefaultRefreshInterval));
    // The controller's window, like the sound, need not hold up the main window's first frame.
    m_startAfterPaint = soundStart == SoundStart::AfterFirstPaint;
    if (m_startAfterPaint)
        m_view->installEventFilter(this);
    else
        openControllerAtStartUp();
    m_files->updateTitle();
    m_files->setCurrentPath(m_files->defaultFileName());
    m_view->FitFrameToDisplay();
    // Bringing up the audio library takes longer than everything else at start-up together;
    // the desktop program shows its window first.
    if (!m_startAfterPaint)
        m_view->startSound();
    // A file named on the command line opens before the main window is first shown.
    if (const CGlimraApp* app = CGlimraApp::instance(); app != nullptr && !app->pendingFile().isEmpty())
        m_files->OpenByPath(QString(app->pendingFile()));
    return true;
}

void CMainFrame::openControllerAtStartUp()
{
    if (!m_tornDown)
        m_controller->OpenAtStartUp();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Paint) {
        if (!m_painted) {
            m_painted = true;
            startupMark("first paint");
        }
        if (m_startAfterPaint) {
            m_startAfterPaint = false;
            QMetaObject::invokeMethod(
                this, [this] { openControllerAtStartUp(); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                this, [this] { m_view->startSound(); }, Qt::QueuedConnection);
        }
        m_view->removeEventFilter(this);
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::tearDown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    m_view->tearDown();
    m_files->askToSave(false);
    // The controller goes without storing its place: only the user's close stores it.
    m_controller->closeForExit();
    AppSettings::writeInt(AppSettings::kSection, AppSettings::kMacroMin,
                          m_view->transport().refreshInterval());
}

void CMainFrame::toggleController()
{
    m_controller->ToggleController();
}

void CMainFrame::editProgram()
{
    if (m_view->display() == nullptr)
        return;
    // With the controller open the program pauses as its Pause button does; otherwise it
    // plays on while the dialog is open.
    m_controller->PauseForEdit();
    m_view->editProgram();
}

QAction* CMainFrame::addCommand(QMenu* menu, const char* text, int id, const char* whatsThis)
{
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setData(id);
    action->setWhatsThis(QString::fromLatin1(whatsThis));
    return action;
}

void CMainFrame::buildMenus()
{
    CGlimraView* view = m_view;

    // Items show their keys after the tab; the keys themselves are the accelerators below.
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu->setProperty(HelpWindow::kTopicProperty, QStringLiteral("menu-file"));
    connect(addCommand(m_fileMenu, "&New...\tCtrl+N", kIdFileNew, "Makes a new program."),
            &QAction::triggered, this, [this] { m_flows->NewProgramFlow(); });
    connect(addCommand(m_fileMenu, "&Open...\tCtrl+O", kIdFileOpen,
                       "Opens a ready-made display or a program file."),
            &QAction::triggered, this, [this] { m_flows->LoadDisplayFlow(); });
    connect(addCommand(m_fileMenu, "&Edit...", kIdFileEdit, "Edits the current program."),
            &QAction::triggered, this, &CMainFrame::editProgram);
    connect(addCommand(m_fileMenu, "&Save\tCtrl+S", kIdFileSave, "Saves the current program in its file."),
            &QAction::triggered, this, [this] { m_files->SaveProgram(false); });
    connect(
        addCommand(m_fileMenu, "Save &As...", kIdFileSaveAs, "Saves the current program in a file you name."),
        &QAction::triggered, this, [this] { m_files->SaveProgram(true); });
    m_fileMenu->addSeparator();
    QAction* options =
        addCommand(m_fileMenu, "&Options...", kIdFileOptions, "Sets how often the display is redrawn.");
    options->setProperty(HelpWindow::kTopicProperty, QStringLiteral("options"));
    connect(options, &QAction::triggered, view, &CGlimraView::onFileOptions);
    m_fileMenu->addSeparator();
    // The text after the tab is only shown: the item has no shortcut, so Alt+X does nothing.
    QAction* exit = addCommand(m_fileMenu, "E&xit\tAlt+X", kIdAppExit, "Ends Glimra.");
    connect(exit, &QAction::triggered, this, &QWidget::close);
    m_fileMenu->addSeparator();
    connect(m_fileMenu, &QMenu::aboutToShow, this, &CMainFrame::updateRecentFileMenu);
    updateRecentFileMenu();

    QMenu* control = menuBar()->addMenu(QStringLiteral("&Control"));
    control->setProperty(HelpWindow::kTopicProperty, QStringLiteral("menu-control"));
    connect(addCommand(control, "&Play", kIdControlPlay, "Plays the program from its start, or resumes it."),
            &QAction::triggered, view, &CGlimraView::onControlPlay);
    connect(addCommand(control, "Pa&use", kIdControlPause, "Pauses the program."), &QAction::triggered, view,
            &CGlimraView::onControlPause);
    connect(addCommand(control, "&Stop", kIdControlStop, "Stops the program."), &QAction::triggered, view,
            &CGlimraView::onControlStop);

    QMenu* viewMenu = menuBar()->addMenu(QStringLiteral("&View"));
    viewMenu->setProperty(HelpWindow::kTopicProperty, QStringLiteral("menu-view"));
    m_controllerItem =
        addCommand(viewMenu, "&Controller", kIdViewController, "Shows or hides the controller.");
    m_controllerItem->setCheckable(true);
    connect(m_controllerItem, &QAction::triggered, this, [this] {
        toggleController();
        // The check mark shows whether the controller is there, not what the click toggled.
        m_controllerItem->setChecked(m_controller->isOpen());
    });
    connect(viewMenu, &QMenu::aboutToShow, this,
            [this] { m_controllerItem->setChecked(m_controller->isOpen()); });
    m_fullScreenItem = addCommand(viewMenu, "&Full Screen\tF11", kIdViewFullScreen,
                                  "Shows the display on the whole screen. F11 or Esc leaves it.");
    m_fullScreenItem->setCheckable(true);
    connect(m_fullScreenItem, &QAction::triggered, this, [this] { setFullScreen(!isFullScreen()); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setProperty(HelpWindow::kTopicProperty, QStringLiteral("menu-help"));
    connect(addCommand(help, "&Help Topics", kIdHelpFinder, "Opens the manual at its contents."),
            &QAction::triggered, this, [] { HelpWindow::showTopic(); });
    help->addSeparator();
    QAction* about = addCommand(help, "&About Glimra...", kIdAppAbout, "Shows the version and the credits.");
    about->setProperty(HelpWindow::kTopicProperty, QStringLiteral("about"));
    connect(about, &QAction::triggered, this, [this] {
        if (CGlimraApp* app = CGlimraApp::instance())
            app->onAppAbout();
        else
            m_dialogs.about(this);
    });
}

void CMainFrame::buildAccelerators()
{
    const auto add = [this](int id, const QKeySequence& keys) {
        auto* accelerator = new QAction(this);
        accelerator->setData(id);
        accelerator->setShortcut(keys);
        accelerator->setShortcutContext(Qt::WindowShortcut);
        addAction(accelerator);
        m_accelerators << accelerator;
        return accelerator;
    };
    connect(add(kIdFileNew, QKeySequence(Qt::CTRL | Qt::Key_N)), &QAction::triggered, this,
            [this] { m_flows->NewProgramFlow(); });
    connect(add(kIdFileOpen, QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered, this,
            [this] { m_flows->LoadDisplayFlow(); });
    connect(add(kIdFileSave, QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered, this,
            [this] { m_files->SaveProgram(false); });
    connect(add(kIdFilePrint, QKeySequence(Qt::CTRL | Qt::Key_P)), &QAction::triggered, this,
            [this] { m_files->print(); });
    // Ctrl+Q beside the Exit item's own keys, as programs on this desktop quit.
    connect(add(kIdAppExit, QKeySequence(Qt::CTRL | Qt::Key_Q)), &QAction::triggered, this, &QWidget::close);
    connect(add(kIdViewFullScreen, QKeySequence(Qt::Key_F11)), &QAction::triggered, this,
            [this] { setFullScreen(!isFullScreen()); });
    // Esc leaves full screen; it does nothing in the main window otherwise.
    m_leaveFullScreen = add(kIdViewFullScreen, QKeySequence(Qt::Key_Escape));
    m_leaveFullScreen->setEnabled(false);
    connect(m_leaveFullScreen, &QAction::triggered, this, [this] { setFullScreen(false); });
    connect(add(kIdHelp, QKeySequence(Qt::Key_F1)), &QAction::triggered, this,
            [] { HelpWindow::showContextHelp(); });
    connect(add(kIdContextHelp, QKeySequence(Qt::SHIFT | Qt::Key_F1)), &QAction::triggered, this,
            [] { HelpWindow::enterContextHelpMode(); });
    // Commands that nothing in the main window handles: their keys do nothing here.
    add(kIdEditUndo, QKeySequence(Qt::CTRL | Qt::Key_Z));
    add(kIdEditUndo, QKeySequence(Qt::ALT | Qt::Key_Backspace));
    add(kIdEditCut, QKeySequence(Qt::CTRL | Qt::Key_X));
    add(kIdEditCut, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    add(kIdEditCopy, QKeySequence(Qt::CTRL | Qt::Key_C));
    add(kIdEditCopy, QKeySequence(Qt::CTRL | Qt::Key_Insert));
    add(kIdEditPaste, QKeySequence(Qt::CTRL | Qt::Key_V));
    add(kIdEditPaste, QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    add(kIdNextPane, QKeySequence(Qt::Key_F6));
    add(kIdPrevPane, QKeySequence(Qt::SHIFT | Qt::Key_F6));
}

void CMainFrame::updateRecentFileMenu()
{
    for (QAction* item : m_recentItems) {
        m_fileMenu->removeAction(item);
        item->deleteLater();
    }
    m_recentItems.clear();

    CGlimraApp* app = CGlimraApp::instance();
    const QStringList paths = app != nullptr ? app->recentFiles().paths() : QStringList();
    if (paths.isEmpty()) {
        QAction* placeholder = m_fileMenu->addAction(QString());
        placeholder->setData(kIdFileMruFirst);
        placeholder->setEnabled(false);
        m_recentItems << placeholder;
        return;
    }
    for (int i = 0; i < paths.size(); ++i) {
        QAction* item = m_fileMenu->addAction(recentItemText(i, paths.at(i)));
        item->setData(kIdFileMruFirst + i);
        item->setWhatsThis(QStringLiteral("Opens this recently used program file."));
        connect(item, &QAction::triggered, this, [path = paths.at(i)] {
            CGlimraApp* app = CGlimraApp::instance();
            if (app == nullptr)
                return;
            // The entry goes first; a successful open puts it back at the top, so a file that
            // cannot be opened drops out of the list.
            app->recentFiles().remove(static_cast<int>(app->recentFiles().paths().indexOf(path)));
            app->OpenDocumentFile(path);
        });
        m_recentItems << item;
    }
}

QAction* CMainFrame::action(int id) const
{
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* item : menu->actions())
                if (item->data().toInt() == id && !item->isSeparator())
                    return item;
    return nullptr;
}

QAction* CMainFrame::accelerator(int id, const QKeySequence& keys) const
{
    for (QAction* accelerator : m_accelerators)
        if (accelerator->data().toInt() == id && accelerator->shortcut() == keys)
            return accelerator;
    return nullptr;
}

void CMainFrame::keepNormalSize(QSize size)
{
    // The least size is the program's, and there is no greatest: a window whose least and
    // greatest sizes are equal is one the window manager refuses to maximize.
    setMinimumSize(size);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(size);
}

void CMainFrame::setFullScreen(bool on)
{
    if (on == isFullScreen())
        return;
    if (on) {
        m_maximizedBeforeFullScreen = isMaximized();
        // Full screen is the maximized window without its frame and menu bar: the display is
        // drawn centred on the screen, as it is maximized.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen | Qt::WindowMaximized);
    } else {
        setWindowState(m_maximizedBeforeFullScreen ? Qt::WindowMaximized : Qt::WindowNoState);
    }
}

void CMainFrame::fitAroundView()
{
    const QSize view = m_view->maximumSize();
    const QMenuBar* bar = menuBar();
    int menuHeight = 0;
    if (!bar->isNativeMenuBar()) {
        // A menu bar narrower than its items shows the rest behind its extension button
        // instead of taking a second line.
        menuHeight = bar->heightForWidth(view.width());
        if (menuHeight <= 0)
            menuHeight = bar->sizeHint().height();
    }
    keepNormalSize({view.width(), view.height() + menuHeight});
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The state as the window system reports it, which may come after a later request.
    m_fullScreenItem->setChecked(isFullScreen());
    m_leaveFullScreen->setEnabled(isFullScreen());
    menuBar()->setVisible(!isFullScreen());
    if (isMaximized() || isFullScreen()) {
        // Maximized, the view fills the screen's work area and the display is centred in it.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_view->setMinimumSize(0, 0);
        m_view->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else if (!isMinimized() && !isFullScreen() && m_view->display() != nullptr) {
        // Back to normal the frame takes the program's size again.
        m_view->FitFrameToDisplay();
    }
}

void CMainFrame::savePlacement() const
{
    // The restored rectangle, also when the window is maximized or minimized.
    const QRect normal = normalGeometry();
    const char* section = AppSettings::kSection;
    AppSettings::writeInt(section, AppSettings::kFrameX, normal.x());
    AppSettings::writeInt(section, AppSettings::kFrameY, normal.y());
    AppSettings::writeInt(section, AppSettings::kFrameCx, normal.width());
    AppSettings::writeInt(section, AppSettings::kFrameCy, normal.height());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    savePlacement();
    tearDown();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data != nullptr && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) {
                event->acceptProposedAction();
                return;
            }
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    CGlimraApp* app = CGlimraApp::instance();
    if (data == nullptr || app == nullptr)
        return;
    activateWindow();
    raise();
    // Each file replaces the pending one: the last one dropped is the one that opens.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            app->OpenDocumentFile(url.toLocalFile());
    event->acceptProposedAction();
}

} // namespace glimra::app
